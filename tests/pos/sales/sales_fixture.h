#pragma once
// Payments as the order window stores them: one order_sale row and its
// paid lines, written straight into the point-of-sale tables.
#include "pos_room_fixture.h"

#include <QVariantMap>

struct SaleSpec {
    QString wdate = QStringLiteral("2026-12-13 12:30:00");
    int method = 2; // 현금
    qint64 amount = 15000;
    bool cancelled = false;
    bool closed = false;
    QString cardNumber;
    QString approvalNumber;
    QString approvalDate;
};

// The sale's uid; two lines (menu "짜장면" 1 × 6,000 and "탕수육" 1 × amount − 6,000).
inline qint64 addSale(PosFixture &pos, const SaleSpec &spec)
{
    const qint64 uid = pos.insertRow(
        QStringLiteral("order_sale"),
        {{"cid", pos.session.StoreID}, {"floor_no", 1}, {"table_no", 0}, {"tot_price", spec.amount},
         {"price_1st", spec.amount}, {"price_1st_method", spec.method}, {"price_2nd_method", 0}, {"buy_type", spec.method},
         {"wdate", spec.wdate}, {"cancel_yn", spec.cancelled ? 1 : 0}, {"cancel_date", QString()},
         {"result_card_num", spec.cardNumber}, {"result_ok_num", spec.approvalNumber},
         {"result_sale_date", spec.approvalDate}, {"work_finish_chk", spec.closed ? 1 : 0},
         {"work_finish_date", spec.closed ? spec.wdate : QString()}});
    const int status = spec.cancelled ? 2 : 1;
    pos.addLine(1, 0, QStringLiteral("짜장면"), 6000, {{"order_status", status}, {"order_sale_uid", uid}, {"wdate", spec.wdate}});
    pos.addLine(1, 0, QStringLiteral("탕수육"), int(spec.amount - 6000),
                {{"order_status", status}, {"order_sale_uid", uid}, {"wdate", spec.wdate}});
    return uid;
}
