#pragma once
// A customer's points in the order window. A customer's balance is
// `member.point`. A payment adds, for every paid line of a menu item, its
// amount × the item's `point_rate` % (whole points, rounded down). Redeemed
// points are an order line "포인트 사용" (code "POINT", negative amount), so
// the footer, the sale and the printed order all show them; the balance
// drops by them when that sale is paid, in the same transaction as the sale
// row. Points belong to the customer the lines were taken for; the sale
// keeps what it moved, and cancelling it moves that back. No balance goes
// below zero.
#include "pos/customer_store.h"
#include "pos/menu_store.h"
#include "pos/order_store.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qx::pos {

inline const QString PointLineCode = QStringLiteral("POINT");

class OrderPoints {
public:
    enum class Settlement { Settled, Short };

    OrderPoints(CustomerStore &customers, OrderStore &orders);

    // The store's items, whose rates the payments earn.
    void setMenu(const QHash<QString, TProduct> &menu);

    // Whose points the lines move: the customer they were taken for (every
    // open line carries the attached customer's telephone, a table's "0"
    // none), else `attached`; empty for none.
    static QString customerOf(const QList<OrderLine> &lines, const Customer &attached);

    // Inside the payment's transaction: the customer of the paid lines earns
    // their rates and pays their redeemed points, and sale `saleUid` keeps
    // what moved. Short when the balance cannot pay the redeemed points.
    PosResult<Settlement> settle(qint64 saleUid, const QList<OrderLine> &paidLines, const Customer &attached);

    // How many of `wanted` points the customer of `tel` may still redeem on
    // the open lines: no more than the balance less the points already on
    // the lines, nor than what is open. 0 for an unknown customer.
    PosResult<qint64> redeemable(const QString &tel, qint64 wanted, const QList<OrderLine> &lines);

private:
    qint64 change(const QList<OrderLine> &paidLines) const;

    CustomerStore &m_customers;
    OrderStore &m_orders;
    QHash<QString, int> m_rates; // point rate % by item code
};

} // namespace qx::pos
