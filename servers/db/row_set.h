#pragma once
// The rows of a select as UTF-8 text in one flat buffer. A board of two
// thousand orders is some fifty thousand values; the middleware writes its
// answers straight from these bytes instead of one string object per value.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <string>
#include <vector>

namespace qx::db {

// What one answer may hold before the run stops with an error.
struct RunLimits {
    qint64 maxRows = 0;  // 0: no limit
    qint64 maxBytes = 0; // 0: no limit
    int timeoutMs = 0;   // 0: no limit (PostgreSQL keeps it in the session)
};

class RowSet;
// Why `rows` went past `limits`, or an empty text.
QString exceededLimit(const RunLimits &limits, const RowSet &rows);

class RowSet {
public:
    static RowSet fromLists(const QList<QStringList> &rows);

    void appendCell(QByteArrayView utf8);
    void endRow();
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

    std::string m_text; // cheaper than QByteArray for hundreds of thousands of small appends
    std::vector<qsizetype> m_cellEnds; // end offset in m_text of every cell
    std::vector<qsizetype> m_rowEnds;  // index in m_cellEnds past the row's last cell
    std::vector<qsizetype> m_order;    // the stored row at each place once sorted; rows stay where they were read
};

} // namespace qx::db
