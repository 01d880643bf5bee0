#pragma once
// The customer's screen: the greeting `TfrmScreen2Main` while the point of
// sale is open, and `TfrmScreen2OrderList` with the order being taken, each
// full and frameless on the screen that is not the main window's.
#include "pos/order/customer_display.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace qx::pos {

// Puts a display over the whole of `screen` (the customer's).
void placeOnCustomerScreen(QWidget *display, QScreen *screen);

class TfrmScreen2Main : public QWidget {
    Q_OBJECT
public:
    explicit TfrmScreen2Main(QWidget *parent = nullptr);
};

class TfrmScreen2OrderList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmScreen2OrderList(const OrderController &order, QWidget *parent = nullptr);

    const CustomerDisplay &display() const { return m_display; }
    QString shownTotal() const;
    int shownRows() const;

private:
    void showOrder();

    CustomerDisplay m_display;
    QTableWidget *m_grid = nullptr;
    QLabel *lbPrice = nullptr;
};

} // namespace qx::pos
