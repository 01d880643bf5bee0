/*
 * Test helpers that open a point-of-sale database in an SQLite file and add customer and delivery
 * rows to it. createPosDatabase connects through the point of sale's own TmsDB. addMember and
 * addDeliveryLine then write rows straight to the member and order_list tables through its
 * connection.
 */
#pragma once
#include "pos/pos_database.h"
#include "pos/pos_notice.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace qx::store::test {

// The point of sale's own database in an SQLite file, its tables made.
inline std::unique_ptr<pos::TmsDB> createPosDatabase(const QString &path)
{
    pos::PosDatabaseSettings settings;
    settings.database = path;
    auto db = std::make_unique<pos::TmsDB>(settings);
    db->DBConnect();
    return db;
}

// Answers every question of the point of sale's main window with OK.
class AgreeingConfirmer : public pos::PosConfirmer {
public:
    bool confirm(MessageKind, const QString &) override { return true; }
};

// Sets zipcode to empty, points to 0 and wdate to a fixed time. The values are bound in the same
// order as the placeholders: cid, tel, name, zip1, zip2, lat, lon.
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

// deliveryIdx is bound twice, as table_no and as delivery_idx. s_price is price times count, so 2
// at 7000 stores 14000. status defaults to 1. delivery_yn is always 1.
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
