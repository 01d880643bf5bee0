/*
 * Builds the waiting-order popup's widgets and binds them to a `WaitingOrderPopup` controller,
 * which holds all the state. Button clicks and tab changes go straight to the controller's slots.
 * The controller's `changed` signal makes the window copy tabs and fields back, and
 * `visibilityRequested` shows or hides it. Appearing on screen starts the controller's reminder
 * sound. Every close, including the user's hiding one, tells the controller through `closed`.
 */
#include "waiting_order_window.h"

#include "orderdesk/waiting_order_popup.h"
#include "core/ui/notice_boxes.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace qx::orderdesk {

namespace {

// Every order field is read-only: the popup only displays the controller's formatted values.
QLineEdit *readOnlyField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

} // namespace

TfrmJON02::TfrmJON02(WaitingOrderPopup &controller, QWidget *owner)
    : ReusableWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , cxTabControl1(new QTabBar(this))
    , cxEdt_Cutel(readOnlyField(this))
    , cxEdt_Name(readOnlyField(this))
    , cxEdt_Addr1(readOnlyField(this))
    , cxEdt_Addr3(readOnlyField(this))
    , cxEdt_Addr4(readOnlyField(this))
    , cxEdt_Addr5(readOnlyField(this))
    , cxEdt_Dis(readOnlyField(this))
    , cxEdt_DelCharge(readOnlyField(this))
    , cxEdt_Goods(readOnlyField(this))
    , cxEdt_Charge(readOnlyField(this))
    , cxEdt_Memo(readOnlyField(this))
    , btnCash(new QPushButton(QStringLiteral("접수하기"), this))
    , btnClose(new QPushButton(QStringLiteral("취소하기"), this))
    , m_controller(controller)
{
    setWindowTitle(controller.caption());
    // Notices the controller raises, such as a refused state change, are shown through
    // presentNotice.
    connect(&controller, &WaitingOrderPopup::notice, this, &presentNotice);
    cxTabControl1->setExpanding(false);

    auto *fields = new QGridLayout;
    int row = 0;
    // Each row is a caption in column 0 plus either one field spanning columns 1 and 2, or two
    // fields side by side when `second` is given. `row` is captured by reference, so rows stack in
    // call order.
    const auto addRow = [&](const QString &caption, QWidget *first, QWidget *second = nullptr) {
        fields->addWidget(new QLabel(caption, this), row, 0);
        fields->addWidget(first, row, 1, 1, second ? 1 : 2);
        if (second)
            fields->addWidget(second, row, 2);
        ++row;
    };
    addRow(QStringLiteral("전화"), cxEdt_Cutel);
    addRow(QStringLiteral("고객명"), cxEdt_Name);
    addRow(controller.addressCaption(), cxEdt_Addr1, cxEdt_Addr3);
    // Only the agency gets the destination row. For the store, the two destination fields are
    // hidden but still receive their text in syncFromController.
    if (controller.showsDestination())
        addRow(QStringLiteral("도착지"), cxEdt_Addr4, cxEdt_Addr5);
    else {
        cxEdt_Addr4->hide();
        cxEdt_Addr5->hide();
    }
    addRow(QStringLiteral("거리"), cxEdt_Dis);
    addRow(QStringLiteral("배달요금"), cxEdt_DelCharge);
    addRow(QStringLiteral("상품"), cxEdt_Goods);
    addRow(QStringLiteral("결제금액"), cxEdt_Charge);
    addRow(QStringLiteral("메모"), cxEdt_Memo);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCash);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxTabControl1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Tab changes go to the controller. syncTabs blocks the bar's signals while it rebuilds, so a
    // rebuild never comes back here as a selection.
    connect(cxTabControl1, &QTabBar::currentChanged, &controller, &WaitingOrderPopup::selectTab);
    connect(btnCash, &QPushButton::clicked, &controller, &WaitingOrderPopup::acceptClick);
    connect(btnClose, &QPushButton::clicked, &controller, &WaitingOrderPopup::rejectClick);
    connect(&controller, &WaitingOrderPopup::changed, this, &TfrmJON02::syncFromController);
    // The controller decides visibility, and setShown maps its request onto showPlaced or hide.
    connect(&controller, &WaitingOrderPopup::visibilityRequested, this, &TfrmJON02::setShown);
    // This first sync fills tabs and fields from whatever the controller already holds, before the
    // window is ever shown.
    syncFromController();
    // Named so that tests find them.
    cxTabControl1->setObjectName(QStringLiteral("cxTabControl1"));
    cxEdt_Cutel->setObjectName(QStringLiteral("cxEdt_Cutel"));
    cxEdt_Name->setObjectName(QStringLiteral("cxEdt_Name"));
    cxEdt_Addr1->setObjectName(QStringLiteral("cxEdt_Addr1"));
    cxEdt_Addr3->setObjectName(QStringLiteral("cxEdt_Addr3"));
    cxEdt_Addr4->setObjectName(QStringLiteral("cxEdt_Addr4"));
    cxEdt_Addr5->setObjectName(QStringLiteral("cxEdt_Addr5"));
    cxEdt_Dis->setObjectName(QStringLiteral("cxEdt_Dis"));
    cxEdt_DelCharge->setObjectName(QStringLiteral("cxEdt_DelCharge"));
    cxEdt_Goods->setObjectName(QStringLiteral("cxEdt_Goods"));
    cxEdt_Charge->setObjectName(QStringLiteral("cxEdt_Charge"));
    cxEdt_Memo->setObjectName(QStringLiteral("cxEdt_Memo"));
    btnCash->setObjectName(QStringLiteral("btnCash"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
}

void TfrmJON02::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pending events, such as the window's first paint, run before the controller starts its sound
    // and timer.
    QCoreApplication::processEvents();
    m_controller.popupShown();
}

void TfrmJON02::closed()
{
    // The user's close only hides the window, yet the controller is still told. popupClosed calls
    // setVisible(false), which stops the reminder timer and marks the popup hidden.
    m_controller.popupClosed();
}

void TfrmJON02::setShown(bool shown)
{
    if (shown) {
        // showPlaced centres the window on its owner the first time, and afterwards puts it back
        // where it was last hidden.
        showPlaced();
    } else {
        hide();
    }
}

void TfrmJON02::syncFromController()
{
    syncTabs();
    const PopupFields f = m_controller.fields();
    cxEdt_Cutel->setText(f.tel);
    cxEdt_Name->setText(f.customer);
    cxEdt_Addr1->setText(f.addr1);
    cxEdt_Addr3->setText(f.addr3);
    cxEdt_Addr4->setText(f.addr4);
    cxEdt_Addr5->setText(f.addr5);
    cxEdt_Dis->setText(f.distance);
    cxEdt_DelCharge->setText(f.deliveryFee);
    cxEdt_Goods->setText(f.goods);
    cxEdt_Charge->setText(f.charge);
    cxEdt_Memo->setText(f.memo);
    // A long address shows its beginning (city, district), not a cut-off middle.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setCursorPosition(0);
}

// Rebuilding the tabs must not reach the change handler (the control's Tag 1).
void TfrmJON02::syncTabs()
{
    // The blocker lasts to the end of the function. It covers removeTab, addTab and
    // setCurrentIndex, each of which can emit currentChanged.
    const QSignalBlocker rebuilding(cxTabControl1);
    const QStringList captions = m_controller.tabCaptions();
    // Surplus tabs are removed from the end, existing ones are relabelled in place, and missing
    // ones are appended. For example, three tabs and the captions A, B leave two tabs labelled A
    // and B.
    while (cxTabControl1->count() > captions.size())
        cxTabControl1->removeTab(cxTabControl1->count() - 1);
    for (int i = 0; i < captions.size(); ++i) {
        if (i < cxTabControl1->count())
            cxTabControl1->setTabText(i, captions[i]);
        else
            cxTabControl1->addTab(captions[i]);
    }
    // The controller's index is -1 only when no orders, and so no tabs, are left.
    cxTabControl1->setCurrentIndex(m_controller.currentIndex());
}

} // namespace qx::orderdesk
