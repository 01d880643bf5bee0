#pragma once
// The rows of a select as UTF-8 text in one flat buffer. A board of two
// thousand orders is some fifty thousand values; the middleware writes its
// answers straight from these bytes instead of one string object per value.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace qx::db {

class RowSet;
// Appends to `out` the bytes an answer carries for `row` of `rows`.
using RowEncoder = std::function<void(std::string &out, const RowSet &rows, qsizetype row)>;

// What one answer may hold before the run stops with an error, and how its
// rows are encoded as they arrive (none: as they are).
struct RunOptions {
    qint64 maxRows = 0;  // 0: no limit
    qint64 maxBytes = 0; // 0: no limit
    int timeoutMs = 0;   // 0: no limit (PostgreSQL keeps it in the session)
    RowEncoder encodeRow;
};

// Why `rows` went past the limits of `options`, or an empty text.
QString exceededLimit(const RunOptions &options, const RowSet &rows);

class RowSet {
public:
    static RowSet fromLists(const QList<QStringList> &rows);

    void appendCell(QByteArrayView utf8);
    void endRow();
    // Every row to come is also encoded by `encoder` as soon as it ends;
    // set before the first row. Rows read from a database are then
    // encoded while the database still sends the next ones, instead of all
    // at once after the last. An empty encoder encodes nothing.
    void encodeRowsWith(RowEncoder encoder);
    bool hasEncodedRows() const { return bool(m_encoder); }
    // The bytes the encoder wrote for `row`, in the sorted order when sorted.
    QByteArrayView encodedRow(qsizetype row) const
    {
        const qsizetype stored = storedRow(row);
        const qsizetype start = stored == 0 ? 0 : m_encodedEnds[size_t(stored - 1)];
        return QByteArrayView(m_encoded.data() + start, m_encodedEnds[size_t(stored)] - start);
    }
    // Orders the rows by the whole number in `column`, keeping the order of
    // equal ones. False, with the rows as they were, when a row has no such
    // number there (empty for NULL, text, a fraction).
    bool sortByIntegerColumn(int column, bool descending);

    qsizetype size() const { return qsizetype(m_rowEnds.size()); }
    bool isEmpty() const { return m_rowEnds.empty(); }
    int columnCount(qsizetype row) const
    {
        const qsizetype stored = storedRow(row);
        return int(m_rowEnds[size_t(stored)] - firstCellOf(stored));
    }
    qsizetype textSize() const { return qsizetype(m_text.size()); } // all cells' bytes
    QByteArrayView cell(qsizetype row, int column) const
    {
        const qsizetype index = firstCellOf(storedRow(row)) + column;
        const qsizetype start = cellStart(index);
        return QByteArrayView(m_text.data() + start, m_cellEnds[size_t(index)] - start);
    }

    QStringList value(qsizetype row) const; // empty when out of range
    QStringList first() const { return value(0); }
    QList<QStringList> toLists() const;

    class const_iterator {
    public:
        const_iterator(const RowSet *rows, qsizetype row) : m_rows(rows), m_row(row) {}
        QStringList operator*() const { return m_rows->value(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        const RowSet *m_rows;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    qsizetype storedRow(qsizetype row) const { return m_order.empty() ? row : m_order[size_t(row)]; }
    qsizetype cellStart(qsizetype cell) const { return cell == 0 ? 0 : m_cellEnds[size_t(cell - 1)]; }
    qsizetype firstCellOf(qsizetype row) const { return row == 0 ? 0 : m_rowEnds[size_t(row - 1)]; }
    void encodeLastRow();

    std::string m_text; // cheaper than QByteArray for hundreds of thousands of small appends
    std::vector<qsizetype> m_cellEnds; // end offset in m_text of every cell
    std::vector<qsizetype> m_rowEnds;  // index in m_cellEnds past the row's last cell
    std::vector<qsizetype> m_order;    // the stored row at each place once sorted; rows stay where they were read
    RowEncoder m_encoder;
    std::string m_encoded;                // every stored row's encoding, back to back
    std::vector<qsizetype> m_encodedEnds; // end offset in m_encoded of every stored row
};

} // namespace qx::db
