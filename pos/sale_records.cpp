/*
 * Carries out a sale's cancellation inside one database transaction. cancelSale reads the sale for
 * the store, refuses a missing sale and reports one already cancelled. Otherwise it runs
 * markCancelled and reversePoints and commits only if all their statements succeed, and any
 * failure rolls everything back. saleOfApproval maps a terminal's card and approval number to a
 * sale uid and changes nothing.
 */
#include "pos/sale_records.h"

#include "pos/pos_database.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

bool markCancelled(TmsDB &db, const QString &storeId, qint64 saleUid, int seq, qint64 price)
{
    // seq 2 records the price and date in the second-payment columns; any other value, 1 included,
    // records them in the first-payment columns.
    const QString part = seq == 2 ? QStringLiteral(" ,cancel_2nd_price=:cancel_price"
                                                   " ,cancel_2nd_date=:cancel_date")
                                  : QStringLiteral(" ,cancel_1st_price=:cancel_price"
                                                   " ,cancel_1st_date=:cancel_date");
    // The three statements run in order and the chain stops at the first failure, leaving
    // cancelSale to roll back what came before. A single nowText() value fills both the sale's
    // cancel date and the part's, so the two are equal.
    return db.execute(QStringLiteral("update order_sale SET"
                                     " cancel_yn = 1   "
                                     ",cancel_date = :cancel_date")
                          + part + QStringLiteral(" WHERE uid = :uid     "),
                      {{QStringLiteral("cancel_date"), nowText()},
                       {QStringLiteral("cancel_price"), price},
                       {QStringLiteral("uid"), saleUid}})
        && db.execute(QStringLiteral("update order_list SET"
                                     " order_status = 2   "
                                     "WHERE order_sale_uid = :order_sale_uid"
                                     " and cid = :cid"),
                      {{QStringLiteral("order_sale_uid"), saleUid}, {QStringLiteral("cid"), storeId}})
        // No screen lists a cancelled sale's dishes, and the day closing
        // waits for every dish out: they are settled with the sale.
        && db.execute(QStringLiteral("update order_list SET bowl_return_chk = 1"
                                     " WHERE order_sale_uid = :order_sale_uid and cid = :cid and bowl_yn = 1"),
                      {{QStringLiteral("order_sale_uid"), saleUid}, {QStringLiteral("cid"), storeId}});
}

// The points the sale earned are taken back and those it redeemed given
// back; a balance already spent below what it earned stops at zero.
bool reversePoints(TmsDB &db, const QSqlRecord &sale)
{
    // A sale that moved no points, or has no member (uid 0 or less), needs no update and counts as
    // success.
    const qint64 change = number(sale, "point_change");
    if (change == 0 || number(sale, "point_member_uid") <= 0)
        return true;
    // The same change is bound under two names, one for each place it appears. Subtracting it
    // reverses either direction: a change of 300 takes 300 off and stops at 0, while a change of
    // -500 adds 500.
    return db.execute(QStringLiteral("update member SET point = CASE WHEN point - :change < 0 THEN 0 ELSE point - :change2 END"
                                     " WHERE uid = :uid"),
                      {{QStringLiteral("change"), change},
                       {QStringLiteral("change2"), change},
                       {QStringLiteral("uid"), number(sale, "point_member_uid")}});
}

} // namespace

CancelOutcome cancelSale(TmsDB &db, const QString &storeId, qint64 saleUid, int seq, qint64 price)
{
    // Every path past this point ends in a rollback or a commit, so no transaction is left open.
    if (!db.transaction())
        return CancelOutcome::Failed;
    const std::optional<PosRows> sale = db.select(QStringLiteral("select cancel_yn, point_member_uid, point_change"
                                                                 " from order_sale where uid = :uid"
                                                                 " and cid = :cid"),
                                                  {{QStringLiteral("uid"), saleUid}, {QStringLiteral("cid"), storeId}});
    // A failed select and a sale not found for this store both count as Failed.
    if (!sale || sale->isEmpty()) {
        db.rollback();
        return CancelOutcome::Failed;
    }
    if (number(sale->first(), "cancel_yn") == 1) {
        db.rollback();
        return CancelOutcome::AlreadyCancelled;
    }
    // The member and the points to reverse come from the row read before any update.
    if (!markCancelled(db, storeId, saleUid, seq, price) || !reversePoints(db, sale->first())) {
        db.rollback();
        return CancelOutcome::Failed;
    }
    // A failed commit is reported as Failed, not as Cancelled.
    return db.commit() ? CancelOutcome::Cancelled : CancelOutcome::Failed;
}

std::optional<qint64> saleOfApproval(TmsDB &db, const QString &storeId, const QString &cardNumber,
                                     const QString &approvalNumber)
{
    // uid > 0 keeps non-positive uids out, and ordering by uid descending makes the first row the
    // newest match.
    const std::optional<PosRows> rows = db.select(QStringLiteral("select top 1 uid from order_sale where uid > 0"
                                                                 " and cid=:cid"
                                                                 " and result_card_num=:card"
                                                                 " and result_ok_num=:ok"
                                                                 " order by uid desc"),
                                                  {{QStringLiteral("cid"), storeId},
                                                   {QStringLiteral("card"), cardNumber},
                                                   {QStringLiteral("ok"), approvalNumber}});
    if (!rows)
        return std::nullopt;
    // No matching row gives 0, and a value that does not read as a positive number is also held at
    // 0, so callers can test for a sale with > 0.
    return rows->isEmpty() ? 0 : std::max<qint64>(0, rows->first().value(0).toLongLong());
}

} // namespace qx::pos
