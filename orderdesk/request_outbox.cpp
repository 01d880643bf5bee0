/*
 * Keeps outbox entries in a SQLite table through a connection of its own, named by a process-wide
 * counter so that several outboxes can be open at once. Every statement goes through exec, which
 * binds values in order and keeps the last error in m_error. isOpen reads that same field, so it
 * turns false after any failed statement, not only after a failed open. An entry's order is stored
 * as one compact JSON text keyed by field name.
 */
#include "request_outbox.h"

#include <QAtomicInteger>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace qx::orderdesk {

namespace {

// Seconds are the finest unit kept; the milliseconds of typedAt are lost in the file.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The order's values by name, so that an entry written by one release is
// read by the next even when the record gains a field.
struct TextField {
    const char *name;
    QString StoreOrderInsert::*member;
};
// Pointers to members let orderText and orderFrom walk one list, so a new text field is added in
// one place.
constexpr TextField TextFields[] = {
    {"soleAgencyId", &StoreOrderInsert::soleAgencyId},
    {"agencyId", &StoreOrderInsert::agencyId},
    {"storeId", &StoreOrderInsert::storeId},
    {"storeAddr", &StoreOrderInsert::storeAddr},
    {"storePosition", &StoreOrderInsert::storePosition},
    {"startCustom", &StoreOrderInsert::startCustom},
    {"startCustomAddr", &StoreOrderInsert::startCustomAddr},
    {"startCustomAddr2", &StoreOrderInsert::startCustomAddr2},
    {"startCustomPosition", &StoreOrderInsert::startCustomPosition},
    {"arriveCustom", &StoreOrderInsert::arriveCustom},
    {"arriveCustomAddr", &StoreOrderInsert::arriveCustomAddr},
    {"arriveCustomAddr2", &StoreOrderInsert::arriveCustomAddr2},
    {"arriveCustomPosition", &StoreOrderInsert::arriveCustomPosition},
    {"arriveCustomDetailInfo", &StoreOrderInsert::arriveCustomDetailInfo},
    {"emTel", &StoreOrderInsert::emTel},
    {"reservationDate", &StoreOrderInsert::reservationDate},
    {"reservationTime", &StoreOrderInsert::reservationTime},
    {"deliveryMemo", &StoreOrderInsert::deliveryMemo},
    {"operatingTime", &StoreOrderInsert::operatingTime},
    {"orderProduct", &StoreOrderInsert::orderProduct},
    {"groupOrder", &StoreOrderInsert::groupOrder},
    {"groupOrderUid", &StoreOrderInsert::groupOrderUid},
    {"storeCard", &StoreOrderInsert::storeCard},
    {"orderLength", &StoreOrderInsert::orderLength},
    {"requestKey", &StoreOrderInsert::requestKey},
};

QString orderText(const StoreOrderInsert &order)
{
    QJsonObject object;
    for (const TextField &field : TextFields)
        object.insert(QLatin1String(field.name), order.*field.member);
    // The fees go as strings because a JSON number is a double, which would round a qint64 beyond
    // 2^53.
    object.insert(QLatin1String("productFee"), QString::number(order.productFee));
    object.insert(QLatin1String("deliveryFee"), QString::number(order.deliveryFee));
    object.insert(QLatin1String("orderBuyType"), order.orderBuyType);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

StoreOrderInsert orderFrom(const QString &text)
{
    // Unreadable text gives an empty object. A missing field reads as an empty text, and a missing
    // fee or buy type reads as 0: an entry written without groupOrderUid comes back with it empty.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    StoreOrderInsert order;
    for (const TextField &field : TextFields)
        order.*field.member = object.value(QLatin1String(field.name)).toString();
    order.productFee = object.value(QLatin1String("productFee")).toString().toLongLong();
    order.deliveryFee = object.value(QLatin1String("deliveryFee")).toString().toLongLong();
    order.orderBuyType = object.value(QLatin1String("orderBuyType")).toInt();
    return order;
}

// A null text binds as NULL; the outbox's texts are never NULL.
QString notNull(const QString &text)
{
    // A default-built QString, such as an unset refusal, is null and would bind as NULL against a
    // NOT NULL column; an empty literal is empty but not null.
    return text.isNull() ? QStringLiteral("") : text;
}

QString connectionName()
{
    static QAtomicInteger<int> counter;
    // Qt replaces a connection added under a name already in use, so each outbox takes the next
    // number: qx_outbox_0, qx_outbox_1 and so on.
    return QStringLiteral("qx_outbox_%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

RequestOutbox::RequestOutbox(const QString &path)
    : m_connection(connectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Another program on the same file may be writing for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // On failure the table is not created and isOpen reports false.
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    // SEQ keeps the typing order, and the UNIQUE key makes a second add of the same request fail.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS OUTBOX (SEQ INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "STORE_ID TEXT NOT NULL, REQUEST_KEY TEXT NOT NULL UNIQUE, TYPED_AT TEXT NOT NULL, "
                        "REFUSAL TEXT NOT NULL DEFAULT '', ORDER_VALUES TEXT NOT NULL)"),
         {});
}

RequestOutbox::~RequestOutbox()
{
    // The handle fetched here dies at the end of this statement, before removeDatabase, which
    // expects no handle to the connection to remain.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool RequestOutbox::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // Success clears the error, so lastError tells of the latest statement only.
    if (query.exec()) {
        m_error.clear();
        return true;
    }
    m_error = query.lastError().text();
    return false;
}

bool RequestOutbox::add(const OutboxEntry &entry)
{
    // STORE_ID is taken from the order itself, so entries finds the request only under the store
    // id written into it.
    return exec(QStringLiteral("INSERT INTO OUTBOX (STORE_ID, REQUEST_KEY, TYPED_AT, REFUSAL, ORDER_VALUES) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {notNull(entry.order.storeId), notNull(entry.order.requestKey), entry.typedAt.toString(TimeFormat),
                 notNull(entry.refusal), orderText(entry.order)});
}

QList<OutboxEntry> RequestOutbox::entries(const QString &storeId) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT TYPED_AT, REFUSAL, ORDER_VALUES FROM OUTBOX WHERE STORE_ID = ? ORDER BY SEQ"));
    query.addBindValue(storeId);
    QList<OutboxEntry> out;
    // A failed select yields an empty list, which callers count as nothing waiting.
    if (!query.exec()) {
        m_error = query.lastError().text();
        return out;
    }
    while (query.next())
        out << OutboxEntry{orderFrom(query.value(2).toString()),
                           QDateTime::fromString(query.value(0).toString(), TimeFormat), query.value(1).toString()};
    return out;
}

bool RequestOutbox::remove(const QString &storeId, const QString &requestKey)
{
    // A delete that matches no row still succeeds, so this returns true.
    return exec(QStringLiteral("DELETE FROM OUTBOX WHERE STORE_ID = ? AND REQUEST_KEY = ?"), {storeId, requestKey});
}

bool RequestOutbox::setRefusal(const QString &storeId, const QString &requestKey, const QString &refusal)
{
    // Through notNull, an empty refusal is stored as '', and waiting() is true again on the next
    // read.
    return exec(QStringLiteral("UPDATE OUTBOX SET REFUSAL = ? WHERE STORE_ID = ? AND REQUEST_KEY = ?"),
                {notNull(refusal), storeId, requestKey});
}

} // namespace qx::orderdesk
