// The riders' windows of the agency desk: a map load for an agency of 500
// riders (query, feed built and compared, no page reload when nothing
// moved) and the dispatch overview of 100 riders opened and drawn. Runs the
// real middleware in-process on loopback over SQLite, or PostgreSQL when
// QX_PG_CONNINFO is set, and the overview on the offscreen platform.
// Usage: rider_desk_bench [map riders] [map loads] [overview riders] [overview opens]
#include "bench_database.h"
#include "bench_middleware.h"
#include "bench_stats.h"
#include "agency/riders/rider_monitor.h"
#include "agency/riders/rider_overview.h"
#include "agency/riders/ui/rider_overview_window.h"
#include "core/paths.h"
#include "core/requests.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Each measure runs under the login of the demo agency whose riders it reads.
const QString MapAgency = QStringLiteral("admin01");
const QString OverviewAgency = QStringLiteral("admin02");

// Riders of an agency near Gangnam, half on duty, each with `orders` of today.
bool addRiders(QSqlDatabase &db, const QString &agency, int riders, int orders, QString *error)
{
    QSqlQuery q(db);
    const QString today = qx::db::koreanNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    bool ok = db.transaction();
    for (int i = 0; ok && i < riders; ++i) {
        const QString id = QStringLiteral("%1_%2").arg(agency).arg(i);
        ok = q.prepare(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME, D_TEL, D_NUM, GPS_X, GPS_Y, GPS_APPR) "
                                      "VALUES (?, ?, ?, '01012345678', ?, ?, ?, '역삼동 부근')"));
        q.addBindValue(id);
        q.addBindValue(agency);
        q.addBindValue(QStringLiteral("기사%1").arg(i));
        q.addBindValue(QString::number(1000 + i));
        q.addBindValue(QString::number(37.49 + 0.0001 * i, 'f', 6));
        q.addBindValue(QString::number(127.02 + 0.0001 * i, 'f', 6));
        ok = ok && q.exec();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(agency);
        q.addBindValue(i % 2 ? QStringLiteral("2") : QStringLiteral("1"));
        ok = ok && q.exec();
        for (int n = 0; ok && n < orders; ++n) {
            ok = q.prepare(QStringLiteral(
                "INSERT INTO ORDERS (WDATE, STORE_ID, AGENCY_ID, ORDER_STATE, RIDER_ID, START_CUSTOM_ADDR, "
                "ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, OPERATE_TIME, FINISH_TIME) VALUES (?, 'demo01', ?, ?, ?, "
                "'역삼로 12', '서울 강남구 역삼동 1', '101호', ?, ?)"));
            const QString at = today + QStringLiteral(" 1%1:%2:00").arg(n % 10).arg(10 + n, 2, 10, QLatin1Char('0'));
            q.addBindValue(at);
            q.addBindValue(agency);
            q.addBindValue(5 + n % 4);
            q.addBindValue(id);
            q.addBindValue(at);
            q.addBindValue(at);
            ok = ok && q.exec();
        }
    }
    if (!ok && error)
        *error = q.lastError().text();
    return ok && db.commit();
}

qx::agency::AgencySession sessionOf(const QString &agency)
{
    qx::agency::AgencySession session;
    session.loginId = session.agencyId = agency;
    return session;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mapRiders = argc > 1 ? atoi(argv[1]) : 500;
    const int mapLoads = argc > 2 ? atoi(argv[2]) : 50;
    const int overviewRiders = argc > 3 ? atoi(argv[3]) : 100;
    const int overviewOpens = argc > 4 ? atoi(argv[4]) : 5;

    QTemporaryDir dir;
    const qx::ProgramPaths paths = qx::programPaths(dir.path(), QDate::currentDate());
    qx::preparePaths(paths);
    BenchDatabase database;
    QString error;
    const auto riders = [&](QSqlDatabase &db, QString *e) {
        return addRiders(db, MapAgency, mapRiders, 0, e) && addRiders(db, OverviewAgency, overviewRiders, 6, e);
    };
    if (!database.create(BenchDatabase::postgresRequested(), riders, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    BenchMiddleware middleware;
    if (!middleware.start(database.config(), qx::Program::Agency, QStringLiteral("admin01,1234"), 0, &error)) {
        std::fprintf(stderr, "middleware: %s\n", qPrintable(error));
        return 1;
    }

    // The map: every rider drawn, the first load builds the page.
    qx::agency::RiderMonitor monitor(sessionOf(MapAgency), middleware.context().requests);
    monitor.setOnDutyOnly(false);
    monitor.load();
    const int drawn = int(monitor.riders().size());
    const Stats unchanged = statsOf(timed(mapLoads, [&](int) { monitor.load(); }));
    const int pagesAfterUnchanged = monitor.pagesBuilt();

    // The overview: the window opened and painted with every panel.
    qx::ProgramContext &context = middleware.context();
    if (!qx::presetLoginFromArgument(OverviewAgency + QStringLiteral(",1234"), context.session.user)
        || !qx::func_login(qx::Program::Agency, context.login()).result) {
        std::fprintf(stderr, "the login of %s failed\n", qPrintable(OverviewAgency));
        return 1;
    }
    const QDate today = qx::db::koreanNow().date();
    int panels = 0;
    const Stats overview = statsOf(timed(overviewOpens, [&](int) {
        qx::agency::RiderOverview lists(sessionOf(OverviewAgency), middleware.context().requests);
        qx::agency::TfrmRiderOperateState window(lists, today, today);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        window.repaint();
        panels = window.riderCount();
    }));

    std::printf("backend: %s\n", database.config().backend == qx::db::Backend::Postgres ? "PostgreSQL" : "SQLite");
    std::printf("map of %d riders, load with nothing moved (query, grid, feed built and compared), %d runs: "
                "p50 %.1f ms, p99 %.1f ms, mean %.1f ms; pages built: %d (the first load only)\n",
                drawn, mapLoads, unchanged.p50, unchanged.p99, unchanged.mean, pagesAfterUnchanged);
    std::printf("overview of %d riders opened and drawn, %d runs: p50 %.0f ms, p99 %.0f ms, mean %.0f ms\n", panels,
                overviewOpens, overview.p50, overview.p99, overview.mean);
    return 0;
}
