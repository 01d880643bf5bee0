#pragma once
// The customer display of the order being taken (`TfrmScreen2OrderList`):
// item, count, unit price and amount of each line and the total, always the
// order window's own lines, so the two totals cannot disagree.
#include "pos/order/order_controller.h"

#include <QObject>

class QScreen;

namespace qx::pos {

struct DisplayLine {
    QString name;
    QString count;
    QString unitPrice; // "#,##0"
    QString amount;    // "#,##0"
};

class CustomerDisplay : public QObject {
    Q_OBJECT
public:
    explicit CustomerDisplay(const OrderController &order, QObject *parent = nullptr);

    const QList<DisplayLine> &lines() const { return m_lines; }
    qint64 total() const { return m_total; }
    // `lbPrice`: "#,##0" + "원".
    QString totalText() const;

    // Shows the order's lines and total again (`OrderLoad`).
    void loadLines();

signals:
    void changed();

private:
    const OrderController &m_order;
    QList<DisplayLine> m_lines;
    qint64 m_total = 0;
};

// The screen for the customer: one that is not the main window's; nothing
// with a single screen (no customer display is shown then).
QScreen *customerScreen(const QList<QScreen *> &screens, const QScreen *mainScreen);

} // namespace qx::pos
