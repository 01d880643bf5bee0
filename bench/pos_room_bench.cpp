// The point of sale's main window over 2 floors x 30 tables, each with 10
// open lines, on a local SQLite file: the time from creating the window to
// every frame filled, and the time of switching floors.
// Runs on the offscreen platform. Usage: pos_room_bench [openings] [switches]
#include "bench_stats.h"

#include "core/settings.h"
#include "pos/pos_database.h"
#include "pos/room/ui/pos_main_window.h"
#include "orderdesk/geocoding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Two floors of 30 tables with 10 open lines each gives 60 tables and 600 order lines in the
// database.
constexpr int kFloors = 2;
constexpr int kTablesPerFloor = 30;
constexpr int kLinesPerTable = 10;

// Every GET the main window makes through this getter returns an empty body and leaves the error
// text untouched, so the window is measured without any network traffic.
class NoHttp : public qx::orderdesk::HttpGetter {
public:
    QByteArray get(const QUrl &, QString *) override { return {}; }
};

bool fill(qx::pos::TmsDB &db)
{
    // The comma operator calls DBConnect first and discards its result, then takes the connection;
    // all 660 inserts run in one transaction and the function's result is that of the commit.
    QSqlDatabase connection = (db.DBConnect(), db.connection());
    connection.transaction();
    for (int floor = 1; floor <= kFloors; ++floor) {
        for (int t = 0; t < kTablesPerFloor; ++t) {
            // Six tables fill a row, 198 apart across and 142 apart down; table 13 sits at row 2,
            // column 1, so top 284 and left 198, and 30 tables take five rows.
            if (!db.insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left, t_width, t_height, room_yn)"
                                          " values ('S1', :f, :t, :top, :left, 0, 0, 0)"),
                           {{"f", floor}, {"t", t}, {"top", (t / 6) * 142}, {"left", (t % 6) * 198}}))
                return false;
            // Each line is one item at 9000 with order status 0, so every table of both floors
            // shows ten open lines.
            for (int l = 0; l < kLinesPerTable; ++l)
                if (!db.insert(QStringLiteral("insert into order_list (cid, floor_no, table_no, menu_name, s_cnt, s_danga, s_price,"
                                              " wdate, order_status, delivery_yn, delivery_idx, member_tel)"
                                              " values ('S1', :f, :t, :m, 1, 9000, 9000, '2026-12-13 12:00:00', 0, 0, 0, '0')"),
                               {{"f", floor}, {"t", t}, {"m", QStringLiteral("메뉴 %1").arg(l)}}))
                    return false;
        }
    }
    return connection.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int openings = argc > 1 ? atoi(argv[1]) : 20;
    const int switches = argc > 2 ? atoi(argv[2]) : 100;

    QTemporaryDir dir;
    qx::pos::PosDatabaseSettings settings;
    settings.database = dir.filePath(QStringLiteral("pos.db"));
    qx::pos::TmsDB db(settings);
    if (!fill(db)) {
        std::fprintf(stderr, "pos_room_bench: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    qx::TUSER_INFO session;
    session.StoreID = QStringLiteral("S1");
    NoHttp http;

    QList<double> openMs;
    QList<double> switchMs;
    // Each opening builds a new window, so the timer covers construction, show and one pass of
    // pending events until the frames are filled.
    for (int i = 0; i < openings; ++i) {
        QElapsedTimer timer;
        timer.start();
        qx::pos::TfrmPOSMain window(session, db, http, qx::DeploymentSettings{});
        window.show();
        QCoreApplication::processEvents();
        openMs << timer.nsecsElapsed() / 1e6;
        // Only the last window stays open for the floor switches; each earlier one is destroyed at
        // the end of its iteration.
        if (i + 1 < openings)
            continue;
        // The floor tabs are taken as the first QTabWidget child of the window.
        auto *floors = window.findChild<QTabWidget *>();
        for (int s = 0; s < switches; ++s) {
            timer.restart();
            // The index alternates 1, 0, 1, 0, so every switch lands on the floor not shown, and
            // each is timed through one processing of events.
            floors->setCurrentIndex((s + 1) % kFloors);
            QCoreApplication::processEvents();
            switchMs << timer.nsecsElapsed() / 1e6;
        }
    }
    // These statistics hold the p50, p99 and mean printed below, in milliseconds.
    const Stats open = statsOf(openMs);
    const Stats sw = statsOf(switchMs);
    std::printf("pos_room_bench: %d floors x %d tables x %d open lines\n", kFloors, kTablesPerFloor, kLinesPerTable);
    std::printf("  open main window  (%3d runs): p50 %7.1f ms  p99 %7.1f ms  mean %7.1f ms  (goal < 150 ms)\n", openings,
                open.p50, open.p99, open.mean);
    std::printf("  switch floors     (%3d runs): p50 %7.1f ms  p99 %7.1f ms  mean %7.1f ms  (goal < 50 ms)\n", switches, sw.p50,
                sw.p99, sw.mean);
    return 0;
}
