// The order window with 40 lines on the order, on a local SQLite file: the
// time from pressing an item tile until its line and the footer are drawn
// (the line's update, the reload of the order and a full repaint).
// Runs on the offscreen platform. Usage: pos_order_bench [presses]
#include "bench_stats.h"

#include "pos/order/ui/order_window.h"
#include "pos/pos_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kItems = 40;

bool fillMenu(qx::pos::TmsDB &db)
{
    if (!db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values ('S1', '01', '식사', 1)")))
        return false;
    for (int i = 0; i < kItems; ++i)
        if (!db.insert(QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d,"
                                      " price_s2, price_p2, price_d2, sort) values ('S1', '01', :n, :c, 7000, 6500, 8000,"
                                      " 9000, 8500, 10000, :s)"),
                       {{"n", QStringLiteral("메뉴 %1").arg(i)}, {"c", QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0'))},
                        {"s", i + 1}}))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int presses = argc > 1 ? atoi(argv[1]) : 300;

    QTemporaryDir dir;
    qx::pos::PosDatabaseSettings settings;
    settings.database = dir.filePath(QStringLiteral("pos.db"));
    qx::pos::TmsDB db(settings);
    if (!fillMenu(db)) {
        std::fprintf(stderr, "pos_order_bench: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    qx::TUSER_INFO session;
    session.StoreID = QStringLiteral("S1");
    qx::pos::TfrmSetOrder window(session, db, nullptr, nullptr);
    window.OrderView(qx::pos::OrderTarget{1, 0, false, {}});
    QCoreApplication::processEvents();
    const QList<QPushButton *> tiles = window.tiles();
    for (QPushButton *tile : tiles) // one line per item: 40 lines
        tile->click();
    if (window.controller().lines().size() != kItems) {
        std::fprintf(stderr, "pos_order_bench: %d lines instead of %d\n", int(window.controller().lines().size()), kItems);
        return 1;
    }

    QList<double> pressMs;
    for (int i = 0; i < presses; ++i) {
        QElapsedTimer timer;
        timer.start();
        tiles[i % kItems]->click();
        window.repaint();
        pressMs << timer.nsecsElapsed() / 1e6;
    }
    // The same presses without drawing: the database's share.
    QList<double> storeMs;
    for (int i = 0; i < presses; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.controller().pressItem(i % kItems);
        storeMs << timer.nsecsElapsed() / 1e6;
    }
    const Stats press = statsOf(pressMs);
    const Stats store = statsOf(storeMs);
    std::printf("pos_order_bench: %d lines on the order, footer %s\n", int(window.controller().lines().size()),
                qPrintable(window.footerTexts().join(QLatin1Char(' '))));
    std::printf("  press a tile until drawn (%3d runs): p50 %6.2f ms  p99 %6.2f ms  mean %6.2f ms  (goal < 16 ms)\n",
                presses, press.p50, press.p99, press.mean);
    std::printf("  of which update + reload  (%3d runs): p50 %6.2f ms  p99 %6.2f ms  mean %6.2f ms\n", presses, store.p50,
                store.p99, store.mean);
    return 0;
}
