// The agency's report of a changed waiting order to the real management web
// server, through the program's HTTP client, which sends the desk's session.
#include "live_web_server.h"
#include "orderdesk/waiting_order_popup.h"
#include "core/program_context.h"
#include "core/web_poster.h"

#include <QTcpServer>
#include <QTest>

using namespace qx::orderdesk;

// Each test starts a fresh live web server and signs the desk in as agency admin01. It then posts
// a state change for an order through an Agency popup and checks two things: the answers the popup
// reports, and the state the server stored.
class TestOrderCancelPost : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> m_web;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    // Members are built in declaration order, so m_context must come before m_http, which takes
    // its session token. Tests change session.token after m_http exists and still expect the posts
    // to reflect the new token.
    qx::NetworkWebPoster m_http{m_context.session.token};
    // Collects each answer emitted through postAnswered. An empty list means no post was reported
    // as answered.
    QStringList m_memo;

    // The popup is always an Agency one with default settings except for the web port. That sends
    // posts to whatever server listens on the given port.
    std::unique_ptr<WaitingOrderPopup> popupFor(quint16 port)
    {
        qx::DeploymentSettings settings;
        settings.webPort = port;
        auto popup = std::make_unique<WaitingOrderPopup>(PopupProgram::Agency, settings, m_context.requests);
        // Posts go through the program's real HTTP client rather than a recorder, so the request
        // reaches the server with the desk's session.
        popup->postForm = [this](const QUrl &url, const QByteArray &form) { return m_http.postForm(url, form); };
        // Only answered posts append here. Refused or failed posts leave m_memo unchanged, which
        // several tests rely on.
        connect(popup.get(), &WaitingOrderPopup::postAnswered, this, [this](const QString &answer) { m_memo << answer; });
        return popup;
    }

    QString stateOf(const QString &uid)
    {
        // The uid is appended unquoted, so it must be the numeric text that insertOrder returns.
        // The state comes back as text, for example "9".
        return m_web->value(QStringLiteral("SELECT ORDER_STATE FROM ORDERS WHERE UID = ") + uid);
    }

private slots:
    void init()
    {
        // A new server per test gives each test an empty order table; cleanup destroys it again.
        QX_START_LIVE_WEB_SERVER(m_web);
        m_memo.clear();
        // Set after the server starts. The session test overrides it afterwards for its own rows.
        m_context.session.token = LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin01"));
    }
    void cleanup() { m_web.reset(); }

    void theServerTakesTheNewState_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("accepted") << 2;
        QTest::newRow("cancelled") << 9;
    }
    void theServerTakesTheNewState()
    {
        QFETCH(int, state);
        const QString uid = m_web->insertOrder(1);
        // The order starts in state 1. Rows 2 and 9 check that both accepting and cancelling are
        // stored.
        popupFor(m_web->port())->OrderCancelPost(uid, state);
        // Exactly one answer, "OK", proves a single post was made and answered.
        QCOMPARE(m_memo, QStringList{"OK"});
        QCOMPARE(stateOf(uid), QString::number(state));
    }

    // The order window changed the order first; the server confirms it.
    void aStateAlreadyInPlaceIsConfirmed()
    {
        const QString uid = m_web->insertOrder(9);
        // The order is already in state 9, and posting 9 again still gets "OK".
        popupFor(m_web->port())->OrderCancelPost(uid, 9);
        QCOMPARE(m_memo, QStringList{"OK"});
    }

    void aRefusedPostIsIgnored()
    {
        const QString uid = m_web->insertOrder(8);
        // The server does not move a state-8 order to 2. The refusal reports no answer and the
        // stored state stays "8".
        popupFor(m_web->port())->OrderCancelPost(uid, 2);
        QVERIFY(m_memo.isEmpty());
        QCOMPARE(stateOf(uid), QStringLiteral("8"));
    }

    // Without the desk's session (or with another agency's) the server
    // refuses and the order stays as it was.
    void aPostWithoutTheDesksSessionChangesNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("no session") << QString();
        QTest::newRow("another agency") << LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin02"));
    }
    void aPostWithoutTheDesksSessionChangesNothing()
    {
        QFETCH(QString, token);
        // Must be set before the popup posts, since the session travels with the request.
        m_context.session.token = token;
        const QString uid = m_web->insertOrder(1);
        popupFor(m_web->port())->OrderCancelPost(uid, 9);
        QVERIFY(m_memo.isEmpty());
        QCOMPARE(stateOf(uid), QStringLiteral("1"));
    }

    void anUnreachableServerIsIgnored()
    {
        // Binding and then closing a localhost listener yields a port with nothing behind it, so
        // the post cannot connect.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // The uid is never read by any server here; the test only checks that a failed connection
        // reports no answer.
        popupFor(port)->OrderCancelPost(QStringLiteral("1"), 9);
        QVERIFY(m_memo.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderCancelPost)
#include "test_order_cancel_post.moc"
