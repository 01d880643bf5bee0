// Load generator for the middleware server on one machine over loopback.
// Starts the real server as a child process over a fresh database and
// measures: change-check polling (peak answers/s; latency with 3,000
// connections at 2,000 requests/s), board loads through paged selects and a
// reload storm, idle connection memory and a restart with every client
// reconnecting, and the cost of the server against direct database calls.
//
//   middleware_bench [--postgres] [--seconds N] [--workers N] [--io-threads N] [--firewall MODE]
// --postgres uses the cluster of QX_PG_CONNINFO (a private schema, dropped after).
#include "core/envelopes.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"
#include "orderdesk/order_record.h"
#include "servers/db/central_db.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"
#include "servers/db/sqlite_statement.h"
#include "servers/middleware/answer.h"
#include "core/freed_memory.h"
#include "servers/middleware/frame_codec.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/login_check.h"
#include "servers/middleware/session_token.h"
#include "agency_day.h"
#include "bench_database.h"
#include "bench_requests.h"
#include "bench_stats.h"
#include "load_client.h"
#include "server_process.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ctime>
#include <memory>
#include <sys/timerfd.h>

using namespace qx;
using namespace bench;

namespace {

// Sets how many orders addBoardStore inserts and, through dayStart and dayEnd, what the store
// board query covers.
constexpr int kBoardOrders = 2000;  // on the bench store's board
// Passed to addAgencyDay while the database is seeded.
constexpr int kAgencyOrders = 3000; // on admin01's board
const QString kBenchStore = QStringLiteral("BENCH01");

// Measures only the calling thread's CPU time, as whole nanoseconds. Work done in another process
// or thread is left out, and printBoardBreakdown relies on that split.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The cast makes the multiplication happen in 64 bits whatever the width of tv_sec.
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---------------------------------------------------------------- database

// The run's database: a store whose board holds a day, the agency's day,
// and the stores the load clients play.
class LoadDatabase {
public:
    // The seeding steps are chained with &&, so the first failing step stops the rest and leaves
    // its message in e. readStores runs last, so m_stores lists every row of C_COMPANY after
    // seeding, the bench store included.
    bool create(bool postgres, QString *error)
    {
        return m_database.create(
            postgres,
            [this](QSqlDatabase &sql, QString *e) {
                return addBoardStore(sql, e) && addAgencyDay(sql, kAgencyOrders, e) && readStores(sql, e);
            },
            error);
    }

    const db::DbConfig &config() const { return m_database.config(); }
    const QStringList &stores() const { return m_stores; }
    // Each call reads the Korean clock again and returns the day's bounds as SQL text. Both ends
    // are inclusive, so the last stamp of the day, 23:59:59, still falls inside the range.
    QString dayStart() const { return db::sqlDate(db::koreanNow().date()) + QStringLiteral(" 00:00:00"); }
    QString dayEnd() const { return db::sqlDate(db::koreanNow().date()) + QStringLiteral(" 23:59:59"); }

private:
    // One store whose board holds kBoardOrders orders of today.
    bool addBoardStore(QSqlDatabase &sql, QString *error)
    {
        // The store and all kBoardOrders orders go in one transaction, which is committed only
        // when every insert succeeded.
        sql.transaction();
        QSqlQuery store(sql);
        store.prepare(QStringLiteral("INSERT INTO C_COMPANY (COMID, COMNAME, CATE) VALUES (?, ?, ?)"));
        store.addBindValue(kBenchStore);
        store.addBindValue(QStringLiteral("벤치마크 김밥"));
        store.addBindValue(QStringLiteral("A0001"));
        QSqlQuery order(sql);
        order.prepare(QStringLiteral(
            "INSERT INTO ORDERS (STORE_ID, WDATE, ORDER_STATE, ORDER_LENGTH, DELIVERY_FEE, PRODUCT_FEE, ARRIVE_CUSTOM_ADDR, "
            "ARRIVE_CUSTOM_ADDR2, EM_TEL, ORDER_PRODUCT, DELIVERY_MEMO, ARRIVE_CUSTOM) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Midnight of today, in the time spec koreanNow returns. Order i is stamped i×40 s later,
        // so the last one (i = 1999) lands at 79,960 s, which is 22:12:40. Every order therefore
        // stays inside dayStart..dayEnd.
        const QDateTime dayStart(db::koreanNow().date(), QTime(0, 0), db::koreanNow().timeSpec());
        // The store row is inserted first, and ok gates the loop, so no order is written for a
        // store that failed to insert.
        bool ok = store.exec();
        for (int i = 0; ok && i < kBoardOrders; ++i) {
            // Values are bound by position, in the order of the twelve columns of the INSERT. For
            // i = 0 this gives state 1, length 1.5, delivery fee 3000, product fee 12000 and phone
            // 010-1234-1000. For i = 7 it gives state 8, length 1.5, delivery fee 4000 and product
            // fee 12700.
            for (const QVariant &value : QVariantList{
                     kBenchStore, db::sqlDateTime(dayStart.addSecs(i * 40)), 1 + i % 9, 1.5 + i % 7, 3000 + 500 * (i % 5),
                     12000 + 100 * i, QStringLiteral("서울특별시 강남구 역삼동 %1").arg(100 + i),
                     QStringLiteral("%1동 %2호").arg(101 + i % 20).arg(1000 + i), QStringLiteral("010-1234-%1").arg(1000 + i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("김밥 %1줄 & 떡볶이").arg(1 + i % 4), QStringLiteral("문 앞에 두세요 <%1>").arg(i),
                     QStringLiteral("고객%1").arg(i)})
                order.addBindValue(value);
            ok = order.exec();
        }
        // The store query's error is reported when it has one, so a failed store insert is not
        // hidden behind an order query that never ran.
        if (!ok)
            *error = (store.lastError().isValid() ? store.lastError() : order.lastError()).text();
        // Returns true only when every insert and the commit succeed.
        return ok && sql.commit();
    }

    // Reads the stores in COMID order, so a store's index in m_stores, and with it the store each
    // connection polls in changeCheckOf, is the same on every run. An empty table counts as
    // failure.
    bool readStores(QSqlDatabase &sql, QString *error)
    {
        QSqlQuery query(sql);
        if (!query.exec(QStringLiteral("SELECT COMID FROM C_COMPANY ORDER BY COMID"))) {
            *error = query.lastError().text();
            return false;
        }
        while (query.next())
            m_stores << query.value(0).toString();
        return !m_stores.isEmpty();
    }

    // Owns the created database and its DbConfig, which both the server arguments and the direct
    // CentralDb runs use.
    BenchDatabase m_database;
    QStringList m_stores;
};

// ----------------------------------------------------------------- scenarios

struct Board {
    // Kept as text so printBoardBreakdown can run the same statement directly on CentralDb.
    QString sql;
    // The encoded request sent through the server; it is built once and resent unchanged on every
    // load.
    QByteArray frame;
};

// Built once before a run. Every member except order is a ready-made frame, so the load loops send
// bytes without encoding anything per request.
struct RequestFrames {
    std::vector<QByteArray> changeChecks; // one per store
    Board board;        // the bench store's
    Board agencyBoard;  // admin01's
    std::function<QByteArray()> order; // a demo store enters a new order (a request key of its own)
    QByteArray bomb;  // a statement no program sends, running far beyond the time-out
    QByteArray ping = mw::encodeFrame(mw::kPingCode, mw::kPingCode);
};

// The session token of a logged-in program, or none for a server that asks for none.
QString sessionToken(const LoadDatabase &database, mw::SessionRole role, const QString &loginId, bool signedIn)
{
    // Servers started with the firewall off get frames without a token; runFirewallComparison
    // builds that set with signedIn false.
    if (!signedIn)
        return {};
    QString error;
    // Each token opens its own executor through the factory. If opening fails, the error is
    // dropped and the frame is sent with an empty token.
    const std::unique_ptr<mw::RequestExecutor> executor = mw::centralDbFactory(database.config())(&error);
    return executor ? mw::sessionTokenFor(mw::SessionTokens(kSessionKey, 86400), role, loginId, *executor) : QString();
}

// Builds one change-check frame per store, in m_stores order. Every store frame is signed for its
// own store, while the agency board is signed with the agency role for kBenchAgency.loginId. Each
// store() call opens a database connection, so building the frames costs one open per store when
// signed in.
RequestFrames requestsFor(const LoadDatabase &database, bool signedIn)
{
    RequestFrames requests;
    const auto store = [&](const QString &storeId) { return sessionToken(database, mw::SessionRole::Store, storeId, signedIn); };
    for (const QString &storeId : database.stores())
        requests.changeChecks.push_back(requestFrame(QStringLiteral("SEL01"), changeCheckSql(storeId), store(storeId)));
    requests.board.sql = boardSql(kBenchStore, database.dayStart(), database.dayEnd());
    requests.board.frame = requestFrame(QStringLiteral("SEL02"), requests.board.sql, store(kBenchStore));
    requests.agencyBoard.sql = agencyBoardSql();
    requests.agencyBoard.frame = requestFrame(QStringLiteral("SEL02"), requests.agencyBoard.sql,
                                              sessionToken(database, mw::SessionRole::Agency, kBenchAgency.loginId, signedIn));
    orderdesk::StoreOrderInsert order;
    order.soleAgencyId = QStringLiteral("qxsole");
    order.agencyId = QStringLiteral("admin01");
    order.storeId = QStringLiteral("demo01");
    order.arriveCustomAddr = QStringLiteral("서울특별시 강남구 역삼동 214-3");
    order.emTel = QStringLiteral("010-3344-5566");
    order.productFee = 18000;
    order.deliveryFee = 3500;
    order.operatingTime = QStringLiteral("10");
    order.orderProduct = QStringLiteral("[통]면");
    order.groupOrder = QStringLiteral("0");
    order.storeCard = QStringLiteral("0");
    order.orderLength = QStringLiteral("0.87");
    // The lambda holds its own copy of the order and a token fetched once. Being mutable, each
    // call stamps a fresh UUID into that copy, so every frame carries a request key no earlier
    // frame had.
    requests.order = [order, token = store(order.storeId)]() mutable {
        order.requestKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return requestFrame(QStringLiteral("QUERY"), orderdesk::storeInsertStatement(order), token);
    };
    // With at least kBoardOrders rows in ORDERS, the triple cross join spans at least 2,000³ =
    // 8×10⁹ row combinations.
    requests.bomb = requestFrame(QStringLiteral("SEL01"),
                                 QStringLiteral("SELECT COUNT(*) FROM ORDERS A CROSS JOIN ORDERS B CROSS JOIN ORDERS C"),
                                 store(kBenchStore));
    return requests;
}

// Connection i polls store i modulo the store count; with 5 stores, connection 7 polls store index
// 2. The modulo relies on changeChecks not being empty, which readStores ensures. The returned
// reference lives as long as requests.
const QByteArray &changeCheckOf(const RequestFrames &requests, int conn)
{
    return requests.changeChecks[size_t(conn) % requests.changeChecks.size()];
}

struct ClosedLoop {
    double perSecond = 0; // answers a second within the run
    qint64 answered = 0;  // every answer, those still in flight at its end included
};

// Closed loop: every connection sends its next request as soon as the
// previous answer is in.
ClosedLoop closedLoop(LoadClient &client, const std::function<const QByteArray &(int conn)> &requestOf, int seconds)
{
    // answers keeps counting through the drain, so it ends up including answers to requests still
    // in flight when the window closed.
    qint64 answers = 0;
    bool resend = true;
    // The handler captures locals by reference, which is why onAnswer is cleared before the
    // function returns.
    client.onAnswer = [&](int conn, qint64) {
        ++answers;
        if (resend)
            client.send(conn, requestOf(conn));
    };
    // Each connection is primed with one request. After that only an answer triggers a send, so no
    // connection ever has more than one request outstanding.
    for (int i = 0; i < client.size(); ++i)
        client.send(i, requestOf(i));
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    // Answers arrive through onAnswer during pump, and each one immediately puts that connection's
    // next request on the wire.
    while (Clock::now() < end)
        client.pump(10);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The count is taken at the same moment as elapsed, so the rate covers only answers inside the
    // window.
    const qint64 counted = answers;
    // Refills stop first, then the drain waits for the outstanding answers, so the next scenario
    // starts on idle connections.
    resend = false;
    client.drain(10000);
    client.onAnswer = nullptr;
    return {double(counted) / elapsed, answers};
}

ClosedLoop changeCheckLoop(LoadClient &client, const RequestFrames &requests, int seconds)
{
    return closedLoop(client, [&](int conn) -> const QByteArray & { return changeCheckOf(requests, conn); }, seconds);
}

double peakAnswersPerSecond(LoadClient &client, const RequestFrames &requests, int seconds)
{
    return changeCheckLoop(client, requests, seconds).perSecond;
}

// Open loop: `rate` change checks a second, each on the next of the first
// `pollers` connections (skipped and counted when that one is still busy);
// `onSent` follows every tick with the number of ticks so far. Answers go to
// client.onAnswer. Returns the number skipped.
int pace(LoadClient &client, const RequestFrames &requests, int pollers, int rate, int seconds,
         const std::function<void(qint64 ticks)> &onSent = {})
{
    // The timer fires every 1e9/rate ns; for rate 2000 that is every 500,000 ns. The period is set
    // in tv_nsec alone, so rate has to be above 1 for the period to stay below a second.
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const long periodNs = 1'000'000'000L / rate;
    itimerspec spec{};
    spec.it_interval.tv_nsec = periodNs;
    spec.it_value.tv_nsec = periodNs;
    timerfd_settime(timer, 0, &spec, nullptr);
    // Registers the timer so that pump wakes when it is readable and runs the callback below.
    client.watchExtra(timer);
    int next = 0;
    qint64 sent = 0;
    const qint64 total = qint64(rate) * seconds;
    int skipped = 0;
    while (sent < total) {
        client.pump(100, timer, [&] {
            // The read returns how many periods passed since the last read. When pump runs late,
            // several ticks arrive at once, and the loop handles each one, so the offered total
            // stays rate × seconds.
            uint64_t ticks = 0;
            if (::read(timer, &ticks, sizeof ticks) != sizeof ticks)
                return;
            // sent < total stops at exactly rate × seconds, even in the middle of a batch of
            // ticks.
            for (uint64_t t = 0; t < ticks && sent < total; ++t) {
                // Round robin over the first pollers connections; with 256 pollers, tick 257 goes
                // back to connection 0. A busy connection's tick still counts as sent, so one slow
                // answer never delays the ticks that follow it.
                const int conn = next;
                next = (next + 1) % pollers;
                if (client.busy(conn))
                    ++skipped;
                else
                    client.send(conn, changeCheckOf(requests, conn));
                ++sent;
                if (onSent)
                    onSent(sent);
            }
        });
    }
    // The timer is unwatched before it is closed, so the client never waits on a closed
    // descriptor.
    client.unwatchExtra(timer);
    ::close(timer);
    // Answers to the last ticks come in before the count is returned.
    client.drain(10000);
    return skipped;
}

// All of the client's connections poll. The reserve fits the most answers the run can yield, which
// is rate × seconds.
std::vector<qint64> pacedLatencies(LoadClient &client, const RequestFrames &requests, int rate, int seconds, int *skipped)
{
    std::vector<qint64> latencies;
    latencies.reserve(size_t(rate) * size_t(seconds));
    client.onAnswer = [&](int, qint64 ns) { latencies.push_back(ns); };
    *skipped = pace(client, requests, client.size(), rate, seconds);
    client.onAnswer = nullptr;
    return latencies;
}

// One request on connection 0, then a drain before the next. Each latency is therefore measured
// with nothing else in flight. The client needs at least one open connection.
std::vector<qint64> sequentialLatencies(LoadClient &client, const QByteArray &request, int count)
{
    std::vector<qint64> latencies;
    client.onAnswer = [&](int, qint64 ns) { latencies.push_back(ns); };
    for (int i = 0; i < count; ++i) {
        client.send(0, request);
        client.drain(10000);
    }
    client.onAnswer = nullptr;
    return latencies;
}

// `boards` connections each reload the board once, their starts spread
// evenly over `spreadMs`; returns the time until the last page arrived.
double stormSeconds(LoadClient &client, const QByteArray &board, int spreadMs, std::vector<qint64> *latencies)
{
    client.onAnswer = [&](int, qint64 ns) { latencies->push_back(ns); };
    const auto start = Clock::now();
    for (int i = 0; i < client.size(); ++i) {
        const auto due = start + std::chrono::microseconds(qint64(i) * spreadMs * 1000 / client.size());
        while (Clock::now() < due)
            client.pump(std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count())));
        client.send(i, board);
    }
    // The elapsed time is taken after the drain, so it ends at the last board's last page, not at
    // the last send.
    client.drain(60000);
    client.onAnswer = nullptr;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sends one ping per connection. The callers print the drain's result as whether every ping was
// answered.
bool pingAll(LoadClient &client, const RequestFrames &requests)
{
    for (int i = 0; i < client.size(); ++i)
        client.send(i, requests.ping);
    return client.drain(60000);
}

// The same change checks run directly on one CentralDb in this process.
double directPerSecond(const db::DbConfig &config, const QStringList &stores, int count)
{
    QString error;
    auto central = db::CentralDb::open(config, &error);
    if (!central)
        qFatal("cannot open the database directly: %s", qPrintable(error));
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const db::QueryResult result = central->run(changeCheckSql(stores[i % stores.size()]));
        if (!result.ok)
            qFatal("direct change check failed: %s", qPrintable(result.errorMessage));
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// The board query directly on CentralDb, and the answer pages built from
// its rows, to split a board load into database and answer time.
void printBoardBreakdown(const db::DbConfig &config, const char *name, const QString &sql, int count)
{
    QString error;
    auto central = db::CentralDb::open(config, &error);
    if (!central)
        qFatal("cannot open the database directly: %s", qPrintable(error));
    std::vector<qint64> query;
    std::vector<qint64> queryCpu; // of this thread: SQLite's whole work, PostgreSQL's client side
    std::vector<qint64> answer;
    qsizetype pages = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 start = nowNs();
        const qint64 startCpu = threadCpuNs();
        const db::QueryResult result = central->run(sql);
        queryCpu.push_back(threadCpuNs() - startCpu);
        const qint64 ran = nowNs();
        // The same result is paged exactly as the server answers a SelectPages request, so answer
        // isolates the cost of building answer pages.
        pages = mw::buildAnswerPages(KEY_SELECT, mw::RequestMode::SelectPages, result, 500).size();
        answer.push_back(nowNs() - ran);
        query.push_back(ran - start);
    }
    std::printf("(b) %s directly on CentralDb: p50 %.0f us, p99 %.0f us (this thread's CPU: p50 %.0f us); "
                "building its %lld answer pages: p50 %.0f us, p99 %.0f us\n",
                name, percentile(query, 0.5) / 1000, percentile(query, 0.99) / 1000, percentile(queryCpu, 0.5) / 1000,
                qlonglong(pages), percentile(answer, 0.5) / 1000, percentile(answer, 0.99) / 1000);
}

// (a) change-check polling
void runPolling(LoadClient &client, const RequestFrames &requests, quint16 port, int seconds)
{
    // Peak is measured at three sizes, each as a closed loop lasting `seconds`.
    for (int connections : {16, 64, 256}) {
        client.open(port, connections);
        std::printf("(a) peak with %d connections: %.0f answers/s\n", connections, peakAnswersPerSecond(client, requests, seconds));
    }
    const int openFailures = client.open(port, 3000);
    int skipped = 0;
    // 3,000 connections sharing 2,000 requests a second means each connection is asked every 1.5
    // s. The run lasts twice `seconds`; with the default 5 that is 10 s and 20,000 requests.
    const std::vector<qint64> paced = pacedLatencies(client, requests, 2000, 2 * seconds, &skipped);
    std::printf("(a) 3000 connections (%d failed to open), 2000 requests/s: ", openFailures);
    printLatency("", paced);
    if (skipped)
        std::printf("    %d requests skipped: their connection was still busy\n", skipped);
}

// One board's statement directly on the database, then loaded through the
// server one load after another.
void runBoardLoads(LoadClient &client, const char *name, const Board &board, const db::DbConfig &config, quint16 port)
{
    // 200 direct runs come first, so the server figures that follow can be set against the
    // database and page-building times.
    printBoardBreakdown(config, name, board.sql, 200);
    client.open(port, 1);
    // The first load of a text also translates and prepares it; reported
    // apart from the steady state.
    const std::vector<qint64> cold = sequentialLatencies(client, board.frame, 1);
    std::printf("(b) %s, first load (translate, prepare): %.0f us\n", name, double(cold.front()) / 1000);
    printLatency(qPrintable(QStringLiteral("(b) %1 through the server, to its last page").arg(QLatin1String(name))),
                 sequentialLatencies(client, board.frame, 1000));
}

// (b) board loads
void runBoards(LoadClient &client, const RequestFrames &requests, const LoadDatabase &database, quint16 port)
{
    // Both boards are loaded, then 300 connections each load the store board once, their starts
    // spread over 1,500 ms.
    runBoardLoads(client, "store board", requests.board, database.config(), port);
    runBoardLoads(client, "agency board", requests.agencyBoard, database.config(), port);
    client.open(port, 300);
    std::vector<qint64> stormLatencies;
    const double storm = stormSeconds(client, requests.board.frame, 1500, &stormLatencies);
    std::printf("(b) storm: 300 boards within 1.5 s finished after %.2f s; ", storm);
    printLatency("per board", stormLatencies);
}

// (c) idle connections on a fresh server, then a restart
void runIdleAndRestart(LoadClient &client, const RequestFrames &requests, ServerProcess &server)
{
    // The port is read once and used after each restart, so the restarted server has to come back
    // on the same port.
    const quint16 port = server.port();
    // Clients are closed and the server restarted so that the RSS baseline is a fresh server's,
    // not one grown by parts a and b.
    client.closeAll();
    server.stop();
    if (!server.start())
        qFatal("the server did not restart");
    // The memory per connection is the RSS growth divided by 5000 even when some connections
    // failed to open; a growth of 20,000 kB prints as 4.0 kB.
    const long rssBefore = server.rssKb();
    const int idleFailures = client.open(port, 5000);
    const bool idleAnswered = pingAll(client, requests);
    const long rssAfter = server.rssKb();
    std::printf("(c) 5000 idle connections (%d failed, pings %s): RSS %ld -> %ld kB, %.1f kB per connection\n", idleFailures,
                idleAnswered ? "answered" : "NOT answered", rssBefore, rssAfter, double(rssAfter - rssBefore) / 5000.0);
    // The timer covers the stop, the start, 5000 reconnects and every ping answered.
    const auto restartStart = Clock::now();
    const bool stoppedCleanly = server.stop();
    if (!server.start())
        qFatal("the server did not restart");
    // Reset before the reconnects, so the printed count starts from zero here.
    client.errors = 0;
    const int reconnectFailures = client.open(port, 5000);
    const bool reanswered = pingAll(client, requests);
    std::printf("(c) restart (clean stop: %s) and 5000 reconnects: %d failed, %d errors, pings %s, %.2f s\n",
                stoppedCleanly ? "yes" : "no", reconnectFailures, client.errors, reanswered ? "answered" : "NOT answered",
                std::chrono::duration<double>(Clock::now() - restartStart).count());
}

// (d) overhead against direct calls
void runOverhead(LoadClient &client, const RequestFrames &requests, const LoadDatabase &database, quint16 port, int seconds)
{
    // 20,000 sequential change checks on one connection, all for the first store. The direct run
    // that follows cycles through every store.
    client.open(port, 1);
    constexpr int kOverheadCount = 20000;
    const auto viaStart = Clock::now();
    const std::vector<qint64> one = sequentialLatencies(client, requests.changeChecks.front(), kOverheadCount);
    // The rate uses the number of answers received, so requests left unanswered lower it. At
    // 8,000/s through the server and 40,000/s direct, the ratio prints as 0.20.
    const double viaServer = double(one.size()) / std::chrono::duration<double>(Clock::now() - viaStart).count();
    const double direct = directPerSecond(database.config(), database.stores(), kOverheadCount);
    std::printf("(d) one client: %.0f/s through the server, %.0f/s direct on CentralDb: ratio %.2f\n", viaServer, direct,
                viaServer / direct);
    // The direct figure from the single-threaded loop above is reused as the baseline for 64
    // connections.
    client.open(port, 64);
    const double peak = peakAnswersPerSecond(client, requests, seconds);
    std::printf("(d) 64 clients: %.0f/s through the server vs %.0f/s direct single-threaded: ratio %.2f\n", peak, direct, peak / direct);
}

// (e) one peer sends a cross join of the orders with themselves, again as
// soon as the statement time-out stops it, while 256 other connections poll
// 2,000 change checks a second. The server runs in detect mode, which logs
// the statement and lets it reach the database.
void runBomb(const ServerSetup &setup, const RequestFrames &requests, int seconds)
{
    // Runs on its own server in detect mode with 257 connections. The last connection is the
    // bomber and the first 256 poll.
    constexpr int kPollers = 256;
    constexpr int kRate = 2000;
    const std::unique_ptr<ServerProcess> server = setup.start(QStringLiteral("detect"));
    LoadClient client;
    client.open(server->port(), kPollers + 1);
    const int bomber = kPollers;
    std::vector<qint64> checks;
    std::vector<qint64> bombs;
    client.onAnswer = [&](int, qint64 ns) { checks.push_back(ns); };
    pace(client, requests, kPollers, kRate, seconds);
    printLatency("(e) 256 connections, 2000 change checks/s, quiet peer", checks);

    // The first phase's latencies are cleared, so the second phase's figures hold only checks
    // taken while cross joins run.
    checks.clear();
    bool bombing = true;
    client.onAnswer = [&](int conn, qint64 ns) {
        if (conn != bomber)
            return checks.push_back(ns);
        bombs.push_back(ns);
        if (bombing)
            client.send(bomber, requests.bomb);
    };
    client.send(bomber, requests.bomb);
    const int bombSeconds = std::max(seconds, 12); // room for two time-outs
    const qint64 total = qint64(kRate) * bombSeconds;
    // bombing turns false on the last tick, so no new cross join starts after the pacing ends. The
    // drain then waits up to 30000 for the one still running.
    const int skipped = pace(client, requests, kPollers, kRate, bombSeconds, [&](qint64 ticks) { bombing = ticks < total; });
    client.drain(30000);
    printLatency("(e) the same while one peer sends cross joins", checks);
    QStringList bombTimes;
    // Each cross join's latency is printed in whole milliseconds, next to the last error message
    // the bomber's connection received.
    for (qint64 ns : bombs)
        bombTimes << QString::number(double(ns) / 1e6, 'f', 0);
    std::printf("(e) %zu cross joins answered after %s ms: \"%s\"; %d checks skipped (connection busy)\n", bombs.size(),
                qPrintable(bombTimes.join(QStringLiteral(", "))), qPrintable(client.lastErrorMessage(bomber)), skipped);
    client.closeAll();
}

// (g) One logged-in desk's change checks, one after another, while 32
// connections from the same address send 1,000 wrong store logins, each the
// next as soon as its last is answered. `extra` tunes the server (the login
// back-off); the desk goes on until the storm is over and for 3 s at least.
void runLoginStorm(const ServerSetup &setup, const RequestFrames &requests, const char *what, const QStringList &extra)
{
    // Runs on its own server in protect mode, with `extra` appended to the shared arguments. 33
    // connections are opened, and the last is the desk. The guesses carry no token.
    constexpr int kGuessers = 32;
    constexpr int kGuesses = 1000;
    ServerSetup tuned = setup;
    tuned.arguments += extra;
    const std::unique_ptr<ServerProcess> server = tuned.start(QStringLiteral("protect"));
    LoadClient client;
    client.open(server->port(), kGuessers + 1);
    const int desk = kGuessers;
    const QByteArray guess =
        requestFrame(QStringLiteral("SEL01"), fillSqlTexts(statements::StoreLogin.text(), {kBenchStore, QStringLiteral("wrong")}), {});
    const QByteArray &check = changeCheckOf(requests, 0);
    int sent = 0;
    int answered = 0;
    bool checking = true;
    std::vector<qint64> checks;
    qint64 stormNs = 0;
    const qint64 start = nowNs();
    client.onAnswer = [&](int conn, qint64 ns) {
        if (conn == desk) {
            checks.push_back(ns);
            if (checking)
                client.send(desk, check);
            return;
        }
        // The storm's time is stamped when the 1,000th guess answer arrives.
        if (++answered == kGuesses)
            stormNs = nowNs() - start;
        // A new guess goes out only while fewer than kGuesses have been sent, and only successful
        // sends are counted, so at most 1,000 guesses go out in all.
        if (sent < kGuesses && client.send(conn, guess))
            ++sent;
    };
    for (int i = 0; i < kGuessers; ++i)
        sent += client.send(i, guess) ? 1 : 0;
    client.send(desk, check);
    const auto end = Clock::now() + std::chrono::seconds(120);
    // Runs until every guess is answered and at least 3 s have passed, giving up after 120 s.
    while ((answered < kGuesses || nowNs() - start < 3'000'000'000LL) && Clock::now() < end)
        client.pump(10);
    // The desk stops resending, and the drain collects its last check before the figures are
    // printed.
    checking = false;
    client.drain(10000);
    client.onAnswer = nullptr;
    std::printf("(g) %s: %d wrong logins answered in %.1f s, %d of them held back without a check (\"%s\")\n", what,
                answered, double(stormNs) / 1e9, client.errors, qPrintable(client.lastErrorMessage(0)));
    printLatency(qPrintable(QStringLiteral("(g) %1: the desk's change check").arg(QLatin1String(what))), checks);
    client.closeAll();
}

// A closed loop on `server` with the server's own CPU time per answer,
// which a neighbour's load on the machine disturbs far less than the rate.
struct LoadFigure {
    double perSecond;
    double cpuUsPerAnswer;
};

// Samples the server's CPU seconds around the loop and divides by every answer, in-flight ones
// included, since the server spent CPU on them too. The max with 1 avoids dividing by zero; 2 s of
// CPU over 100,000 answers gives 20 µs.
LoadFigure measuredLoop(const ServerProcess &server, const std::function<ClosedLoop()> &run)
{
    const double cpuBefore = server.cpuSeconds();
    const ClosedLoop loop = run();
    return {loop.perSecond, (server.cpuSeconds() - cpuBefore) * 1e6 / double(std::max<qint64>(1, loop.answered))};
}

// (f) the firewall and session tokens on (protect, every request signed)
// against both off (no token sent, none asked for), in alternating rounds so
// that a neighbour's load on the machine falls on both alike; medians.
void runFirewallComparison(const ServerSetup &setup, const LoadDatabase &database, int seconds)
{
    // Each round starts a fresh server for on and then another for off. The figure arrays are
    // indexed by the bool on, so [1] holds on and [0] holds off.
    constexpr int kRounds = 5;
    const RequestFrames signedIn = requestsFor(database, true);
    const RequestFrames anonymous = requestsFor(database, false);
    QList<double> checks[2], checkCpu[2], boards[2], boardCpu[2]; // [1]: on
    for (int round = 1; round <= kRounds; ++round) {
        for (const bool on : {true, false}) {
            const RequestFrames &requests = on ? signedIn : anonymous;
            const std::unique_ptr<ServerProcess> server = setup.start(on ? QStringLiteral("protect") : QStringLiteral("off"));
            LoadClient client;
            client.open(server->port(), 64);
            const LoadFigure check = measuredLoop(*server, [&] { return changeCheckLoop(client, requests, seconds); });
            client.open(server->port(), 8);
            const LoadFigure board = measuredLoop(*server, [&] {
                return closedLoop(client, [&](int) -> const QByteArray & { return requests.board.frame; }, seconds);
            });
            checks[on] << check.perSecond;
            checkCpu[on] << check.cpuUsPerAnswer;
            boards[on] << board.perSecond;
            boardCpu[on] << board.cpuUsPerAnswer;
            std::printf("(f) round %d, firewall and tokens %s: %.0f change checks/s (64 connections, %.1f us server CPU each), "
                        "%.1f boards/s (8 connections, %.0f us server CPU each), %d errors\n",
                        round, on ? "on " : "off", check.perSecond, check.cpuUsPerAnswer, board.perSecond, board.cpuUsPerAnswer,
                        client.errors);
        }
    }
    // The ratio of medians, on over off. The CPU figures are inverted to off/on so that below 1
    // means "on costs more", as with the rates: 20 µs off against 22 µs on prints 0.909.
    const auto onOff = [](const QList<double> *figures) { return statsOf(figures[1]).p50 / statsOf(figures[0]).p50; };
    std::printf("(f) on/off, medians of %d rounds: change checks/s %.3f, boards/s %.3f; "
                "by server CPU per answer (off/on): change checks %.3f, boards %.3f\n",
                kRounds, onOff(checks), onOff(boards), 1 / onOff(checkCpu), 1 / onOff(boardCpu));
}

// Soak: 1,000 connections each polling every 1.5 s as the boards do, and
// one order entered every second; the server's memory and descriptors
// sampled every minute.
void runSoak(LoadClient &client, const RequestFrames &requests, const ServerProcess &server, int minutes)
{
    constexpr int kPollers = 1000;
    // Integer division gives 666 checks a second, so each of the 1000 pollers is asked about every
    // 1.5 s. Connection 1000 enters the orders.
    constexpr int kRate = kPollers * 1000 / 1500;
    client.open(server.port(), kPollers + 1);
    const int entry = kPollers;
    std::vector<qint64> checks;
    int orders = 0;
    client.onAnswer = [&](int conn, qint64 ns) {
        if (conn == entry)
            ++orders;
        else
            checks.push_back(ns);
    };
    const long rssStart = server.rssKb();
    const int filesStart = server.openFiles();
    std::printf("(s) minute 0: RSS %ld kB, %d descriptors\n", rssStart, filesStart);
    for (int minute = 1; minute <= minutes; ++minute) {
        checks.clear();
        orders = 0;
        client.errors = 0;
        // ticks restarts at 1 in every minute's pace call. Every 666th tick, about once a second,
        // enters an order unless the last one is still unanswered, which allows at most 60 orders
        // a minute.
        const int skipped = pace(client, requests, kPollers, kRate, 60, [&](qint64 ticks) {
            if (ticks % kRate == 0 && !client.busy(entry))
                client.send(entry, requests.order());
        });
        std::printf("(s) minute %d: RSS %ld kB, %d descriptors; %d orders entered, %d skipped, %d errors; ", minute,
                    server.rssKb(), server.openFiles(), orders, skipped, client.errors);
        printLatency("change checks", checks);
        std::fflush(stdout);
    }
    std::printf("(s) after %d minutes: RSS %ld -> %ld kB, descriptors %d -> %d\n", minutes, rssStart, server.rssKb(),
                filesStart, server.openFiles());
    client.onAnswer = nullptr;
}

} // namespace

// Parts a to d share one server and one client. Parts e, f and g start servers of their own, and
// the soak replaces every part.
int main(int argc, char **argv)
{
    // The in-process comparisons run with the server's own settings.
    qx::keepFreedAnswerMemory();
    db::configureSqliteForThreadOwnedConnections();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pgOption(QStringLiteral("postgres"), QStringLiteral("Use the PostgreSQL cluster of QX_PG_CONNINFO."));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of each timed run."), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption workersOption(QStringLiteral("workers"), QStringLiteral("Server database workers."), QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption ioOption(QStringLiteral("io-threads"), QStringLiteral("Server I/O threads."), QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("Path of qx_middleware."), QStringLiteral("path"),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/qx_middleware"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Run only these parts, e.g. \"b\" or \"a,d\"."),
                                        QStringLiteral("parts"), QStringLiteral("a,b,c,d,e,f"));
    // g (a login storm beside a desk) runs only when asked for.
    const QCommandLineOption firewallOption(QStringLiteral("firewall"), QStringLiteral("Server firewall mode: off, detect or protect."),
                                            QStringLiteral("mode"), QStringLiteral("protect"));
    const QCommandLineOption soakOption(QStringLiteral("soak-minutes"),
                                        QStringLiteral("Run only the soak: 1,000 polling connections and a trickle of orders for n minutes."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({pgOption, secondsOption, workersOption, ioOption, serverOption, onlyOption, firewallOption, soakOption});
    parser.process(app);
    // A value toInt cannot read counts as 0; for --soak-minutes that means no soak is run.
    const int soakMinutes = parser.value(soakOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    // Parts match only as whole entries of the comma-separated list, and g is left out of the
    // default.
    const QStringList parts = parser.value(onlyOption).split(QLatin1Char(','));
    // Raises the descriptor limit before any load client opens its thousands of sockets, such as
    // the 5000 in part c.
    mw::raiseFileLimit();

    LoadDatabase database;
    QString error;
    if (!database.create(parser.isSet(pgOption), &error))
        qFatal("cannot prepare the database: %s", qPrintable(error));

    // Signed frames are used by every part except f, which builds both a signed and an anonymous
    // set of its own.
    const RequestFrames requests = requestsFor(database, true);

    ServerSetup setup{parser.value(serverOption),
                      {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--workers"), parser.value(workersOption),
                       QStringLiteral("--io-threads"), parser.value(ioOption), QStringLiteral("--log-level"), QStringLiteral("warning"),
                       QStringLiteral("--allowed-networks"), QStringLiteral("127.0.0.0/8"), QStringLiteral("--session-key"),
                       QString::fromLatin1(kSessionKey),
                       // every load client connects from loopback
                       QStringLiteral("--max-connections-per-peer"), QStringLiteral("0")}};
    // The backend arguments come from the database created above, so the server opens the same
    // data the direct runs read.
    if (database.config().backend == db::Backend::Postgres)
        setup.arguments << QStringLiteral("--backend") << QStringLiteral("postgres") << QStringLiteral("--pg-conninfo") << database.config().pgConnInfo;
    else
        setup.arguments << QStringLiteral("--backend") << QStringLiteral("sqlite") << QStringLiteral("--sqlite-path") << database.config().sqlitePath;
    const std::unique_ptr<ServerProcess> server = setup.start(parser.value(firewallOption));
    const quint16 port = server->port();
    std::printf("backend %s, %d workers, %d I/O threads, %lld stores, store board of %d orders, agency board of %d\n",
                database.config().backend == db::Backend::Postgres ? "postgres" : "sqlite",
                parser.value(workersOption).toInt(), parser.value(ioOption).toInt(),
                qlonglong(database.stores().size()), kBoardOrders, kAgencyOrders);

    LoadClient client;
    // The soak stops the server and exits; the exit code is 1 when the stop was not clean.
    if (soakMinutes > 0) {
        runSoak(client, requests, *server, soakMinutes);
        client.closeAll();
        return server->stop() ? 0 : 1;
    }
    if (parts.contains(QLatin1String("a")))
        runPolling(client, requests, port, seconds);
    if (parts.contains(QLatin1String("b")))
        runBoards(client, requests, database, port);
    if (parts.contains(QLatin1String("c")))
        runIdleAndRestart(client, requests, *server);
    if (parts.contains(QLatin1String("d")))
        runOverhead(client, requests, database, port, seconds);
    // client.errors accumulates over parts a to d, except that part c resets it before its
    // reconnects.
    std::printf("errors in answers: %d\n", client.errors);
    client.closeAll();
    // The shared client closes here; the main server keeps running until the final stop.
    if (parts.contains(QLatin1String("e")))
        runBomb(setup, requests, seconds);
    if (parts.contains(QLatin1String("f")))
        runFirewallComparison(setup, database, seconds);
    if (parts.contains(QLatin1String("g"))) {
        runLoginStorm(setup, requests, "login back-off as configured by default", {});
        // The per-id and per-peer free failure counts are set far above the 1,000 guesses sent.
        const QString never = QStringLiteral("1000000");
        runLoginStorm(setup, requests, "no back-off: every guess checked",
                      {QStringLiteral("--login-free-failures-per-id"), never, QStringLiteral("--login-free-failures-per-peer"), never});
    }
    return server->stop() ? 0 : 1;
}
