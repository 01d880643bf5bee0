#pragma once
#include "board_layout.h"
#include "board_rows.h"
#include "core/notice.h"
#include "core/session.h"
#include "orderdesk/order_record.h"
#include "orderdesk/waiting_order.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <array>
#include <optional>

namespace qx {
class Requests;
}

namespace qx::store {

// A waiting order (state 1) handed to the delivery-app order window.
using WaitingOrder = orderdesk::WaitingOrder;

// Counters of the status panes.
struct BoardCounts {
    std::array<int, orderdesk::StateCount> perState{};
    int rows = 0;
    qint64 finishedFees = 0;
};

// The order board `Tfrm_JON` without its widgets: the filter state, the
// refresh timer's duties, the loads and the row rules, cancel and settlement.
// It reads the store's ID, name and the agency's operating hours from the
// session as they are at each step (the gates reload the hours), and writes
// the operating day's date (`OSDate`) back. What the clerk reads comes out
// as notices; cancel and settlement ask through the confirmer.
class BoardController : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int SearchIntervalMs = 1500;
    static constexpr int QuietStepsPerMinute = 40;
    static constexpr int DelayCheckEveryTicks = 5;
    static constexpr int WorktimeEveryTicks = 10;

    BoardController(TUSER_INFO &session, Requests &requests, Confirmer &confirmer, QObject *parent = nullptr);

    // Filter bar
    std::array<bool, orderdesk::StateCount> stateToggles{};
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

    // The order last clicked (`GT_OrderInfo`), kept by UID across reloads.
    void selectOrder(const QString &uid) { m_selectedUid = uid, m_selectedKey.clear(); }
    // A click on rows()[row]: an order, or a request in the outbox.
    void selectRow(int row);
    // The requests of the desk's outbox, listed above the orders.
    void showOutbox(const QList<orderdesk::OutboxEntry> &entries);
    QString selectedUid() const { return m_selectedUid; }
    // The row of an order in rows(), or -1.
    int rowOf(const QString &uid) const;

    // Actions
    // "선택취소": cancels the selected order; refused when none is selected
    // or it is no longer listed. A request of the outbox is cancelled on the
    // desk (outboxCancelRequested): it never reached the server.
    bool cancelSelected();
    bool settle(int row);

    const QList<BoardRow> &rows() const { return m_rows; }
    const BoardCounts &counts() const { return m_counts; }
    QStringList statusPanes() const;
    QString messagePane() const { return m_message; }
    const QList<WaitingOrder> &waitingOrders() const { return m_waiting; }
    QString osDate() const { return m_osDate; }
    QString storeName() const { return m_session.StoreName; }

signals:
    // A full load replaces every row: the rows change between the two.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    // A quiet minute went by: the elapsed columns of running rows changed.
    void elapsedAdvanced();
    void panesChanged();
    void messageChanged(const QString &text);
    // The operating day moved the date and hour filters.
    void periodChanged();
    void soundRequested(int wave);
    // Every 5th tick: the main window's load-state check (proc_DelayChk).
    void delayCheckDue();
    void waitingOrdersChanged(const QList<qx::orderdesk::WaitingOrder> &orders);
    void outboxCancelRequested(const QString &requestKey);

private:
    // One refresh step without restarting the timer.
    void refresh();
    bool fullLoad(const QString &start, const QString &end, bool timerDriven);
    // Reads every page into `loaded`; false when the answer is missing or unusable.
    bool readPages(const QStringList &pages, QList<BoardRow> &loaded, bool timerDriven);
    void addRecord(const QStringList &record, const QDateTime &arrivedAt, bool timerDriven, QList<BoardRow> &loaded);
    BoardFilter currentFilter() const;
    void setMessage(const QString &text);
    void forgetLoad();
    // What a manual search forgets: the last load and the orders seen.
    void startOver();
    bool askCancel(const BoardRow &row);
    void setRows(QList<BoardRow> orders);
    enum class StateRead { Read, NoAnswer, Failed };
    StateRead readState(const QString &uid, QString &state);

    TUSER_INFO &m_session;
    Requests &m_requests;
    Confirmer &m_confirmer;
    QTimer tmr_Search;
    bool m_automatic = true;
    bool m_progressOnly = false;
    bool m_timerDriven = false; // iOrderType 0: sounds play
    bool m_duplicateRetried = false;
    std::optional<std::array<bool, orderdesk::StateCount>> m_savedToggles; // gs_PrivCheck
    int m_tickCount = 0;
    int m_quietSteps = 0;
    QString m_osDate;
    QString m_selectedUid;
    QString m_selectedKey; // a request of the outbox
    int m_outboxRows = 0; // the first rows of m_rows
    QString m_lastChangeCheck; // gs_olddata
    QString m_loadedSignature; // gsCheck
    QList<BoardRow> m_rows;
    BoardCounts m_counts;
    OrderMemory m_memory;
    QStringList m_soundQueue; // slPlay
    QSet<QString> m_loadedUids; // scb_AllList
    QList<WaitingOrder> m_waiting;
    QString m_message;
};

} // namespace qx::store
