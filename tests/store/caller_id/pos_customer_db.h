#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace qx::store::test {

// The point of sale's customer and order-line tables, with the columns the
// caller card reads, in an SQLite file or in memory.
inline QSqlDatabase createPosCustomerTables(const QString &connectionName, const QString &path = QStringLiteral(":memory:"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table member (uid integer primary key autoincrement, cid text, tel text, names text,"
                          " zip1 text, zip2 text, zipcode text, gps_lat text, gps_lon text, point integer, wdate text)"));
    q.exec(QStringLiteral("create table order_list (uid integer primary key autoincrement, cid text, floor_no integer,"
                          " table_no integer, menu_name text, menu_code text, s_cnt integer, s_danga integer,"
                          " s_price integer, add_price integer, wdate text, order_status integer, service_yn integer,"
                          " packing_yn integer, bowl_yn integer, bowl_return_chk integer, double_m integer,"
                          " delivery_yn integer, delivery_idx integer, member_tel text, order_sale_uid integer)"));
    q.exec(QStringLiteral("create index member_cid_tel on member (cid, tel)"));
    q.exec(QStringLiteral("create index order_list_cid_member on order_list (cid, member_tel, delivery_yn)"));
    return db;
}

inline void addMember(QSqlDatabase db, const QString &cid, const QString &tel, const QString &name,
                      const QString &zip1, const QString &zip2, const QString &lat, const QString &lon)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, zipcode, gps_lat, gps_lon, point, wdate)"
                             " values (?, ?, ?, ?, ?, '', ?, ?, 0, '2026-01-01 10:00:00')"));
    for (const QString &v : {cid, tel, name, zip1, zip2, lat, lon})
        q.addBindValue(v);
    q.exec();
}

inline void addDeliveryLine(QSqlDatabase db, const QString &cid, const QString &tel, int deliveryIdx,
                            const QString &wdate, const QString &menu, int count, int price, int status = 1)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into order_list (cid, floor_no, table_no, menu_name, menu_code, s_cnt, s_danga,"
                             " s_price, add_price, wdate, order_status, service_yn, packing_yn, bowl_yn,"
                             " bowl_return_chk, double_m, delivery_yn, delivery_idx, member_tel, order_sale_uid)"
                             " values (?, 1, ?, ?, '0000000001', ?, ?, ?, 0, ?, ?, 0, 0, 0, 0, 0, 1, ?, ?, 0)"));
    for (const QVariant &v : {QVariant(cid), QVariant(deliveryIdx), QVariant(menu), QVariant(count),
                              QVariant(price), QVariant(price * count), QVariant(wdate), QVariant(status),
                              QVariant(deliveryIdx), QVariant(tel)})
        q.addBindValue(v);
    q.exec();
}

} // namespace qx::store::test
