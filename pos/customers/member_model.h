#pragma once
// The store's customers (table `member`) as the customer windows list them,
// newest first. The grids are read-only: a customer is changed through the
// edit fields and "저장", so nothing typed into a cell is ever lost unseen.
#include <QAbstractTableModel>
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

class MemberModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Uid, Tel, Name, Addr1, Addr2, Zipcode, Lat, Lon, Point, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<MemberRecord> rows);
    const QList<MemberRecord> &rows() const { return m_rows; }
    int rowOf(qint64 uid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<MemberRecord> m_rows;
};

} // namespace qx::pos
