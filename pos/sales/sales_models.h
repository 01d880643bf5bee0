#pragma once
// The two grids of the sales list: the payments (`ngSaleList`) and the
// lines of the chosen payment (`ngOrderList`). Read-only: nothing typed
// into them would be stored.
#include "pos/order_store.h"
#include "pos/record_table_model.h"

#include <QList>
#include <QString>

namespace qx::pos {

// The words the list shows for a payment method code; empty for an unknown code.
QString paymentMethodName(int code);

class SaleListModel : public RecordTableModel<SaleRow> {
    Q_OBJECT
public:
    enum Column {
        Uid,
        PayDate,     // "결제일"
        Total,       // "총결제금"
        First,       // "1차 결제"
        Second,      // "2차 결제" (hidden)
        FirstMethod, // "1차 방식"
        SecondMethod, // "2차 방식" (hidden)
        Cancelled,   // "취소여부"
        Closed,      // "마감여부"
        CardNumber,
        ApprovalNumber,
        ApprovalDate,
        ApprovalTime,
        SequenceNumber,
        MerchantNumber,
        TerminalId,
        ColumnCount
    };
    static bool hiddenColumn(int column);

    using RecordTableModel::RecordTableModel;

protected:
    std::span<const QString> captions() const override;
    QVariant cell(const SaleRow &row, int column) const override;
    bool isAmount(int column) const override { return column == Total || column == First || column == Second; }
};

class SaleLineModel : public RecordTableModel<OrderLine> {
    Q_OBJECT
public:
    enum Column { Uid, MenuName, MenuCode, Count, UnitPrice, Amount, ColumnCount };
    static bool hiddenColumn(int column) { return column == Uid || column == MenuCode; }

    using RecordTableModel::RecordTableModel;

protected:
    std::span<const QString> captions() const override;
    QVariant cell(const OrderLine &line, int column) const override;
    bool isAmount(int column) const override { return column >= Count; }
};

} // namespace qx::pos
