#pragma once
#include "core/settings.h"
#include "core/statements/order_states.h"
#include "orderdesk/waiting_order.h"

#include <QByteArray>
#include <QList>
#include "core/notice.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

namespace qx {
class Requests;
}

namespace qx::orderdesk {

// Which program the popup serves: the store's delivery-app orders or the
// agency's shopping-mall orders.
enum class PopupProgram { Store, Agency };

// The program's HTTP client: posts `form` url-encoded to `url`, returns the
// answer body, or nothing when the post failed.
using FormPost = std::function<std::optional<QByteArray>(const QUrl &url, const QByteArray &form)>;

// The read-only fields of the selected order, formatted for display.
struct PopupFields {
    QString tel, customer, addr1, addr3, addr4, addr5, distance, deliveryFee, goods, charge, memo;
};

// The waiting-order popup `TfrmJON02` without its widgets: one tab per
// waiting order, the fields of the selected one, and the guarded state change
// of its accept and cancel buttons.
class WaitingOrderPopup : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int StoreAcceptState = statements::StateAccepted;
    static constexpr int DefaultAgencyAcceptState = statements::StateOnHold;
    static constexpr int RejectState = statements::StateCancelled;
    static constexpr int ReminderMs = 3000;
    static constexpr int ReminderSound = 8;

    WaitingOrderPopup(PopupProgram program, DeploymentSettings settings, Requests &requests, QObject *parent = nullptr);

    PopupProgram program() const { return m_program; }
    QString caption() const;
    // "주소" for the store, "출발지" for the agency, which also shows "도착지".
    QString addressCaption() const;
    bool showsDestination() const { return m_program == PopupProgram::Agency; }

    // The accept button's target state: 4 for the store; for the agency its
    // ONLINE_ACCEPT, set by the main window at start.
    int acceptState() const { return m_acceptState; }
    void setAcceptState(int state) { m_acceptState = state; }
    // ONLINE_ACCEPT as a state: 2 when it is not a number.
    static int onlineAcceptState(const QString &onlineAccept);

    // The board's hand-over: one tab per order in list order, the first one
    // selected; shown when any order waits, hidden otherwise.
    void setWaitingOrders(const QList<WaitingOrder> &orders);
    const QList<WaitingOrder> &waitingOrders() const { return m_orders; }
    QStringList tabCaptions() const;
    int currentIndex() const { return m_current; }
    PopupFields fields() const { return m_fields; }
    bool visible() const { return m_visible; }

    // cxTabControl1Change: the fields follow the selected tab.
    void selectTab(int index);
    // btnCashClick / btnCloseClick.
    void acceptClick() { buttonClick(m_acceptState); }
    void rejectClick() { buttonClick(RejectState); }

    // Moves a waiting order to `code` when it is still waiting; true when the
    // order was changed and its tab removed.
    bool OrderChangeState(const QString &uid, int code);
    // Agency: tells the management web server about the new state.
    void OrderCancelPost(const QString &uid, int state);

    // The view calls this when the popup appears; Timer1 repeats the sound once.
    void popupShown();
    void Timer1Timer();
    QTimer &reminderTimer() { return Timer1; }
    // The window was closed (by the user, which only hides it, or for good).
    void popupClosed();

    // The agency's HTTP client (a seam with an answer, not a notification).
    FormPost postForm;

signals:
    // Tabs, selection or fields changed.
    void changed();
    void visibilityRequested(bool visible);
    void soundRequested(int wave);
    // The board reloads (proc_ManualSearch).
    void boardReloadRequested();
    // The web server's answer to a post, for the agency's memo (cxMemo1).
    void postAnswered(const QString &answer);

private:
    void buttonClick(int code);
    bool stillWaiting(const QString &uid);
    void removeOrder(int index);
    void showFieldsOf(int index);
    void setVisible(bool visible);

    PopupProgram m_program;
    DeploymentSettings m_settings;
    Requests &m_requests; // the state check before a change
    int m_acceptState;
    QList<WaitingOrder> m_orders;
    int m_current = -1;
    PopupFields m_fields;
    bool m_visible = false;
    QTimer Timer1;
};

} // namespace qx::orderdesk
