#pragma once
// The store's customers (table `member`) as the customer windows list them,
// newest first. The grids are read-only: a customer is changed through the
// edit fields and "저장", so nothing typed into a cell is ever lost unseen.
#include "pos/record_table_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace qx::pos {

class TmsDB;

struct MemberRecord {
    qint64 uid = -1; // -1: not stored yet
    QString tel;
    QString name;
    QString addr1;
    QString addr2;
    QString zipcode;
    QString lat;
    QString lon;
    qint64 point = 0;
    bool operator==(const MemberRecord &) const = default;
};

// The store's customers, newest first; `search` (when not empty) keeps
// those whose telephone or name contains it. Nothing when the select failed.
std::optional<QList<MemberRecord>> loadMembers(TmsDB &db, const QString &storeId, const QString &search = {});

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
