#pragma once
#include "board_layout.h"
#include "board_rows.h"
#include "orderdesk/waiting_order.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <array>
#include <functional>

namespace qx::store {

// The store's session values the board reads.
struct BoardSession {
    QString storeId;
    QString storeName;
    QString openHour = QStringLiteral("00");
    QString openMinute = QStringLiteral("00");
    QString closeHour = QStringLiteral("00");
    QString closeMinute = QStringLiteral("00");
};

// A waiting order (state 1) handed to the delivery-app order window.
using WaitingOrder = orderdesk::WaitingOrder;

// Counters of the status panes.
struct BoardCounts {
    std::array<int, 10> perState{};
    int rows = 0;
    qint64 finishedFees = 0;
};

// The order board `Tfrm_JON` without its widgets: the filter state, the
// refresh timer's duties, the loads and the row rules, cancel and settlement.
class BoardController : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchIntervalMs = 1500;
    static constexpr int QuietStepsPerMinute = 40;

    explicit BoardController(BoardSession session, QObject *parent = nullptr);

    // Filter bar
    std::array<bool, 10> stateToggles{};
    bool allStates = true;
    bool cash = true;
    bool card = true;
    bool online = true;
    QString destinationFilter;
    QString phoneFilter;
    QString riderFilter;
    QDate startDate;
    QDate endDate;
    int startHour = 0;
    int endHour = 23;

    void setAllStates(bool pressed);
    void setStateToggle(int state, bool down);
    void setProgressOnly(bool on);
    bool progressOnly() const { return m_progressOnly; }
    void setAutomatic(bool automatic);
    bool automatic() const { return m_automatic; }
    void setMuted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }
    // The 31-day rule; false (and the date reset to today) when refused.
    bool acceptStartDate(const QDate &date);
    void choosePeriod(bool yesterday);

    QString filterSignature() const;

    // Refresh
    void proc_SetWorktime();
    void proc_AutoSearch();
    void proc_ManualSearch();
    void proc_load_Grid();
    void tick(); // one tick of tmr_Search
    QTimer &searchTimer() { return tmr_Search; }
    void pauseTimer();
    void resumeTimer();

    // Actions
    bool cancelOrder(int row);
    bool settle(int row);

    const QList<BoardRow> &rows() const { return m_rows; }
    const BoardCounts &counts() const { return m_counts; }
    QStringList statusPanes() const;
    QString messagePane() const { return m_message; }
    const QList<WaitingOrder> &waitingOrders() const { return m_waiting; }
    QString osDate() const { return m_osDate; }
    QString storeName() const { return m_session.storeName; }

    // Seams to the program.
    std::function<void(int wave)> playSound;
    std::function<void()> delayCheck;               // the main window's proc_DelayChk
    std::function<void(const QList<WaitingOrder> &)> waitingOrdersChanged;

signals:
    void rowsReset();
    void rowChanged(int row);
    void panesChanged();
    void messageChanged(const QString &text);

private:
    bool fullLoad(const QString &start, const QString &end, bool timerDriven);
    void addRecord(const QStringList &record, const QDateTime &arrivedAt, bool timerDriven);
    BoardFilter currentFilter() const;
    void setMessage(const QString &text);
    void forgetLoad();
    bool readState(const QString &uid, QString &state);

    BoardSession m_session;
    QTimer tmr_Search;
    bool m_automatic = true;
    bool m_muted = false;
    bool m_progressOnly = false;
    bool m_timerDriven = false; // iOrderType 0: sounds play
    std::optional<std::array<bool, 10>> m_savedToggles; // gs_PrivCheck
    int m_tickCount = 0;
    int m_quietSteps = 0;
    QString m_osDate;
    QString gs_olddata;
    QStringList gsl_OldData;
    QString gsCheck;
    QList<BoardRow> m_rows;
    BoardCounts m_counts;
    OrderMemory m_memory;
    QStringList slPlay;
    QSet<QString> scb_AllList;
    QList<WaitingOrder> m_waiting;
    QString m_message;
};

} // namespace qx::store
