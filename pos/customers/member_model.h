#pragma once
// The store's customers (table `member`) as the customer windows list them,
// newest first. The grids are read-only: a customer is changed through the
// edit fields and "저장", so nothing typed into a cell is ever lost unseen.
#include "pos/customer_store.h"
#include "pos/record_table_model.h"

#include <QList>
#include <QString>

namespace qx::pos {

class MemberModel : public RecordTableModel<MemberRecord> {
    Q_OBJECT
public:
    enum Column { Uid, Tel, Name, Addr1, Addr2, Zipcode, Lat, Lon, Point, ColumnCount };

    using RecordTableModel::RecordTableModel;

protected:
    std::span<const QString> captions() const override;
    QVariant cell(const MemberRecord &member, int column) const override;
    bool isAmount(int column) const override { return column == Point; }
};

} // namespace qx::pos
