#pragma once
#include "gauges.h"
#include "core/envelopes.h"
#include "core/notice.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace qx {
class ProgramSounds;
class Requests;
struct TUSER_INFO;
class WebPoster;
} // namespace qx

namespace qx::store {

// Why a new delivery request was refused, in the order the gate checks.
// Unanswered: the server could not be asked, so nothing is known yet.
enum class GateRefusal { None, Closed, NoCallsLeft, NoCharge, NoAddress, Unanswered };

// The check every new request passes before it is sent.
class AcceptanceGate {
public:
    virtual ~AcceptanceGate() = default;
    // Stops at the first refusal; `address` is the request's first address field.
    virtual GateRefusal checkAcceptance(const QString &address) = 0;
};

// The surcharge settings of the store and its agency (OverTimeCheck).
struct SurchargeSettings {
    int fixed = 0;   // 1: the store takes the fixed-time surcharge
    int urgency = 0; // 2: both store and agency take the urgency surcharge
    QString stime;   // fixed window start hour
    QString etime;   // end hour
    QString stime2;  // start minute
    QString etime2;  // end minute
};

// The checks of the store main window that every new delivery request must
// pass and the gauges they fill: operating hours, call quota, prepaid charge,
// the agency's load state and the surcharges in force. The session's fields
// are read and written as the rest of the program expects. A read the server
// refuses is told through `notice`.
class BusinessChecks : public NoticeSource, public AcceptanceGate {
    Q_OBJECT
public:
    static constexpr int OverWorkIntervalMs = 10000;
    static constexpr int BlinkIntervalMs = 800;
    static constexpr double MinimumCharge = 5000;
    // The charge gauge warns below this many calls' worth at the store's fee.
    static constexpr int LowChargeCalls = 10;

    // `webBase`: the management web server ("http://host:port").
    BusinessChecks(TUSER_INFO &session, Requests &requests, ProgramSounds &sounds, WebPoster &web, QString webBase,
                   QObject *parent = nullptr);

    bool func_OperatingHour();
    int func_Callcount(const QString &id);
    void proc_RemainPay();
    void proc_DelayChk();
    QString func_DelayLoad();
    void proc_Delay_color();
    int OverTimeCheck(SurchargeSettings &settings);
    void proc_OverWork();

    // Operating hours, call quota, prepaid charge, address; a blank address
    // is refused even when the server could not be asked.
    GateRefusal checkAcceptance(const QString &address) override;
    // The quick entry's message for a refusal (information kind).
    static QString refusalMessage(GateRefusal refusal, const TUSER_INFO &session);

    // Timer ticks: the 10 s surcharge check and the 800 ms blink.
    void tmr_OverWorkTimer();
    void Timer1Timer() { proc_Delay_color(); }
    QTimer &tmr_OverWork() { return m_overWorkTimer; }
    QTimer &Timer1() { return m_blinkTimer; }

    // The order board's search timer, paused while the surcharge check runs.
    void setSearchTimer(QTimer *timer) { m_searchTimer = timer; }
    QTimer *searchTimer() const { return m_searchTimer; }
    // Runs `work` with the board's search timer stopped, then restores it.
    void withSearchPaused(const std::function<void()> &work);

    const StoreGauges &gauges() const { return m_gauges; }
    StoreGauges &gauges() { return m_gauges; }
    const QuickEntrySurcharges &quickEntrySurcharges() const { return m_quickEntry; }
    // Shows the charge gauge from the session's RemainPrice, with the calls
    // it still pays for when that is fewer than LowChargeCalls.
    void showRemainPrice();

    // The last agency load state read ("1", "2", "3" or other text).
    QString gStr_DelayCheck;

signals:
    void gaugesChanged();
    void quickEntryChanged();

private:
    void showCallCount();
    void showLoadState(const QString &status);
    void applyUrgency(int urgency);
    void applyFixed(bool on);
    void showQuickEntrySurcharges();
    void surchargesOff();
    // selectRecords, telling a refusal.
    AnswerRecords select(const QString &sql, const QString &userId = {}, bool *answered = nullptr);
    // select, noting a read that got no answer at all.
    AnswerRecords read(const QString &sql, const QString &userId = {});

    TUSER_INFO &m_session;
    Requests &m_requests;
    ProgramSounds &m_sounds;
    WebPoster &m_web;
    QString m_webBase;
    StoreGauges m_gauges;
    QuickEntrySurcharges m_quickEntry;
    QTimer m_overWorkTimer;
    QTimer m_blinkTimer;
    QPointer<QTimer> m_searchTimer;
    bool m_readUnanswered = false;
};

// "#,##0" money text of whole won.
QString moneyGaugeText(double won);

} // namespace qx::store
