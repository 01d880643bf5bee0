/*
 * Builds and reads RowSet's flat buffer: each cell appends its bytes to m_text and records where
 * they end, each row records how many cells ended before its end, so a cell is found by two offset
 * lookups. endRow extends the sorted order once one exists and runs the encoder on the row just
 * ended. Sorting never moves bytes; it only fills m_order with stored-row indexes, which every
 * reader passes through. exceededLimit is meant to be checked after each ended row.
 */
#include "servers/db/row_set.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

namespace qx::db {

namespace {

// Accepts only text that from_chars consumes entirely: "42" and "-7" pass, while "", "4.5" (stops
// at the dot), "+4", " 4" and values beyond qint64 (result_out_of_range) give nullopt.
std::optional<qint64> wholeNumber(QByteArrayView text)
{
    qint64 value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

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
    // size() still counts the rows before this one, so it is the stored index of the new row; a
    // sorted set thus shows rows added after sorting at its end.
    if (!m_order.empty())
        m_order.push_back(size());
    m_rowEnds.push_back(qsizetype(m_cellEnds.size()));
    if (m_encoder)
        encodeLastRow();
}

void RowSet::encodeRowsWith(RowEncoder encoder)
{
    // m_encodedEnds is indexed by stored row, so rows ended before the encoder was set would have
    // no encoding.
    Q_ASSERT(isEmpty());
    m_encoder = std::move(encoder);
}

void RowSet::encodeLastRow()
{
    // The row just read is the last stored one, and also the last in a
    // sorted order (endRow appends it there).
    m_encoder(m_encoded, *this, size() - 1);
    m_encodedEnds.push_back(qsizetype(m_encoded.size()));
}

bool RowSet::sortByIntegerColumn(int column, bool descending)
{
    std::vector<qint64> keys;
    keys.reserve(m_rowEnds.size());
    for (qsizetype r = 0; r < size(); ++r) {
        // A short row or a non-integer cell returns before m_order is touched, leaving any earlier
        // order in place.
        const auto key = column < columnCount(r) ? wholeNumber(cell(r, column)) : std::nullopt;
        if (!key)
            return false;
        keys.push_back(*key);
    }
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
    });
    // Keys were gathered by visible position, which may already be sorted, so each position is
    // turned back into the stored row it shows.
    for (qsizetype &row : order)
        row = storedRow(row);
    m_order = std::move(order);
    return true;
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

QString exceededLimit(const RunOptions &options, const RowSet &rows)
{
    // Both limits are strict: with maxRows 100, 100 rows pass and the 101st fails; the row limit
    // is reported first.
    if (options.maxRows > 0 && rows.size() > options.maxRows)
        return QStringLiteral("answer has more than %1 rows").arg(options.maxRows);
    if (options.maxBytes > 0 && rows.textSize() > options.maxBytes)
        return QStringLiteral("answer has more than %1 bytes").arg(options.maxBytes);
    return {};
}

} // namespace qx::db
