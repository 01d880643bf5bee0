/*
 * Turns payment records and order lines into the values the two sales grids display. Each model's
 * captions give one header per Column value, in enum order. Each model's cell maps a record and a
 * column to a shown value: amounts go through formatMoney, method codes through paymentMethodName,
 * and the cancelled and closed flags become a word or an empty string.
 */
#include "pos/sales/sales_models.h"

#include "core/money.h"

#include <array>

namespace qx::pos {

QString paymentMethodName(int code)
{
    static const std::array<QString, 6> kNames = {QStringLiteral("미결"), QStringLiteral("카드"), QStringLiteral("현금"),
                                                  QStringLiteral("현금영수증"), QStringLiteral("외상"),
                                                  QStringLiteral("단말기결제")};
    // A negative code, or one at or past the six names (such as -1 or 6), gives an empty QString
    // instead of reading outside the array.
    return code >= 0 && code < int(kNames.size()) ? kNames[code] : QString();
}

bool SaleListModel::hiddenColumn(int column)
{
    // This relies on the enum order: every column from CardNumber on, which covers the approval
    // details through TerminalId, is hidden along with Uid and the second payment and its method.
    return column == Uid || column == Second || column == SecondMethod || column >= CardNumber;
}

std::span<const QString> SaleListModel::captions() const
{
    // The array holds exactly ColumnCount entries and is indexed by Column, so a new column needs
    // its caption at the same position in this list.
    static const std::array<QString, ColumnCount> kCaptions = {
        QStringLiteral("uid"), QStringLiteral("결제일"), QStringLiteral("총결제금"), QStringLiteral("1차 결제"),
        QStringLiteral("2차 결제"), QStringLiteral("1차 방식"), QStringLiteral("2차 방식"), QStringLiteral("취소여부"),
        QStringLiteral("마감여부"), QStringLiteral("result_card_num"), QStringLiteral("result_ok_num"),
        QStringLiteral("result_sale_date"), QStringLiteral("result_sale_time"), QStringLiteral("result_seq_num"),
        QStringLiteral("result_store_num"), QStringLiteral("result_store_id")};
    // The array is static, so the returned span stays valid after the call.
    return kCaptions;
}

QVariant SaleListModel::cell(const SaleRow &row, int column) const
{
    switch (column) {
    case Uid: return row.uid;
    case PayDate: return row.wdate;
    case Total: return formatMoney(row.totPrice);
    case First: return formatMoney(row.price1st);
    case Second: return formatMoney(row.price2nd);
    case FirstMethod: return paymentMethodName(row.method1st);
    case SecondMethod: return paymentMethodName(row.method2nd);
    // A flag is shown only when set, so an uncancelled or still open payment leaves the cell
    // blank.
    case Cancelled: return row.cancelled ? QStringLiteral("취소") : QString();
    case Closed: return row.closed ? QStringLiteral("마감") : QString();
    case CardNumber: return row.cardNumber;
    case ApprovalNumber: return row.approvalNumber;
    case ApprovalDate: return row.approvalDate;
    case ApprovalTime: return row.approvalTime;
    case SequenceNumber: return row.sequenceNumber;
    case MerchantNumber: return row.merchantNumber;
    case TerminalId: return row.terminalId;
    default: return {};
    }
}

std::span<const QString> SaleLineModel::captions() const
{
    static const std::array<QString, ColumnCount> kCaptions = {QStringLiteral("uid"),  QStringLiteral("메뉴명"),
                                                               QStringLiteral("메뉴코드"), QStringLiteral("수량"),
                                                               QStringLiteral("단가"), QStringLiteral("금액")};
    return kCaptions;
}

QVariant SaleLineModel::cell(const OrderLine &line, int column) const
{
    switch (column) {
    case Uid: return line.uid;
    case MenuName: return line.name;
    case MenuCode: return line.code;
    // The count also goes through formatMoney, which matches isAmount treating every column from
    // Count on as an amount.
    case Count: return formatMoney(line.count);
    case UnitPrice: return formatMoney(line.unitPrice);
    case Amount: return formatMoney(line.amount);
    default: return {};
    }
}

} // namespace qx::pos
