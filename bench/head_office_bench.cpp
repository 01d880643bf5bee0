// A head office's whole network on one box: every store desk and agency desk
// of its agencies on a connection of its own, from a loopback address of its
// own (so the per-peer limit applies as in use), logged in with tokens behind
// the firewall. Each desk sends its program's change check every 1.5 s; an
// order moves every 100 ms through the riders' service, and the store and
// agency concerned load their boards after their next change check, as the
// programs do; the riders' service writes riders' positions meanwhile.
//
//   head_office_bench [--postgres] [--instances 2] [--agencies 50] [--stores 200] [--seconds 60]
//                     [--workers 4] [--heavy-workers 1] [--statement-cache-kb 16384]
// --postgres uses the cluster of QX_PG_CONNINFO (a private schema, dropped after);
// --instances 2 starts two middleware processes on it and splits the desks.
#include "agency/agency_session.h"
#include "core/freed_memory.h"
#include "core/statements/agency_statements.h"
#include "core/statements/riders_service_statements.h"
#include "servers/db/password_hash.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/login_check.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/session_token.h"
#include "agency_day.h"
#include "bench_database.h"
#include "bench_requests.h"
#include "load_client.h"
#include "server_process.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <random>
#include <sys/timerfd.h>

using namespace qx;
using namespace bench;

namespace {

// Each desk sends one change check per period, and catchUp spreads the desks evenly over it: with
// 10,050 desks, a poll falls due about every 149 µs.
constexpr qint64 kPollPeriodNs = 1'500'000'000;  // the boards' timers
// Ten moves per second are due. Only one is ever out on the move connection, so a move that falls
// due while the last is unanswered waits for a later timer tick.
constexpr qint64 kMovePeriodNs = 100'000'000;    // an order moves somewhere
// Fifty positions per second are due, sent one at a time on their own connection, the same way as
// the moves.
constexpr qint64 kPositionPeriodNs = 20'000'000; // a rider's position is written
// The password of every agency, store and rider account, so fillNetwork needs only one hash.
const QString kPassword = QStringLiteral("1234");

// Who is in the network, by number: agencies 0..A-1, stores 0..S-1 (the
// first storesPerAgency belong to agency 0, and so on), riders per agency.
struct Network {
    // Only agencies and storesPerAgency are set from the command line. The other counts keep these
    // values.
    int agencies = 50;
    int storesPerAgency = 200;
    int ordersPerStore = 12;
    int ridersPerAgency = 10;

    // The total over all agencies: the default 50 × 200 gives 10,000 stores.
    int stores() const { return agencies * storesPerAgency; }
    int riders() const { return agencies * ridersPerAgency; }
    // Stores are numbered agency after agency: with 200 per agency, store 450 belongs to agency 2.
    int agencyOfStore(int store) const { return store / storesPerAgency; }
    // The number is zero-padded to three digits: agency 7 gives "ho007".
    QString agencyId(int agency) const { return QStringLiteral("ho%1").arg(agency, 3, 10, QLatin1Char('0')); }
    QString storeId(int store) const
    {
        // With 200 stores per agency, store 450 gives "ho002s050".
        return agencyId(agencyOfStore(store)) + QStringLiteral("s%1").arg(store % storesPerAgency, 3, 10, QLatin1Char('0'));
    }
    QString riderId(int rider) const
    {
        // With 10 riders per agency, rider 23 gives "ho002r03".
        return agencyId(rider / ridersPerAgency) + QStringLiteral("r%1").arg(rider % ridersPerAgency, 2, 10, QLatin1Char('0'));
    }
};

// Binds the values in placeholder order. On failure it puts the driver's message in *error and
// returns false, so the caller's loops stop at the first failing insert.
bool exec(QSqlQuery &query, const QVariantList &values, QString *error)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

// The network's accounts, riders and a day of orders: a tenth of them in
// each state, so that a tenth wait for their rider to set off.
bool fillNetwork(QSqlDatabase &db, const Network &network, QString *error)
{
    const QString hash = qx::db::hashPassword(kPassword); // one hash: Argon2id costs 0.1 s each
    QSqlQuery agency(db), store(db), rider(db), order(db);
    // The orders are spread from midnight to now. secondsSoFar is at least 60, so at 00:00:10 the
    // receipt times still span a minute instead of collapsing onto midnight.
    const QDateTime now = qx::db::koreanNow();
    const QDateTime dayStart(now.date(), QTime(0, 0), now.timeSpec());
    const qint64 secondsSoFar = qMax<qint64>(60, dayStart.secsTo(now));
    // Every insert runs in one transaction. The && chain stops at the first prepare that fails.
    bool ok = db.transaction()
        && agency.prepare(QStringLiteral("INSERT INTO C_ENTERPRISE (COMID, PASSWD, CTYPE, CATE, COMNAME, CSTATE, "
                                         "OPERATING_HOUR, OPERATING_EHOUR) VALUES (?, ?, '3', 'qxsole', ?, '0403', '00', '23')"))
        && store.prepare(QStringLiteral("INSERT INTO C_COMPANY (COMID, PASSWD, CATE, COMNAME, CSTATE) VALUES (?, ?, ?, ?, '0403')"))
        && rider.prepare(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_PWD, D_CATE, D_NAME, D_STATE) VALUES (?, ?, ?, ?, '0201')"))
        && order.prepare(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, RECEIPT_TIME, SOLE_AGENCY_ID, STORE_ID, AGENCY_ID, ORDER_STATE, ARRIVE_CUSTOM, "
            "ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, EM_TEL, DELIVERY_FEE, PRODUCT_FEE, ORDER_BUY_TYPE, ORDER_PRODUCT, "
            "ORDER_LENGTH, RIDER_ID) VALUES (?, ?, 'qxsole', ?, ?, ?, '고객', ?, '101동 1203호', ?, 3500, 15000, '0', '김밥', 1.7, ?)"));
    // An error set earlier is kept. Otherwise the connection's last error stands in for a failed
    // begin or prepare.
    if (!ok && error->isEmpty())
        *error = db.lastError().text();
    for (int a = 0; ok && a < network.agencies; ++a)
        ok = exec(agency, {network.agencyId(a), hash, QStringLiteral("본부 대리점 %1").arg(a)}, error);
    // Rider r works for agency r / ridersPerAgency. This matches how riderNo is picked for orders
    // below.
    for (int r = 0; ok && r < network.riders(); ++r)
        ok = exec(rider, {network.riderId(r), hash, network.agencyId(r / network.ridersPerAgency), QStringLiteral("기사 %1").arg(r)}, error);
    for (int s = 0; ok && s < network.stores(); ++s) {
        const QString storeId = network.storeId(s);
        const QString agencyId = network.agencyId(network.agencyOfStore(s));
        ok = exec(store, {storeId, hash, agencyId, QStringLiteral("가맹점 %1").arg(s)}, error);
        for (int i = 0; ok && i < network.ordersPerStore; ++i) {
            // The states cycle 1..10 over s + i, so each state holds a tenth of the orders: store
            // 3, order 4 gives state 8.
            const int state = 1 + (s + i) % 10;
            // Order i of n is received at i/n of the time since midnight: order 6 of 12 falls
            // halfway.
            const QString at = qx::db::sqlDateTime(dayStart.addSecs(secondsSoFar * i / network.ordersPerStore));
            // Each order gets a rider of its own store's agency, cycled by order number: a store
            // of agency 2 with i = 13 gets rider 2·10 + 3 = 23.
            const int riderNo = network.agencyOfStore(s) * network.ridersPerAgency + i % network.ridersPerAgency;
            // The phone number is unique per order (store 3, order 4 gives "01020000304"). Only
            // orders in state 5 or later carry a rider id; the others get an empty string.
            ok = exec(order, {at, at, storeId, agencyId, state, QStringLiteral("서울 강남구 역삼동 %1-%2").arg(s).arg(i),
                              QStringLiteral("010%1").arg(20000000 + s * 100 + i),
                              state >= 5 ? QVariant(network.riderId(riderNo)) : QVariant(QString())},
                      error);
        }
    }
    // The commit runs only when every prepare and insert succeeded.
    return ok && db.commit();
}

// An order on its way from assigned to delivered, three moves in all.
struct MovingOrder {
    // The order's UID as read back from ORDERS.
    QString uid;
    // The store's number in Network, used to mark its desk and its agency's desk for a board
    // reload.
    int store;
};

// Reads back the orders in state 5 that fillNetwork created; LIKE 'ho%' keeps to this bench's
// stores. Each store id is mapped back to its number. An id missing from the map would give 0, the
// default of QHash::value.
std::vector<MovingOrder> ordersWaitingForTheirRider(const db::DbConfig &config, const Network &network, QString *error)
{
    std::vector<MovingOrder> orders;
    const QString name = qx::db::uniqueConnectionName(QStringLiteral("bench_orders"));
    {
        // The handle and query live only in this block, so neither outlives the connection when
        // closeDatabase is called on its name.
        QSqlDatabase db = qx::db::openDatabase(config, name, error);
        QSqlQuery query(db);
        if (db.isOpen() && query.exec(QStringLiteral("SELECT UID, STORE_ID FROM ORDERS WHERE ORDER_STATE = 5 AND STORE_ID LIKE 'ho%' ORDER BY UID"))) {
            QHash<QString, int> storeNumbers;
            for (int s = 0; s < network.stores(); ++s)
                storeNumbers.insert(network.storeId(s), s);
            while (query.next())
                orders.push_back({query.value(0).toString(), storeNumbers.value(query.value(1).toString())});
        } else if (error->isEmpty()) {
            *error = query.lastError().text();
        }
    }
    qx::db::closeDatabase(name);
    std::shuffle(orders.begin(), orders.end(), std::mt19937(7)); // the same walk every run
    return orders;
}

// The k-th move of the run: windows of 50 orders, each order of a window
// moved once in a round, so an order's three moves lie 5 s apart.
struct Move {
    // Points into the vector given to moveNumber, which is HeadOfficeDay's own m_orders. It stays
    // valid as long as that vector is not resized.
    const MovingOrder *order;
    QString sql;
};

// Traced: k = 0..49 sends orders 0..49 on their way, k = 50..99 picks the same orders up, and k =
// 100..149 delivers them. k = 150 starts on orders 50..99. The index wraps modulo the order count,
// so the list must not be empty.
Move moveNumber(const std::vector<MovingOrder> &orders, qint64 k)
{
    constexpr qint64 kWindow = 50;
    const qint64 window = k / (3 * kWindow);
    const qint64 inWindow = k % (3 * kWindow);
    const MovingOrder &order = orders[size_t((window * kWindow + inWindow % kWindow) % qint64(orders.size()))];
    const QDateTime now = qx::db::koreanNow();
    switch (inWindow / kWindow) {
    case 0:
        return {&order, *fillSql(statements::OrderOnItsWay.text(),
                                 {QStringLiteral("10"), qx::db::sqlDateTime(now.addSecs(600)), order.uid})};
    case 1:
        return {&order, *fillSql(statements::OrderPickedUp.text(), {order.uid})};
    default:
        return {&order, *fillSql(statements::OrderDelivered.text(), {QStringLiteral("0"), order.uid})};
    }
}

// Rider k % riders moves by 1e-5 degrees per k, and the offset resets every 1000: k = 1234 gives
// latitude 37.49234.
QString positionSql(const Network &network, qint64 k)
{
    const double step = double(k % 1000) * 1e-5;
    return *fillSql(statements::RiderPositionUpdate.text(),
                    {QString::number(37.49 + step, 'f', 6), QString::number(127.02 + step, 'f', 6),
                     QStringLiteral("역삼동 부근"), network.riderId(int(k % network.riders()))});
}

// The signed requests of every desk, made once before the run.
struct Desk {
    // Both frames carry the desk's session token, so during the run no token or SQL text has to be
    // built.
    QByteArray changeCheck;
    QByteArray board;
};

struct DeskRequests {
    std::vector<Desk> desks; // the stores, then the agencies
    // One token shared by the move and position connections.
    QString serviceToken;
};

QString tokenOf(mw::RequestExecutor &executor, mw::SessionRole role, const QString &loginId)
{
    // The tokens are signed with kSessionKey, the key main passes to the servers with
    // --session-key, so the servers accept them.
    return mw::sessionTokenFor(mw::SessionTokens(kSessionKey, 86400), role, loginId, executor);
}

DeskRequests makeDeskRequests(const db::DbConfig &config, const Network &network)
{
    QString error;
    // The factory is called at once. A null executor means the database could not be opened, and
    // the bench cannot go on without tokens.
    const std::unique_ptr<mw::RequestExecutor> executor = mw::centralDbFactory(config)(&error);
    if (!executor)
        qFatal("cannot open the database for the tokens: %s", qPrintable(error));
    const QDate today = qx::db::koreanNow().date();
    // The store boards ask for the whole of today, which covers every order fillNetwork dated from
    // midnight on.
    const QString start = qx::db::sqlDate(today) + QStringLiteral(" 00:00:00");
    const QString end = qx::db::sqlDate(today) + QStringLiteral(" 23:59:59");
    DeskRequests requests;
    // The order of desks matters: stores first, then agencies. Connection numbers, source
    // addresses and the desks marked by moved() all rely on it.
    requests.desks.reserve(size_t(network.stores() + network.agencies));
    for (int s = 0; s < network.stores(); ++s) {
        const QString id = network.storeId(s);
        const QString token = tokenOf(*executor, mw::SessionRole::Store, id);
        requests.desks.push_back({requestFrame(QStringLiteral("SEL01"), changeCheckSql(id), token),
                                  requestFrame(QStringLiteral("SEL02"), boardSql(id, start, end), token)});
    }
    for (int a = 0; a < network.agencies; ++a) {
        const QString id = network.agencyId(a);
        const QString token = tokenOf(*executor, mw::SessionRole::Agency, id);
        // The session is built here only to produce the agency's board SQL.
        const agency::AgencySession session{id, {}, id, {}, QStringLiteral("3"), {}, {}};
        requests.desks.push_back({requestFrame(QStringLiteral("SEL01"), fillSqlTexts(statements::AgencyChangeCheck.text(), {id}), token),
                                  requestFrame(QStringLiteral("SEL02"), agencyBoardSql(session), token)});
    }
    requests.serviceToken = tokenOf(*executor, mw::SessionRole::RidersService, QStringLiteral("riders"));
    return requests;
}

// The loopback address a connection comes from: stores from 127.1.x.y, agencies
// from 127.2.0.y, the riders' service from 127.3.0.y.
quint32 sourceOf(int conn, const Network &network)
{
    // Each host number past 250 moves to the next third byte, and the last byte is 1..250 so it is
    // never 0: store 300 comes from 127.1.1.51.
    const auto address = [](int net, int host) { return (127u << 24) | (quint32(net) << 16) | (quint32(host / 250) << 8) | quint32(host % 250 + 1); };
    if (conn < network.stores())
        return address(1, conn);
    if (conn < network.stores() + network.agencies)
        return address(2, conn - network.stores());
    return address(3, conn - network.stores() - network.agencies);
}

struct Figures {
    // Latencies in ns, one list per kind of answer. writes holds the answers of both service
    // connections.
    std::vector<qint64> checks, storeBoards, agencyBoards, writes;
    // All complete answers, of the desks and of the service connections.
    qint64 answers = 0;
    // Polls that fell due while the desk still waited for an answer, and so were not sent.
    int skipped = 0;

    void clear() { *this = {}; }
};

// The run: desks poll on their phase of the 1.5 s period, the service moves
// orders and writes positions; figures are kept from `measureFrom` on.
class HeadOfficeDay {
public:
    // Keeps references to the client, the network and the requests, so all three must outlive the
    // object. Desk i is connection i.
    HeadOfficeDay(LoadClient &client, const Network &network, const DeskRequests &requests, std::vector<MovingOrder> orders)
        : m_client(client), m_network(network), m_requests(requests), m_orders(std::move(orders)),
          m_desks(int(requests.desks.size())), m_pending(requests.desks.size(), Pending::None),
          m_dirty(requests.desks.size(), false)
    {
        // Answers reach answered() only from inside the client's pump. The destructor clears the
        // callback, so the client never calls into a destroyed object.
        m_client.onAnswer = [this](int conn, qint64 ns) { answered(conn, ns); };
    }
    ~HeadOfficeDay() { m_client.onAnswer = nullptr; }

    // Off: the agencies' desks only poll, to see what their boards cost the others.
    bool agencyReloads = true;

    // The two service connections follow the desks. main opens desks + 2 connections to match.
    int moveConn() const { return m_desks; }
    int positionConn() const { return m_desks + 1; }

    // Runs for `seconds`; the figures start empty.
    Figures run(int seconds)
    {
        // A 5 ms timer drives the schedule. Each tick sends whatever has fallen due by elapsed
        // time, so a late tick sends several polls at once instead of dropping them.
        m_figures.clear();
        const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        itimerspec period{};
        period.it_interval.tv_nsec = 5'000'000;
        period.it_value.tv_nsec = 5'000'000;
        timerfd_settime(timer, 0, &period, nullptr);
        m_client.watchExtra(timer);
        const qint64 start = nowNs();
        const qint64 end = start + qint64(seconds) * 1'000'000'000;
        while (nowNs() < end) {
            m_client.pump(50, timer, [&] {
                uint64_t ticks = 0;
                // Reading the timer resets its count. Only a full 8-byte read triggers catchUp.
                if (::read(timer, &ticks, sizeof ticks) == sizeof ticks)
                    catchUp(nowNs() - start);
            });
        }
        // The timer leaves the epoll set before drain, whose pump takes no extra descriptor.
        m_client.unwatchExtra(timer);
        ::close(timer);
        // Answers still out at the end are waited for, up to 30 s, and they count in the returned
        // figures.
        m_client.drain(30000);
        // elapsed restarts at zero in the next run, so that run's schedule continues from these
        // counts and does not resend what is done.
        m_base = {m_polls, m_moves, m_positions};
        return m_figures;
    }

private:
    enum class Pending { None, Check, Board };

    void catchUp(qint64 elapsedNs)
    {
        // With 10,050 desks, 1.5 s after the base time 10,050 polls are due. Desks are polled in
        // index order, each once per period.
        const qint64 polls = m_base.polls + elapsedNs * m_desks / kPollPeriodNs;
        for (; m_polls < polls; ++m_polls)
            poll(int(m_polls % m_desks));
        const qint64 moves = m_base.moves + elapsedNs / kMovePeriodNs;
        // At most one move per tick, and m_moves grows only when one is sent. A lagging schedule
        // therefore catches up one move every 5 ms. With one move out at a time, m_move is the
        // move that the next answer on moveConn belongs to.
        if (m_moves < moves && !m_client.busy(moveConn())) {
            m_move = moveNumber(m_orders, m_moves++);
            m_client.send(moveConn(), requestFrame(QStringLiteral("QUERY"), m_move.sql, m_requests.serviceToken));
        }
        const qint64 positions = m_base.positions + elapsedNs / kPositionPeriodNs;
        if (m_positions < positions && !m_client.busy(positionConn()))
            m_client.send(positionConn(), requestFrame(QStringLiteral("QUERY"), positionSql(m_network, m_positions++), m_requests.serviceToken));
    }

    void poll(int desk)
    {
        if (m_client.busy(desk)) {
            ++m_figures.skipped; // the desk's last request is still out: the program would not send
            return;
        }
        // Marked before sending, so the answer is counted as a change check.
        m_pending[size_t(desk)] = Pending::Check;
        m_client.send(desk, m_requests.desks[size_t(desk)].changeCheck);
    }

    void answered(int conn, qint64 ns)
    {
        ++m_figures.answers;
        // Service connections: a move's answer marks the order's store and agency for a reload. A
        // position's answer only counts.
        if (conn >= m_desks) {
            m_figures.writes.push_back(ns);
            if (conn == moveConn())
                moved(*m_move.order);
            return;
        }
        const size_t desk = size_t(conn);
        // The answer completes a board load. Connection numbers below the store count are store
        // desks.
        if (m_pending[desk] == Pending::Board) {
            (conn < m_network.stores() ? m_figures.storeBoards : m_figures.agencyBoards).push_back(ns);
            m_pending[desk] = Pending::None;
            return;
        }
        m_figures.checks.push_back(ns);
        m_pending[desk] = Pending::None;
        // A move answered while a check was out makes that check's answer reload the board. The
        // board goes out at once on the same connection.
        if (m_dirty[desk]) {
            m_dirty[desk] = false;
            m_pending[desk] = Pending::Board;
            m_client.send(conn, m_requests.desks[desk].board);
        }
    }

    // The counters of the order's store and agency changed: their next
    // change check sees it and their boards reload.
    void moved(const MovingOrder &order)
    {
        // Store desk = store number; agency desk = store count + agency number. With 10,000
        // stores, store 450 (agency 2) also marks desk 10,002.
        m_dirty[size_t(order.store)] = true;
        if (agencyReloads)
            m_dirty[size_t(m_network.stores() + m_network.agencyOfStore(order.store))] = true;
    }

    struct Counts {
        qint64 polls = 0, moves = 0, positions = 0;
    };

    LoadClient &m_client;
    const Network &m_network;
    const DeskRequests &m_requests;
    std::vector<MovingOrder> m_orders;
    int m_desks;
    std::vector<Pending> m_pending;
    std::vector<bool> m_dirty;
    Figures m_figures;
    // Meaningful only once the first move is sent. answered reads it only for answers on moveConn.
    Move m_move{};
    qint64 m_polls = 0, m_moves = 0, m_positions = 0;
    Counts m_base; // where the next run's schedule starts
};

void printMs(const char *what, const std::vector<qint64> &ns)
{
    // Percentile 1.0 is the largest sample, printed as max. Values are turned from ns to ms.
    std::printf("  %-22s %7zu answers  p50 %7.2f ms  p99 %7.2f ms  p999 %7.2f ms  max %7.2f ms\n", what, ns.size(),
                percentile(ns, 0.5) / 1e6, percentile(ns, 0.99) / 1e6, percentile(ns, 0.999) / 1e6, percentile(ns, 1.0) / 1e6);
}

QString firstErrorMessage(const LoadClient &client)
{
    // The first connection in index order whose last error carries a message. Empty if none does.
    for (int conn = 0; conn < client.size(); ++conn) {
        const QString message = client.lastErrorMessage(conn);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    qx::keepFreedAnswerMemory();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pgOption(QStringLiteral("postgres"), QStringLiteral("Use the PostgreSQL cluster of QX_PG_CONNINFO."));
    const QCommandLineOption instancesOption(QStringLiteral("instances"), QStringLiteral("Middleware processes sharing the desks (PostgreSQL)."),
                                             QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption agenciesOption(QStringLiteral("agencies"), QStringLiteral("Agencies of the head office."), QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption storesOption(QStringLiteral("stores"), QStringLiteral("Stores per agency."), QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Measured time."), QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption warmupOption(QStringLiteral("warmup"), QStringLiteral("Unmeasured time before."), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption workersOption(QStringLiteral("workers"), QStringLiteral("Server database workers."), QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption heavyOption(QStringLiteral("heavy-workers"), QStringLiteral("Server workers of their own for heavy statements."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption cacheOption(QStringLiteral("statement-cache-kb"), QStringLiteral("Server memory per worker for prepared statements."),
                                         QStringLiteral("kb"), QStringLiteral("16384"));
    const QCommandLineOption ioOption(QStringLiteral("io-threads"), QStringLiteral("Server I/O threads."), QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("Path of qx_middleware."), QStringLiteral("path"),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/qx_middleware"));
    const QCommandLineOption quietAgenciesOption(QStringLiteral("no-agency-reloads"),
                                                 QStringLiteral("The agencies' desks poll but never reload their boards."));
    parser.addOptions({pgOption, instancesOption, agenciesOption, storesOption, secondsOption, warmupOption, workersOption, heavyOption,
                       cacheOption, ioOption, serverOption, quietAgenciesOption});
    parser.process(app);
    // The client holds one socket per desk in this process: 10,052 with the defaults.
    mw::raiseFileLimit();

    Network network;
    network.agencies = parser.value(agenciesOption).toInt();
    network.storesPerAgency = parser.value(storesOption).toInt();
    // Clamped to 1..8: 0 gives 1 and 20 gives 8.
    const int instances = qBound(1, parser.value(instancesOption).toInt(), 8);

    BenchDatabase database;
    QString error;
    const qint64 fillStart = nowNs();
    if (!database.create(parser.isSet(pgOption), [&](QSqlDatabase &db, QString *e) { return fillNetwork(db, network, e); }, &error))
        qFatal("cannot prepare the database: %s", qPrintable(error));
    const std::vector<MovingOrder> orders = ordersWaitingForTheirRider(database.config(), network, &error);
    // moveNumber wraps modulo the order count, so an empty list cannot be used.
    if (orders.empty())
        qFatal("no order waits for its rider: %s", qPrintable(error));
    const DeskRequests requests = makeDeskRequests(database.config(), network);
    std::printf("network of %d agencies x %d stores (%d desks), %d orders, %d riders; prepared in %.1f s\n", network.agencies,
                network.storesPerAgency, int(requests.desks.size()), network.stores() * network.ordersPerStore, network.riders(),
                double(nowNs() - fillStart) / 1e9);

    ServerSetup setup{parser.value(serverOption),
                      {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--workers"), parser.value(workersOption),
                       QStringLiteral("--heavy-workers"), parser.value(heavyOption),
                       QStringLiteral("--statement-cache-kb"), parser.value(cacheOption),
                       QStringLiteral("--io-threads"), parser.value(ioOption), QStringLiteral("--log-level"), QStringLiteral("warning"),
                       QStringLiteral("--allowed-networks"), QStringLiteral("127.0.0.0/8"), QStringLiteral("--session-key"),
                       QString::fromLatin1(kSessionKey)}};
    const bool postgres = database.config().backend == db::Backend::Postgres;
    if (postgres)
        setup.arguments << QStringLiteral("--backend") << QStringLiteral("postgres") << QStringLiteral("--pg-conninfo") << database.config().pgConnInfo;
    else
        setup.arguments << QStringLiteral("--backend") << QStringLiteral("sqlite") << QStringLiteral("--sqlite-path") << database.config().sqlitePath;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < instances; ++i)
        servers.push_back(setup.start(QStringLiteral("protect")));

    LoadClient client;
    const int connections = int(requests.desks.size()) + 2;
    const qint64 openStart = nowNs();
    // Connection conn goes to instance conn % instances, so the desks alternate between instances.
    const int openFailures = client.open(connections, [&](int conn) {
        return LoadClient::Endpoint{servers[size_t(conn % instances)]->port(), sourceOf(conn, network)};
    });
    std::printf("%d connections opened in %.1f s (%d failed) to %d instance(s), backend %s, %s + %s heavy workers, %s I/O threads each\n",
                connections, double(nowNs() - openStart) / 1e9, openFailures, instances, postgres ? "postgres" : "sqlite",
                qPrintable(parser.value(workersOption)), qPrintable(parser.value(heavyOption)), qPrintable(parser.value(ioOption)));

    HeadOfficeDay day(client, network, requests, orders);
    day.agencyReloads = !parser.isSet(quietAgenciesOption);
    // An unmeasured warm-up run. The error count and the CPU baseline are taken only after it, so
    // they cover the measured run alone.
    day.run(parser.value(warmupOption).toInt());
    client.errors = 0;
    std::vector<double> cpuBefore;
    for (const auto &server : servers)
        cpuBefore.push_back(server->cpuSeconds());
    const int seconds = parser.value(secondsOption).toInt();
    const qint64 runStart = nowNs();
    const Figures figures = day.run(seconds);
    // Includes run's final drain, so the answer rate and CPU share are per this whole span.
    const double elapsed = double(nowNs() - runStart) / 1e9;

    std::printf("measured %.1f s: %.0f answers/s, %d errors%s%s, %d change checks skipped (desk still waiting)\n", elapsed,
                double(figures.answers) / elapsed, client.errors, client.errors ? ", e.g. " : "",
                qPrintable(firstErrorMessage(client)), figures.skipped);
    printMs("change checks", figures.checks);
    printMs("store board loads", figures.storeBoards);
    printMs("agency board loads", figures.agencyBoards);
    printMs("service writes", figures.writes);
    for (size_t i = 0; i < servers.size(); ++i)
        std::printf("  middleware %zu: RSS %.1f MB, CPU %.0f%% of one core, %d descriptors\n", i + 1,
                    double(servers[i]->rssKb()) / 1024, 100 * (servers[i]->cpuSeconds() - cpuBefore[i]) / elapsed,
                    servers[i]->openFiles());
    client.closeAll();
    bool stopped = true;
    for (const auto &server : servers)
        stopped = server->stop() && stopped;
    return stopped ? 0 : 1;
}
