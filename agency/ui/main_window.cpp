/*
 * Builds the agency main window and keeps it in step with AgencyMain and its AgencyBoard. The
 * constructor lays out the toolbar groups, the order grid, the nearby-rider bar, the footer and
 * store line, then the menus, status bar and grid popup, and connects the controller's signals to
 * the widgets. User actions go straight to the board or the controller, while the sync methods
 * copy board state back into the widgets under the m_syncing flag so those writes are not sent
 * back as user input. Child windows sit in QPointers and are raised again while they exist,
 * rebuilt once closed, and deleted on close.
 */
#include "main_window.h"
#include "board_view.h"
#include "password_panel.h"

#include "agency/board_model.h"
#include "agency/complaints/ui/complaint_window.h"
#include "agency/complaints/ui/store_entry_window.h"
#include "agency/riders/rider_find.h"
#include "agency/riders/ui/rider_monitor_window.h"
#include "agency/riders/ui/rider_overview_window.h"
#include "core/paths.h"
#include "core/clock.h"
#include "core/message_box.h"
#include "core/ui/initialization_window.h"
#include "core/ui/notice_boxes.h"
#include "core/money.h"
#include "orderdesk/ui/waiting_order_window.h"
#include "orderdesk/ui/web_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qx::agency {

namespace {

// Fallback captions for the ten counter panes: syncCounters shows one of these plus "0" when the
// board returns fewer panes.
const char *const COUNTER_NAMES[] = {"전체:", "보류:", "예약:", "접수:", "배차:", "진행:", "픽업:", "종료:", "취소:", "문의:"};

// The lock sign of the entries behind the password panel.
QIcon lockIcon()
{
    // Draws a 16x16 padlock: the upper half-arc (angles in sixteenths of a degree) and two short
    // lines form the shackle, the filled rectangle the body.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
    painter.drawLine(4, 5, 4, 7);
    painter.drawLine(12, 5, 12, 7);
    painter.fillRect(QRect(2, 7, 12, 8), QColor(200, 150, 30));
    return QIcon(pixmap);
}

// Gives a widget the object name tests find it by.
template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    // Returns the same pointer so the widget can be created and named in one expression.
    widget->setObjectName(name);
    return widget;
}

// Names a row of like widgets by their place: "sp_Counters0", "sp_Counters1", ...
template <typename Widgets>
void nameInOrder(const Widgets &widgets, const QString &prefix)
{
    // Numbers follow iteration order from zero, so the three delay buttons become "rgDelay0",
    // "rgDelay1" and "rgDelay2".
    int index = 0;
    for (QWidget *widget : widgets)
        widget->setObjectName(prefix + QString::number(index++));
}

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // Expanding vertically so every group box fills the fixed toolbar height.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return box;
}

} // namespace

Tfrm_Main::Tfrm_Main(AgencyMain &controller, ProgramContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_main(controller)
    , m_context(context)
    , m_board(controller.board())
    , m_assignment(controller.board(), controller.requests(), controller.web(), controller.settings())
    , m_assist(controller.session(), controller.requests())
{
    setWindowTitle(QStringLiteral("QX ADM"));
    // Notices from the controller, the board, the assignment and the dispatcher assist all reach
    // presentNotice.
    for (NoticeSource *source : std::initializer_list<NoticeSource *>{&m_main, &m_board, &m_assignment, &m_assist})
        connect(source, &NoticeSource::notice, this, &presentNotice);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Registers this window's box-close timer; the destructor clears it again because the timer is
    // a member that dies with the window.
    setBoxCloseTimer(&m_boxCloseTimer);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildToolbar());

    // The model must exist before the grid, which takes it by reference.
    m_model = new BoardModel(m_board, this);
    sg_counsel = new BoardView(m_board, *m_model, context.settings, central);
    layout->addWidget(sg_counsel, 1);
    layout->addWidget(buildNearbyBar());
    lbFooter = new QLabel(central);
    layout->addWidget(lbFooter);

    auto *storeLine = new QHBoxLayout;
    storeLine->addWidget(new QLabel(QStringLiteral("상점 정보 안내 > "), central));
    lbStoreInfo = new QLabel(central);
    storeLine->addWidget(lbStoreInfo, 1);
    layout->addLayout(storeLine);
    cxMemo1 = new QPlainTextEdit(central);
    cxMemo1->hide();
    setCentralWidget(central);

    // The panel stays hidden until a locked menu entry asks for the password; confirmation comes
    // back through passwordConfirmed.
    pnlPassword = new PasswordPanel(central);
    connect(pnlPassword, &PasswordPanel::confirmed, this, &Tfrm_Main::passwordConfirmed);

    // The popup menu connects to the grid's context-menu signal, so it is built only after
    // sg_counsel exists.
    buildMenus();
    buildStatusBar();
    buildPopupMenu();
    wireController();

    frmJON02 = new orderdesk::TfrmJON02(m_main.popup(), this);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &Tfrm_Main::tickClock);
    m_clockTimer.start();
    // Fills the clock pane at once rather than waiting a second for the first timeout.
    tickClock();
    // The status bar and footer must already exist, since these sync calls write into them.
    syncCounters();
    syncDates();
    syncFilterButtons();
    // Runs last because it dereferences every widget, each of which must have been created by now.
    nameWidgets();
}

void Tfrm_Main::nameWidgets()
{
    // Tests find widgets by these object names.
    nameInOrder(gcSearchTerm, QStringLiteral("gcSearchTerm"));
    nameInOrder(rgDelay, QStringLiteral("rgDelay"));
    nameInOrder(sp_Counters, QStringLiteral("sp_Counters"));
    nameInOrder(nearbyButtons, QStringLiteral("btnNearby"));
    const std::pair<QObject *, const char *> widgets[] = {
        {btnAllCheck, "btnAllCheck"}, {btnReceiveList, "btnReceiveList"}, {dtSDate, "dtSDate"},
        {dtEDate, "dtEDate"},         {edKeyword, "edKeyword"},           {cbKeyStore, "cbKeyStore"},
        {chkDetail, "chkDetail"},     {chkMute, "chkMute"},               {lbPay, "lbPay"},
        {lbFooter, "lbFooter"},       {lbStoreInfo, "lbStoreInfo"},       {sp_Agency, "sp_Agency"},
        {sp_Riders, "sp_Riders"},     {sp_Msg, "sp_Msg"},                 {sp_Clock, "sp_Clock"},
        {sp_Version, "sp_Version"},   {pnlToolbar, "pnlToolbar"},         {pnlPassword, "pnlPassword"},
        {sg_counsel, "sg_counsel"},   {pnlNearby, "pnlNearby"},           {pmBoard, "pmBoard"}};
    for (const auto &[widget, name] : widgets)
        widget->setObjectName(QLatin1String(name));
}

Tfrm_Main::~Tfrm_Main()
{
    setBoxCloseTimer(nullptr);
}

QWidget *Tfrm_Main::buildToolbar()
{
    pnlToolbar = new QWidget(this);
    pnlToolbar->setFixedHeight(ToolbarHeight);
    auto *bar = new QHBoxLayout(pnlToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(buildFilterGroup());

    auto *view = group(QStringLiteral("조회"), pnlToolbar);
    auto *viewLayout = new QVBoxLayout(view);
    btnAllCheck = new QPushButton(QStringLiteral("전체"), view);
    btnReceiveList = new QPushButton(QStringLiteral("수신목록"), view);
    for (QPushButton *button : {btnAllCheck, btnReceiveList}) {
        button->setCheckable(true);
        viewLayout->addWidget(button);
    }
    connect(btnAllCheck, &QPushButton::clicked, &m_board, &AgencyBoard::pressAll);
    // The button stays disabled while the board handles the receive list and is enabled again when
    // that call returns.
    connect(btnReceiveList, &QPushButton::clicked, this, [this] {
        btnReceiveList->setEnabled(false);
        m_board.pressReceiveList();
        btnReceiveList->setEnabled(true);
    });
    bar->addWidget(view);
    bar->addWidget(buildSearchGroup());

    auto *work = group(QStringLiteral("업무"), pnlToolbar);
    auto *workLayout = new QGridLayout(work);
    const struct {
        QString caption;
        QString name;
        void (Tfrm_Main::*open)();
    } workItems[] = {{QStringLiteral("상점 접수대행"), QStringLiteral("btnStoreEntry"), &Tfrm_Main::openStoreEntry},
                     {QStringLiteral("민원"), QStringLiteral("btnComplaints"), &Tfrm_Main::openComplaints},
                     {QStringLiteral("위치관리"), QStringLiteral("btnRiderMap"), &Tfrm_Main::openRiderMap},
                     {QStringLiteral("배차내역"), QStringLiteral("btnOverview"), &Tfrm_Main::openOverview}};
    int place = 0;
    for (const auto &item : workItems) {
        auto *button = named(new QPushButton(item.caption, work), item.name);
        connect(button, &QPushButton::clicked, this, item.open);
        // Two columns filled row by row: places 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        workLayout->addWidget(button, place / 2, place % 2);
        ++place;
    }
    bar->addWidget(work);

    auto *delay = group(QStringLiteral("상태설정"), pnlToolbar);
    auto *delayLayout = new QVBoxLayout(delay);
    delayLayout->setSpacing(0);
    auto *delayGroup = new QButtonGroup(delay);
    const QStringList delayCaptions{QStringLiteral("원활"), QStringLiteral("지체"), QStringLiteral("폭주")};
    for (int i = 0; i < 3; ++i) {
        rgDelay[i] = new QRadioButton(delayCaptions[i], delay);
        // The button id is the delay state, 0 to 2, which idClicked passes to postDelayState.
        delayGroup->addButton(rgDelay[i], i);
        delayLayout->addWidget(rgDelay[i]);
    }
    // The initial tick does not emit idClicked, so nothing is posted at start-up.
    rgDelay[0]->setChecked(true);
    connect(delayGroup, &QButtonGroup::idClicked, &m_main, &AgencyMain::postDelayState);
    bar->addWidget(delay);

    auto *charge = group(QStringLiteral("충전금"), pnlToolbar);
    auto *chargeLayout = new QVBoxLayout(charge);
    lbPay = new QLabel(QStringLiteral("0"), charge);
    lbPay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbPay->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
    lbPay->setMinimumWidth(110);
    chargeLayout->addWidget(lbPay);
    bar->addWidget(charge);

    auto *other = group(QStringLiteral("기타"), pnlToolbar);
    auto *otherLayout = new QVBoxLayout(other);
    chkMute = new QCheckBox(QStringLiteral("안내 음소거"), other);
    otherLayout->addWidget(chkMute);
    connect(chkMute, &QCheckBox::toggled, &m_main, &AgencyMain::setMuted);
    bar->addWidget(other);
    bar->addStretch(1);
    return pnlToolbar;
}

QWidget *Tfrm_Main::buildFilterGroup()
{
    auto *box = group(QStringLiteral("조회조건"), pnlToolbar);
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(0);
    for (int item = 0; item < FilterItemCount; ++item) {
        gcSearchTerm[item] = new QCheckBox(filterItemCaptions()[item], box);
        // Filled column by column, three rows high: item 4 lands at row 1, column 1.
        grid->addWidget(gcSearchTerm[item], item % 3, item / 3);
        connect(gcSearchTerm[item], &QCheckBox::toggled, this, [this, item](bool ticked) {
            if (m_syncing) // the group's tag 1: the program ticks the items itself
                return;
            m_board.setItemTicked(item, ticked);
        });
    }
    return box;
}

QWidget *Tfrm_Main::buildSearchGroup()
{
    auto *box = group(QStringLiteral("검색조건"), pnlToolbar);
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    dtSDate = new QDateEdit(box);
    dtEDate = new QDateEdit(box);
    for (QDateEdit *edit : {dtSDate, dtEDate}) {
        edit->setMinimumWidth(110);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *today = new QPushButton(QStringLiteral("오늘"), box);
    edKeyword = new QLineEdit(box);
    edKeyword->setPlaceholderText(QStringLiteral("기사ID"));
    cbKeyStore = new QComboBox(box);
    cbKeyStore->setMinimumWidth(150);
    chkDetail = new QCheckBox(QStringLiteral("상세검색"), box);
    grid->addWidget(dtSDate, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("~"), box), 0, 1);
    grid->addWidget(dtEDate, 0, 2);
    grid->addWidget(today, 0, 3);
    grid->addWidget(edKeyword, 1, 0, 1, 3);
    grid->addWidget(chkDetail, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("상점"), box), 2, 0);
    grid->addWidget(cbKeyStore, 2, 1, 1, 3);

    connect(today, &QPushButton::clicked, &m_main, &AgencyMain::todayClicked);
    for (QDateEdit *edit : {dtSDate, dtEDate}) {
        // Both ends are sent together whichever box was edited; leaving the start box also reports
        // startDateLeft, pairing with the focus-in report in eventFilter.
        connect(edit, &QDateEdit::editingFinished, this, [this, edit] {
            if (m_syncing)
                return;
            m_main.datesPicked(dtSDate->date(), dtEDate->date());
            if (edit == dtSDate)
                m_main.startDateLeft();
        });
    }
    // Focus-in on the start date is caught in eventFilter.
    dtSDate->installEventFilter(this);
    // Return stores the keyword and searches at once.
    connect(edKeyword, &QLineEdit::returnPressed, this, [this] {
        m_board.setKeyword(edKeyword->text());
        m_board.proc_ManualSearch();
    });
    // Return or focus loss stores the keyword; only in automatic mode is the delayed search
    // restarted instead. Return also raises this signal.
    connect(edKeyword, &QLineEdit::editingFinished, this, [this] {
        m_board.setKeyword(edKeyword->text());
        if (m_board.automatic())
            m_board.searchTimer().start();
    });
    // activated fires only on a user choice, so rebuilding the list in syncStores sends nothing;
    // the placeholder entry passes an empty comId.
    connect(cbKeyStore, &QComboBox::activated, this, [this](int index) {
        m_board.chooseStore(cbKeyStore->itemData(index).toString());
    });
    connect(chkDetail, &QCheckBox::toggled, this,
            [this](bool on) { pnlToolbar->setFixedHeight(on ? DetailedToolbarHeight : ToolbarHeight); });
    return box;
}

void Tfrm_Main::buildMenus()
{
    QHash<QString, QMenu *> parents;
    for (const MenuEntry &entry : menuEntries()) {
        const QString parentName = QString::fromUtf8(entry.parent);
        QAction *action = nullptr;
        // An entry without a parent becomes an action directly on the menu bar.
        if (parentName.isEmpty()) {
            action = menuBar()->addAction(QString::fromUtf8(entry.caption));
        } else {
            // The reference into the hash starts null for a new parent name, so each parent menu
            // is created once, on its first entry, in the order entries appear.
            QMenu *&menu = parents[parentName];
            if (!menu)
                menu = menuBar()->addMenu(parentName);
            action = menu->addAction(QString::fromUtf8(entry.caption));
        }
        // The caption doubles as the action's object name.
        action->setObjectName(QString::fromUtf8(entry.caption));
        // A menu bar would show the icon instead of the caption: the sign
        // marks the locked entries inside the menus only.
        if (entry.locked && !parentName.isEmpty())
            action->setIcon(lockIcon());
        // The page is captured by value; openMenuPage decides on each trigger between the page and
        // the password panel.
        const MenuPage page = entry.page;
        connect(action, &QAction::triggered, this, [this, page] { openMenuPage(page); });
    }
    // "종료" has no action of its own.
    parents.value(QStringLiteral("파일"))->addAction(QStringLiteral("종료"));
}

void Tfrm_Main::buildStatusBar()
{
    sp_Agency = new QLabel(m_main.agencyPane(), this);
    sp_Riders = new QLabel(m_main.ridersPane(), this);
    sp_Msg = new QLabel(this);
    sp_Msg->setMinimumWidth(120);
    statusBar()->addWidget(sp_Agency);
    statusBar()->addWidget(sp_Riders);
    // Stretch 1 gives the message pane the spare width; the panes after it sit on its right.
    statusBar()->addWidget(sp_Msg, 1);
    for (int i = 0; i < 10; ++i) {
        sp_Counters[i] = new QLabel(this);
        sp_Counters[i]->setMinimumWidth(58);
        statusBar()->addWidget(sp_Counters[i]);
    }
    sp_Clock = new QLabel(this);
    sp_Version = new QLabel(QStringLiteral("Ver.") + QApplication::applicationVersion(), this);
    statusBar()->addWidget(sp_Clock);
    statusBar()->addWidget(sp_Version);
}

void Tfrm_Main::buildPopupMenu()
{
    pmBoard = new QMenu(this);
    QMenu *assign = pmBoard->addMenu(QStringLiteral("기사배정"));
    QMenu *change = pmBoard->addMenu(QStringLiteral("기사변경"));
    // The submenu actions are kept so preparePopup can refill and enable or disable them.
    m_assign = assign->menuAction();
    m_change = change->menuAction();
    pmBoard->addSeparator();
    m_cancelAssign = pmBoard->addAction(QStringLiteral("배정취소"), &m_board, &AgencyBoard::cancelAssignment);
    m_complete = pmBoard->addAction(QStringLiteral("완료처리"), &m_board, &AgencyBoard::completeOrder);
    m_cancel = pmBoard->addAction(QStringLiteral("취소처리"), &m_board, &AgencyBoard::cancelOrder);
    connect(sg_counsel, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // No popup appears while no order is selected.
        if (m_board.selection().uid.isEmpty())
            return;
        // The request position is in viewport coordinates, so it is mapped from the viewport.
        preparePopup()->popup(sg_counsel->viewport()->mapToGlobal(at));
    });
}

QWidget *Tfrm_Main::buildNearbyBar()
{
    pnlNearby = new QWidget(this);
    auto *row = new QHBoxLayout(pnlNearby);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("가까운 출근기사 :"), pnlNearby));
    // One button per possible entry of DispatchAssist::Shown; showNearbyRiders hides those without
    // a rider.
    for (int i = 0; i < DispatchAssist::Shown; ++i) {
        auto *button = new QPushButton(pnlNearby);
        // The grid keeps its row while the dispatcher clicks here.
        button->setFocusPolicy(Qt::NoFocus);
        // The rider id is read from the button's property at click time, so it follows the latest
        // selection.
        connect(button, &QPushButton::clicked, this, [this, button] { handTo(button->property("riderId").toString()); });
        row->addWidget(button);
        nearbyButtons << button;
    }
    row->addStretch(1);
    // Stays hidden until a selection yields nearby riders.
    pnlNearby->hide();
    connect(&m_board, &AgencyBoard::selectionChanged, this, &Tfrm_Main::showNearbyRiders);
    return pnlNearby;
}

void Tfrm_Main::showNearbyRiders()
{
    const PopupItems items = m_board.popupItems();
    QList<NearbyRider> riders;
    // Riders are looked up only when the selected row can be assigned or changed; the board's
    // timer is held during the lookup and restored after.
    if (items.assign || items.change) {
        m_board.holdTimer();
        riders = m_assist.nearest(m_board.selection().storePosition);
        m_board.restoreTimer();
    }
    for (int i = 0; i < nearbyButtons.size(); ++i) {
        QPushButton *button = nearbyButtons[i];
        // With three riders, buttons from index 3 on are hidden.
        button->setVisible(i < riders.size());
        if (i >= riders.size())
            continue;
        const NearbyRider &r = riders[i];
        // Distance shows two decimals, e.g. a rider 1.5 km away with 2 open orders reads "name
        // 1.50km  (2건)".
        button->setText(QStringLiteral("%1  %2km  (%3건)").arg(r.name, QString::number(r.km, 'f', 2)).arg(r.openOrders));
        button->setProperty("riderId", r.id);
    }
    pnlNearby->setVisible(!riders.isEmpty());
}

void Tfrm_Main::handTo(const QString &riderId)
{
    // Assigning takes precedence when the board allows both.
    if (m_board.popupItems().assign)
        m_assignment.assign(riderId);
    else if (m_board.popupItems().change)
        m_assignment.change(riderId);
}

QMenu *Tfrm_Main::preparePopup()
{
    const QList<DutyRider> riders = m_main.ridersOnDuty();
    for (QAction *submenu : {m_assign, m_change}) {
        // The rider lists are rebuilt each time from the riders on duty, so the submenus show the
        // current roster.
        submenu->menu()->clear();
        const bool assigning = submenu == m_assign;
        for (const DutyRider &rider : riders) {
            QAction *item = submenu->menu()->addAction(rider.name);
            // The uid goes into the action's data and the rider id into its tooltip; the click
            // handler reads the tooltip, so assign and change receive the rider id.
            item->setData(rider.uid);
            item->setToolTip(rider.id);
            connect(item, &QAction::triggered, this, [this, item, assigning] {
                if (assigning)
                    m_assignment.assign(item->toolTip());
                else
                    m_assignment.change(item->toolTip());
            });
        }
    }
    // Enabled states come from the board's view of the selected row.
    const PopupItems items = m_board.popupItems();
    m_assign->setEnabled(items.assign);
    m_change->setEnabled(items.change);
    m_cancelAssign->setEnabled(items.cancelAssign);
    m_complete->setEnabled(items.complete);
    m_cancel->setEnabled(items.cancel);
    return pmBoard;
}

void Tfrm_Main::wireController()
{
    connect(&m_main, &AgencyMain::balanceChanged, lbPay, &QLabel::setText);
    connect(&m_main, &AgencyMain::storeInfoChanged, lbStoreInfo, &QLabel::setText);
    connect(&m_main, &AgencyMain::ridersChanged, this, [this](const QString &pane) { sp_Riders->setText(pane); });
    connect(&m_main, &AgencyMain::storesChanged, this, &Tfrm_Main::syncStores);
    connect(&m_main, &AgencyMain::workDayChanged, this, &Tfrm_Main::syncDates);
    connect(&m_main, &AgencyMain::statusMessage, this, [this](const QString &text) { sp_Msg->setText(text); });
    connect(&m_main, &AgencyMain::muteChanged, this, [this](bool on) { chkMute->setChecked(on); });
    // Web answers from the controller and the assignment land in the hidden memo.
    connect(&m_main, &AgencyMain::webAnswered, cxMemo1, &QPlainTextEdit::setPlainText);
    connect(&m_assignment, &RiderAssignment::webAnswered, cxMemo1, &QPlainTextEdit::setPlainText);
    connect(&m_board, &AgencyBoard::countsChanged, this, &Tfrm_Main::syncCounters);
    connect(&m_board, &AgencyBoard::filterChanged, this, &Tfrm_Main::syncFilterButtons);
    connect(&m_board, &AgencyBoard::messageChanged, this, [this](const QString &text) {
        sp_Msg->setText(text);
        // Repaints at once so the message shows before control returns to the event loop.
        sp_Msg->repaint();
    });
    connect(&m_main.initializationTimer(), &QTimer::timeout, this, &Tfrm_Main::startupTimerFired);
}

void Tfrm_Main::startupTimerFired()
{
    // Stopped first so the start-up load runs once per start of the timer.
    m_main.initializationTimer().stop();
    // Loads the agency program's start-up lists with the context's requests, user and lists, then
    // lets the controller finish its own initialisation.
    runStartupLoad({Program::Agency, m_context.requests, m_context.session.user, m_context.lists}, {}, this);
    m_main.tmr_InitializationTimer();
}

void Tfrm_Main::openMenuPage(MenuPage page)
{
    const auto entry = std::find_if(menuEntries().cbegin(), menuEntries().cend(),
                                    [page](const MenuEntry &e) { return e.page == page; });
    // A locked entry opens the password panel with the page as an int; passwordConfirmed converts
    // it back. Unlocked or unknown pages open directly.
    if (entry != menuEntries().cend() && entry->locked) {
        pnlPassword->ask(int(page));
        return;
    }
    showPage(page);
}

template <typename Window>
static bool raised(const QPointer<Window> &window)
{
    // A QPointer turns null once its window is destroyed, so a closed window is built anew while
    // an open one is only brought forward.
    if (!window)
        return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void Tfrm_Main::openStoreEntry()
{
    if (raised(frmSubAgent))
        return;
    // The program folder, then beside this program's own file (a build or a
    // demo keeps its settings folder apart from the executables).
    auto *entry = new StoreEntry(*m_starter, m_main.requests(), m_main.session().agencyId,
                                 {m_context.paths.directory, QCoreApplication::applicationDirPath()});
    // The StoreEntry is created by hand and deleted when this window is destroyed.
    frmSubAgent = named(new TfrmSubAgent(*entry, m_main.stores(), this), QStringLiteral("frmSubAgent"));
    connect(frmSubAgent, &QObject::destroyed, this, [entry] { delete entry; });
    frmSubAgent->show();
}

void Tfrm_Main::openComplaints()
{
    if (raised(frmRiderComplaint))
        return;
    auto *complaints = new RiderComplaints(m_main.session(), m_main.requests());
    auto *finder = new RiderFind(m_main.session(), m_main.requests());
    frmRiderComplaint = named(new TfrmRiderComplaint(*complaints, *finder, this), QStringLiteral("frmRiderComplaint"));
    // Parenting the complaints object to the window makes Qt delete it with the window; the finder
    // is deleted when the window is destroyed.
    complaints->setParent(frmRiderComplaint);
    connect(frmRiderComplaint, &QObject::destroyed, this, [finder] { delete finder; });
    frmRiderComplaint->show();
}

void Tfrm_Main::openRiderMap()
{
    if (raised(frmRiderMonitoring2))
        return;
    auto *monitor = new RiderMonitor(m_main.session(), m_main.requests());
    monitor->setStores(m_main.stores());
    const DeploymentSettings &settings = m_main.settings();
    // The hosted map page is used only when a map API key is configured.
    if (!settings.mapApiKey.isEmpty())
        monitor->setPageTemplate(RiderMonitor::hostedPageTemplate(settings.mapApiKey, settings.mapMarkerBase));
    frmRiderMonitoring2 = named(new TfrmRiderMonitoring2(*monitor, this), QStringLiteral("frmRiderMonitoring2"));
    // The monitor is deleted with its window through the parent link.
    monitor->setParent(frmRiderMonitoring2);
    frmRiderMonitoring2->showMaximized();
}

void Tfrm_Main::openOverview()
{
    if (raised(frmRiderOperateState))
        return;
    RiderOverview overview(m_main.session(), m_main.requests());
    // The board's timer is held while the overview window is constructed and restored afterwards.
    m_board.holdTimer();
    frmRiderOperateState = named(new TfrmRiderOperateState(overview, m_board.startDate(), m_board.endDate(), this),
                                 QStringLiteral("frmRiderOperateState"));
    m_board.restoreTimer();
    frmRiderOperateState->show();
}

void Tfrm_Main::showPage(MenuPage page)
{
    const PageWindow window = m_main.pageFor(page);
    // Each page opens a new web window; the list's QPointers turn null as those windows close.
    webWindows << openWebWindow(this, window.caption, window.url);
}

void Tfrm_Main::passwordConfirmed(const QString &typed)
{
    // On a wrong password a message box appears and the panel stays as it is.
    if (!m_main.passwordMatches(typed)) {
        GMessagebox(QStringLiteral("비밀번호가 다릅니다."), QStringLiteral("I"));
        return;
    }
    // The asked page is read before the panel is cleared and hidden.
    const auto page = MenuPage(pnlPassword->askedPage());
    pnlPassword->clearAndHide();
    showPage(page);
}

void Tfrm_Main::syncFilterButtons()
{
    // While set, the check-box handlers ignore toggles, so mirroring the board's ticks does not
    // send them back to it.
    m_syncing = true;
    for (int item = 0; item < FilterItemCount; ++item)
        gcSearchTerm[item]->setChecked(m_board.ticked()[item]);
    btnAllCheck->setChecked(m_board.allPressed());
    btnReceiveList->setChecked(m_board.receivePressed());
    m_syncing = false;
}

void Tfrm_Main::syncCounters()
{
    const QStringList panes = m_board.counterPanes();
    for (int i = 0; i < 10; ++i)
        sp_Counters[i]->setText(panes.value(i, QString::fromUtf8(COUNTER_NAMES[i]) + QLatin1Char('0')));
    const StateCounts &counts = m_board.counts();
    // Row counts use English-locale grouping, so 1234 shows as "1,234"; the fee sum goes through
    // formatMoney.
    lbFooter->setText(QStringLiteral("건수 : %1    콜비 합계 : %2")
                          .arg(QLocale(QLocale::English).toString(counts.rows), formatMoney(counts.feeSum)));
}

void Tfrm_Main::syncStores()
{
    cbKeyStore->clear();
    // The first entry carries an empty comId and is selected after each rebuild.
    cbKeyStore->addItem(QStringLiteral("******상점******"), QString());
    for (const AgencyStore &store : m_main.stores())
        cbKeyStore->addItem(store.name, store.comId);
    cbKeyStore->setCurrentIndex(0);
}

void Tfrm_Main::syncDates()
{
    // Guards the date boxes' handlers while the board's dates are written into them.
    m_syncing = true;
    dtSDate->setDate(m_board.startDate());
    dtEDate->setDate(m_board.endDate());
    m_syncing = false;
}

void Tfrm_Main::tickClock()
{
    // Called each second by the clock timer; shows month, day and time.
    sp_Clock->setText(clock().now().toString(QStringLiteral("MM-dd hh:mm:ss")));
}

bool Tfrm_Main::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the start date box is reported to the controller; the event still goes on to the
    // base class.
    if (watched == dtSDate && event->type() == QEvent::FocusIn)
        m_main.startDateEntered();
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_Main::closeEvent(QCloseEvent *event)
{
    // Shuts down the clock, the controller and the order desk window, then schedules deletion of
    // every child window still open.
    m_clockTimer.stop();
    m_main.FormClose();
    if (frmJON02)
        frmJON02->closeForGood();
    for (const QPointer<TfrmWeb> &window : std::as_const(webWindows))
        if (window)
            window->deleteLater();
    // QPointers of closed windows convert to null here and are skipped.
    const QList<QWidget *> children{frmSubAgent, frmRiderComplaint, frmRiderMonitoring2, frmRiderOperateState};
    for (QWidget *window : children)
        if (window)
            window->deleteLater();
    event->accept();
}

} // namespace qx::agency
