// qx_pos_order_demo <database file> <store id>
// The order window of table 3 with a few lines taken, and the customer
// display on the screen that is not the order window's (none when there is
// only one). Prints the screens it found.
#include "pos/order/ui/customer_display_window.h"
#include "pos/order/ui/order_window.h"
#include "pos/pos_database.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>

using namespace qx::pos;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 3) {
        out << "usage: qx_pos_order_demo <database file> <store id>\n";
        return 2;
    }
    PosDatabaseSettings settings;
    settings.database = QString::fromLocal8Bit(argv[1]);
    TmsDB db(settings);
    qx::TUSER_INFO session;
    session.StoreID = QString::fromLocal8Bit(argv[2]);

    for (QScreen *screen : QGuiApplication::screens())
        out << "screen " << screen->name() << " " << screen->geometry().width() << "x" << screen->geometry().height()
            << "+" << screen->geometry().x() << "+" << screen->geometry().y() << "\n";
    out.flush();

    TfrmSetOrder order(session, db, nullptr, nullptr);
    order.OrderView(OrderTarget{1, 2, false, {}});
    OrderController &lines = order.controller();
    for (int item : {0, 0, 1, 2})
        lines.pressItem(item);
    lines.selectLine(int(lines.lines().size()) - 1);
    lines.setLarge();
    order.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());

    TfrmScreen2OrderList display(lines);
    if (QScreen *screen = customerScreen(QGuiApplication::screens(), order.screen())) {
        placeOnCustomerScreen(&display, screen);
        display.show();
    }
    return app.exec();
}
