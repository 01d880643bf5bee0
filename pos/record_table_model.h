#pragma once
// A read-only grid over a list of records, one record a row: what the point
// of sale's lists share. A model names its captions, says what a cell
// shows and which columns hold amounts (drawn flush right).
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <span>

namespace qx::pos {

template <typename Record>
class RecordTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<Record> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<Record> &rows() const { return m_rows; }

    // The row of the record stored under `uid`, -1 when none is listed.
    int rowOf(qint64 uid) const
    {
        for (int row = 0; row < m_rows.size(); ++row)
            if (m_rows[row].uid == uid)
                return row;
        return -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(captions().size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        if (role == Qt::DisplayRole)
            return cell(m_rows[index.row()], index.column());
        if (role == Qt::TextAlignmentRole && isAmount(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        const std::span<const QString> names = captions();
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(names.size()))
            return QAbstractTableModel::headerData(section, orientation, role);
        return names[size_t(section)];
    }

protected:
    virtual std::span<const QString> captions() const = 0;
    virtual QVariant cell(const Record &record, int column) const = 0;
    virtual bool isAmount(int column) const = 0;

private:
    QList<Record> m_rows;
};

} // namespace qx::pos
