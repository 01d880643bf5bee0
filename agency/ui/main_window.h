#pragma once
#include "agency/agency_main.h"
#include "agency/riders/dispatch_assist.h"
#include "agency/riders/rider_assignment.h"
#include "core/program_starter.h"
#include "core/box_close_timer.h"
#include "core/program_context.h"
#include "core/ui/window_closer.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qx {
class TfrmWeb;
}
namespace qx::orderdesk {
class TfrmJON02;
}

namespace qx::agency {

class BoardModel;
class TfrmRiderComplaint;
class TfrmRiderMonitoring2;
class TfrmRiderOperateState;
class TfrmSubAgent;
class BoardView;
class PasswordPanel;

// `Tfrm_Main` of the agency program: menus, the toolbar groups, the order
// board, the store line, the status bar and the password panel, a thin view
// over AgencyMain and its board.
class Tfrm_Main : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ToolbarHeight = 92;
    static constexpr int DetailedToolbarHeight = 112;

    Tfrm_Main(AgencyMain &controller, ProgramContext &context, QWidget *parent = nullptr);
    ~Tfrm_Main() override;

    // The menu entry's action: opens its page, or the password panel first.
    void openMenuPage(MenuPage page);
    // The popup menu as it is before it shows, rebuilt for the selected row.
    QMenu *preparePopup();
    // The store program's starter ("주문접수대행"); tests record the start.
    void setProgramStarter(ProgramStarter *starter) { m_starter = starter ? starter : &m_detachedStarter; }

    // The "업무" buttons' windows.
    void openStoreEntry();
    void openComplaints();
    void openRiderMap();
    void openOverview();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Entering the start date box holds the refresh.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widgets carry these names as object names; tests find them so.
    std::array<QCheckBox *, FilterItemCount> gcSearchTerm{}; // "gcSearchTerm0".., by filter item
    QPushButton *btnAllCheck = nullptr;
    QPushButton *btnReceiveList = nullptr;
    QDateEdit *dtSDate = nullptr;
    QDateEdit *dtEDate = nullptr;
    QLineEdit *edKeyword = nullptr;
    QComboBox *cbKeyStore = nullptr;
    std::array<QRadioButton *, 3> rgDelay{}; // "rgDelay0"..
    QCheckBox *chkMute = nullptr;
    QLabel *lbFooter = nullptr;
    QLabel *sp_Riders = nullptr;
    QLabel *sp_Msg = nullptr;
    std::array<QLabel *, 10> sp_Counters{}; // "sp_Counters0"..
    QLabel *sp_Clock = nullptr;
    QLabel *sp_Version = nullptr;
    QMenu *pmBoard = nullptr;
    QCheckBox *chkDetail = nullptr;
    QLabel *lbPay = nullptr;
    QLabel *lbStoreInfo = nullptr;
    QLabel *sp_Agency = nullptr;
    QWidget *pnlToolbar = nullptr;
    PasswordPanel *pnlPassword = nullptr;
    BoardView *sg_counsel = nullptr;
    QWidget *pnlNearby = nullptr;
    // Dispatcher assist: the nearest on-duty riders to the selected order's
    // store ("btnNearby0"..).
    QList<QPushButton *> nearbyButtons;
    // Child windows, each named as its member; the pages are found by type.
    QList<QPointer<TfrmWeb>> webWindows;
    QPointer<TfrmSubAgent> frmSubAgent;
    QPointer<TfrmRiderComplaint> frmRiderComplaint;
    QPointer<TfrmRiderMonitoring2> frmRiderMonitoring2;
    QPointer<TfrmRiderOperateState> frmRiderOperateState;

    void nameWidgets();
    void buildMenus();
    QWidget *buildToolbar();
    QWidget *buildFilterGroup();
    QWidget *buildSearchGroup();
    void buildStatusBar();
    void buildPopupMenu();
    QWidget *buildNearbyBar();
    void showNearbyRiders();
    void handTo(const QString &riderId);
    void wireController();
    void showPage(MenuPage page);
    void passwordConfirmed(const QString &typed);
    void syncFilterButtons();
    void syncCounters();
    void syncStores();
    void syncDates();
    void tickClock();
    void startupTimerFired();

    AgencyMain &m_main;
    ProgramContext &m_context;
    AgencyBoard &m_board;
    RiderAssignment m_assignment;
    DispatchAssist m_assist;
    DetachedProgramStarter m_detachedStarter;
    ProgramStarter *m_starter = &m_detachedStarter;
    BoardModel *m_model = nullptr;
    TopLevelWindowCloser m_windowCloser;
    AgencyBoxCloseTimer m_boxCloseTimer{m_windowCloser, m_context.settings};
    QTimer m_clockTimer;
    QPointer<orderdesk::TfrmJON02> frmJON02;
    QPlainTextEdit *cxMemo1 = nullptr;
    bool m_syncing = false;
    QAction *m_assign = nullptr, *m_change = nullptr, *m_cancelAssign = nullptr, *m_complete = nullptr,
            *m_cancel = nullptr;
};

} // namespace qx::agency
