// The sales list over a month of a busy restaurant on a local SQLite file:
// 3,000 payments with 15,000 lines in the month searched and as many in the
// month before. Measures a search of the whole month until the grid and its
// footer are drawn, and a click on a payment until its lines are drawn.
// Runs on the offscreen platform. Usage: pos_sales_bench [searches] [clicks]
#include "bench_stats.h"

#include "pos/pos_database.h"
#include "pos/sales/ui/order_list_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Three thousand payments of five lines make 15,000 order lines per month filled.
constexpr int kSalesPerMonth = 3000;
constexpr int kLinesPerSale = 5;
// The month searched; the month before it is filled as well so that the search has rows outside
// its range to skip.
const QDate kMonth(2026, 12, 1);

bool fillMonth(qx::pos::TmsDB &db, const QDate &month, QRandomGenerator &random)
{
    for (int s = 0; s < kSalesPerMonth; ++s) {
        // Payments go round the days in turn: in a 30-day month payment 45 falls on the 16th.
        const QDate day = month.addDays(s % month.daysInMonth());
        // Times start at 11:00 and step 7 seconds per payment; s stays below 3000, so the offset
        // stays below 21,000 s, never wraps, and the last is 16:49:53; payment 100 gets 11:11:40.
        const QString wdate = day.toString(QStringLiteral("yyyy-MM-dd ")) + QTime(11, 0).addSecs(s * 7 % 36000).toString(QStringLiteral("HH:mm:ss"));
        // The method is 1, 2 or 3 from the seeded generator, and it is also written as the buy
        // type.
        const int method = 1 + random.bounded(3);
        // Every 50th payment is cancelled, 60 a month; the finish flag compares against the
        // searched month's 21st, so every payment of the month before, and those of the first 20
        // days of the searched month, get 1.
        const qx::pos::PosResult<qint64> uid = db.insert(
            QStringLiteral("insert into order_sale (cid, floor_no, table_no, tot_price, price_1st, price_1st_method,"
                           " price_2nd_method, buy_type, wdate, cancel_yn, cancel_date, result_card_num, result_ok_num,"
                           " work_finish_chk)"
                           " values ('S1', 1, :t, 45000, 45000, :m, 0, :m, :w, :c, '', '4518-42**-****-1234', :ok, :f)"),
            {{"t", s % 30}, {"m", method}, {"w", wdate}, {"c", s % 50 == 0 ? 1 : 0}, {"ok", QString::number(30000000 + s)},
             {"f", day < kMonth.addDays(20) ? 1 : 0}});
        // The insert yields the new payment's id, which each of its five lines stores as
        // order_sale_uid.
        if (!uid)
            return false;
        for (int l = 0; l < kLinesPerSale; ++l)
            if (!db.insert(QStringLiteral("insert into order_list (cid, floor_no, table_no, menu_name, menu_code, s_cnt, s_danga,"
                                          " s_price, wdate, order_status, delivery_yn, delivery_idx, member_tel, order_sale_uid)"
                                          " values ('S1', 1, :t, :n, '0000000001', 1, 9000, 9000, :w, 1, 0, 0, '0', :u)"),
                           {{"t", s % 30}, {"n", QStringLiteral("메뉴 %1").arg(l)}, {"w", wdate}, {"u", *uid}}))
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int searches = argc > 1 ? atoi(argv[1]) : 30;
    const int clicks = argc > 2 ? atoi(argv[2]) : 200;

    QTemporaryDir dir;
    qx::pos::PosDatabaseSettings settings;
    settings.database = dir.filePath(QStringLiteral("pos.db"));
    qx::pos::TmsDB db(settings);
    // A fixed seed gives the same methods and the same clicked rows on every run.
    QRandomGenerator random(17);
    // Both months go in one transaction: 36,000 inserts committed at once, the month before first
    // so the generator is consumed in that order.
    QSqlDatabase connection = (db.DBConnect(), db.connection());
    connection.transaction();
    if (!fillMonth(db, kMonth.addMonths(-1), random) || !fillMonth(db, kMonth, random) || !connection.commit()) {
        std::fprintf(stderr, "pos_sales_bench: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    qx::TUSER_INFO session;
    session.StoreID = QStringLiteral("S1");

    qx::pos::TfrmOrderList window(session, db, nullptr);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    qx::pos::SalesListController &list = window.controller();
    // Cancelled payments are listed too, so all 3,000 of the month should appear.
    list.setExcludeCancelled(false);
    // The range runs from the 1st to the last day of the month: adding a month and going back one
    // day gives the 31st.
    list.setRange(kMonth, kMonth.addMonths(1).addDays(-1));

    QList<double> searchMs;
    for (int i = 0; i < searches; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each search reloads the full month and is timed with a forced repaint of the grid and
        // footer.
        list.loadSales();
        window.repaint();
        searchMs << timer.nsecsElapsed() / 1e6;
    }
    const int listed = list.sales().rowCount();
    QList<double> clickMs;
    for (int i = 0; i < clicks; ++i) {
        QElapsedTimer timer;
        timer.start();
        // A random listed row in [0, listed) is selected, and the time includes drawing its lines.
        list.selectSale(int(random.bounded(listed)));
        window.repaint();
        clickMs << timer.nsecsElapsed() / 1e6;
    }
    const Stats search = statsOf(searchMs);
    const Stats click = statsOf(clickMs);
    std::printf("pos_sales_bench: %d payments x %d lines a month, two months stored; %d listed\n", kSalesPerMonth,
                kLinesPerSale, listed);
    std::printf("  search a month   (%3d runs): p50 %7.1f ms  p99 %7.1f ms  mean %7.1f ms  (goal < 500 ms)\n", searches,
                search.p50, search.p99, search.mean);
    std::printf("  show a payment   (%3d runs): p50 %7.1f ms  p99 %7.1f ms  mean %7.1f ms\n", clicks, click.p50, click.p99,
                click.mean);
    // The run fails when the search did not list exactly one month of payments.
    return listed == kSalesPerMonth ? 0 : 1;
}
