#pragma once
#include "store/management_pages.h"
#include "store/store_main.h"

#include "orderdesk/geocoding.h"
#include "orderdesk/outbox_sender.h"
#include "pos/devices/serial_link.h"

#include "core/box_close_timer.h"
#include "core/ui/notice_boxes.h"
#include "core/ui/window_closer.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWebEngineView;

namespace qx::store {

class BoardController;
}
namespace qx::orderdesk {
class TfrmDaumZipcode;
class TfrmJON02;
class TfrmMapView;
class WaitingOrderPopup;
}
namespace qx::pos {
class MemberListChooser;
class PosDevices;
class TfrmMember;
class TfrmOrderList;
class TfrmPOSMain;
class TfrmPosSet;
class TmsDB;
}
namespace qx::store {
class QuickEntryController;
class QuickEntryPanel;
class Tfrm_JON;
class CallerIdDesk;
class TfrmCIDPOPUP;
struct CallerPopup;

// `Tfrm_Main`, the store program's main window: header buttons and gauges,
// the management-page menu, the status bar with clock and version, and the
// client area that holds the notice page or the order board. A thin view
// over StoreMain.
class Tfrm_Main : public QMainWindow, public StoreShell {
    Q_OBJECT
public:
    Tfrm_Main(ProgramContext &context, SoundPlayer &player, WebPoster &web, SystemClockSetter &clockSetter,
              QWidget *parent = nullptr);
    ~Tfrm_Main() override;

    StoreMain &controller() { return m_main; }

    // StoreShell
    void showLoginWindow(LoginController &login) override;
    bool logInAgain(LoginController &login, const QString &loginId) override;
    void runStartupLoad(const StartupLoadJob &job) override;
    void createChildWindows() override;
    void setBoardMute(bool muted) override;
    void showNotice(const QUrl &url) override;
    void showBoard() override;
    void openPos() override;
    void closePos() override;
    void closeChildWindows() override;
    void terminate() override;

    void openStorePage(StorePage page);
    bool boardShown() const;

    // The point of sale's database; its windows can be opened once it is set.
    void setPosDatabase(pos::TmsDB *db);
    // "기초관리": the point of sale's settings, created once.
    void openPosSettings();
    // "매출현황" / "매출조회": the sales list, with the card terminal when attached.
    void openSalesList();
    // "고객관리".
    void openMembers();

    orderdesk::TfrmMapView *mapView() const;
    orderdesk::TfrmDaumZipcode *addressFinder() const;
    CallerIdDesk *callerId() const;
    // How the counter's serial ports are opened (tests give their own).
    void setSerialLinkFactory(pos::SerialLinkFactory openLink) { m_serialLinks = std::move(openLink); }
    TfrmCIDPOPUP *callerPopup() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Labels of the header and the status bar.
    QLabel *lb_CompanyCash = nullptr;
    QLabel *lb_CallsLeft = nullptr;
    QLabel *lb_CallCount = nullptr;
    QLabel *lb_DelayCall = nullptr;
    QLabel *lbDelayStatus = nullptr;
    QLabel *lbOverTime = nullptr;
    QLabel *lbOverTime2 = nullptr;
    QLabel *sp_AgencyComName = nullptr;
    QLabel *sp_LimiteDay = nullptr;
    QLabel *sp_Msg = nullptr;
    QLabel *sp_StoreId = nullptr;
    QLabel *sp_Clock = nullptr;
    QLabel *sp_Version = nullptr;

    void buildMenus();
    QWidget *buildHeader();
    QWidget *buildClientArea();
    void buildStatusBar();
    void applyGauges();
    void applyStatus();
    void tickClock();
    void showCallerPopup(const CallerPopup &popup);
    void createOutbox(ProgramContext &context);
    // The deployment settings as the settings file holds them now.
    DeploymentSettings deployment() const { return DeploymentSettings::load(m_main.context().settings); }
    pos::PosDevices *posDevices();

    StoreMain m_main;
    TopLevelWindowCloser m_windowCloser;
    StoreBoxCloseTimer m_boxCloseTimer{m_windowCloser};
    QTimer m_clockTimer;
    QStackedWidget *m_client = nullptr;
    QWidget *pnlMain = nullptr;
    QWebEngineView *EmbeddedWB1 = nullptr;
    QWidget *m_boardArea = nullptr;
    // The order board with its quick entry, created after the start-up load.
    orderdesk::NetworkHttpGetter m_geocodingHttp;
    // Closing may come while one of them still waits for an answer further
    // down the stack: they are released with deleteLater, never deleted in place.
    QPointer<BoardController> m_board;
    BoxConfirmer m_confirmer;
    QPointer<QuickEntryController> m_quickEntry;
    // The outbox of delivery requests beside the settings, and its sender;
    // the sender goes after the quick entry that hands it requests.
    std::unique_ptr<orderdesk::RequestOutbox> m_outbox;
    std::unique_ptr<orderdesk::OutboxGate> m_outboxGate;
    QPointer<orderdesk::OutboxSender> m_outboxSender;
    QPointer<Tfrm_JON> frm_JON;
    QPointer<QuickEntryPanel> m_quickPanel;
    // The delivery-app order window fed by the board's waiting orders.
    QPointer<orderdesk::WaitingOrderPopup> m_waitingOrders;
    QPointer<orderdesk::TfrmJON02> frmJON02;
    // The reusable map search and address finder windows of the program.
    QPointer<orderdesk::TfrmMapView> frmMapView;
    QPointer<orderdesk::TfrmDaumZipcode> frmDaumZipcode;
    bool m_boardStarted = false;
    // Caller ID, from the relay and (with the point of sale) the serial unit;
    // its pop-up is created at the first call and kept.
    QPointer<CallerIdDesk> m_callerId;
    QPointer<TfrmCIDPOPUP> frmCIDPOPUP;
    QList<QAction *> m_posActions;
    QList<QPushButton *> m_posButtons;
    // The point of sale: its database and its two windows.
    pos::TmsDB *msDB = nullptr;
    pos::SerialLinkFactory m_serialLinks = pos::qtSerialLinkFactory();
    QPointer<pos::TfrmPOSMain> frmPOSMain;
    QPointer<pos::TfrmPosSet> frmPosSet;
    QPointer<pos::TfrmOrderList> frmOrderList;
    QPointer<pos::TfrmMember> frmMember;
    std::unique_ptr<pos::MemberListChooser> m_memberChooser;
};

} // namespace qx::store
