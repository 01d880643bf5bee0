#include "core/envelopes.h"
#include "core/sql_text.h"
#include "core/statements/agency_statements.h"
#include "core/statements/store_statements.h"
#include "servers/db/schema.h"
#include "tests/servers/db/db_test_support.h"
#include "servers/db/seed.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/frame_codec.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/service_error.h"

#include "raw_client.h"

#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace qx::mw;

namespace {

// On a failed answer, logs the cause and returns no rows, so the caller's comparison fails with
// the cause in the log.
QList<QStringList> records(const QStringList &pages)
{
    const qx::AnswerRecords answer = qx::readAnswer(pages);
    if (!answer.ok())
        qWarning("answer not ok: %s", qPrintable(answer.cause()));
    return answer.valueOr({});
}

// Holds requests marked with a leading "/*GATE*/" comment until opened, so a
// test can keep a worker busy.
struct Gate {
    // Guards every field below; tests lock it directly before reading executed.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // How many gated statements have reached pass.
    int parked = 0;
    // Every statement run through any GatedExecutor, gated or not.
    QStringList executed;

    // Announces the arrival to waitParked, then blocks the worker thread until release. open is
    // never reset, so after one release later gated statements pass straight through.
    void pass()
    {
        std::unique_lock lock(mutex);
        ++parked;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    // Returns false if fewer than count statements have parked within kWaitMs.
    bool waitParked(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return parked >= count; });
    }
    // Calling it more than once does no harm, which the scope guards rely on.
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void record(const QString &sql)
    {
        std::lock_guard lock(mutex);
        executed.append(sql);
    }
};

class GatedExecutor final : public RequestExecutor {
public:
    GatedExecutor(std::unique_ptr<RequestExecutor> inner, Gate &gate) : m_inner(std::move(inner)), m_gate(gate) {}
    ExecResult run(const QString &sql) override
    {
        // Recorded before running, so a statement that parks or fails still shows up in executed.
        m_gate.record(sql);
        if (!sql.startsWith(QLatin1String("/*GATE*/")))
            return m_inner->run(sql);
        m_gate.pass();
        return m_inner->run(sql);
    }

private:
    std::unique_ptr<RequestExecutor> m_inner;
    Gate &m_gate;
};

// A connect that does not succeed within a second counts as refused.
bool acceptsConnections(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    return probe.waitForConnected(1000);
}

} // namespace

class TestMiddlewareServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersPing();
    void answersSelectWithRows();
    void pagedSelectArrivesInOrder();
    void failedStatementKeepsTheConnection();
    void hangulValueRoundTrips();
    void largeAnswerWaitsForASlowReader();
    void answerNotTakenIsDroppedAtTheWriteDeadline();
    void answerBytesHeldPerAddressAreBounded();
    void unreadableRequestsAreAnsweredWithErrors_data();
    void unreadableRequestsAreAnsweredWithErrors();
    void brokenFramesCloseOnlyTheirConnection_data();
    void brokenFramesCloseOnlyTheirConnection();
    void droppedConnectionFreesItsWorker();
    void changeCheckNeverWaitsBehindAHeavyStatement_data();
    void changeCheckNeverWaitsBehindAHeavyStatement();
    void shutdownFinishesRunningRequest();
    void refusesPeersOutsideAllowedNetworks();
    void closesSilentAndStalledConnections();
    void limitsConnectionsPerPeer();

private:
    void startServer(int workers, int pageSize = 500, QList<Subnet> allowed = {},
                     const std::function<void(ServerConfig &)> &tweak = {});
    quint16 port() const { return m_server->ports().first(); }
    QString insertLargeComplaints(int rows);

    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    Gate *m_gate = nullptr;
    std::unique_ptr<MiddlewareServer> m_server;
    QString m_storeId;
};

void TestMiddlewareServer::initTestCase()
{
    QX_CREATE_DEMO_DATABASE(m_db);
    setLogLevel(LogLevel::Warning);
}

void TestMiddlewareServer::init()
{
    m_gate = new Gate;
    startServer(2);
    RawClient client;
    QVERIFY(client.connectTo(port()));
    const QList<QStringList> rows = records(client.ask(QStringLiteral("SEL01"), QStringLiteral("SELECT TOP 1 COMID FROM C_COMPANY ORDER BY COMID")));
    QCOMPARE(rows.size(), 1);
    // The lowest COMID gives each test a store that exists.
    m_storeId = rows.first().first();
}

void TestMiddlewareServer::cleanup()
{
    m_server.reset();
    delete m_gate;
    m_gate = nullptr;
}

// Port 0 twice asks for two listening ports, each chosen by the system; tweak runs last, so it can
// override any field set here.
void TestMiddlewareServer::startServer(int workers, int pageSize, QList<Subnet> allowed,
                                       const std::function<void(ServerConfig &)> &tweak)
{
    // The old server goes first, before a new one is built on the same Gate.
    m_server.reset();
    ServerConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.ports = {0, 0};
    config.workers = workers;
    config.ioThreads = 2;
    config.pageSize = pageSize;
    config.allowedNetworks = allowed;
    // These cases are about frames, pages and workers, with statements of
    // their own; the firewall has its own suite.
    config.firewallMode = FirewallMode::Off;
    if (tweak)
        tweak(config);
    const ExecutorFactory real = centralDbFactory(m_db->config());
    // Copied so that the factory uses this Gate and never reads the member.
    Gate *gate = m_gate;
    m_server = std::make_unique<MiddlewareServer>(config, [real, gate](QString *error) -> std::unique_ptr<RequestExecutor> {
        std::unique_ptr<RequestExecutor> inner = real(error);
        // A failed connect leaves its message in error from the real factory; nothing is wrapped.
        if (!inner)
            return nullptr;
        return std::make_unique<GatedExecutor>(std::move(inner), *gate);
    });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QCOMPARE(m_server->ports().size(), 2);
    // The first port is the one port() and most tests use.
    QVERIFY(m_server->ports().first() != 0);
}

void TestMiddlewareServer::answersPing()
{
    // Both listening ports answer, not just the first.
    for (quint16 listening : m_server->ports()) {
        RawClient client;
        QVERIFY(client.connectTo(listening));
        client.send(encodeFrame(kPingCode, kPingCode));
        // The ping comes back byte for byte.
        QCOMPARE(client.readFrame(), encodeFrame(kPingCode, kPingCode));
    }
}

void TestMiddlewareServer::answersSelectWithRows()
{
    RawClient client;
    QVERIFY(client.connectTo(port()));
    const QStringList pages = client.ask(QStringLiteral("SEL01"),
        QStringLiteral("SELECT COMID, COMNAME FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId));
    QCOMPARE(pages.size(), 1);
    // The client key the server attaches to SEL01 answers.
    QCOMPARE(qx::GetXmlClientKey(pages.first()), QStringLiteral("QBOD8314"));
    const QList<QStringList> rows = records(pages);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().size(), 2);
    QCOMPARE(rows.first().first(), m_storeId);
    QVERIFY(!rows.first().last().isEmpty());
}

void TestMiddlewareServer::pagedSelectArrivesInOrder()
{
    // Page size 2, so a paged SELECT splits into many pages.
    startServer(2, 2);
    RawClient client;
    QVERIFY(client.connectTo(port()));
    const QString sql = QStringLiteral("SELECT COMID FROM C_COMPANY ORDER BY COMID");
    // SEL01 returns everything in one answer and serves as the reference for the paged run.
    const QList<QStringList> all = records(client.ask(QStringLiteral("SEL01"), sql));
    QVERIFY(all.size() >= 5);
    const QStringList pages = client.ask(QStringLiteral("SEL02"), sql);
    // (n + 1) / 2 is the ceiling at two rows a page: five rows make three pages, 1/3 to 3/3, with
    // HasMore Y, Y, N.
    QCOMPARE(pages.size(), int((all.size() + 1) / 2));
    for (int i = 0; i < pages.size(); ++i) {
        const bool last = i + 1 == pages.size();
        QVERIFY2(pages[i].contains(QStringLiteral("CurPage=\"%1/%2\"").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
        QVERIFY(pages[i].contains(last ? QLatin1String("HasMore=\"N\"") : QLatin1String("HasMore=\"Y\"")));
    }
    QCOMPARE(records(pages), all);
}

void TestMiddlewareServer::failedStatementKeepsTheConnection()
{
    RawClient client;
    QVERIFY(client.connectTo(port()));
    const QStringList failed = client.ask(QStringLiteral("QUERY"), QStringLiteral("UPDATE NO_SUCH_TABLE SET A=1"));
    QCOMPARE(failed.size(), 1);
    const QString code = qx::GetXmlErrorCode(failed.first());
    QVERIFY2(!code.isEmpty() && !code.startsWith(QLatin1String("0000")), qPrintable(code));
    // The error code reads as the code, then " : " and the message.
    QVERIFY2(code.contains(QLatin1String(" : ")) && code.size() > 7, qPrintable(code)); // code and message
    // QUERY answers carry ORDERCHANGE as their client key.
    QCOMPARE(qx::GetXmlClientKey(failed.first()), QStringLiteral("ORDERCHANGE"));

    // The same connection still serves a request after the failure.
    const QStringList next = client.ask(QStringLiteral("SEL01"),
        QStringLiteral("SELECT COMID FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId));
    QCOMPARE(records(next), QList<QStringList>{{m_storeId}});
}

void TestMiddlewareServer::hangulValueRoundTrips()
{
    RawClient client;
    QVERIFY(client.connectTo(port()));
    const QString name = QStringLiteral("김밥천국 & 떡볶이 \"역삼\" <1>");
    // N'' keeps the Hangul through the database; & " < > check the XML escaping both ways.
    const QStringList updated = client.ask(QStringLiteral("QUERY"),
        QStringLiteral("UPDATE C_COMPANY SET COMNAME=N'%1' WHERE COMID='%2'").arg(name, m_storeId));
    QCOMPARE(qx::GetXmlErrorCode(updated.value(0)), QStringLiteral("0000"));
    QCOMPARE(qx::GetXmlRecordCount(updated.value(0)), 1);
    const QList<QStringList> rows = records(client.ask(QStringLiteral("SEL01"),
        QStringLiteral("SELECT COMNAME FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId)));
    QCOMPARE(rows, QList<QStringList>{{name}});
}

// Megabytes of pages, more than the socket buffers hold: the server waits
// for the reader and every page arrives whole and in order.
namespace {
// Ten syllables of three bytes, repeated 3400 times: 102,000 bytes a row.
const QString kComplaintFiller = QStringLiteral("가나다라마바사아자차").repeated(3400); // some 100 KB of UTF-8
// Rows of that size whose answer loopback's socket buffers (a few MB each way) cannot hold.
constexpr int kBeyondSocketBuffers = 160;
}

// Rows of some 100 KB each; the select that reads them all, in order.
QString TestMiddlewareServer::insertLargeComplaints(int rows)
{
    // The connection goes straight to the database, not through the server.
    QSqlQuery insert(m_db->direct());
    insert.prepare(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, MSG) VALUES (?, ?)"));
    for (int i = 0; i < rows; ++i) {
        // Two-digit padding keeps string order equal to numeric order only below 100; the 160-row
        // tests compare only counts.
        insert.addBindValue(QStringLiteral("slow%1").arg(i, 2, 10, QLatin1Char('0')));
        // The leading index makes every row's text different.
        insert.addBindValue(QString::number(i) + kComplaintFiller);
        if (!insert.exec())
            qFatal("cannot insert the large rows");
    }
    return QStringLiteral("SELECT RIDER_ID, MSG FROM RIDER_COMPLAINT WHERE RIDER_ID LIKE 'slow%' ORDER BY RIDER_ID");
}

void TestMiddlewareServer::largeAnswerWaitsForASlowReader()
{
    constexpr int kRows = 40;
    // One worker and four rows a page: 40 rows make 10 pages of about 400 KB each.
    startServer(1, 4);
    const QString filler = kComplaintFiller;
    const QString select = insertLargeComplaints(kRows);
    RawClient client;
    QVERIFY(client.connectTo(port()));
    client.send(requestFrame(QStringLiteral("SEL02"), select));
    // Not reading yet, so the server's writes back up.
    QThread::msleep(300); // the server meets full socket buffers meanwhile

    const QStringList pages = client.readAnswer();
    QCOMPARE(pages.size(), kRows / 4);
    const QList<QStringList> rows = records(pages);
    QCOMPARE(rows.size(), kRows);
    for (int i = 0; i < kRows; ++i)
        QCOMPARE(rows[i], (QStringList{QStringLiteral("slow%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i) + filler}));
    QVERIFY(QSqlQuery(m_db->direct()).exec(QStringLiteral("DELETE FROM RIDER_COMPLAINT WHERE RIDER_ID LIKE 'slow%'")));
}

// A peer that asks for megabytes and never reads them loses its connection
// at the write deadline, and the server lets the answer go.
void TestMiddlewareServer::answerNotTakenIsDroppedAtTheWriteDeadline()
{
    // A 300 ms write deadline, so an unread answer is given up quickly.
    startServer(1, 4, {}, [](ServerConfig &config) { config.writeDeadlineMs = 300; });
    const QString select = insertLargeComplaints(kBeyondSocketBuffers);
    // Removes the rows even if a check fails and the test returns early.
    const auto cleanRows = qScopeGuard([this] {
        QSqlQuery(m_db->direct()).exec(QStringLiteral("DELETE FROM RIDER_COMPLAINT WHERE RIDER_ID LIKE 'slow%'"));
    });
    RawClient reader;
    QVERIFY(reader.connectTo(port()));
    RawClient stopped;
    QVERIFY(stopped.connectTo(port()));
    // No event loop meanwhile: it would read for the stopped client.
    const auto waitForConnections = [this](int count) {
        QElapsedTimer waited;
        waited.start();
        while (m_server->connectionCount() != count && waited.elapsed() < kWaitMs)
            QThread::msleep(20);
        return m_server->connectionCount() == count;
    };
    // Both connections are accepted before the request is sent.
    QVERIFY(waitForConnections(2));
    stopped.send(requestFrame(QStringLiteral("SEL02"), select));
    // The stopped client's connection is closed once its answer stays unread past the deadline.
    QVERIFY(waitForConnections(1));
    QVERIFY(stopped.closedByServer());
    // A reader within the deadline still gets all of it.
    QCOMPARE(records(reader.ask(QStringLiteral("SEL02"), select)).size(), kBeyondSocketBuffers);
}

// The answers one address leaves untaken are bounded: past the bound a
// further answer closes its connection instead of being held, and once the
// first reader takes its answer the address is served again.
void TestMiddlewareServer::answerBytesHeldPerAddressAreBounded()
{
    // Two workers, so the second request runs while the first answer is held; 1 MiB is the most
    // one address may leave unread.
    startServer(2, 4, {}, [](ServerConfig &config) { config.maxAnswerBytesPerPeer = 1024 * 1024; });
    const QString select = insertLargeComplaints(kBeyondSocketBuffers);
    const auto cleanRows = qScopeGuard([this] {
        QSqlQuery(m_db->direct()).exec(QStringLiteral("DELETE FROM RIDER_COMPLAINT WHERE RIDER_ID LIKE 'slow%'"));
    });
    RawClient first;
    QVERIFY(first.connectTo(port()));
    first.send(requestFrame(QStringLiteral("SEL02"), select));
    QElapsedTimer waited;
    waited.start();
    // Waits for the first bytes, which show the answer is being written.
    while (!first.hasAnswered() && waited.elapsed() < kWaitMs)
        QThread::msleep(20);
    QThread::msleep(100); // the rest held, the socket buffers full
    // Same loopback address as first, so it counts against the same bound.
    RawClient second;
    QVERIFY(second.connectTo(port()));
    second.send(requestFrame(QStringLiteral("SEL02"), select));
    // Closed instead of having its answer held.
    QVERIFY(second.closedByServer());
    QCOMPARE(records(first.readAnswer()).size(), kBeyondSocketBuffers);
    RawClient later;
    QVERIFY(later.connectTo(port()));
    // Once first has taken its answer, the address is under the bound again.
    QCOMPARE(records(later.ask(QStringLiteral("SEL02"), select)).size(), kBeyondSocketBuffers);
}

void TestMiddlewareServer::unreadableRequestsAreAnsweredWithErrors_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("code");
    // These two are the codec's non-fatal errors: the frame is consumed, so the server can answer
    // and go on.
    QTest::newRow("invalid UTF-8") << encodeFrame(kRequestCode, "<zemk>\xff</zemk>") << ServiceError::BadFrame;
    QTest::newRow("unknown message code") << encodeFrame("1234", "<zemk/>") << ServiceError::BadFrame;
    QTest::newRow("not XML") << encodeFrame(kRequestCode, "hello") << ServiceError::NotXml;
    QTest::newRow("unknown template")
        << encodeFrame(kRequestCode, "<zemk><header><Template Value=\"SEL03\"/></header></zemk>") << ServiceError::UnknownTemplate;
    // A well-formed request whose query text is empty.
    QTest::newRow("no query") << requestFrame(QStringLiteral("SEL01"), QString()) << ServiceError::NoQuery;
}

void TestMiddlewareServer::unreadableRequestsAreAnsweredWithErrors()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, code);
    RawClient client;
    QVERIFY(client.connectTo(port()));
    client.send(frame);
    const QStringList answer = client.readAnswer();
    QCOMPARE(answer.size(), 1);
    // The code, then " : " and a message.
    QVERIFY2(qx::GetXmlErrorCode(answer.first()).startsWith(code + " : "), qPrintable(answer.first()));
    // The connection is kept: a ping afterwards is still answered.
    client.send(encodeFrame(kPingCode, kPingCode));
    QCOMPARE(client.readFrame(), encodeFrame(kPingCode, kPingCode));
}

void TestMiddlewareServer::brokenFramesCloseOnlyTheirConnection_data()
{
    QTest::addColumn<QByteArray>("firstPart");
    QTest::addColumn<QByteArray>("secondPart");
    // 14 bytes, given with its size because of the NUL, declaring 999999.
    QByteArray header("\x01" "0000" "\0" "\x01" "999999" "\x02", kHeaderSize);
    QTest::newRow("wrong start byte") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray();
    QTest::newRow("length shorter than body")
        << QByteArray("\x01" "0000" "\0" "\x01" "000002" "\x02" "abc", 17) << QByteArray("\x03");
    QTest::newRow("length longer than body")
        << QByteArray("\x01" "0000" "\0" "\x01" "000100" "\x02" "abc", 17) << QByteArray("\x03");
    QTest::newRow("body over the limit")
        << header + QByteArray(600'000, 'a') << QByteArray(600'000, 'a') + kEtx;
    // The seventh digit stands where STX must be; no second part is needed.
    QTest::newRow("seven-digit length") << QByteArray("\x01" "0000" "\0" "\x01" "1000000", 14) << QByteArray();
}

void TestMiddlewareServer::brokenFramesCloseOnlyTheirConnection()
{
    QFETCH(QByteArray, firstPart);
    QFETCH(QByteArray, secondPart);
    RawClient good;
    RawClient bad;
    QVERIFY(good.connectTo(port()));
    QVERIFY(bad.connectTo(port()));

    bad.send(firstPart);
    const QString select = QStringLiteral("SELECT COMID FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId);
    // A half-sent or broken frame on one connection does not hold up another.
    QCOMPARE(records(good.ask(QStringLiteral("SEL01"), select)), QList<QStringList>{{m_storeId}});
    if (!secondPart.isEmpty())
        bad.send(secondPart);

    const QStringList answer = bad.readAnswer();
    QCOMPARE(answer.size(), 1);
    // The broken connection gets one BadFrame answer and is then closed.
    QVERIFY2(qx::GetXmlErrorCode(answer.first()).startsWith(ServiceError::BadFrame + " : "), qPrintable(answer.first()));
    QVERIFY(bad.closedByServer());
    QCOMPARE(records(good.ask(QStringLiteral("SEL01"), select)), QList<QStringList>{{m_storeId}});
}

// One worker: a client that goes away, whether its request runs or still
// waits, must not keep the worker from the next client.
void TestMiddlewareServer::droppedConnectionFreesItsWorker()
{
    // A single worker, so any leak of it would leave next unanswered.
    startServer(1);
    RawClient running;
    RawClient queued;
    RawClient next;
    QVERIFY(running.connectTo(port()));
    QVERIFY(queued.connectTo(port()));
    QVERIFY(next.connectTo(port()));
    // All three connections are accepted before anything is sent.
    QTRY_COMPARE(m_server->connectionCount(), 3);

    running.send(requestFrame(QStringLiteral("SEL02"), QStringLiteral("/*GATE*/SELECT COMID FROM C_COMPANY")));
    QVERIFY(m_gate->waitParked(1));
    queued.send(requestFrame(QStringLiteral("SEL01"), QStringLiteral("SELECT 'queued-and-dropped'")));
    // The only worker is parked, so this request waits in the queue.
    QTRY_COMPARE(m_server->queuedRequests(), 1);
    queued.drop();
    running.drop();
    // Only next is left.
    QTRY_COMPARE(m_server->connectionCount(), 1);
    m_gate->release();

    const QString select = QStringLiteral("SELECT COMID FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId);
    QCOMPARE(records(next.ask(QStringLiteral("SEL01"), select)), QList<QStringList>{{m_storeId}});
    std::lock_guard lock(m_gate->mutex);
    // The dropped connection's queued request was discarded, never run; the lock stays held to the
    // end of the test.
    QVERIFY(!m_gate->executed.join('\n').contains(QLatin1String("queued-and-dropped")));
}

void TestMiddlewareServer::changeCheckNeverWaitsBehindAHeavyStatement_data()
{
    QTest::addColumn<int>("heavyWorkers");
    QTest::addColumn<bool>("checkWaits");
    // With one heavy worker the check is answered while the board is parked; with none it queues
    // behind it.
    QTest::newRow("heavy statements on a worker of their own") << 1 << false;
    QTest::newRow("no such worker: the check queues behind the board") << 0 << true;
}

// One statement worker; an agency's board held in the database. A store's
// change check sent meanwhile is answered at once only when heavy statements
// have a worker of their own.
void TestMiddlewareServer::changeCheckNeverWaitsBehindAHeavyStatement()
{
    QFETCH(int, heavyWorkers);
    QFETCH(bool, checkWaits);
    // One statement worker, plus heavyWorkers for heavy statements.
    startServer(1, 500, {}, [heavyWorkers](ServerConfig &config) { config.heavyWorkers = heavyWorkers; });
    RawClient agency;
    RawClient store;
    QVERIFY(agency.connectTo(port()));
    QVERIFY(store.connectTo(port()));
    namespace st = qx::statements;
    const QString board = *qx::fillSql(st::AgencyBoard.text(), {QStringLiteral("admin01"), QStringLiteral("admin01"),
                                                                QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2099-12-31 23:59:59")});
    agency.send(requestFrame(QStringLiteral("SEL02"), QStringLiteral("/*GATE*/") + board));
    QVERIFY(m_gate->waitParked(1));
    // Lets the parked worker go even if a check fails and the test returns early.
    const auto releaseGate = qScopeGuard([this] { m_gate->release(); });

    store.send(requestFrame(QStringLiteral("SEL01"), *qx::fillSql(st::StoreChangeCheck.text(), {m_storeId})));
    if (checkWaits) {
        QTRY_COMPARE(m_server->queuedRequests(), 1);
        QVERIFY(!store.hasAnswered());
        m_gate->release();
    }
    const QStringList check = store.readAnswer();
    QCOMPARE(qx::GetXmlErrorCode(check.value(0)), QStringLiteral("0000"));
    // The check got its answer while the board was still parked.
    if (!checkWaits)
        QVERIFY(!agency.hasAnswered());
    m_gate->release();
    const QStringList boardPages = agency.readAnswer();
    QCOMPARE(qx::GetXmlErrorCode(boardPages.value(0)), QStringLiteral("0000"));
    QVERIFY(qx::readAnswer(boardPages).ok());
}

void TestMiddlewareServer::shutdownFinishesRunningRequest()
{
    startServer(1);
    RawClient client;
    QVERIFY(client.connectTo(port()));
    client.send(requestFrame(QStringLiteral("SEL01"),
        QStringLiteral("/*GATE*/SELECT COMID FROM C_COMPANY WHERE COMID='%1'").arg(m_storeId)));
    // The request is parked in the only worker before shutdown begins.
    QVERIFY(m_gate->waitParked(1));

    const quint16 listening = port();
    // stop runs on its own thread so that this thread stays free to release the Gate while stop is
    // in progress.
    std::thread stopper([this] { m_server->stop(); });
    // The listener closes first, while the request is still parked.
    QTRY_VERIFY(!acceptsConnections(listening));
    m_gate->release();
    const QList<QStringList> rows = records(client.readAnswer());
    stopper.join();
    // The running request is finished and answered before its connection is closed.
    QCOMPARE(rows, QList<QStringList>{{m_storeId}});
    QVERIFY(client.closedByServer());
}

void TestMiddlewareServer::refusesPeersOutsideAllowedNetworks()
{
    startServer(1, 500, {QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8"))});
    RawClient outsider;
    QVERIFY(outsider.connectTo(port()));
    QVERIFY(outsider.closedByServer());

    // A fresh server that allows loopback serves the same kind of client.
    startServer(1, 500, {QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8"))});
    RawClient local;
    QVERIFY(local.connectTo(port()));
    local.send(encodeFrame(kPingCode, kPingCode));
    QCOMPARE(local.readFrame(), encodeFrame(kPingCode, kPingCode));
}

// A peer that holds a connection without using it loses it: silent past the
// idle time-out, or stuck in the middle of a frame past the frame deadline.
void TestMiddlewareServer::closesSilentAndStalledConnections()
{
    startServer(1, 500, {}, [](ServerConfig &config) {
        // Both limits at 1.5 s, while the checks below come after two seconds.
        config.idleTimeoutMs = 1500;
        config.frameDeadlineMs = 1500;
    });
    RawClient silent;
    QVERIFY(silent.connectTo(port()));
    RawClient stalled;
    QVERIFY(stalled.connectTo(port()));
    // 20 bytes: the 14-byte header and part of the body, never finished.
    stalled.send(requestFrame(QStringLiteral("SEL01"), QStringLiteral("SELECT 1")).left(20));
    RawClient pinging;
    QVERIFY(pinging.connectTo(port()));
    // A ping every 500 ms keeps this connection well inside the idle limit for two seconds.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(500);
        pinging.send(encodeFrame(kPingCode, kPingCode));
        QCOMPARE(pinging.readFrame(), encodeFrame(kPingCode, kPingCode));
    }
    QVERIFY(silent.closedByServer());
    QVERIFY(stalled.closedByServer());
    pinging.send(encodeFrame(kPingCode, kPingCode));
    QCOMPARE(pinging.readFrame(), encodeFrame(kPingCode, kPingCode));
}

void TestMiddlewareServer::limitsConnectionsPerPeer()
{
    // At most two connections from one address.
    startServer(1, 500, {}, [](ServerConfig &config) { config.maxConnectionsPerPeer = 2; });
    auto first = std::make_unique<RawClient>();
    RawClient second;
    RawClient third;
    QVERIFY(first->connectTo(port()));
    QVERIFY(second.connectTo(port()));
    QTRY_COMPARE(m_server->connectionCount(), 2);
    QVERIFY(third.connectTo(port()));
    // The third from the same address is accepted, then closed.
    QVERIFY(third.closedByServer());
    // Destroying the client closes its connection.
    first.reset(); // a freed place is taken again
    // The third was already closed, so only second remains.
    QTRY_COMPARE(m_server->connectionCount(), 1);
    RawClient again;
    QVERIFY(again.connectTo(port()));
    again.send(encodeFrame(kPingCode, kPingCode));
    QCOMPARE(again.readFrame(), encodeFrame(kPingCode, kPingCode));
}

// No GUI application: the server and the clients use only the core event loop.
QTEST_GUILESS_MAIN(TestMiddlewareServer)
#include "test_middleware_server.moc"
