/*
 * Presents the agency board's rows as a Qt table model. It keeps only the list of UIDs it last
 * reported; the cell values are read from the board on demand. When the board reloads, the model
 * compares UIDs. The same orders in the same order become a dataChanged over every column, and any
 * other change becomes a full reset. The minute advance only touches the two elapsed columns.
 */
#include "board_model.h"

namespace qx::agency {

BoardModel::BoardModel(AgencyBoard &board, QObject *parent)
    : QAbstractTableModel(parent)
    , m_board(board)
{
    connect(&board, &AgencyBoard::rowsLoaded, this, &BoardModel::reload);
    connect(&board, &AgencyBoard::elapsedAdvanced, this, &BoardModel::elapsedChanged);
    reload();
}

int BoardModel::rowCount(const QModelIndex &parent) const
{
    // Row count comes from m_uids, so the board must emit rowsLoaded after every change of its row
    // list; otherwise data() would index rows the model has not been told about.
    return parent.isValid() ? 0 : int(m_uids.size());
}

int BoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Safe only because reload keeps m_uids the same length as the board's rows.
    const BoardRow &row = m_board.rows()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case SortRole:
        // The default sort is by UID, a number in text.
        return index.column() == C_Uid ? QVariant(row.uid.toLongLong()) : row.values[index.column()];
    case UidRole:
        return row.uid;
    case Qt::BackgroundRole:
        return cellColours(row, index.column()).background;
    case Qt::ForegroundRole:
        return cellColours(row, index.column()).text;
    case Qt::TextAlignmentRole:
        return columnType(index.column()) == ValueType::Text ? QVariant()
                                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(boardColumns()[section].caption);
}

int BoardModel::rowOf(const QString &uid) const
{
    return int(m_uids.indexOf(uid));
}

void BoardModel::reload()
{
    QStringList uids;
    uids.reserve(m_board.rows().size());
    for (const BoardRow &row : m_board.rows())
        uids << row.uid;
    // Same orders in the same order: signalling changed values instead of resetting keeps the
    // view's selection and scroll position.
    if (uids == m_uids) {
        valuesChanged();
        return;
    }
    // Any added, removed or reordered order needs a reset, since rows are not moved individually.
    beginResetModel();
    m_uids = std::move(uids);
    endResetModel();
}

void BoardModel::valuesChanged()
{
    columnsChanged(0, ColumnCount - 1);
}

// Only the two elapsed columns: a sorting view above then re-sorts nothing
// unless it sorts by them, which keeps the minute advance of thousands of
// rows cheap.
void BoardModel::elapsedChanged()
{
    static_assert(C_ElapsedMinutes == C_Elapsed + 1);
    columnsChanged(C_Elapsed, C_ElapsedMinutes);
}

void BoardModel::columnsChanged(int first, int last)
{
    // With no rows, index(-1, …) would be invalid, so nothing is emitted.
    if (!m_uids.isEmpty())
        emit dataChanged(index(0, first), index(int(m_uids.size()) - 1, last));
}

} // namespace qx::agency
