/*
 * Builds the store's main window and answers the StoreShell calls that StoreMain's start sequence
 * makes. The constructor lays out the menus, a header of buttons and gauge labels, a stacked
 * client area (notice panel, board area, later the point of sale) and the status panes. It then
 * wires StoreMain's signals so that each change is copied from the controller's state into the
 * labels. createChildWindows builds the board, the quick entry, the outbox, the map view and
 * caller ID and links them to each other and to the business checks; showBoard starts the board on
 * its first showing. Point-of-sale entries stay disabled until setPosDatabase gives a database,
 * and shutdown releases the child objects with deleteLater.
 */
#include "main_window.h"

#include "core/clock.h"
#include "core/message_box.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/ui/initialization_window.h"
#include "core/ui/login_window.h"
#include "orderdesk/ui/daum_zipcode.h"
#include "orderdesk/ui/map_view.h"
#include "orderdesk/ui/waiting_order_window.h"
#include "orderdesk/ui/web_window.h"
#include "orderdesk/waiting_order_popup.h"
#include "pos/customers/ui/member_list_chooser.h"
#include "pos/customers/ui/member_window.h"
#include "pos/room/ui/pos_main_window.h"
#include "pos/sales/ui/order_list_window.h"
#include "pos/settings/ui/pos_set_window.h"
#include "store/board/board_controller.h"
#include "store/caller_id/caller_id_desk.h"
#include "store/caller_id/ui/cid_popup.h"
#include "store/board/ui/order_board.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "store/quick_entry/store_outbox_gate.h"
#include "orderdesk/outbox_sender.h"
#include "core/log.h"
#include "core/paths.h"
#include "store/quick_entry/ui/quick_entry_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::store {

namespace {

// Works on a copy of the base font, so a 10-point base with factor 1.5 gives a 15-point font and
// the window's own font is left unchanged.
QFont scaledFont(const QFont &base, qreal factor, bool bold)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// Vertical centring is always added to the horizontal alignment given, and the 110-pixel minimum
// width holds whatever text the gauge later shows.
QLabel *gaugeLabel(const QFont &font, const QColor &color, Qt::Alignment alignment)
{
    auto *label = new QLabel;
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The labels sit side by side in the order given, under the caption as the box title.
QGroupBox *gaugeBox(const QString &caption, const QList<QLabel *> &labels)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 2, 8, 4);
    for (QLabel *label : labels)
        layout->addWidget(label);
    return box;
}

// Copies one gauge state from BusinessChecks onto its label; the colour is changed only when the
// gauge carries a valid one, so an invalid QColor keeps whatever colour the label already has, at
// first the one set in gaugeLabel.
void apply(QLabel *label, const GaugeLabel &gauge)
{
    label->setText(gauge.text);
    label->setVisible(gauge.visible);
    if (gauge.color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, gauge.color);
        label->setPalette(palette);
    }
}

// Panes are permanent widgets added left to right in call order; stretch 1 (used for sp_Msg) lets
// that pane take the spare width while stretch 0 panes keep their size hint.
QLabel *statusPane(QStatusBar *bar, int stretch = 0)
{
    auto *pane = new QLabel;
    pane->setContentsMargins(6, 0, 6, 0);
    bar->addPermanentWidget(pane, stretch);
    return pane;
}

} // namespace

// m_main gets this window as its StoreShell, and the labels are still null while it is
// constructed; the widgets are built only in the body below.
Tfrm_Main::Tfrm_Main(ProgramContext &context, SoundPlayer &player, WebPoster &web,
                     SystemClockSetter &clockSetter, QWidget *parent)
    : QMainWindow(parent)
    , m_main(*this, context, player, web, clockSetter)
{
    setWindowTitle(QStringLiteral("QX"));
    buildMenus();
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildClientArea(), 1);
    setCentralWidget(central);
    buildStatusBar();

    // The connections come after the widgets exist, because applyGauges and applyStatus write
    // straight into the labels.
    connect(&m_main.checks(), &BusinessChecks::gaugesChanged, this, &Tfrm_Main::applyGauges);
    connect(&m_main, &StoreMain::statusChanged, this, &Tfrm_Main::applyStatus);
    connect(&m_main, &StoreMain::notice, this, &presentNotice);
    // Registers the member timer; the destructor passes nullptr so that nothing keeps pointing at
    // it once the window is gone.
    setBoxCloseTimer(&m_boxCloseTimer);

    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &Tfrm_Main::tickClock);
    m_clockTimer.start();
    // Called once at once so the clock pane is not blank for the first second.
    tickClock();
    resize(1280, 800);
    // Named so that tests find them.
    lb_CompanyCash->setObjectName(QStringLiteral("lb_CompanyCash"));
    lb_CallsLeft->setObjectName(QStringLiteral("lb_CallsLeft"));
    lb_CallCount->setObjectName(QStringLiteral("lb_CallCount"));
    lb_DelayCall->setObjectName(QStringLiteral("lb_DelayCall"));
    lbDelayStatus->setObjectName(QStringLiteral("lbDelayStatus"));
    lbOverTime->setObjectName(QStringLiteral("lbOverTime"));
    lbOverTime2->setObjectName(QStringLiteral("lbOverTime2"));
    sp_AgencyComName->setObjectName(QStringLiteral("sp_AgencyComName"));
    sp_LimiteDay->setObjectName(QStringLiteral("sp_LimiteDay"));
    sp_Msg->setObjectName(QStringLiteral("sp_Msg"));
    sp_StoreId->setObjectName(QStringLiteral("sp_StoreId"));
    sp_Clock->setObjectName(QStringLiteral("sp_Clock"));
    sp_Version->setObjectName(QStringLiteral("sp_Version"));
}

Tfrm_Main::~Tfrm_Main()
{
    // Unregisters the box-close timer before the member itself is destroyed.
    setBoxCloseTimer(nullptr);
}

void Tfrm_Main::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("파일"));
    // close goes through closeEvent, so this entry runs the same FormClose as closing the window
    // from its title bar.
    file->addAction(QStringLiteral("종료"), this, &QWidget::close);
    menuBar()->addAction(QStringLiteral("공지사항"), this, [this] { openStorePage(StorePage::Notice); });
    menuBar()->addAction(QStringLiteral("접수현황"), this, &Tfrm_Main::showBoard);
    QMenu *settlement = menuBar()->addMenu(QStringLiteral("상점정산"));
    settlement->addAction(QStringLiteral("상점정산"), this, [this] { openStorePage(StorePage::StoreSettlement); });
    settlement->addAction(QStringLiteral("충전금/월관리비관리"), this,
                          [this] { openStorePage(StorePage::ChargeAndFees); });
    // The point of sale's windows join these entries when it is built in.
    QMenu *pos = menuBar()->addMenu(QStringLiteral("매장관리(POS)"));
    m_posActions << pos->addAction(QStringLiteral("매장관리"), this, &Tfrm_Main::openPos);
    m_posActions << pos->addAction(QStringLiteral("매출현황"), this, &Tfrm_Main::openSalesList);
    m_posActions << pos->addAction(QStringLiteral("기초관리"), this, &Tfrm_Main::openPosSettings);
    m_posActions << pos->addAction(QStringLiteral("고객관리"), this, &Tfrm_Main::openMembers);
    // They stay disabled until setPosDatabase gives a database.
    for (QAction *action : m_posActions)
        action->setEnabled(false);
    menuBar()->addAction(QStringLiteral("판매관리(ASP)"), this, [this] { openStorePage(StorePage::SalesManagement); });
    menuBar()->addAction(QStringLiteral("원격연결"));
}

QWidget *Tfrm_Main::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header buttons use a font 1.15 times the window's, bold.
    const QFont buttonFont = scaledFont(font(), 1.15, true);
    // Each button gets at least 56 pixels of height and 16 pixels beyond its text's size hint; the
    // handler is connected with the window as context, so it goes when the window does.
    auto addButton = [&](const QString &caption, auto handler) {
        auto *button = new QPushButton(caption);
        button->setFont(buttonFont);
        button->setMinimumHeight(56);
        button->setMinimumWidth(button->sizeHint().width() + 16);
        connect(button, &QPushButton::clicked, this, handler);
        layout->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("공지"), [this] { openStorePage(StorePage::Notice); });
    // Kept in m_posButtons so that setPosDatabase can enable these two with the menu entries.
    m_posButtons << addButton(QStringLiteral("매장관리 (POS)"), [this] { openPos(); });
    addButton(QStringLiteral("배달대행 접수현황"), [this] { showBoard(); });
    m_posButtons << addButton(QStringLiteral("매출조회"), [this] { openSalesList(); });
    addButton(QStringLiteral("판매관리"), [this] { openStorePage(StorePage::SalesManagement); });
    for (QPushButton *button : m_posButtons)
        button->setEnabled(false);

    const QFont gaugeFont = scaledFont(font(), 1.5, true);
    lb_CompanyCash = gaugeLabel(gaugeFont, Qt::red, Qt::AlignRight);
    // The calls-left label is smaller, has no minimum width and starts hidden; apply makes it
    // visible only when its GaugeLabel says so.
    lb_CallsLeft = gaugeLabel(scaledFont(font(), 1.1, true), QColor(0xFF, 0x8C, 0x00), Qt::AlignLeft);
    lb_CallsLeft->setMinimumWidth(0);
    lb_CallsLeft->hide();
    lb_CallCount = gaugeLabel(gaugeFont, Qt::blue, Qt::AlignHCenter);
    // Starts in the window's normal text colour; a gauge with a valid colour replaces it later.
    lb_DelayCall = gaugeLabel(gaugeFont, palette().color(QPalette::WindowText), Qt::AlignHCenter);
    lbDelayStatus = gaugeLabel(gaugeFont, QColor(0x00, 0x80, 0x00), Qt::AlignHCenter);
    lbOverTime = gaugeLabel(gaugeFont, Qt::red, Qt::AlignHCenter);
    lbOverTime2 = gaugeLabel(gaugeFont, Qt::red, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(gaugeBox(QStringLiteral("충전금"), {lb_CompanyCash, lb_CallsLeft}));
    layout->addWidget(gaugeBox(QStringLiteral("콜수"), {lb_CallCount}));
    // Stretch 1 gives the waiting-state box all spare header width.
    layout->addWidget(gaugeBox(QStringLiteral("대기상태"), {lb_DelayCall, lbDelayStatus}), 1);
    QGroupBox *surcharges = gaugeBox(QStringLiteral("할증"), {lbOverTime, lbOverTime2});
    // Keeps its place in the header while no surcharge is in force.
    surcharges->setMinimumWidth(lbOverTime->minimumWidth() + 16);
    layout->addWidget(surcharges);
    return header;
}

// pnlMain is added first, so QStackedWidget shows the notice panel until showBoard or openPos
// switches pages; the point of sale joins the stack later in openPos.
QWidget *Tfrm_Main::buildClientArea()
{
    m_client = new QStackedWidget;
    pnlMain = new QWidget;
    auto *noticeLayout = new QVBoxLayout(pnlMain);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    m_client->addWidget(pnlMain);

    // The order board is placed here once the session is loaded.
    auto *boardArea = new QFrame;
    boardArea->setFrameShape(QFrame::StyledPanel);
    auto *boardLayout = new QVBoxLayout(boardArea);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    m_boardArea = boardArea;
    m_boardArea->setObjectName(QStringLiteral("boardArea"));
    m_client->addWidget(m_boardArea);
    return m_client;
}

void Tfrm_Main::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    sp_AgencyComName = statusPane(bar);
    sp_LimiteDay = statusPane(bar);
    // The licence-period pane alone gets its own text colour, blue.
    QPalette palette = sp_LimiteDay->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    sp_LimiteDay->setPalette(palette);
    sp_Msg = statusPane(bar, 1);
    sp_StoreId = statusPane(bar);
    sp_Clock = statusPane(bar);
    sp_Version = statusPane(bar);
}

// gaugesChanged carries no detail, so all seven labels are rewritten from the current StoreGauges
// on each signal.
void Tfrm_Main::applyGauges()
{
    const StoreGauges &gauges = m_main.checks().gauges();
    apply(lb_CompanyCash, gauges.lb_CompanyCash);
    apply(lb_CallsLeft, gauges.lb_CallsLeft);
    apply(lb_CallCount, gauges.lb_CallCount);
    apply(lb_DelayCall, gauges.lb_DelayCall);
    apply(lbDelayStatus, gauges.lbDelayStatus);
    apply(lbOverTime, gauges.lbOverTime);
    apply(lbOverTime2, gauges.lbOverTime2);
}

// sp_Clock is not part of StatusPanes; only tickClock writes it.
void Tfrm_Main::applyStatus()
{
    const StatusPanes &status = m_main.status();
    sp_AgencyComName->setText(status.sp_AgencyComName);
    sp_LimiteDay->setText(status.sp_LimiteDay);
    sp_Msg->setText(status.sp_Msg);
    sp_StoreId->setText(status.sp_StoreId);
    sp_Version->setText(status.sp_Version);
}

void Tfrm_Main::tickClock()
{
    sp_Clock->setText(StoreMain::clockText());
}

// deployment() reloads the settings file on each call, so the page link always uses the management
// server of the settings as they are now, with the session's user.
void Tfrm_Main::openStorePage(StorePage page)
{
    const PageLink link = storePage(page, m_main.context().session.user, managementServerBase(deployment()));
    openWebWindow(this, link.caption, link.url);
}

void Tfrm_Main::showLoginWindow(LoginController &login)
{
    qx::showLoginWindow(login, this);
}

// Returns qx::logInAgain's result unchanged, which StoreShell takes as whether the person logged
// in.
bool Tfrm_Main::logInAgain(LoginController &login, const QString &loginId)
{
    return qx::logInAgain(login, loginId, this);
}

// The load window can run the delay check through this hook; the lambda calls into the checks at
// the moment it runs.
void Tfrm_Main::runStartupLoad(const StartupLoadJob &job)
{
    StartupLoadHooks hooks;
    hooks.proc_DelayChk = [this] { m_main.checks().proc_DelayChk(); };
    qx::runStartupLoad(job, hooks, this);
}

// The order matters: the waiting-order popup exists before the board connects to it, the board
// before frm_JON and createOutbox that use it, and the outbox sender before the quick entry that
// takes *m_outboxSender.
void Tfrm_Main::createChildWindows()
{
    m_waitingOrders = new orderdesk::WaitingOrderPopup(orderdesk::PopupProgram::Store, deployment(),
                                                     m_main.context().requests, this);
    connect(m_waitingOrders, &orderdesk::WaitingOrderPopup::soundRequested, &m_main, &StoreMain::proc_playsound);
    frmJON02 = new orderdesk::TfrmJON02(*m_waitingOrders, this);

    BusinessChecks &checks = m_main.checks();
    checks.func_OperatingHour(); // the board's operating day follows the agency's hours
    ProgramContext &context = m_main.context();
    m_board = new BoardController(context.session.user, context.requests, m_confirmer, this);
    connect(m_board, &BoardController::soundRequested, &m_main, &StoreMain::proc_playsound);
    connect(m_board, &BoardController::delayCheckDue, &checks, &BusinessChecks::proc_DelayChk);
    connect(m_board, &BoardController::waitingOrdersChanged, m_waitingOrders,
            &orderdesk::WaitingOrderPopup::setWaitingOrders);
    connect(m_waitingOrders, &orderdesk::WaitingOrderPopup::boardReloadRequested, m_board,
            &BoardController::proc_ManualSearch);
    // The checks hold the board's search timer until closeChildWindows clears it before the board
    // is released.
    checks.setSearchTimer(&m_board->searchTimer());

    frm_JON = new Tfrm_JON(m_board, m_main.sounds(), context.settings, m_boardArea);
    m_boardArea->layout()->addWidget(frm_JON);

    // Made here, not with the window: the settings file is known only once
    // the program directory is (FormCreate).
    if (!frmMapView)
        frmMapView = new orderdesk::TfrmMapView(deployment(), context.session.user, this);
    createOutbox(context);
    // m_outboxSender was made by createOutbox just above, so the dereference here depends on that
    // call coming first.
    m_quickEntry = new QuickEntryController(context.session, context.userSet, context.settings, context.lists,
                                            context.requests, m_geocodingHttp, checks, *m_outboxSender, m_confirmer,
                                            this);
    connect(m_quickEntry, &QuickEntryController::notice, this, &presentNotice);
    connect(m_quickEntry, &QuickEntryController::sendStarted, m_board, &BoardController::pauseTimer);
    connect(m_quickEntry, &QuickEntryController::sendFinished, m_board, &BoardController::proc_ManualSearch);
    connect(frmMapView, &orderdesk::TfrmMapView::placePicked, m_quickEntry, &QuickEntryController::placePicked);
    m_quickPanel = new QuickEntryPanel(*m_quickEntry, deployment(), frm_JON);
    connect(m_quickPanel, &QuickEntryPanel::mapSearchRequested, frmMapView, &orderdesk::TfrmMapView::showMapSearch);
    frm_JON->setSidePanel(m_quickPanel);
    // The lambda has the panel as context and goes with it; the direct call after it fills the
    // panel with the surcharges in force now, since no signal has come yet.
    connect(&checks, &BusinessChecks::quickEntryChanged, m_quickPanel,
            [this, &checks] { m_quickPanel->showSurcharges(checks.quickEntrySurcharges()); });
    m_quickPanel->showSurcharges(checks.quickEntrySurcharges());

    m_callerId = new CallerIdDesk(deployment(), context.session.user, context.lists.charge, this);
    connect(m_callerId, &CallerIdDesk::popupRequested, this, &Tfrm_Main::showCallerPopup);
    connect(m_callerId, &CallerIdDesk::statusMessage, &m_main, &StoreMain::setStatusMessage);
    // Started only after its signals are connected, so its first pop-up and status message are not
    // lost.
    m_callerId->start();
}

// The outbox file lies in the program directory; a failed open is only logged, and the gate and
// sender are still created over it.
void Tfrm_Main::createOutbox(ProgramContext &context)
{
    m_outbox = std::make_unique<orderdesk::RequestOutbox>(context.paths.directory + orderdesk::RequestOutbox::FileName);
    if (!m_outbox->isOpen())
        Log(QStringLiteral("outbox:") + m_outbox->lastError());
    m_outboxGate = std::make_unique<StoreOutboxGate>(m_main.checks(), context.session);
    m_outboxSender = new orderdesk::OutboxSender(*m_outbox, context.requests, *m_outboxGate, context.session.user, this);
    connect(m_outboxSender, &orderdesk::OutboxSender::notice, this, &presentNotice);
    const auto showOutbox = [this] {
        // Both QPointers are checked because either may already have been released by
        // closeChildWindows when the signal arrives.
        if (m_board && m_outboxSender)
            m_board->showOutbox(m_outboxSender->entries());
    };
    connect(m_outboxSender, &orderdesk::OutboxSender::changed, m_board, showOutbox);
    // A request stored in the background turns from its grey row into the order.
    connect(m_outboxSender, &orderdesk::OutboxSender::stored, m_board, &BoardController::proc_ManualSearch,
            Qt::QueuedConnection);
    connect(m_board, &BoardController::outboxCancelRequested, m_outboxSender, &orderdesk::OutboxSender::cancel);
    // dataModule may be null; then no flush follows a restored link, and only the queued flush
    // below and the sender's own sending remain.
    if (context.dataModule)
        connect(context.dataModule, &Tdm::linkRestored, m_outboxSender, &orderdesk::OutboxSender::flush,
                Qt::QueuedConnection);
    // Draws the rows already in the outbox before any change signal comes.
    showOutbox();
    // What waited when the program last closed goes now.
    QMetaObject::invokeMethod(m_outboxSender, &orderdesk::OutboxSender::flush, Qt::QueuedConnection);
}

void Tfrm_Main::showCallerPopup(const CallerPopup &popup)
{
    // Made at the first call and kept for every later one.
    if (!frmCIDPOPUP)
        frmCIDPOPUP = new TfrmCIDPOPUP(this);
    frmCIDPOPUP->showCall(popup);
}

void Tfrm_Main::setBoardMute(bool muted)
{
    // Before createChildWindows, or after frm_JON has been released, the mute state is not shown
    // anywhere.
    if (frm_JON)
        frm_JON->showMute(muted);
}

void Tfrm_Main::showNotice(const QUrl &url)
{
    // The web view is made on the first notice inside pnlMain and reused for later URLs.
    if (!EmbeddedWB1) {
        EmbeddedWB1 = new QWebEngineView(pnlMain);
        pnlMain->layout()->addWidget(EmbeddedWB1);
    }
    // The page stays beneath the child windows; the board is shown next.
    EmbeddedWB1->setUrl(url);
}

void Tfrm_Main::showBoard()
{
    // The client area switches even when no board exists yet, which then shows the empty board
    // frame.
    m_client->setCurrentWidget(m_boardArea);
    m_boardArea->show();
    m_boardArea->raise();
    // With no board, m_boardStarted stays false, so a later call once the board exists still does
    // the first-time start; m_quickPanel is assumed to exist whenever m_board does.
    if (!m_board || m_boardStarted)
        return;
    // The first showing rolls out the quick entry with the session's lists
    // and loads the board, which starts the automatic refresh.
    m_boardStarted = true;
    m_quickPanel->reloadLists();
    m_quickPanel->openPinned();
    m_board->proc_ManualSearch();
}

bool Tfrm_Main::boardShown() const
{
    // False while the notice panel or the point of sale is the current page.
    return m_client->currentWidget() == m_boardArea;
}

void Tfrm_Main::setPosDatabase(pos::TmsDB *db)
{
    msDB = db;
    // Passing nullptr disables every point-of-sale menu entry and button again.
    for (QAction *action : std::as_const(m_posActions))
        action->setEnabled(db != nullptr);
    for (QPushButton *button : std::as_const(m_posButtons))
        button->setEnabled(db != nullptr);
}

// The counter's devices and the caller card's customer lookup open with the
// first window of the point of sale and stay for the program's life.
pos::PosDevices *Tfrm_Main::posDevices()
{
    // Null when there is no caller ID desk or no database; otherwise openPointOfSale is asked on
    // every call and the desk's devices are returned.
    if (!m_callerId || !msDB)
        return nullptr;
    m_callerId->openPointOfSale(*msDB, m_serialLinks, m_main.context().settings, qx::clock());
    return m_callerId->devices();
}

// The point of sale takes the client area's place of the board; a second
// request only brings it to the front.
void Tfrm_Main::openPos()
{
    if (!msDB)
        return;
    // The first request builds the window, hands it the devices and a member chooser, and links
    // its delivery and board requests; addWidget makes the stack its parent.
    if (!frmPOSMain) {
        frmPOSMain = new pos::TfrmPOSMain(m_main.context().session.user, *msDB, m_geocodingHttp, deployment());
        frmPOSMain->setDevices(posDevices());
        if (m_callerId)
            m_callerId->attachPointOfSale(frmPOSMain->controller());
        m_memberChooser = std::make_unique<pos::MemberListChooser>(m_main.context().session.user, *msDB, this);
        frmPOSMain->setMemberPicker(m_memberChooser.get());
        m_client->addWidget(frmPOSMain);
        connect(&frmPOSMain->controller(), &pos::PosMainController::deliveryRequested, this, [this](const QString &text) {
            // The quick entry may already be released by closeChildWindows, and then the text is
            // dropped.
            if (m_quickEntry)
                m_quickEntry->DeliveryRequest(text);
        });
        connect(&frmPOSMain->controller(), &pos::PosMainController::boardRequested, this, &Tfrm_Main::showBoard);
    }
    m_client->setCurrentWidget(frmPOSMain);
}

void Tfrm_Main::openPosSettings()
{
    if (!msDB)
        return;
    // Created once with the window as parent; later calls only show and raise it.
    if (!frmPosSet)
        frmPosSet = new pos::TfrmPosSet(m_main.context().session.user, *msDB, this);
    frmPosSet->show();
    frmPosSet->raise();
}

void Tfrm_Main::openSalesList()
{
    if (!msDB)
        return;
    // posDevices is asked on every call, but the devices reach the sales list only when it is
    // first created.
    pos::PosDevices *devices = posDevices();
    if (!frmOrderList)
        frmOrderList = new pos::TfrmOrderList(m_main.context().session.user, *msDB, devices, this);
    frmOrderList->show();
    frmOrderList->raise();
}

void Tfrm_Main::openMembers()
{
    if (!msDB)
        return;
    if (!frmMember) {
        frmMember = new pos::TfrmMember(m_main.context().session.user, *msDB, m_geocodingHttp, deployment(), this);
        connect(&frmMember->controller(), &pos::MemberController::deliveryRequested, this, [this](const QString &text) {
            if (m_quickEntry)
                m_quickEntry->DeliveryRequest(text);
        });
        connect(&frmMember->controller(), &pos::MemberController::boardRequested, this, &Tfrm_Main::showBoard);
    }
    frmMember->show();
    frmMember->raise();
}

void Tfrm_Main::closePos()
{
    // The caller ID desk drops its link to the point of sale before the windows are released; the
    // QPointer members turn null once deleteLater has run.
    if (m_callerId)
        m_callerId->closePointOfSale();
    for (QWidget *window : std::initializer_list<QWidget *>{frmPOSMain, frmPosSet, frmOrderList, frmMember})
        if (window)
            window->deleteLater();
}

void Tfrm_Main::closeChildWindows()
{
    // Without a board, createChildWindows never ran, so there is nothing to release.
    if (!m_board)
        return;
    // The timer is paused and taken from the checks first, so neither fires into a board that is
    // waiting to be deleted.
    m_board->pauseTimer();
    m_main.checks().setSearchTimer(nullptr);
    for (QObject *child : std::initializer_list<QObject *>{frm_JON, m_quickEntry, m_outboxSender, m_board, frmJON02,
                                                           m_waitingOrders, m_callerId, frmCIDPOPUP})
        if (child)
            child->deleteLater();
    // The map view and address finder are closed for good through ReusableWindow, not deleted
    // here.
    for (orderdesk::ReusableWindow *window : std::initializer_list<orderdesk::ReusableWindow *>{frmMapView, frmDaumZipcode})
        if (window)
            window->closeForGood();
}

void Tfrm_Main::terminate()
{
    // Queued, so the quit happens after the current call has returned to the event loop.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

orderdesk::TfrmMapView *Tfrm_Main::mapView() const
{
    return frmMapView;
}

orderdesk::TfrmDaumZipcode *Tfrm_Main::addressFinder() const
{
    return frmDaumZipcode;
}

CallerIdDesk *Tfrm_Main::callerId() const
{
    return m_callerId;
}

TfrmCIDPOPUP *Tfrm_Main::callerPopup() const
{
    return frmCIDPOPUP;
}

void Tfrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The address finder is made at the first show and kept for later shows.
    if (!frmDaumZipcode)
        frmDaumZipcode = new orderdesk::TfrmDaumZipcode(deployment(), this);
}

void Tfrm_Main::closeEvent(QCloseEvent *event)
{
    // FormClose runs before the event is accepted; this window never refuses a close.
    m_main.FormClose();
    event->accept();
}

} // namespace qx::store
