/*
 * Builds the two windows shown to the customer and places a window over a whole screen. The
 * greeting window is a single centred label. The order list window owns a CustomerDisplay made
 * from the order controller and redraws its grid and total each time that display signals changed.
 * Both windows show text the display has already formatted, so they do no formatting of amounts
 * themselves.
 */
#include "pos/order/ui/customer_display_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

QFont boldFont(int pixels)
{
    // Every caption here uses bold Tahoma at a size in pixels rather than points.
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

void placeOnCustomerScreen(QWidget *display, QScreen *screen)
{
    // Changing window flags hides a shown widget, so this call must come before the display is
    // shown. The whole screen geometry is covered, not only its available area. screen must not be
    // null.
    display->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    display->setScreen(screen);
    display->setGeometry(screen->geometry());
}

TfrmScreen2Main::TfrmScreen2Main(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("고객 모니터"));
    auto *greeting = new QLabel(QStringLiteral("저희 매장을 찾아주신 고객님,\r\n진심으로 감사드립니다."));
    greeting->setFont(boldFont(33));
    greeting->setAlignment(Qt::AlignCenter); // stays centred on every resize
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(greeting);
    resize(629, 416);
}

TfrmScreen2OrderList::TfrmScreen2OrderList(const OrderController &order, QWidget *parent)
    : QWidget(parent)
    , m_display(order)
{
    setWindowTitle(QStringLiteral("고객 모니터"));
    auto *title = new QLabel(QStringLiteral("고객님의 주문 내역 입니다."));
    title->setFont(boldFont(24));
    m_grid = new QTableWidget(0, 4);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("메뉴"), QStringLiteral("수량"), QStringLiteral("단가"), QStringLiteral("가격")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(40);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lbPrice = new QLabel;
    lbPrice->setFont(boldFont(40));
    auto *bottom = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("총 금액 : "));
    caption->setFont(boldFont(28));
    bottom->addStretch(1);
    bottom->addWidget(caption);
    bottom->addWidget(lbPrice);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    connect(&m_display, &CustomerDisplay::changed, this, &TfrmScreen2OrderList::showOrder);
    // Filled now so that the first view shows the current order before any change arrives.
    showOrder();
    resize(629, 416);
}

void TfrmScreen2OrderList::showOrder()
{
    const QList<DisplayLine> &lines = m_display.lines();
    // Rows past the new count are dropped, and every kept row gets fresh items; the table owns
    // each item set into it.
    m_grid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QString texts[] = {lines[row].name, lines[row].count, lines[row].unitPrice, lines[row].amount};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // Names sit on the left and numbers on the right.
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, item);
        }
    }
    lbPrice->setText(m_display.totalText());
}

QString TfrmScreen2OrderList::shownTotal() const
{
    // Reads back what was last drawn, not the display's current value.
    return lbPrice->text();
}

int TfrmScreen2OrderList::shownRows() const
{
    return m_grid->rowCount();
}

} // namespace qx::pos
