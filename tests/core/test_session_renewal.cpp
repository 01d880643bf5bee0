// A desk's session renews itself: a refused session (a restart with another
// key, a token past its end) logs in again with the renewal token its login
// answered and repeats the request; only when that fails is the person
// asked, once; a session near its end renews ahead.
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/login.h"
#include "core/program_context.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>


namespace {

// What a middleware restarted with another key makes of the token a desk holds.
const QString ForeignToken = QStringLiteral("c3RhbGU.c2lnbmVk");

} // namespace

class TestSessionRenewal : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    qx::ManualClock m_clock{QDateTime::currentDateTime()};
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;
    int m_asked = 0;
    bool m_personLogsIn = false;

    QString charge()
    {
        return qx::GetXmlRecords(m_context.requests.select(*qx::fillSql(qx::statements::StoreCharge.text(), {"st01"}))).value(0);
    }
    bool logIn()
    {
        m_context.session.user.ID = QStringLiteral("st01");
        m_context.session.user.PW = QStringLiteral("1234");
        return qx::func_login(qx::Program::Store, m_context.login()).result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
        LiveMiddleware::Options options;
        options.protect = true;
        options.expectFirewallBreaches = true; // the refusals are the point
        QX_START_LIVE_MIDDLEWARE(m_live, options);
        m_live->attachClient(m_context);
        QVERIFY(m_live->insert("C_ENTERPRISE", {{"COMID", "AG001"}, {"PASSWD", "1234"}, {"CTYPE", "3"}, {"CATE", "SOLE1"},
                                                {"CSTATE", "0403"}, {"PRICE", 50000}}));
        QVERIFY(m_live->insert("C_COMPANY", {{"COMID", "st01"}, {"PASSWD", "1234"}, {"CATE", "AG001"}, {"CSTATE", "0403"},
                                             {"EDATE", "2099-12-31"}, {"PRICE", 12345}}));
        m_context.requests.setRenewal({&qx::statements::StoreLogin, [this] {
                                              ++m_asked;
                                              return m_personLogsIn && logIn();
                                          }});
    }
    void init()
    {
        m_asked = 0;
        m_personLogsIn = false;
        m_clock.set(QDateTime::currentDateTime());
        QVERIFY(m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS));
        QVERIFY(logIn());
        QVERIFY(!m_context.session.renewal.token.isEmpty());
        QVERIFY(m_context.session.renewal.expiresAt > QDateTime::currentSecsSinceEpoch());
        m_boxes.shown.clear();
    }
    void cleanupTestCase()
    {
        m_context.requests.setRenewal({});
        m_live.reset();
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }

    void refusedSessionRenewsItselfAndRepeatsTheRequest()
    {
        const QString renewal = m_context.session.renewal.token;
        m_context.session.token = ForeignToken;
        QCOMPARE(charge(), QStringLiteral("12345"));
        QVERIFY(m_context.session.token != ForeignToken && !m_context.session.token.isEmpty());
        QVERIFY(m_context.session.renewal.token != renewal); // each renewal answers a new one
        QCOMPARE(m_asked, 0);
        QVERIFY(m_boxes.shown.isEmpty());
        // And again later: the new renewal token works the same way.
        m_context.session.token = ForeignToken;
        QCOMPARE(charge(), QStringLiteral("12345"));
        QCOMPARE(m_asked, 0);
    }

    // An operator restarts the middleware with another key: the desk's link
    // drops, its token means nothing any more; the next request reconnects,
    // renews and is answered, with no box and nobody asked.
    void restartWithAnotherKeyIsAnsweredAgain()
    {
        QCOMPARE(charge(), QStringLiteral("12345"));
        QString error;
        QVERIFY2(m_live->restartWithKey(QStringLiteral("the key after the restart"), &error), qPrintable(error));
        QCOMPARE(charge(), QStringLiteral("12345"));
        QCOMPARE(m_asked, 0);
        QVERIFY(m_boxes.shown.isEmpty());
        QVERIFY(!m_boxes.notices.contains(qx::ConnectionTopic));
    }

    void failedRenewalAsksThePersonOnce()
    {
        m_context.session.token = ForeignToken;
        m_context.session.renewal.token = QStringLiteral("spent");
        QCOMPARE(charge(), QString());
        QCOMPARE(m_asked, 1);
        QCOMPARE(charge(), QString());
        QCOMPARE(m_asked, 1); // not a window per request

        m_personLogsIn = true;
        m_context.requests.setRenewal({&qx::statements::StoreLogin, [this] {
                                              ++m_asked;
                                              return m_personLogsIn && logIn();
                                          }});
        m_context.session.token = ForeignToken;
        m_context.session.renewal.token = QStringLiteral("spent");
        QCOMPARE(charge(), QStringLiteral("12345"));
        QCOMPARE(m_asked, 2);
    }

    void endingSessionRenewsAhead()
    {
        // A renewal shows in the renewal token: the session token of the same
        // second can read the same.
        const QString renewal = m_context.session.renewal.token;
        const qint64 end = m_context.session.renewal.expiresAt;
        m_clock.set(QDateTime::fromSecsSinceEpoch(end - 3600));
        QCOMPARE(charge(), QStringLiteral("12345"));
        QCOMPARE(m_context.session.renewal.token, renewal); // an hour left: nothing to do
        m_clock.set(QDateTime::fromSecsSinceEpoch(end - 120));
        QCOMPARE(charge(), QStringLiteral("12345"));
        QVERIFY(m_context.session.renewal.token != renewal);
        QCOMPARE(m_asked, 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionRenewal)
#include "test_session_renewal.moc"
