/*
 * Shows each call as a frameless, full-screen window above all others. The number is centred, with
 * the address and caller card below it when known. A timer keeps raising and refocusing the window
 * until any key closes it. The window is reused: closing hides the optional labels and stops the
 * timer, and showCall refills it and shows it again. Labels are positioned by hand around the
 * number label on every resize.
 */
#include "cid_popup.h"

#include "core/money.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace qx::store {

namespace {

QLabel *whiteLabel(QWidget *parent, int pixelSize, bool bold)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString callerCardText(const CallerCard &card)
{
    // The first line greets the customer by name; the distance prints with two decimals, so 1.5
    // becomes "1.50".
    QStringList lines{card.customer.name + QStringLiteral(" 고객님"),
                      QStringLiteral("배달요금 %1원 (%2km)")
                          .arg(formatMoney(card.deliveryFee), QString::number(card.distance, 'f', 2))};
    // A customer with no past deliveries gets one line saying so instead of an empty list.
    if (card.customer.lastOrders.isEmpty())
        lines << QStringLiteral("이전 주문 없음");
    for (const PastOrder &order : card.customer.lastOrders)
        lines << QStringLiteral("%1  %2  %3원").arg(order.date, order.items, formatMoney(order.amount));
    return lines.join(QLatin1Char('\n'));
}

TfrmCIDPOPUP::TfrmCIDPOPUP(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCIDPOPUP"));
    setAutoFillBackground(true);
    QPalette violet = palette();
    violet.setColor(QPalette::Window, QColor(128, 0, 255));
    setPalette(violet);
    lbInfo = whiteLabel(this, 28, true);
    lbInfo->setText(QStringLiteral("주문 전화가 왔습니다."));
    lbCallNo = whiteLabel(this, 40, true);
    // This fixed size is what placeLabels centres in the window; every other label spans the full
    // width.
    lbCallNo->setFixedSize(350, 75);
    lbAddress = whiteLabel(this, 28, false);
    lbAddress->hide();
    lbCard = whiteLabel(this, 22, false);
    lbCard->hide();
    lbHint = whiteLabel(this, 18, false);
    lbHint->setText(QStringLiteral("아무 키나 누르시면 창이 닫아 집니다."));
    Timer1.setInterval(RefocusMs);
    connect(&Timer1, &QTimer::timeout, this, &TfrmCIDPOPUP::Timer1Timer);
    // Named so that tests find them.
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbCallNo->setObjectName(QStringLiteral("lbCallNo"));
    lbAddress->setObjectName(QStringLiteral("lbAddress"));
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbCard->setObjectName(QStringLiteral("lbCard"));
}

void TfrmCIDPOPUP::showCall(const CallerPopup &popup)
{
    lbCallNo->setText(popup.callerNumber);
    lbAddress->setText(popup.address);
    // The address and card labels are hidden when they have nothing to show, so a value from the
    // previous call never lingers.
    lbAddress->setVisible(!popup.address.isEmpty());
    lbCard->setText(popup.card ? callerCardText(*popup.card) : QString());
    lbCard->setVisible(popup.card.has_value());
    // The whole screen of the counter, set here: without a window manager
    // (a kiosk) nobody maximises a borderless window.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    // Labels are placed again here because an unchanged geometry sends no resize event, yet the
    // new texts change the label heights.
    showMaximized();
    placeLabels();
    Timer1.start();
    // The first refocus runs at once instead of one RefocusMs later.
    Timer1Timer();
}

void TfrmCIDPOPUP::Timer1Timer()
{
    raise();
    activateWindow();
    setFocus();
}

void TfrmCIDPOPUP::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

void TfrmCIDPOPUP::closeEvent(QCloseEvent *event)
{
    // Kept for the next call: only hidden.
    lbAddress->hide();
    lbCard->hide();
    Timer1.stop();
    QWidget::closeEvent(event);
}

void TfrmCIDPOPUP::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabels();
}

void TfrmCIDPOPUP::placeLabels()
{
    lbCallNo->move((width() - lbCallNo->width()) / 2, (height() - lbCallNo->height()) / 2);
    const int infoHeight = lbInfo->sizeHint().height();
    // lbInfo sits just above the number and overlaps it by 20 px. With the number at y 400 and an
    // info height of 40, lbInfo's top is at 380.
    lbInfo->setGeometry(0, lbCallNo->y() + 20 - infoHeight, width(), infoHeight);
    lbAddress->setGeometry(0, lbCallNo->geometry().bottom() + 50, width(), lbAddress->sizeHint().height());
    lbCard->setGeometry(0, lbAddress->geometry().bottom() + 30, width(), lbCard->sizeHint().height());
    // The hint's top is two of its heights above the bottom edge, which leaves one height of
    // margin below it.
    lbHint->setGeometry(0, height() - 2 * lbHint->sizeHint().height(), width(), lbHint->sizeHint().height());
}

} // namespace qx::store
