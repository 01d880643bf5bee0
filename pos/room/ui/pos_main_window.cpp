/*
 * Builds the point of sale's main window as a view over PosMainController. The constructor lays
 * out the floor tabs, the table options, a scrolling strip of deliveries, the quick entry and a
 * status line. It then connects the controller's change signals to the show methods, which redraw
 * from the controller's state. User actions go the other way as calls on the controller, and
 * takeMemberForm first copies the typed fields into it. The first showing starts the controller
 * and the customer greeting, and opening a table or delivery makes the order window, plus the
 * customer's order list when there is a second screen.
 */
#include "pos/room/ui/pos_main_window.h"

#include "pos/room/ui/table_frames.h"

#include "pos/devices/pos_devices.h"
#include "pos/devices/store_device_settings.h"
#include "pos/order/ui/customer_display_window.h"
#include "pos/order/ui/order_window.h"
#include "pos/pos_database.h"

#include "core/clock.h"
#include "orderdesk/ui/daum_zipcode.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

// Every large button of the window gets a minimum of 96 by 48 pixels and a bold face.
QPushButton *bigButton(const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setMinimumSize(96, 48);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

// m_room is handed m_confirmer by reference, so m_confirmer must stay declared before m_room in
// the class, or it would be constructed after m_room.
TfrmPOSMain::TfrmPOSMain(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                         const DeploymentSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_room(session, db, geocoding, settings, m_confirmer)
    , m_settings(settings)
    , m_db(db)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("POSMain"));
    connect(&m_room, &PosMainController::notice, this, &presentNotice);
    auto *top = new QHBoxLayout;
    top->addWidget(buildFloors(), 1);
    top->addWidget(buildTableOptions());

    auto *strip = new QWidget;
    // The stretch is added first and showDeliveries inserts frame i at index i, in front of it, so
    // the delivery frames pack to the left.
    m_deliveryStrip = new QHBoxLayout(strip);
    m_deliveryStrip->setContentsMargins(2, 2, 2, 2);
    m_deliveryStrip->addStretch(1);
    auto *ScrollBox3 = new QScrollArea;
    ScrollBox3->setWidget(strip);
    ScrollBox3->setWidgetResizable(true);
    ScrollBox3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This is 100 + 24 = 124 pixels, room for one row of delivery frames; with vertical scrolling
    // off, the strip scrolls only sideways.
    ScrollBox3->setFixedHeight(TframeDTable::FrameSize.height() + 24);

    m_clock = new QLabel;
    RzStatusPane2 = new QLabel;
    auto *status = new QHBoxLayout;
    status->addWidget(m_clock);
    status->addWidget(RzStatusPane2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addLayout(top, 1);
    layout->addWidget(ScrollBox3);
    layout->addWidget(buildQuickEntry());
    layout->addLayout(status);

    // The change signals are connected only once every widget exists, because each slot writes
    // into widgets that the build methods create.
    connect(&m_room, &PosMainController::tablesChanged, this, &TfrmPOSMain::showTables);
    connect(&m_room, &PosMainController::deliveriesChanged, this, &TfrmPOSMain::showDeliveries);
    connect(&m_room, &PosMainController::selectionChanged, this, &TfrmPOSMain::showSelection);
    connect(&m_room, &PosMainController::modeChanged, this, &TfrmPOSMain::showMode);
    connect(&m_room, &PosMainController::memberFormChanged, this, &TfrmPOSMain::showMemberForm);
    connect(&m_room, &PosMainController::orderViewRequested, this, &TfrmPOSMain::OrderView);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &TfrmPOSMain::tickClock);
    m_clockTimer.start();
    // This first call fills the label before the first one-second tick.
    tickClock();
    resize(1070, 599);
}

TframeTable *TfrmPOSMain::tableFrame(int floor, int position) const
{
    // floor is clamped into 1..FloorCount, so floor 0 reads the first floor and a floor past the
    // last reads the last; a position outside that floor's frames gives nullptr.
    const QList<TframeTable *> &frames = m_tableFrames[std::clamp(floor, 1, PosMainController::FloorCount) - 1];
    return position >= 0 && position < frames.size() ? frames[position] : nullptr;
}

TfrmPOSMain::~TfrmPOSMain()
{
    // The finder was made with this window as parent, and closeForGood is called on it before the
    // children go.
    if (m_addressFinder)
        m_addressFinder->closeForGood();
    // These windows are given no parent here, so they are released explicitly; a QPointer reads
    // null for one already destroyed, and the check skips it.
    for (QWidget *window : std::initializer_list<QWidget *>{frmSetOrder, m_customerOrder, m_greeting})
        if (window)
            window->deleteLater();
}

QWidget *TfrmPOSMain::buildFloors()
{
    m_floors = new QTabWidget;
    for (int floor = 1; floor <= PosMainController::FloorCount; ++floor) {
        auto *canvas = new QWidget;
        m_floorCanvas[floor - 1] = canvas;
        auto *scroll = new QScrollArea;
        scroll->setWidget(canvas);
        // showTables places the frames on the canvas at absolute positions and sizes the canvas
        // itself, so the scroll area must not resize it, only scroll it.
        scroll->setWidgetResizable(false);
        m_floors->addTab(scroll, QStringLiteral("    %1층    ").arg(floor));
    }
    // Tab indices count from 0 and floors from 1, so tab 1 selects floor 2.
    connect(m_floors, &QTabWidget::currentChanged, this, [this](int index) { m_room.setCurrentFloor(index + 1); });
    return m_floors;
}

QWidget *TfrmPOSMain::buildTableOptions()
{
    auto *box = new QGroupBox(QStringLiteral("테이블 옵션"));
    auto *layout = new QVBoxLayout(box);
    btnMoveTable = bigButton(QStringLiteral("자리이동"));
    btnSumTable = bigButton(QStringLiteral("합석"));
    // showMode sets the checked state back from the controller's mode whenever modeChanged
    // arrives, so at most one of the two then shows checked.
    for (QPushButton *button : {btnMoveTable, btnSumTable}) {
        button->setCheckable(true);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // Unchecking either button returns the room to TableMode::Select.
    connect(btnMoveTable, &QPushButton::clicked, this,
            [this](bool down) { m_room.setMode(down ? TableMode::Move : TableMode::Select); });
    connect(btnSumTable, &QPushButton::clicked, this,
            [this](bool down) { m_room.setMode(down ? TableMode::Merge : TableMode::Select); });
    return box;
}

QWidget *TfrmPOSMain::buildQuickEntry()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *search = bigButton(QStringLiteral("주소 검색"));
    connect(search, &QPushButton::clicked, this, &TfrmPOSMain::openAddressSearch);
    edAddr1 = new QLineEdit;
    // The first address line is filled only by showMemberForm from the controller's form, which
    // the address search updates.
    edAddr1->setReadOnly(true);
    edAddr1->setPlaceholderText(QStringLiteral("주소"));
    edAddr2 = new QLineEdit;
    edTel = new QLineEdit;
    edName = new QLineEdit;
    edName->setPlaceholderText(QStringLiteral("이름"));
    edAddr1->setObjectName(QStringLiteral("edAddr1"));
    edAddr2->setObjectName(QStringLiteral("edAddr2"));
    edTel->setObjectName(QStringLiteral("edTel"));
    edName->setObjectName(QStringLiteral("edName"));
    shpMemberGPSStatus = new QLabel;
    shpMemberGPSStatus->setFixedSize(16, 16);
    auto *fields = new QGridLayout;
    fields->addWidget(edAddr1, 0, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("나머지 주소")), 1, 0);
    fields->addWidget(edAddr2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("전화번호")), 1, 2);
    fields->addWidget(edTel, 1, 3);
    fields->addWidget(edName, 0, 4);
    fields->addWidget(shpMemberGPSStatus, 1, 4);
    auto *btnAddAddr = bigButton(QStringLiteral("회원정보\n등록"));
    auto *btnAddDelivery = bigButton(QStringLiteral("배달 주문\n추가"));
    auto *btnWorkFinish = bigButton(QStringLiteral("업무 마감"));
    // Both actions run takeMemberForm first, so the controller saves or adds with what the clerk
    // typed and not with its older copy of the form.
    connect(btnAddAddr, &QPushButton::clicked, this, [this] {
        takeMemberForm();
        m_room.saveMember();
    });
    connect(btnAddDelivery, &QPushButton::clicked, this, [this] {
        takeMemberForm();
        m_room.addDelivery();
    });
    // Day closing goes straight to the controller and reads no field.
    connect(btnWorkFinish, &QPushButton::clicked, &m_room, &PosMainController::closeDay);
    // The caller's number typed by hand is looked up as a caller's would be.
    connect(edTel, &QLineEdit::returnPressed, this, [this] { m_room.MemberDataLoad(edTel->text().trimmed()); });
    layout->addWidget(search);
    layout->addLayout(fields, 1);
    layout->addWidget(btnAddAddr);
    layout->addWidget(btnAddDelivery);
    layout->addSpacing(24);
    layout->addWidget(btnWorkFinish);
    // The fields are filled from the controller's form now, before memberFormChanged is even
    // connected.
    showMemberForm();
    return bar;
}

void TfrmPOSMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // FormShow runs once; the frames are built as the floors' rows arrive.
    m_shown = true;
    m_floors->setCurrentIndex(0);
    m_room.FormShow();
    showGreeting();
}

// The greeting stays up on the customer's screen from the first showing
// (or from the first order once that screen is attached).
void TfrmPOSMain::showGreeting()
{
    QScreen *screen = customerScreen();
    // Nothing is shown without a customer screen, and a greeting already up is left alone; a
    // destroyed one reads null through its QPointer and is made again here.
    if (!screen || m_greeting)
        return;
    m_greeting = new TfrmScreen2Main;
    placeOnCustomerScreen(m_greeting, screen);
    m_greeting->show();
}

void TfrmPOSMain::setDevices(PosDevices *devices)
{
    m_devices = devices;
}

bool TfrmPOSMain::dualMonitor()
{
    // Settings come from the devices when they are set, otherwise from the store's row in the
    // database; a failed connection and a missing row both count as no second monitor.
    if (m_devices)
        return m_devices->settings().dualMonitor;
    if (!m_db.DBConnect())
        return false;
    const std::optional<StoreDeviceSettings> settings = loadStoreDeviceSettings(m_db.connection(), m_session.StoreID);
    return settings && settings->dualMonitor;
}

// A customer display only where the store has one and a second screen is
// there to hold it: never over the counter's only screen.
QScreen *TfrmPOSMain::customerScreen()
{
    if (!dualMonitor())
        return nullptr;
    // The full screen list and the screen this window is on are both passed, leaving the choice to
    // pos::customerScreen.
    return pos::customerScreen(QGuiApplication::screens(), window()->screen());
}

// The order window is made once and shown again for every table or
// delivery; the customer display follows it when the store has one.
void TfrmPOSMain::OrderView(const OrderTarget &target)
{
    // The order window is made once, and later calls only hand the new target to that same window.
    if (!frmSetOrder) {
        frmSetOrder = new TfrmSetOrder(m_session, m_db, m_devices, m_memberPicker);
        connect(&frmSetOrder->controller(), &OrderController::orderClosed, this, &TfrmPOSMain::orderClosed);
        // The board comes up first: its first showing rolls out the quick entry afresh.
        connect(&frmSetOrder->controller(), &OrderController::deliveryRequested, &m_room,
                &PosMainController::boardRequested);
        connect(&frmSetOrder->controller(), &OrderController::deliveryRequested, &m_room,
                &PosMainController::deliveryRequested);
    }
    // The target is opened before the customer screen is looked at, so a store without one still
    // gets its order window.
    frmSetOrder->OrderView(target);
    QScreen *screen = customerScreen();
    if (!screen)
        return;
    showGreeting();
    // The customer's list is bound to the order window's controller; it is made once, like the
    // order window itself.
    if (!m_customerOrder)
        m_customerOrder = new TfrmScreen2OrderList(frmSetOrder->controller());
    // It is placed again on each opening, because customerScreen is asked afresh every time.
    placeOnCustomerScreen(m_customerOrder, screen);
    m_customerOrder->show();
}

void TfrmPOSMain::orderClosed(const OrderTarget &target)
{
    // The display is hidden, never deleted, because the next OrderView shows the same one again.
    if (m_customerOrder)
        m_customerOrder->hide();
    // Only what the closed order could have changed is reloaded: the delivery strip for a
    // delivery, otherwise the floor.
    if (target.delivery)
        m_room.loadDeliveries();
    else
        m_room.reloadFloor();
}

void TfrmPOSMain::showTables(int floor)
{
    QList<TframeTable *> &frames = m_tableFrames[floor - 1];
    const QList<DiningTable> &tables = m_room.tables(floor);
    QWidget *canvas = m_floorCanvas[floor - 1];
    // Frames only grow, existing ones are reused in order, and a new frame's position is its
    // index, so frame i shows table i.
    while (frames.size() < tables.size()) {
        auto *frame = new TframeTable(int(frames.size()), canvas);
        const int position = frame->position();
        // floor and position are captured by value, so a press reports this frame's own table
        // after any later reload.
        connect(frame, &TframeTable::pressed, this, [this, floor, position] { m_room.pressTable(floor, position); });
        frame->show();
        frames << frame;
    }
    QSize extent(0, 0);
    for (int i = 0; i < tables.size(); ++i) {
        frames[i]->display(tables[i]);
        // The canvas must reach the far corner of every frame. A table at left 400 and top 300
        // makes it 593 by 437, and the 8-pixel margin below makes that 601 by 445.
        extent = extent.expandedTo(QSize(tables[i].left + TframeTable::FrameSize.width(), tables[i].top + TframeTable::FrameSize.height()));
    }
    canvas->resize(extent + QSize(8, 8));
    // New frames start unselected, so the selection is applied again after each redraw.
    showSelection();
}

void TfrmPOSMain::showDeliveries()
{
    // Delivery frames are rebuilt on every call rather than reused, and deleting a widget also
    // takes it out of the strip's layout.
    qDeleteAll(m_deliveryFrames);
    m_deliveryFrames.clear();
    const QList<DeliveryFrame> &deliveries = m_room.deliveries();
    for (int i = 0; i < deliveries.size(); ++i) {
        auto *frame = new TframeDTable(i, deliveries[i]);
        // The captured index is the delivery's place in the controller's list as of this redraw.
        connect(frame, &TframeDTable::pressed, this, [this, i] { m_room.pressDelivery(i); });
        m_deliveryStrip->insertWidget(i, frame);
        m_deliveryFrames << frame;
    }
}

void TfrmPOSMain::showSelection()
{
    for (int floor = 1; floor <= PosMainController::FloorCount; ++floor)
        for (TframeTable *frame : std::as_const(m_tableFrames[floor - 1]))
            frame->setSelected(!m_room.currentIsDelivery() && floor == m_room.currentFloor()
                               && frame->position() == m_room.currentTable());
}

void TfrmPOSMain::showMode()
{
    btnMoveTable->setChecked(m_room.mode() == TableMode::Move);
    btnSumTable->setChecked(m_room.mode() == TableMode::Merge);
}

void TfrmPOSMain::showMemberForm()
{
    const MemberForm &form = m_room.memberForm();
    edAddr1->setText(form.addr1);
    edAddr2->setText(form.addr2);
    edTel->setText(form.tel);
    edName->setText(form.name);
    // The round marker turns green once the form carries a latitude and stays white otherwise.
    const bool located = !form.lat.isEmpty();
    shpMemberGPSStatus->setStyleSheet(QStringLiteral("border: 1px solid gray; border-radius: 8px; background: %1;")
                                          .arg(located ? QStringLiteral("#00C000") : QStringLiteral("white")));
}

void TfrmPOSMain::takeMemberForm()
{
    // Starting from the controller's form keeps what this window does not edit, such as the first
    // address line and the location; only the three editable fields are replaced.
    MemberForm form = m_room.memberForm();
    form.tel = edTel->text();
    form.name = edName->text();
    form.addr2 = edAddr2->text();
    m_room.setMemberForm(form);
}

void TfrmPOSMain::openAddressSearch()
{
    // The typed fields are handed over first, because a picked address comes back through the
    // controller, and a new form announced then would overwrite the fields through showMemberForm.
    takeMemberForm();
    if (!m_addressFinder) {
        // The finder is made once with this window as parent; its QPointer lets a finder deleted
        // elsewhere be made again.
        m_addressFinder = new orderdesk::TfrmDaumZipcode(m_settings, this);
        connect(m_addressFinder, &orderdesk::TfrmDaumZipcode::addressPicked, &m_room, &PosMainController::addressPicked);
    }
    m_addressFinder->showPlaced();
}

void TfrmPOSMain::tickClock()
{
    // The time is read from the core clock() rather than straight from the system, so the label
    // shows whatever that clock reports.
    m_clock->setText(clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace qx::pos
