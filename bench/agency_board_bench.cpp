// The agency board over a day of 3,000 orders (68 values per row): the time
// from the change check to the grid drawn, a quiet tick, and the board query
// alone at the middleware. Runs the real middleware in-process on loopback
// over SQLite, or PostgreSQL when QX_PG_CONNINFO is set, and the board view
// on the offscreen platform.
// Usage: agency_board_bench [orders] [reloads] [quiet ticks] [queries]
#include "agency_day.h"
#include "bench_database.h"
#include "bench_middleware.h"
#include "bench_stats.h"
#include "agency/agency_board.h"
#include "agency/board_model.h"
#include "agency/ui/board_view.h"
#include "core/clock.h"
#include "core/freed_memory.h"
#include "core/envelopes.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/web_poster.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>


int main(int argc, char **argv)
{
    // As both the middleware and the agency program start.
    qx::keepFreedAnswerMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? atoi(argv[1]) : 3000;
    const int reloads = argc > 2 ? atoi(argv[2]) : 20;
    const int quietTicks = argc > 3 ? atoi(argv[3]) : 300;
    const int queries = argc > 4 ? atoi(argv[4]) : 200;

    QTemporaryDir dir;
    const qx::ProgramPaths paths = qx::programPaths(dir.path(), QDate::currentDate());
    qx::preparePaths(paths);
    qx::IniFile settings(paths.settingsFile);
    BenchDatabase database;
    QString error;
    const auto day = [orders](QSqlDatabase &db, QString *e) { return addAgencyDay(db, orders, e); };
    if (!database.create(BenchDatabase::postgresRequested(), day, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    const qx::db::DbConfig &config = database.config();

    // The pauses between answer pages are reported separately.
    BenchMiddleware middleware;
    if (!middleware.start(config, qx::Program::Agency, QStringLiteral("admin01,1234"), 0, &error)) {
        std::fprintf(stderr, "middleware: %s\n", qPrintable(error));
        return 1;
    }

    NoWeb web;
    NoQuestions noQuestions;
    qx::agency::AgencyBoard board(kBenchAgency, middleware.context().requests, web, {}, noQuestions);
    const QDate today = qx::db::koreanNow().date();
    board.setWorkDay(today, today, QStringLiteral("00"), QStringLiteral("23"));
    board.pressAll();
    qx::agency::BoardModel model(board);
    qx::agency::BoardView view(board, model, settings);
    view.resize(1600, 1000);
    view.show();

    const Stats full = statsOf(timed(reloads, [&](int) {
        board.proc_ManualSearch();
        view.viewport()->repaint();
    }));
    const int rows = int(board.rows().size());
    const Stats quiet = statsOf(timed(quietTicks, [&](int) { board.tick(); }));
    board.searchTimer().stop();

    // The board query alone, as the board sends it on a full reload: read
    // bare at the middleware, then through the program's channel. Each
    // middleware worker first runs it once, as it would early in the day.
    const QString boardSql = agencyBoardSql();
    const qsizetype pages = middleware.context().requests.selectPages(boardSql, 2000).size();
    for (int i = 0; i < qx::mw::ServerConfig().workers; ++i)
        middleware.context().requests.selectPages(boardSql, 2000);
    bool answered = true;
    const Stats bare = statsOf(timed(queries, [&](int) { answered = middleware.bareSelectPages(boardSql) && answered; }));
    if (!answered) {
        std::fprintf(stderr, "the middleware left a bare board query unanswered\n");
        return 1;
    }
    const Stats query = statsOf(timed(queries, [&](int) { middleware.context().requests.selectPages(boardSql, 2000); }));

    std::printf("backend: %s\n", config.backend == qx::db::Backend::Postgres ? "PostgreSQL" : "SQLite");
    std::printf("rows on the board: %d (answer pages: %d, +%d ms of page pauses on the wire)\n", rows,
                int(pages), int(pages) * 15);
    std::printf("full reload (change check -> grid drawn), %d runs: p50 %.1f ms, p99 %.1f ms, mean %.1f ms\n", reloads,
                full.p50, full.p99, full.mean);
    std::printf("quiet tick (change check, no change), %d ticks: p50 %.3f ms, p99 %.3f ms, mean %.3f ms\n", quietTicks,
                quiet.p50, quiet.p99, quiet.mean);
    std::printf("board query at the middleware (all pages, read bare), %d runs: p50 %.1f ms, p99 %.1f ms, mean %.1f ms\n",
                queries, bare.p50, bare.p99, bare.mean);
    std::printf("board query through the program's channel (all pages), %d runs: p50 %.1f ms, p99 %.1f ms, mean %.1f ms\n",
                queries, query.p50, query.p99, query.mean);
    return 0;
}
