#pragma once
#include "agency_session.h"
#include "board_rows.h"
#include "core/notice.h"
#include "core/settings.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <array>

namespace qx {
class Requests;
class WebPoster;
}

namespace qx::agency {

// Counters of the status panes: one per state 1..10 and all rows.
struct StateCounts {
    std::array<int, 10> perState{};
    int rows = 0;
    qint64 feeSum = 0;
};

// The selected row's values the popup menu acts on.
struct Selection {
    QString uid, state, riderId, storeId, agencyId, driverAgencyId;
    int stateCode = 0;
    QString storePosition; // "latitude,longitude" of the pickup
};

// The agency's order board without its widgets: the filter, the refresh
// pass with its change detection, the rows, sounds and waiting web orders,
// the row selection with the popup items, and the popup actions. What the
// dispatcher reads comes out as notices; the actions ask through the confirmer.
class AgencyBoard : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int SearchIntervalMs = 1500;
    static constexpr int QuietPassesPerMinute = 40;

    AgencyBoard(AgencySession session, Requests &requests, WebPoster &web, DeploymentSettings settings,
                Confirmer &confirmer, QObject *parent = nullptr);

    // The work day the main window set (proc_SetWorktime) and the range.
    void setWorkDay(const QDate &start, const QDate &end, const QString &openHour, const QString &closeHour);
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    QString workDate() const { return m_workDate; }
    void setStartDate(const QDate &date) { m_startDate = date; }
    void setEndDate(const QDate &date) { m_endDate = date; }
    bool automatic() const { return m_automatic; }

    // Filter controls.
    const std::array<bool, FilterItemCount> &ticked() const { return m_ticked; }
    bool allPressed() const { return m_allPressed; }
    bool receivePressed() const { return m_receivePressed; }
    // The start-up state: every item but "종료" and "취소", "전체" up.
    void resetFilter();
    void setItemTicked(int item, bool ticked);
    void pressAll();
    void pressReceiveList();
    // cbKeyStore: an empty COMID is the first entry ("******상점******").
    void chooseStore(const QString &storeId);
    QString storeFilter() const { return m_storeId; }
    void setKeyword(const QString &keyword) { m_keyword = keyword; }
    QString keyword() const { return m_keyword; }
    QString func_Chk_Status() const;
    void setMuted(bool muted) { m_muted = muted; }

    // The board query for the current range.
    QString boardQuery() const;

    // Refresh.
    void proc_ManualSearch();
    void proc_AutoSearch();
    bool func_order_check();
    void proc_load_Grid();
    // One tick of tmr_Search: sounds allowed, one pass.
    void tick();
    QTimer &searchTimer() { return tmr_Search; }
    // Handlers that send requests hold the timer and restore it afterwards.
    void holdTimer();
    void restoreTimer();

    const QList<BoardRow> &rows() const { return m_rows; }
    const StateCounts &counts() const { return m_counts; }
    // "전체:n", "보류:n" ... "문의:n".
    QStringList counterPanes() const;
    QString message() const { return m_message; }
    const QList<orderdesk::WaitingOrder> &waitingOrders() const { return m_waiting; }

    // Row click; false when no row has that UID.
    bool selectRow(const QString &uid);
    void clearSelection();
    const Selection &selection() const { return m_selection; }
    PopupItems popupItems() const { return m_popupItems; }

    // Popup menu actions on the selected row.
    void cancelAssignment(); // 배정취소
    void completeOrder();    // 완료처리
    void cancelOrder();      // 취소처리
    // The guarded change: true when the update was sent and taken.
    bool OrderChangeState(const QString &uid, const QString &code, const QString &oldCode);

signals:
    // The rows were loaded again (same UIDs or not).
    void rowsLoaded();
    // Only the elapsed columns of running rows changed (minute advance).
    void elapsedAdvanced();
    void countsChanged();
    // The state items or the two buttons changed.
    void filterChanged();
    void messageChanged(const QString &text);
    void soundRequested(int wave);
    void waitingOrdersChanged(const QList<orderdesk::WaitingOrder> &orders);
    void storeInfoRequested(const QString &storeName, const QString &storeId);
    // A row was chosen or the choice dropped.
    void selectionChanged();
    void webAnswered(const QString &answer);

private:
    struct Range {
        QString start, end;
    };
    Range range() const;
    QString boardQuery(const Range &range) const;
    QString signature(const Range &range) const;
    // The board query's pages into rows; false when a page failed.
    bool loadRows(const Range &range);
    bool insertPage(const QString &page);
    void insertRecord(const QStringList &record);
    void finishPass(bool loaded);
    void setMessage(const QString &text);
    bool confirmed(const QString &question) const;
    void post(const QString &path, const QList<QPair<QString, QString>> &fields);

    AgencySession m_session;
    Requests &m_requests;
    WebPoster &m_web;
    DeploymentSettings m_settings;
    Confirmer &m_confirmer;
    QTimer tmr_Search;
    int m_holds = 0;
    bool m_timerWasActive = false;

    QDate m_startDate, m_endDate;
    QString m_workDate, m_openHour = QStringLiteral("00"), m_closeHour = QStringLiteral("00");
    bool m_automatic = true;
    std::array<bool, FilterItemCount> m_ticked{};
    bool m_allPressed = false;
    bool m_receivePressed = false;
    QString m_storeId;
    QString m_keyword;
    bool m_muted = false;

    bool m_passRunning = false;
    bool m_reloadingDuplicates = false;
    bool m_suppressSounds = true;
    int m_quietPasses = 0;
    QString gs_olddata;
    QString gsCheck;
    LastSeenStates m_lastSeen;
    QStringList m_pendingSounds;
    QSet<QString> m_passUids;
    QList<BoardRow> m_rows;
    QList<BoardRow> m_loading;
    StateCounts m_counts;
    QList<orderdesk::WaitingOrder> m_waiting;
    QString m_message;

    Selection m_selection;
    QString m_previousStoreId;
    PopupItems m_popupItems;
};

} // namespace qx::agency
