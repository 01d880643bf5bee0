// The store board over 2,000 orders of one day on the demo database: the
// time from the change check to the grid drawn, and the cost of a quiet tick.
// Runs the real middleware in-process on loopback and the board window on
// the offscreen platform. Usage: board_bench [orders] [reloads] [quiet ticks]
#include "bench_middleware.h"
#include "bench_stats.h"
#include "no_questions.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/settings.h"
#include "store/board/ui/order_board.h"
#include "core/sound_player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Creates the schema, seeds the demo data and adds `count` orders for demo01 and admin01 in one
// transaction. Returns false at the first failing step.
bool addOrders(const qx::db::DbConfig &config, int count, QString *error)
{
    const QString name = qx::db::uniqueConnectionName(QStringLiteral("board_bench"));
    bool ok = false;
    {
        QSqlDatabase db = qx::db::openDatabase(config, name, error);
        ok = db.isOpen() && qx::db::createSchema(db, config.backend, error)
            && qx::db::seedDemoData(db, config.backend, qx::db::koreanNow(), error);
        QSqlQuery insert(db);
        // The && chain skips the transaction and the insert when opening, schema creation or
        // seeding failed.
        ok = ok && db.transaction()
            && insert.prepare(QStringLiteral(
                "INSERT INTO ORDERS (WDATE, STORE_ID, AGENCY_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, "
                "EM_TEL, DELIVERY_FEE, PRODUCT_FEE, ORDER_BUY_TYPE, ORDER_BUY_TYPE_REAL, ORDER_SPEED, ORDER_PRODUCT, "
                "ORDER_LENGTH, RIDER_ID) VALUES (?, 'demo01', 'admin01', ?, ?, '101동 1203호', ?, ?, 15000, ?, 0, ?, '면', 1.7, ?)"));
        const QDateTime dayStart(qx::db::koreanNow().date(), QTime(0, 0));
        for (int i = 0; ok && i < count; ++i) {
            // States cycle through 4 to 9.
            const int state = 4 + i % 6;
            // Orders are spread evenly over 86,000 seconds, so all of them fall on today. With
            // count 2000, order 1000 lands 43,000 s after midnight, at 11:56:40.
            insert.addBindValue(qx::db::sqlDateTime(dayStart.addSecs(qint64(i) * 86000 / count)));
            insert.addBindValue(state);
            insert.addBindValue(QStringLiteral("서울 강남구 역삼동 %1-%2").arg(100 + i % 700).arg(i % 40));
            insert.addBindValue(QStringLiteral("010%1").arg(20000000 + i));
            insert.addBindValue(3000 + 500 * (i % 5));
            insert.addBindValue(1 + i % 3);
            // Only state 6 gets an ORDER_SPEED of 10.
            insert.addBindValue(state == 6 ? 10 : 0);
            // States 5 and up get rider01, and state 4 gets no rider.
            insert.addBindValue(state >= 5 ? QStringLiteral("rider01") : QString());
            ok = insert.exec();
        }
        // An error set earlier by opening, schema creation or seeding is kept, not overwritten.
        if (!ok && error && error->isEmpty())
            *error = insert.lastError().text();
        ok = ok && db.commit();
    }
    qx::db::closeDatabase(name);
    return ok;
}

} // namespace

namespace {
// Discards every sound, so the board window runs without audio.
class NoSound : public qx::SoundPlayer {
public:
    void play(int) override {}
};
} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed so that the window opens offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? atoi(argv[1]) : 2000;
    const int reloads = argc > 2 ? atoi(argv[2]) : 20;
    const int quietTicks = argc > 3 ? atoi(argv[3]) : 300;

    QTemporaryDir dir;
    const qx::ProgramPaths paths = qx::programPaths(dir.path(), QDate::currentDate());
    qx::preparePaths(paths);
    qx::IniFile settings(paths.settingsFile);
    qx::db::DbConfig config;
    // The central database is a SQLite file in the temporary folder, which is removed with it.
    config.sqlitePath = dir.filePath(QStringLiteral("central.db"));
    QString error;
    if (!addOrders(config, orders, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }

    // The 15 ms per page is reported separately.
    BenchMiddleware middleware;
    // A page pause of 0 leaves the wire pauses out of the timings. The printout adds 15 ms per
    // page instead.
    if (!middleware.start(config, qx::Program::Store, QStringLiteral("demo01,1234"), 0, &error)) {
        std::fprintf(stderr, "middleware: %s\n", qPrintable(error));
        return 1;
    }

    // The program runs on the server's (Korean) clock, as it sets it at start.
    qx::ManualClock koreanClock(qx::db::koreanNow());
    // Installed before the board is built, so the board works on the same Korean day that
    // addOrders used for the orders.
    qx::setClock(&koreanClock);
    qx::TUSER_INFO session;
    session.StoreID = QStringLiteral("demo01");
    session.StoreName = QStringLiteral("역삼 짜장명가");
    session.AgencyOperatingSHour = QStringLiteral("00");
    session.AgencyOperatingEHour = QStringLiteral("23");
    session.AgencyOperatingEHour2 = QStringLiteral("59");
    NoQuestions noQuestions;
    qx::store::BoardController board(session, middleware.context().requests, noQuestions);
    qx::TUSER_SET userSet;
    NoSound player;
    qx::ProgramSounds sounds(player, userSet);
    qx::store::Tfrm_JON view(&board, sounds, settings);
    view.resize(1600, 1000);
    view.show();

    QList<double> full;
    int pages = 0;
    int pageSizeSeen = 0;
    // Each sample covers proc_ManualSearch plus an immediate repaint of the grid viewport, so the
    // drawing cost is inside the timing.
    for (int i = 0; i < reloads; ++i) {
        QElapsedTimer timer;
        timer.start();
        board.proc_ManualSearch();
        view.grid()->viewport()->repaint();
        full << timer.nsecsElapsed() / 1e6;
        // The row count of the last reload is kept for the printout.
        pageSizeSeen = int(board.rows().size());
    }
    // The board answer comes in pages of the middleware's page size.
    pages = (pageSizeSeen + qx::mw::ServerConfig{}.pageSize - 1) / qx::mw::ServerConfig{}.pageSize;

    QList<double> quiet;
    for (int i = 0; i < quietTicks; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Nothing changed since the last reload, so each tick measures the change check alone.
        board.tick();
        quiet << timer.nsecsElapsed() / 1e6;
    }
    board.pauseTimer();

    const Stats f = statsOf(full);
    const Stats q = statsOf(quiet);
    // pages * 15 is the estimated wire time of the page pauses left out by the zero pause.
    std::printf("rows on the board: %d (answer pages: %d, +%d ms of page pauses on the wire)\n", pageSizeSeen, pages,
                pages * 15);
    std::printf("full reload (change check -> grid drawn), %d runs: p50 %.1f ms, p99 %.1f ms, mean %.1f ms\n", reloads,
                f.p50, f.p99, f.mean);
    std::printf("quiet tick (change check, no change), %d ticks: p50 %.3f ms, p99 %.3f ms, mean %.3f ms\n", quietTicks,
                q.p50, q.p99, q.mean);
    return 0;
}
