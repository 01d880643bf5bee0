/*
 * Turns the paid lines of an order into a change of one customer's point balance, and works out
 * how many points can still be redeemed. settle sums the change, finds the customer through
 * customerOf and memberOf, then writes the new balance and the sale's record of what moved, in
 * that order, inside the caller's transaction. redeemable reads the same balance but writes
 * nothing.
 */
#include "pos/order/order_points.h"

#include <algorithm>

namespace qx::pos {

namespace {

// The customer's balance, or nothing for an unknown telephone.
PosResult<std::optional<MemberRecord>> memberOf(CustomerStore &customers, const QString &tel)
{
    // An empty telephone skips the lookup, since no customer is attached.
    if (tel.isEmpty())
        return std::optional<MemberRecord>();
    const PosResult<QList<MemberRecord>> members = customers.withTel(tel);
    if (!members)
        return members;
    // When several members share one telephone, the first one returned is used.
    return members->isEmpty() ? std::optional<MemberRecord>() : std::optional(members->first());
}

} // namespace

OrderPoints::OrderPoints(CustomerStore &customers, OrderStore &orders)
    : m_customers(customers)
    , m_orders(orders)
{
}

void OrderPoints::setMenu(const QHash<QString, TProduct> &menu)
{
    // The whole table is replaced, so items dropped from the menu stop earning.
    m_rates.clear();
    for (const TProduct &product : menu)
        m_rates.insert(product.nP_CODE, product.nPOINT_RATE);
}

QString OrderPoints::customerOf(const QList<OrderLine> &lines, const Customer &attached)
{
    // The first line with a real telephone wins; a table's lines carry "0", which counts as no
    // customer.
    for (const OrderLine &line : lines)
        if (!line.memberTel.isEmpty() && line.memberTel != QLatin1String("0"))
            return line.memberTel;
    return attached.tel == QLatin1String("0") ? QString() : attached.tel;
}

qint64 OrderPoints::change(const QList<OrderLine> &paidLines) const
{
    qint64 change = 0;
    for (const OrderLine &line : paidLines) {
        // Earnings are whole points by integer division: 15500 at rate 3 gives 46500 / 100 = 465,
        // and 999 at rate 5 gives 49. A code with no rate earns nothing.
        if (line.code == PointLineCode)
            change += line.amount; // negative: points spent
        else if (const auto rate = m_rates.constFind(line.code); rate != m_rates.cend())
            change += line.amount * *rate / 100;
    }
    return change;
}

PosResult<OrderPoints::Settlement> OrderPoints::settle(qint64 saleUid, const QList<OrderLine> &paidLines,
                                                       const Customer &attached)
{
    const qint64 moved = change(paidLines);
    // When nothing moves, no customer is looked up and nothing is written.
    if (moved == 0)
        return Settlement::Settled;
    const PosResult<std::optional<MemberRecord>> member = memberOf(m_customers, customerOf(paidLines, attached));
    if (!member)
        return member;
    // Earnings for an unknown customer are dropped, but a redemption without a customer cannot be
    // paid.
    if (!*member)
        return moved > 0 ? Settlement::Settled : Settlement::Short;
    // A balance of 300 with 500 redeemed gives -200, so the result is Short and nothing is
    // written.
    if ((*member)->point + moved < 0)
        return Settlement::Short;
    if (const PosWrite added = m_customers.addPoints((*member)->uid, moved); !added)
        return added;
    if (const PosWrite kept = m_orders.recordSalePoints(saleUid, (*member)->uid, moved); !kept)
        return kept;
    return Settlement::Settled;
}

PosResult<qint64> OrderPoints::redeemable(const QString &tel, qint64 wanted, const QList<OrderLine> &lines)
{
    const PosResult<std::optional<MemberRecord>> member = memberOf(m_customers, tel);
    if (!member)
        return member;
    // pending holds the redeemed points already on the open lines as a positive number; open is
    // the unpaid total after them.
    qint64 pending = 0;
    qint64 open = 0;
    for (const OrderLine &line : lines) {
        if (line.paid())
            continue;
        open += line.amount;
        if (line.code == PointLineCode)
            pending -= line.amount;
    }
    // With a balance of 1000, an open 8000 line, a -300 point line and 2000 wanted, the result is
    // min(2000, 1000 - 300, 7700) = 700.
    return std::min({wanted, *member ? (*member)->point - pending : 0, open});
}

} // namespace qx::pos
