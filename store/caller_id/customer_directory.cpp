/*
 * Looks up a caller in the point of sale's member table and attaches their three latest
 * deliveries, built from order_list lines grouped by delivery. Both queries run on the named Qt
 * SQL connection and bind the store id and telephone. A failed statement is logged and read as no
 * result.
 */
#include "customer_directory.h"

#include "core/log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace qx::store {

namespace {

// Executes a prepared query; on failure it logs the tag and the driver's error text.
bool run(QSqlQuery &query, const char *tag)
{
    if (query.exec())
        return true;
    Log(QStringLiteral("[CustomerDirectory.%1] ").arg(QLatin1String(tag)) + query.lastError().text());
    return false;
}

} // namespace

SqlCustomerDirectory::SqlCustomerDirectory(QString connectionName, QString storeId)
    : m_connectionName(std::move(connectionName))
    , m_storeId(std::move(storeId))
{
}

std::optional<Customer> SqlCustomerDirectory::findByTelephone(const QString &telephone) const
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    // When several members share one number, the one with the highest uid wins; rows with uid 0 or
    // below are never matched.
    query.prepare(QStringLiteral("select tel, names, zip1, zip2, gps_lat, gps_lon from member"
                                 " where uid > 0 and cid = :cid and tel = :tel order by uid desc"));
    query.bindValue(QStringLiteral(":cid"), m_storeId);
    query.bindValue(QStringLiteral(":tel"), telephone);
    if (!run(query, "member") || !query.next())
        return std::nullopt;
    // The past orders field starts empty and is filled from order_list just below.
    Customer customer{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toString(), query.value(5).toString(), {}};
    customer.lastOrders = lastOrders(telephone);
    return customer;
}

QList<PastOrder> SqlCustomerDirectory::lastOrders(const QString &telephone) const
{
    // The customer's last deliveries by number, then their lines; payments
    // that were cancelled are not orders the customer received.
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    query.prepare(QStringLiteral(
        "select l.delivery_idx, l.wdate, l.menu_name, l.s_cnt, l.s_price from order_list l"
        " join (select delivery_idx, max(uid) as last_uid from order_list"
        "       where uid > 0 and cid = :cid and delivery_yn = 1 and member_tel = :tel and order_status <> 2"
        "       group by delivery_idx order by last_uid desc limit 3) d on d.delivery_idx = l.delivery_idx"
        " where l.cid = :cid2 and l.delivery_yn = 1 and l.member_tel = :tel2 and l.order_status <> 2"
        " order by d.last_uid desc, l.uid asc"));
    // Store and telephone appear twice in the statement, so each occurrence has its own
    // placeholder and is bound separately.
    query.bindValue(QStringLiteral(":cid"), m_storeId);
    query.bindValue(QStringLiteral(":tel"), telephone);
    query.bindValue(QStringLiteral(":cid2"), m_storeId);
    query.bindValue(QStringLiteral(":tel2"), telephone);
    QList<PastOrder> orders;
    if (!run(query, "orders"))
        return orders;
    QVariant current;
    QStringList items;
    while (query.next()) {
        // Rows arrive ordered by delivery, newest first, so a change of delivery_idx closes the
        // previous order and opens a new one.
        if (query.value(0) != current) {
            if (!orders.isEmpty())
                orders.last().items = items.join(QStringLiteral(", "));
            items.clear();
            current = query.value(0);
            orders.append({query.value(1).toString().left(16), {}, 0});
        }
        // Each line reads as name and count: menu "A" with s_cnt 2 becomes "A x2", and its s_price
        // adds to the order's amount.
        items << QStringLiteral("%1 x%2").arg(query.value(2).toString()).arg(query.value(3).toInt());
        orders.last().amount += query.value(4).toLongLong();
    }
    // The last order is never followed by a change of delivery, so its items are joined here.
    if (!orders.isEmpty())
        orders.last().items = items.join(QStringLiteral(", "));
    return orders;
}

} // namespace qx::store
