#include "servers/db/row_set.h"

namespace qx::db {

RowSet RowSet::fromLists(const QList<QStringList> &rows)
{
    RowSet set;
    for (const QStringList &row : rows) {
        for (const QString &value : row)
            set.appendCell(value.toUtf8());
        set.endRow();
    }
    return set;
}

void RowSet::appendCell(QByteArrayView utf8)
{
    m_text.append(utf8.data(), size_t(utf8.size()));
    m_cellEnds.push_back(qsizetype(m_text.size()));
}

void RowSet::endRow()
{
    m_rowEnds.push_back(qsizetype(m_cellEnds.size()));
}

QStringList RowSet::value(qsizetype row) const
{
    QStringList values;
    if (row < 0 || row >= size())
        return values;
    const int columns = columnCount(row);
    values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        values.append(QString::fromUtf8(cell(row, c)));
    return values;
}

QList<QStringList> RowSet::toLists() const
{
    QList<QStringList> lists;
    lists.reserve(size());
    for (qsizetype r = 0; r < size(); ++r)
        lists.append(value(r));
    return lists;
}

QString exceededLimit(const RunLimits &limits, const RowSet &rows)
{
    if (limits.maxRows > 0 && rows.size() > limits.maxRows)
        return QStringLiteral("answer has more than %1 rows").arg(limits.maxRows);
    if (limits.maxBytes > 0 && rows.textSize() > limits.maxBytes)
        return QStringLiteral("answer has more than %1 bytes").arg(limits.maxBytes);
    return {};
}

} // namespace qx::db
