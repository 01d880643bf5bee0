// The middleware killed (SIGKILL) in the middle of a stream of inserts from
// many connections and started again: every insert it acknowledged is in
// the database exactly once, none is there twice, and the clients go on
// after reconnecting.
#include "servers/db/seed.h"
#include "servers/middleware/session_token.h"
#include "servers/middleware/service_error.h"

#include "middleware_process.h"
#include "raw_client.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace qx::mw;

namespace {

constexpr int kClients = 8;
const QString kKey = QStringLiteral("kill test key");
const QString kComplaint = QStringLiteral(
    "INSERT INTO RIDER_COMPLAINT(RIDER_ID, WDATE, MSG) VALUES('rider03', '2026-01-01 10:00:00', '%1')");

} // namespace

class TestMiddlewareKill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void acknowledgedInsertsSurviveAKill();

private:
    bool startServer();
    QHash<QString, int> storedMarkers();

    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    QProcess m_server;
    quint16 m_port = 0;
};

void TestMiddlewareKill::initTestCase()
{
    QX_CREATE_DEMO_DATABASE(m_db);
    m_port = freeLoopbackPort();
}

bool TestMiddlewareKill::startServer()
{
    return startMiddlewareProcess(m_server, m_port, *m_db, kKey);
}

QHash<QString, int> TestMiddlewareKill::storedMarkers()
{
    QHash<QString, int> counts;
    QSqlQuery query(m_db->direct());
    if (!query.exec(QStringLiteral("SELECT MSG FROM RIDER_COMPLAINT WHERE MSG LIKE 'kill-%'")))
        qFatal("cannot read the complaints");
    while (query.next())
        ++counts[query.value(0).toString()];
    return counts;
}

void TestMiddlewareKill::acknowledgedInsertsSurviveAKill()
{
    QVERIFY(startServer());
    const QString token = sessionTokenOf(*m_db, kKey, SessionRole::Agency, QStringLiteral("admin01"));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<RawClient>());
        QVERIFY(clients.back()->connectTo(m_port));
    }
    QStringList acknowledged;
    int sent = 0;
    bool killed = false;
    // Rounds of one insert per connection; the server dies during a round.
    for (int round = 0; !killed; ++round) {
        QStringList markers;
        for (auto &client : clients) {
            markers << QStringLiteral("kill-%1").arg(sent++);
            client->send(requestFrame(QStringLiteral("QUERY"), kComplaint.arg(markers.last()), token));
        }
        if (round == 20) {
            m_server.kill(); // SIGKILL with this round's inserts in flight
            QVERIFY(m_server.waitForFinished(10000));
            killed = true;
        }
        for (int c = 0; c < kClients; ++c) {
            const QStringList answer = clients[size_t(c)]->readAnswer();
            if (!answer.isEmpty() && qx::GetXmlErrorCode(answer.first()) == ServiceError::Ok)
                acknowledged << markers[c];
        }
    }
    QVERIFY(acknowledged.size() >= 20 * kClients);

    QVERIFY(startServer());
    for (auto &client : clients) { // the clients reconnect and go on
        client = std::make_unique<RawClient>();
        QVERIFY(client->connectTo(m_port));
        const QString marker = QStringLiteral("kill-%1").arg(sent++);
        QCOMPARE(qx::GetXmlErrorCode(client->ask(QStringLiteral("QUERY"), kComplaint.arg(marker), token).value(0)),
                 ServiceError::Ok);
        acknowledged << marker;
    }
    const QHash<QString, int> stored = storedMarkers();
    for (const QString &marker : acknowledged)
        QVERIFY2(stored.value(marker) == 1, qPrintable(marker));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key())); // in flight at the kill: there once or not at all
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(TestMiddlewareKill)
#include "test_middleware_kill.moc"
