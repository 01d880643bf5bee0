#include "pos/sales/sales_models.h"

#include "core/utilities.h"

#include <array>

namespace qx::pos {

QString paymentMethodName(int code)
{
    static const std::array<QString, 6> kNames = {QStringLiteral("미결"), QStringLiteral("카드"), QStringLiteral("현금"),
                                                  QStringLiteral("현금영수증"), QStringLiteral("외상"),
                                                  QStringLiteral("단말기결제")};
    return code >= 0 && code < int(kNames.size()) ? kNames[code] : QString();
}

namespace {

bool isAmountColumn(int column)
{
    return column == SaleListModel::Total || column == SaleListModel::First || column == SaleListModel::Second;
}

QVariant saleCell(const SaleRow &row, int column)
{
    switch (column) {
    case SaleListModel::Uid: return row.uid;
    case SaleListModel::PayDate: return row.wdate;
    case SaleListModel::Total: return formatMoney(row.totPrice);
    case SaleListModel::First: return formatMoney(row.price1st);
    case SaleListModel::Second: return formatMoney(row.price2nd);
    case SaleListModel::FirstMethod: return paymentMethodName(row.method1st);
    case SaleListModel::SecondMethod: return paymentMethodName(row.method2nd);
    case SaleListModel::Cancelled: return row.cancelled ? QStringLiteral("취소") : QString();
    case SaleListModel::Closed: return row.closed ? QStringLiteral("마감") : QString();
    case SaleListModel::CardNumber: return row.cardNumber;
    case SaleListModel::ApprovalNumber: return row.approvalNumber;
    case SaleListModel::ApprovalDate: return row.approvalDate;
    case SaleListModel::ApprovalTime: return row.approvalTime;
    case SaleListModel::SequenceNumber: return row.sequenceNumber;
    case SaleListModel::MerchantNumber: return row.merchantNumber;
    case SaleListModel::TerminalId: return row.terminalId;
    default: return {};
    }
}

} // namespace

bool SaleListModel::hiddenColumn(int column)
{
    return column == Uid || column == Second || column == SecondMethod || column >= CardNumber;
}

void SaleListModel::setRows(QList<SaleRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SaleListModel::rowOf(qint64 uid) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].uid == uid)
            return row;
    return -1;
}

int SaleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SaleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SaleListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return saleCell(m_rows[index.row()], index.column());
    if (role == Qt::TextAlignmentRole && isAmountColumn(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SaleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const std::array<QString, ColumnCount> kCaptions = {
        QStringLiteral("uid"), QStringLiteral("결제일"), QStringLiteral("총결제금"), QStringLiteral("1차 결제"),
        QStringLiteral("2차 결제"), QStringLiteral("1차 방식"), QStringLiteral("2차 방식"), QStringLiteral("취소여부"),
        QStringLiteral("마감여부"), QStringLiteral("result_card_num"), QStringLiteral("result_ok_num"),
        QStringLiteral("result_sale_date"), QStringLiteral("result_sale_time"), QStringLiteral("result_seq_num"),
        QStringLiteral("result_store_num"), QStringLiteral("result_store_id")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kCaptions[section];
}

void SaleLineModel::setRows(QList<SaleLine> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SaleLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SaleLineModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SaleLineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SaleLine &line = m_rows[index.row()];
    if (role == Qt::TextAlignmentRole && index.column() >= Count)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Uid: return line.uid;
    case MenuName: return line.menuName;
    case MenuCode: return line.menuCode;
    case Count: return formatMoney(line.count);
    case UnitPrice: return formatMoney(line.unitPrice);
    case Amount: return formatMoney(line.amount);
    default: return {};
    }
}

QVariant SaleLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const std::array<QString, ColumnCount> kCaptions = {QStringLiteral("uid"),  QStringLiteral("메뉴명"),
                                                               QStringLiteral("메뉴코드"), QStringLiteral("수량"),
                                                               QStringLiteral("단가"), QStringLiteral("금액")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kCaptions[section];
}

} // namespace qx::pos
