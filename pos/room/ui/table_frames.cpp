#include "pos/room/ui/table_frames.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QGridLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

void paint(QFrame *frame, QRgb colour)
{
    frame->setStyleSheet(QStringLiteral("QFrame#frame { background: %1; border: 1px solid #7FA7C9; }")
                             .arg(QColor(colour).name()));
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

} // namespace

QString moneyText(qint64 won)
{
    return QLocale(QLocale::English).toString(won);
}

TframeTable::TframeTable(int position, QWidget *parent)
    : QFrame(parent)
    , m_position(position)
    , lbTableNo(label(QString::number(position + 1), this))
    , ngMenuList(new QTableWidget(0, 2, this))
    , lbDateTime(label(QString(), this))
{
    setObjectName(QStringLiteral("frame"));
    setFixedSize(FrameSize);
    paint(this, FrameColour);
    QFont big = lbTableNo->font();
    big.setPointSize(16);
    big.setBold(true);
    lbTableNo->setFont(big);
    lbTableNo->setStyleSheet(QStringLiteral("background: transparent; color: blue;"));
    ngMenuList->setHorizontalHeaderLabels({QStringLiteral("메뉴명"), QStringLiteral("가격")});
    ngMenuList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ngMenuList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ngMenuList->horizontalHeader()->hide();
    ngMenuList->verticalHeader()->hide();
    ngMenuList->verticalHeader()->setDefaultSectionSize(18);
    ngMenuList->setShowGrid(false);
    ngMenuList->setFrameShape(QFrame::NoFrame);
    ngMenuList->setStyleSheet(QStringLiteral("QTableWidget { background: %1; }").arg(QColor(FrameColour).name()));
    ngMenuList->setFocusPolicy(Qt::NoFocus);
    // A press anywhere on the frame selects the table.
    ngMenuList->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    layout->addWidget(lbTableNo);
    layout->addWidget(ngMenuList, 1);
    layout->addWidget(lbDateTime);
}

void TframeTable::display(const DiningTable &table)
{
    move(table.left, table.top);
    ngMenuList->setRowCount(int(table.lines.size()));
    for (int row = 0; row < table.lines.size(); ++row) {
        auto *name = new QTableWidgetItem(table.lines[row].menuName);
        auto *price = new QTableWidgetItem(table.lines[row].price);
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ngMenuList->setItem(row, 0, name);
        ngMenuList->setItem(row, 1, price);
    }
    lbDateTime->setText(table.lines.isEmpty() ? table.dateText
                                              : table.dateText + QStringLiteral("   ") + moneyText(table.total));
}

void TframeTable::setSelected(bool selected)
{
    paint(this, selected ? SelectedColour : FrameColour);
}

void TframeTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

TframeDTable::TframeDTable(int index, const DeliveryFrame &delivery, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("frame"));
    setFixedSize(FrameSize);
    paint(this, delivery.bowl ? SelectedColour : FrameColour);
    QLabel *lbTableNo = label(QString::number(index + 1), this);
    QFont big = lbTableNo->font();
    big.setPointSize(14);
    big.setBold(true);
    lbTableNo->setFont(big);
    lbTableNo->setStyleSheet(QStringLiteral("background: transparent; color: blue;"));
    QLabel *lbMemberTel = label(delivery.customer.tel, this);
    lbMemberTel->setStyleSheet(QStringLiteral("background: transparent; color: red;"));
    lbMemberTel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel *lbAddr = label(QStringList{delivery.customer.addr1, delivery.customer.addr2}.join(QLatin1Char(' ')).trimmed(), this);
    lbAddr->setWordWrap(true);
    QLabel *total = label(moneyText(delivery.total), this);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel *lbDateTime = label(delivery.dateText, this);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    layout->addWidget(lbTableNo, 0, 0);
    layout->addWidget(lbMemberTel, 0, 1);
    layout->addWidget(lbAddr, 1, 0, 1, 2);
    layout->addWidget(total, 2, 0, 1, 2);
    layout->addWidget(lbDateTime, 3, 0, 1, 2);
    layout->setRowStretch(1, 1);
}

void TframeDTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

} // namespace qx::pos
