/*
 * Interprets a receipt printer's ESC/POS byte stream as documents of aligned, styled text runs,
 * then shows those documents as plain text or as an image. readDocuments scans the bytes and
 * buffers plain text until a control byte. It drives a DocumentBuilder that holds the current
 * mode, the line in progress and the document so far, and each cut finishes one document.
 * textLines and image place the lines on a fixed grid of columns, where codePageLength gives the
 * width of the text in columns.
 */
#include "escpos_render.h"

#include "core/code_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace qx::pos {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
// Image geometry: one column is 12 pixels wide and a normal row 28 high, inside a 16-pixel border.
// For example, 42 columns give 42 × 12 + 32 = 536 pixels of width.
constexpr int DotsPerColumn = 12;
constexpr int LineDots = 28;
constexpr int Margin = 16;

struct Mode {
    bool doubleWidth = false;
    bool doubleHeight = false;
    bool bold = false;
};

// Builds lines from the decoded bytes of one document.
class DocumentBuilder {
public:
    // Empty input adds no run, so flushing an empty buffer is harmless. The mode is copied at this
    // moment, so a later mode change leaves earlier runs unchanged.
    void text(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        m_line.runs.append({fromCodePage(bytes), m_mode.doubleWidth, m_mode.doubleHeight, m_mode.bold});
    }
    // Appends the line even when it has no runs, so a bare LF gives a blank line. Only the runs
    // are cleared; the alignment carries over to the next line.
    void newLine()
    {
        m_doc.lines.append(m_line);
        m_line.runs.clear();
    }
    void setAlign(int n)
    {
        // Takes both binary and ASCII arguments. n = '1' (0x31) becomes 1, giving Centre, and n =
        // 1 does too. Any value other than 1 or 2 after this step gives Left.
        const int a = n >= '0' ? n - '0' : n;
        m_line.align = a == 1 ? PrintLine::Align::Centre : a == 2 ? PrintLine::Align::Right : PrintLine::Align::Left;
    }
    // ESC ! replaces the whole mode, including bold set earlier by ESC E. For example, 0x30 gives
    // double width and double height without bold.
    void setMode(quint8 n) { m_mode = {bool(n & 0x20), bool(n & 0x10), bool(n & 0x08)}; }
    void setBold(bool on) { m_mode.bold = on; }
    // Clears the mode and the alignment only; text already read stays in the line and the
    // document.
    void reset()
    {
        m_mode = {};
        m_line.align = PrintLine::Align::Left;
    }
    void drawer() { m_doc.drawerPulsed = true; }
    // Flushes a partial line, then empties the builder for the next document. The mode and
    // alignment are not reset, so they carry into that document.
    PrintedDocument finish(bool cut)
    {
        if (!m_line.runs.isEmpty())
            newLine();
        m_doc.cut = cut;
        PrintedDocument done = m_doc;
        m_doc = {};
        m_line.runs.clear();
        return done;
    }
    // The drawer flag is not checked, so a pulse with no text counts as empty.
    bool empty() const { return m_doc.lines.isEmpty() && m_line.runs.isEmpty(); }

private:
    PrintedDocument m_doc;
    PrintLine m_line;
    Mode m_mode;
};

int columnsOf(const PrintRun &run)
{
    return codePageLength(run.text) * (run.doubleWidth ? 2 : 1);
}

int columnsOf(const PrintLine &line)
{
    int columns = 0;
    for (const PrintRun &run : line.runs)
        columns += columnsOf(run);
    return columns;
}

int offsetColumns(const PrintLine &line, int columns)
{
    // Free columns are clamped at 0, so an overlong line starts at column 0. With 42 columns and a
    // 10-column line, Centre gives an offset of 16 and Right gives 32.
    const int free = std::max(0, columns - columnsOf(line));
    switch (line.align) {
    case PrintLine::Align::Centre:
        return free / 2;
    case PrintLine::Align::Right:
        return free;
    case PrintLine::Align::Left:
        break;
    }
    return 0;
}

} // namespace

QString PrintLine::text() const
{
    QString all;
    for (const PrintRun &run : runs)
        all += run.text;
    return all;
}

QList<PrintedDocument> readDocuments(const QByteArray &bytes, QByteArray *rest)
{
    QList<PrintedDocument> documents;
    DocumentBuilder builder;
    QByteArray pending; // text bytes of the current run
    qsizetype documentStart = 0;
    qsizetype i = 0;
    // True when byte i has `count` more bytes after it in the buffer.
    const auto need = [&](qsizetype count) { return i + count < bytes.size(); };
    while (i < bytes.size()) {
        const char c = bytes[i];
        // Pending text is flushed before any control byte, so each run keeps the mode that was in
        // force when it was read.
        if (c == ESC || c == GS || c == '\r' || c == '\n') {
            builder.text(std::exchange(pending, {}));
        }
        if (c == ESC) {
            // A command cut off at the end of the buffer stops the scan; its bytes stay after
            // documentStart for `rest`.
            if (!need(1))
                break;
            const char command = bytes[i + 1];
            if (command == 'i' || command == 'm') {
                documents.append(builder.finish(true));
                i += 2;
                documentStart = i;
                continue;
            }
            // ESC p takes three argument bytes; ESC a, ESC ! and ESC E take one; any other ESC
            // command is taken to have none. For example, ESC p 1 '2' '2' uses 5 bytes.
            const int arguments = command == 'p' ? 3 : (command == 'a' || command == '!' || command == 'E') ? 1 : 0;
            if (!need(1 + arguments))
                break;
            const quint8 n = arguments ? quint8(bytes[i + 2]) : 0;
            if (command == 'a')
                builder.setAlign(n);
            else if (command == '!')
                builder.setMode(n);
            else if (command == 'E')
                builder.setBold(n & 1);
            else if (command == '@')
                builder.reset();
            else if (command == 'p')
                builder.drawer();
            i += 2 + arguments;
        } else if (c == GS) {
            // GS V m: cut.
            if (!need(2))
                break;
            // GS V uses three bytes (GS, V and m); any other GS command is skipped as two bytes.
            if (bytes[i + 1] == 'V') {
                documents.append(builder.finish(true));
                i += 3;
                documentStart = i;
                continue;
            }
            i += 2;
        } else if (c == '\n') {
            builder.newLine();
            ++i;
        } else if (c == '\r') {
            // CR is dropped; only LF ends a line.
            ++i;
        } else {
            pending.append(c);
            ++i;
        }
    }
    // With `rest`, an unfinished document is not emitted. Its bytes from just after the last cut
    // are handed back and parsed again from there once more bytes arrive. Without `rest`, trailing
    // text becomes a final document with no cut.
    if (rest)
        *rest = bytes.mid(documentStart);
    else {
        builder.text(pending);
        if (!builder.empty())
            documents.append(builder.finish(false));
    }
    return documents;
}

QStringList PrintedDocument::textLines(int columns) const
{
    QStringList text;
    for (const PrintLine &line : lines)
        text << QString(offsetColumns(line, columns), QLatin1Char(' ')) + line.text();
    return text;
}

namespace {

// One character placed on the printer's grid.
struct Cell {
    QChar ch;
    int column = 0;
    int width = 1; // columns, double width included
    const PrintRun *run = nullptr;
};

// A line as the printer lays it out: characters that do not fit on the
// paper go on to the next row, as on the paper itself.
QList<QList<Cell>> layOut(const PrintLine &line, int columns)
{
    // Starts with one row, so a line with no runs still takes a blank row's height.
    QList<QList<Cell>> rows(1);
    int column = 0;
    for (const PrintRun &run : line.runs)
        for (const QChar ch : run.text) {
            const int width = codePageLength(QString(ch)) * (run.doubleWidth ? 2 : 1);
            // Wraps when a character would pass the right edge. With 42 columns, column 41 and
            // width 2, the character moves to a new row. The column > 0 test lets a character
            // wider than the paper sit alone on a row instead of looping.
            if (column + width > columns && column > 0) {
                rows.append(QList<Cell>());
                column = 0;
            }
            rows.last().append({ch, column, width, &run});
            column += width;
        }
    // Alignment moves each row within the free columns.
    for (QList<Cell> &row : rows) {
        const int used = row.isEmpty() ? 0 : row.last().column + row.last().width;
        const int free = columns - used;
        // Alignment is applied to each wrapped row on its own; 10 free columns under Centre shift
        // the row by 5.
        const int shift = line.align == PrintLine::Align::Centre ? free / 2
            : line.align == PrintLine::Align::Right              ? free
                                                                  : 0;
        for (Cell &cell : row)
            cell.column += shift;
    }
    return rows;
}

// A row is double height as soon as any of its cells is.
int rowHeight(const QList<Cell> &row)
{
    for (const Cell &cell : row)
        if (cell.run->doubleHeight)
            return 2 * LineDots;
    return LineDots;
}

} // namespace

QImage PrintedDocument::image(int columns) const
{
    QList<QList<Cell>> rows;
    for (const PrintLine &line : lines)
        rows += layOut(line, columns);
    // The extra LineDots leave room for the dashed cut line.
    int height = 2 * Margin + (cut ? LineDots : 0);
    for (const QList<Cell> &row : rows)
        height += rowHeight(row);
    const int width = columns * DotsPerColumn + 2 * Margin;
    QImage paper(width, height, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("Noto Sans Mono CJK KR"));
    font.setPixelSize(LineDots - 6);
    int y = Margin;
    for (const QList<Cell> &row : rows) {
        const int h = rowHeight(row);
        for (const Cell &cell : row) {
            QFont cellFont = font;
            cellFont.setBold(cell.run->bold);
            painter.save();
            // Double size scales the glyph, bottom-aligned in a tall row.
            painter.translate(Margin + cell.column * DotsPerColumn, y + h - LineDots * (cell.run->doubleHeight ? 2 : 1));
            painter.scale(cell.run->doubleWidth ? 2 : 1, cell.run->doubleHeight ? 2 : 1);
            painter.setFont(cellFont);
            // The width before scaling; the scale doubles it back to the cell's full width.
            const int baseWidth = cell.width / (cell.run->doubleWidth ? 2 : 1);
            painter.drawText(QRect(0, 0, baseWidth * DotsPerColumn, LineDots), Qt::AlignCenter, QString(cell.ch));
            painter.restore();
        }
        y += h;
    }
    if (cut) {
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        // The dashed line runs through the middle of the extra space reserved for the cut.
        painter.drawLine(0, y + LineDots / 2, width, y + LineDots / 2);
    }
    return paper;
}

} // namespace qx::pos
