// Login answers that the real middleware never sends (missing rows behind a
// positive count, unreadable pages, a foreign client key, values that are not
// numbers), served by a scripted frame server.
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/login.h"
#include "core/message_box.h"
#include "core/program_context.h"
#include "core/text.h"
#include "fake_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using qx::Program;

namespace {

const QByteArray Separator = QString(qx::RecordSeparator).toUtf8();

// Builds one final page: Count is the given text, CurPage is "1/1" and HasMore is "N", so the
// login reads no further pages. A code other than "0000" is how the error cases are built; "9002"
// with no rows comes back to the login as the notice "9002 : failed".
QByteArray lastPage(const QByteArray &count, const QList<QByteArray> &rows = {}, const QByteArray &code = "0000")
{
    return FakeMiddleware::page("Count=\"" + count + "\" CurPage=\"1/1\" HasMore=\"N\"", rows, code);
}

// A store login record (25 columns) with some columns replaced.
QByteArray storeRecord(const QMap<int, QByteArray> &changes = {})
{
    // The columns are joined with Separator, so any change must keep all 25 entries in order or
    // later columns shift index.
    QList<QByteArray> f{"7",     "역삼치킨", "서울특별시 강남구 역삼동 1", "37.5,127.0", "AG001", "2999-12-31",
                        "1",     "n",       "220-81-1",                 "09",         "23",    "강남대리점",
                        "0",     "50000",   "12000",                    "1.5",        "500",   "SOLE1",
                        "국민",  "y",       "5",                        "12",         "8",     "02-555-1234",
                        "n"};
    // A key outside 0..24 would index past the list; the callers only replace existing columns.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        f[it.key()] = it.value();
    return f.join(Separator);
}

QByteArray agencyRecord()
{
    // Starts from 22 empty columns and sets only the five that the agency tests depend on. Column
    // 6 becomes the AgencyName that agencyListAnswers expects.
    QList<QByteArray> f(22, QByteArray());
    f[1] = "3";
    f[2] = "SOLE1";
    f[4] = "AG001";
    f[6] = "강남대리점";
    f[20] = "37.5,127.0";
    return f.join(Separator);
}

// The answers of the scripted server, by the statement they answer.
struct Answers {
    QMutex mutex;
    QList<QByteArray> login{lastPage("1", {storeRecord()})};
    QList<QByteArray> alliance{lastPage("2", {"AG001", "AG002"})};
    QList<QByteArray> agencyList{lastPage("1", {"AG001" + Separator + "강남대리점" + Separator + "02-1"})};

    QList<QByteArray> answerTo(const QByteArray &body)
    {
        QMutexLocker lock(&mutex);
        // Chosen by text found in the statement body. Any statement that matches neither marker
        // gets the login answer, so the order of these checks matters only if a body holds both
        // markers.
        if (body.contains("C_ENTERPRISE_GROUP"))
            return alliance;
        if (body.contains("ORDER BY COMNAME"))
            return agencyList;
        return login;
    }
};

} // namespace

class TestLoginAnswers : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    qx::ManualClock m_clock{QDateTime(QDate(2024, 5, 10), QTime(10, 0))};
    Answers m_answers;
    std::unique_ptr<FakeMiddleware> m_server;
    qx::ProgramContext m_context{qx::ProgramPaths{}};

    qx::TUSER_INFO &user() { return m_context.session.user; }

    // Each test disconnects in init, so this connects afresh before every login. It fails the
    // whole run, not just the case, when the scripted server cannot be reached.
    qx::LoginOutcome loginAs(Program program)
    {
        user().ID = "store1";
        user().PW = "pw1";
        if (!m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS))
            qFatal("no connection to the scripted server");
        return qx::func_login(program, m_context.login());
    }
    // The pointer to member picks which of the three answer lists is replaced, under the same lock
    // that answerTo takes.
    void setAnswers(QList<QByteArray> Answers::*which, QList<QByteArray> pages)
    {
        QMutexLocker lock(&m_answers.mutex);
        m_answers.*which = std::move(pages);
    }
    static QStringList told(const qx::LoginOutcome &outcome)
    {
        QStringList out;
        for (const qx::Notice &notice : outcome.notices)
            out << notice.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
        m_context.templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
        // Every page in the chosen list becomes one frame of the reply, so a list of two pages is
        // a two-page answer.
        m_server = std::make_unique<FakeMiddleware>([this](const QByteArray &body) {
            FakeMiddleware::Reply reply;
            for (const QByteArray &page : m_answers.answerTo(body))
                reply.frames << FakeMiddleware::frame(page);
            return reply;
        });
        m_context.channel.pagePauseMs = 0;
        m_context.channel.setServer("127.0.0.1", QString::number(m_server->port()));
    }
    void init()
    {
        // Only login and alliance are reset between tests. agencyList is changed only by
        // agencyListAnswers, which sets it again for every data row.
        m_context.session = {};
        m_boxes.shown.clear();
        m_context.channel.SockDisconnect();
        setAnswers(&Answers::login, {lastPage("1", {storeRecord()})});
        setAnswers(&Answers::alliance, {lastPage("2", {"AG001", "AG002"})});
    }
    void cleanup()
    {
        // The login tells; it opens no box itself.
        QVERIFY(m_boxes.shown.isEmpty());
    }
    void cleanupTestCase()
    {
        m_server.reset();
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }

    void storeValuesThatAreNotNumbers()
    {
        // Four numeric columns get text or nothing. The store login still closes the window, and
        // the numbers fall to 0 or to a rate of 1.0, while F2TableCnt keeps 8 from a column left
        // as it was.
        setAnswers(&Answers::login, {lastPage("1", {storeRecord({{14, "x"}, {15, "fast"}, {16, ""}, {21, "a"}})})});

        QVERIFY(loginAs(Program::Store).closeWindow);

        QCOMPARE(user().RemainPrice, 0.0);
        QCOMPARE(user().DisRate, 1.0);
        QCOMPARE(user().DeliveryFee, 0.0);
        QCOMPARE(user().F1TableCnt, 0);
        QCOMPARE(user().F2TableCnt, 8);
        QCOMPARE(user().aliance_agency, "AG001^AG002^");
    }

    void storeCountWithoutRecordsClearsTheSession()
    {
        // These earlier values prove that the failed login resets the user rather than leaving the
        // last session's data.
        user().StoreName = "earlier";
        user().DisRate = 2;
        user().MapLine = "y";
        user().F1TableCnt = 3;
        // Count says one row but the page carries none, so the login finds no record despite the
        // positive count.
        setAnswers(&Answers::login, {lastPage("1")});

        const qx::LoginOutcome outcome = loginAs(Program::Store);

        QVERIFY(!outcome.result);
        QVERIFY(!outcome.closeWindow);
        QVERIFY(user().StoreName.isEmpty());
        QCOMPARE(user().DisRate, 1.0);
        QCOMPARE(user().MapLine, "n");
        QCOMPARE(user().WaitCount, "8");
        QCOMPARE(user().F1TableCnt, 0);
        QCOMPARE(told(outcome), QStringList{"배달 대행 사용에 대한 충전금이 없어\n배달 대행은 사용 하실 수 없습니다."});
        QVERIFY(!m_context.session.deliveryRequestsAllowed);
    }

    void storeUnusableAnswers_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("messages");
        // An unreadable answer fails silently with no notice, while a server error code becomes
        // exactly one notice.
        QTest::newRow("not xml") << QByteArray("<zemk><broken") << QStringList();
        QTest::newRow("server error") << lastPage("0", {}, "9002") << QStringList{"9002 : failed"};
    }
    void storeUnusableAnswers()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, messages);
        setAnswers(&Answers::login, {page});

        const qx::LoginOutcome outcome = loginAs(Program::Store);

        QVERIFY(!outcome.result);
        QVERIFY(!outcome.closeWindow);
        QCOMPARE(told(outcome), messages);
        QVERIFY(user().StoreName.isEmpty());
    }

    void allianceAnswers_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("alliance");
        // The " " record is skipped. Each kept id is followed by "^", so two ids give
        // "AG001^AG003^".
        QTest::newRow("blank record skipped") << lastPage("3", {"AG001", " ", "AG003"}) << true << "AG001^AG003^";
        QTest::newRow("foreign client key")
            << lastPage("1", {"AG001"}).replace("QBOD8314", "OTHERKEY") << true << "";
        QTest::newRow("server error") << lastPage("0", {}, "9002") << false << "";
        QTest::newRow("not xml") << QByteArray("garbage") << false << "";
    }
    void allianceAnswers()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, closes);
        QFETCH(QString, alliance);
        // The stale value shows that the alliance is rebuilt from the answer in each case, and is
        // emptied when the answer is unusable.
        user().aliance_agency = "stale^";
        setAnswers(&Answers::alliance, {page});

        const qx::LoginOutcome outcome = loginAs(Program::Store);

        // The store login itself succeeded in every row; only closeWindow and the alliance depend
        // on the alliance answer.
        QVERIFY(outcome.result);
        QCOMPARE(outcome.closeWindow, closes);
        QCOMPARE(user().aliance_agency, alliance);
    }

    void agencyCountWithoutRecordsKeepsOnlyTheLoginId()
    {
        user().AgencyName = "earlier";
        setAnswers(&Answers::login, {lastPage("1")});

        const qx::LoginOutcome outcome = loginAs(Program::Agency);

        QVERIFY(!outcome.result);
        QVERIFY(user().AgencyName.isEmpty());
        // The login id survives as adminId even though no agency record came back and the agency
        // name was cleared.
        QCOMPARE(m_context.session.adminId, "store1");
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void agencyListAnswers_data()
    {
        const QByteArray row2 = "AG002" + Separator + "서초대리점" + Separator + "02-2";
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("messages");
        // An error on the first page loads no agency, keeps the window open and gives one notice.
        QTest::newRow("error in the first page")
            << QList<QByteArray>{lastPage("0", {}, "9002")} << false << QStringList() << 1;
        // The first page says HasMore "Y", so a second page is read. When that page is unreadable,
        // AG002 from the first page stays loaded, with no notice and no closing.
        QTest::newRow("second page unreadable")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" CurPage=\"1/2\" HasMore=\"Y\"", {row2}),
                                 "<zemk HasMore=\"N\"><broken"}
            << false << QStringList{"AG002"} << 0;
        // A page of Count "0" in the middle does not stop the paging; the row on the last page is
        // still loaded and the window closes.
        QTest::newRow("empty page between")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"0\" CurPage=\"1/2\" HasMore=\"Y\""),
                                 FakeMiddleware::page("Count=\"1\" CurPage=\"2/2\" HasMore=\"N\"", {row2})}
            << true << QStringList{"AG002"} << 0;
    }
    void agencyListAnswers()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(bool, closes);
        QFETCH(QStringList, ids);
        QFETCH(int, messages);
        setAnswers(&Answers::login, {lastPage("1", {agencyRecord()})});
        setAnswers(&Answers::agencyList, pages);
        // The planted "stale" entry checks that the list is replaced, not appended to.
        m_context.session.agencies = {{QStringLiteral("stale"), {}, {}}};

        const qx::LoginOutcome outcome = loginAs(Program::Agency);

        QVERIFY(outcome.result);
        QCOMPARE(outcome.closeWindow, closes);
        QStringList loadedIds;
        for (const qx::Agency &agency : m_context.session.agencies)
            loadedIds << agency.id;
        QCOMPARE(loadedIds, ids);
        QCOMPARE(outcome.notices.size(), messages);
        QCOMPARE(user().AgencyName, "강남대리점");
    }
};

// No widget is made here, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestLoginAnswers)
#include "test_login_answers.moc"
