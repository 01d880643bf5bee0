/*
 * Draws the two kinds of frame in the main window. A table frame paints itself: display stores the
 * table's lines, date and total and repaints only when they change. Its paintEvent lays out the
 * number, as many lines as fit above the date row, then the date and the total. A delivery frame
 * is built once from child labels fixed to its data, and its owner remakes it rather than updating
 * it. Both kinds send pressed on a left-button press.
 */
#include "pos/room/ui/table_frames.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

void paint(QFrame *frame, QRgb colour)
{
    // The selector names the object frame, so only the frame itself takes the colour and border,
    // while child labels with other object names keep theirs.
    frame->setStyleSheet(QStringLiteral("QFrame#frame { background: %1; border: 1px solid #7FA7C9; }")
                             .arg(QColor(colour).name()));
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // A transparent background lets the frame's colour show through each label.
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

// `text` word-wrapped to `width` in at most `maxLines` lines, the last one
// elided when the text runs on: a wrapped label in a fixed frame would clip.
QString fittedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Lines break at word boundaries, and inside a word only when that word is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once maxLines - 1 lines are taken, all the text from this line's start goes on the last
        // line, with its whitespace collapsed and elided to the width. With maxLines 2 the first
        // wrapped line is kept and everything after it becomes one elided line, and with maxLines
        // 1 the whole text is elided on one line. Below 1 the test never matches, and every line
        // is kept.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString moneyText(qint64 won)
{
    // The English locale puts a comma every three digits, and a negative amount keeps its minus
    // sign.
    return QLocale(QLocale::English).toString(won);
}

TframeTable::TframeTable(int position, QWidget *parent)
    : QWidget(parent)
    , m_position(position)
{
    setFixedSize(FrameSize);
    // paintEvent fills the whole rectangle, so Qt may skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TframeTable::display(const DiningTable &table)
{
    // The frame moves on every call but repaints only when what it shows has changed; the
    // selection is handled apart, through setSelected.
    move(table.left, table.top);
    if (m_lines == table.lines && m_dateText == table.dateText && m_total == table.total)
        return;
    m_lines = table.lines;
    m_dateText = table.dateText;
    m_total = table.total;
    update();
}

void TframeTable::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TframeTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void TframeTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rectangle is one pixel in from the right and bottom edges, so the 1-pixel outline from
    // drawRect stays inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), QColor(m_selected ? SelectedColour : FrameColour));
    painter.setPen(QColor(0x7F, 0xA7, 0xC9));
    painter.drawRect(frame);

    QFont numberFont = font();
    numberFont.setPointSize(16);
    numberFont.setBold(true);
    painter.setFont(numberFont);
    painter.setPen(Qt::blue);
    const int numberHeight = QFontMetrics(numberFont).height();
    // The number shown is position + 1, so frame 0 reads 1.
    painter.drawText(QRect(6, 2, width() - 12, numberHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_position + 1));

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    const int dateTop = height() - lineHeight - 3;
    int y = 2 + numberHeight;
    for (const TableLine &line : std::as_const(m_lines)) {
        // A line that would overlap the date row is skipped rather than drawn cut off. With a
        // 15-pixel line and a 27-pixel number, dateTop is 137 - 15 - 3 = 119 and rows start at 29,
        // so rows at 29, 44, 59, 74, 89 and 104 fit and a seventh is skipped.
        if (y + lineHeight > dateTop)
            continue; // the rest is summed in the total below
        const QRect row(6, y, width() - 12, lineHeight);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, line.price);
        // The price is drawn first, at the right; the dish name gets the width that remains less
        // an 8-pixel gap, and is elided to fit it.
        const int priceWidth = metrics.horizontalAdvance(line.price) + 8;
        painter.drawText(row.adjusted(0, 0, -priceWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line.menuName, Qt::ElideRight, row.width() - priceWidth));
        y += lineHeight;
    }
    const QRect dateRow(6, dateTop, width() - 12, lineHeight);
    painter.drawText(dateRow, Qt::AlignLeft | Qt::AlignVCenter, m_dateText);
    // An empty table shows its date but no total.
    if (!m_lines.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(dateRow, Qt::AlignRight | Qt::AlignVCenter, moneyText(m_total));
    }
}

TframeDTable::TframeDTable(int index, const DeliveryFrame &delivery, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frame"));
    setFixedSize(FrameSize);
    // The colour is set once here from the bowl flag, since a delivery frame is never updated
    // afterwards.
    paint(this, delivery.bowl ? SelectedColour : FrameColour);
    // The number shown is the delivery's index plus one, its place in the strip.
    QLabel *lbTableNo = label(QString::number(index + 1), this);
    QFont big = lbTableNo->font();
    big.setPointSize(14);
    big.setBold(true);
    lbTableNo->setFont(big);
    lbTableNo->setStyleSheet(QStringLiteral("background: transparent; color: blue;"));
    QLabel *lbMemberTel = label(delivery.customer.tel, this);
    lbMemberTel->setStyleSheet(QStringLiteral("background: transparent; color: red;"));
    lbMemberTel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total shares the date's line, as on a table frame, so that the
    // address keeps two whole lines; a longer one ends in "…" and shows whole
    // in the tool tip. The strip holds today's deliveries: month and day are
    // enough for the date to fit beside the total.
    const QString address = QStringList{delivery.customer.addr1, delivery.customer.addr2}.join(QLatin1Char(' ')).trimmed();
    constexpr int Margin = 4;
    constexpr int AddressLines = 2;
    // The width is the frame's 150 pixels less a 4-pixel margin on each side, so 142 pixels.
    QLabel *lbAddr = label(fittedLines(address, font(), FrameSize.width() - 2 * Margin, AddressLines), this);
    lbAddr->setObjectName(QStringLiteral("lbAddr"));
    lbAddr->setToolTip(address);
    lbAddr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *total = label(moneyText(delivery.total), this);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QDateTime taken = QDateTime::fromString(delivery.dateText, QStringLiteral("yyyy-MM-dd hh:mm"));
    // Only text in exactly the yyyy-MM-dd hh:mm shape is shortened; any other text, for example
    // one with seconds, shows as it is, and the tool tip always holds the original.
    QLabel *lbDateTime = label(taken.isValid() ? taken.toString(QStringLiteral("MM-dd hh:mm")) : delivery.dateText, this);
    lbDateTime->setToolTip(delivery.dateText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, 2, Margin, 2);
    layout->setSpacing(1);
    auto *top = new QHBoxLayout;
    top->addWidget(lbTableNo);
    top->addStretch(1);
    top->addWidget(lbMemberTel);
    layout->addLayout(top);
    layout->addWidget(lbAddr, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbDateTime);
    bottom->addStretch(1);
    bottom->addWidget(total);
    layout->addLayout(bottom);
}

void TframeDTable::mousePressEvent(QMouseEvent *event)
{
    // Only the left button sends pressed.
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

} // namespace qx::pos
