/*
 * Drives the store's order board. A timer calls tick(), which runs refresh(). refresh() asks the
 * server for the store's change-check answer and reloads the whole board only when the filter or
 * period has changed, the answer is empty, or it differs from the last one. A full load reads
 * paged answers, filters each record, counts it per state, queues sounds and builds rows. Those
 * rows replace the order rows, which sit after the m_outboxRows outbox entries kept at the front.
 * Cancel and settle pause the timer while they wait on the clerk or the server.
 */
#include "board_controller.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/text.h"
#include "core/money.h"
#include "orderdesk/order_record.h"
#include "core/time_window.h"
#include "core/statements/store_statements.h"

#include <QPointer>
#include <algorithm>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

// The status pane of a state: its name, except that finished orders count as "종료".
QString paneCaption(int state)
{
    // For example, StateFinished shows as "종료:" and every other state as its store name followed
    // by a colon.
    return (state == od::StateFinished ? QStringLiteral("종료") : od::storeStateName(state)) + QLatin1Char(':');
}

} // namespace

BoardController::BoardController(TUSER_INFO &session, Requests &requests, Confirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_requests(requests)
    , m_confirmer(confirmer)
{
    stateToggles.fill(true);
    tmr_Search.setInterval(SearchIntervalMs);
    connect(&tmr_Search, &QTimer::timeout, this, &BoardController::tick);
    proc_SetWorktime();
}

void BoardController::setAllStates(bool pressed)
{
    allStates = pressed;
    if (pressed)
        stateToggles.fill(true);
    else
        std::fill(stateToggles.begin() + 1, stateToggles.end(), false);
    m_progressOnly = false;
}

void BoardController::setStateToggle(int state, bool down)
{
    // States are 1-based, from 1 to StateCount, and are stored at index state-1. Out-of-range
    // states are ignored.
    if (state < 1 || state > od::StateCount)
        return;
    stateToggles[state - 1] = down;
    allStates = std::all_of(stateToggles.begin(), stateToggles.end(), [](bool on) { return on; });
}

void BoardController::setProgressOnly(bool on)
{
    if (on) {
        m_savedToggles = stateToggles;
        for (int i = 0; i < od::StateCount; ++i)
            stateToggles[i] = i < od::StateFinished - 1;
    } else {
        // Restores the toggles saved on entering progress-only mode, or turns all of them on if
        // none were saved.
        if (m_savedToggles)
            stateToggles = *m_savedToggles;
        else
            stateToggles.fill(true);
        m_savedToggles.reset();
    }
    m_progressOnly = on;
    allStates = std::all_of(stateToggles.begin(), stateToggles.end(), [](bool down) { return down; });
    proc_ManualSearch();
}

void BoardController::setAutomatic(bool automatic)
{
    m_automatic = automatic;
    if (automatic) {
        proc_SetWorktime();
        proc_ManualSearch();
    } else {
        // Turning automatic off only stops the timer. Turning it on resets the period to the
        // operating day, and the reload restarts the timer through resumeTimer.
        tmr_Search.stop();
    }
}

bool BoardController::acceptStartDate(const QDate &date)
{
    const QDate today = clock().now().date();
    // The load is forgotten so the next refresh reloads. The timer is stopped here and not
    // restarted.
    forgetLoad();
    tmr_Search.stop();
    // A date 32 or more days back is refused and startDate is reset to today; 31 days back is
    // still accepted.
    if (date < today.addDays(-31)) {
        tell(QStringLiteral("과거건은 과거내역에서 조회하세요"));
        startDate = today;
        return false;
    }
    startDate = date;
    return true;
}

void BoardController::choosePeriod(bool yesterday)
{
    proc_SetWorktime();
    if (yesterday) {
        // Both ends move back a day and the hours stay as computed. refresh then finds startDate
        // differs from m_osDate, turns automatic off, and the timer does not resume.
        startDate = startDate.addDays(-1);
        endDate = endDate.addDays(-1);
    }
    proc_ManualSearch();
}

QString BoardController::filterSignature() const
{
    // "A" when every state is on; otherwise one '1' or '0' per state. The signature becomes part
    // of the reload key in refresh.
    if (allStates)
        return QStringLiteral("A");
    QString signature;
    for (bool down : stateToggles)
        signature += down ? QLatin1Char('1') : QLatin1Char('0');
    return signature;
}

void BoardController::proc_SetWorktime()
{
    // The operating day: the agency's opening to closing time around now.
    const QDateTime now = clock().now();
    const QString &openHour = m_session.AgencyOperatingSHour;
    const QString &closeHour = m_session.AgencyOperatingEHour;
    // The last argument compares the two hour texts as strings. If placeWindow gives no window,
    // the whole current day from 00:00 to 23:59 is used.
    const TimeWindow window = placeWindow(now, openHour, m_session.AgencyOperatingSHour2, closeHour,
                                          m_session.AgencyOperatingEHour2, openHour > closeHour)
                                  .value_or(TimeWindow{QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date(), QTime(23, 59))});
    startDate = window.start.date();
    endDate = window.end.date();
    startHour = window.start.time().hour();
    endHour = window.end.time().hour();
    // m_osDate is the operating day's start date. It is also written into the session and checked
    // by refresh to decide whether the board refreshes itself.
    m_osDate = startDate.toString(QStringLiteral("yyyy-MM-dd"));
    m_session.OSDate = m_osDate;
    emit periodChanged();
}

void BoardController::forgetLoad()
{
    m_lastChangeCheck.clear();
}

void BoardController::proc_AutoSearch()
{
    refresh();
    resumeTimer();
}

void BoardController::refresh()
{
    // The board refreshes itself only while it shows the operating day. Any other start date
    // switches automatic off.
    m_automatic = startDate.toString(QStringLiteral("yyyy-MM-dd")) == m_osDate;
    // For example, startHour 9 and endHour 23 give "… 09:00:00" and "… 23:59:59".
    const QString start = startDate.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:00:00").arg(startHour, 2, 10, QLatin1Char('0'));
    const QString end = endDate.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:59:59").arg(endHour, 2, 10, QLatin1Char('0'));
    const QString signature = filterSignature() + start + end;
    if (signature != m_loadedSignature)
        forgetLoad();

    const QString answer = m_requests.select(fillSqlTexts(statements::StoreChangeCheck.text(), {m_session.StoreID}));
    // An empty answer always triggers a reload.
    if (answer.isEmpty() || answer != m_lastChangeCheck) {
        m_lastChangeCheck = answer;
        m_loadedSignature = signature;
        // A load that did not arrive whole is asked again at the next step,
        // whether or not the counters move in between.
        if (!fullLoad(start, end, m_timerDriven))
            forgetLoad();
    } else if (++m_quietSteps >= QuietStepsPerMinute) {
        proc_load_Grid();
        m_quietSteps = 0;
    }
}

bool BoardController::fullLoad(const QString &start, const QString &end, bool timerDriven)
{
    m_quietSteps = 0;
    m_soundQueue.clear();
    QList<BoardRow> loaded;
    const QStringList pages =
        m_requests.selectPages(fillSqlTexts(statements::StoreBoard.text(), {m_session.StoreID, start, end}), TIMEOUT_BOARD_MS);
    const bool complete = readPages(pages, loaded, timerDriven);
    // Newest first by numeric uid. A non-numeric uid converts to 0 and sorts last.
    std::sort(loaded.begin(), loaded.end(),
              [](const BoardRow &a, const BoardRow &b) { return a.uid.toLongLong() > b.uid.toLongLong(); });

    setRows(std::move(loaded));
    setMessage(complete ? QString() : LoadFailedStatus);
    emit panesChanged();

    // Sounds play only for a timer-driven load. startOver clears m_timerDriven, so a manual reload
    // stays silent.
    if (timerDriven)
        for (const QString &wave : std::as_const(m_soundQueue))
            emit soundRequested(wave.toInt());
    m_soundQueue.clear();
    emit waitingOrdersChanged(m_waiting);

    // m_rows minus the outbox rows is the number of loaded rows. If it differs from the distinct
    // uid count, an order came twice; for example, 10 rows with 9 uids.
    if (m_loadedUids.size() == m_rows.size() - m_outboxRows) {
        m_duplicateRetried = false;
        return complete;
    }
    // The answer listed an order twice: read it again once; a second such
    // answer is shown as it came rather than reloading without end.
    if (m_duplicateRetried) {
        Log(QStringLiteral("Jon[proc_AutoSearch]ERR:duplicate rows in the board answer, %1 rows for %2 orders")
                .arg(m_rows.size() - m_outboxRows)
                .arg(m_loadedUids.size()));
        m_duplicateRetried = false;
        return complete;
    }
    m_duplicateRetried = true;
    // The retry starts over, so it plays no sounds. It returns true so the caller does not undo
    // the change check the retried refresh has just stored.
    startOver();
    refresh();
    return true;
}

bool BoardController::readPages(const QStringList &pages, QList<BoardRow> &loaded, bool timerDriven)
{
    // Counts are reset before anything is read. An empty page list counts as a failed load.
    m_counts = {};
    m_loadedUids.clear();
    m_waiting.clear();
    if (pages.isEmpty())
        return false;
    int pageCount = 1;
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages[i];
        const AnswerPage answer = readAnswerPage(page);
        // The expected page count is taken from the last page read and checked after the loop.
        pageCount = answer.pageCount;
        setMessage(QStringLiteral("로드중[ %1 / %2 ]").arg(i + 1).arg(answer.pageCount));
        if (!answer.isXml()) {
            // A non-blank page that is not XML is saved as sList.xml beside the log for
            // inspection.
            if (!page.trimmed().isEmpty())
                dumpBesideLog(QStringLiteral("sList.xml"), page.toUtf8());
            Log(QStringLiteral("XML PARSING ERROR"));
            return false;
        }
        if (!answer.succeeded()) {
            // The server's error code is what the clerk reads.
            emit notice(Notice{MessageKind::Error, answer.error, answer.error});
            return false;
        }
        const QDateTime arrivedAt = clock().now();
        for (const QString &record : answer.records)
            addRecord(GetTextSeperation(RecordSeparator, record), arrivedAt, timerDriven, loaded);
    }
    // Fewer pages than announced marks the load incomplete, but the rows already read are still
    // shown.
    if (pages.size() < pageCount) {
        Log(QStringLiteral("Jon[proc_AutoSearch]ERR:%1 of %2 pages arrived").arg(pages.size()).arg(pageCount));
        return false;
    }
    return true;
}

void BoardController::addRecord(const QStringList &record, const QDateTime &arrivedAt, bool timerDriven,
                                QList<BoardRow> &loaded)
{
    // Filtered records are skipped before counting, so the panes count only shown rows.
    if (!passesFilter(record, currentFilter()))
        return;
    const BoardRow row = buildRow(record, arrivedAt);
    if (row.state == od::StateWaiting)
        m_waiting << WaitingOrder{row.uid, row.customerPhone, record.value(F_CUSTOMER), record.value(F_ADDR),
                                  record.value(F_ADDR2), record.value(F_LENGTH), record.value(F_DELIVERY_FEE),
                                  record.value(F_PRODUCT), record.value(F_PRODUCT_FEE), record.value(F_MEMO)};
    // A state outside 1..StateCount still counts toward the total, but toward no state pane.
    if (row.state >= 1 && row.state <= od::StateCount)
        ++m_counts.perState[row.state - 1];
    ++m_counts.rows;
    if (row.state == od::StateFinished)
        m_counts.finishedFees += row.deliveryFee;

    const QStringList sounds = m_memory.observe(row);
    if (timerDriven)
        for (const QString &sound : sounds)
            if (!m_soundQueue.contains(sound))
                m_soundQueue.insert(std::lower_bound(m_soundQueue.begin(), m_soundQueue.end(), sound), sound);
    m_loadedUids.insert(row.uid);
    loaded << row;
}

BoardFilter BoardController::currentFilter() const
{
    BoardFilter filter;
    filter.states = filterSignature();
    filter.cash = cash;
    filter.card = card;
    filter.online = online;
    filter.destination = destinationFilter.trimmed();
    filter.customerPhone = phoneFilter.trimmed();
    filter.rider = riderFilter.trimmed();
    return filter;
}

void BoardController::startOver()
{
    forgetLoad();
    m_memory.clear();
    m_timerDriven = false;
    emit waitingOrdersChanged({});
}

void BoardController::proc_ManualSearch()
{
    startOver();
    proc_AutoSearch();
}

void BoardController::proc_load_Grid()
{
    for (BoardRow &row : m_rows)
        advanceMinute(row);
    emit elapsedAdvanced();
}

void BoardController::tick()
{
    const TimerNoticeScope scope(QStringLiteral("board"));
    ++m_tickCount;
    tmr_Search.stop();
    m_timerDriven = true;
    refresh();
    if (m_tickCount % DelayCheckEveryTicks == 0) {
        // The check posts to the web server and waits; the window may be
        // closed meanwhile, and this board with it.
        const QPointer<BoardController> self(this);
        // A slot may delete this board during the emit. If it did, self is null and the method
        // returns without touching any member.
        emit delayCheckDue();
        if (!self)
            return;
    }
    // Resetting the counter also restarts the delay-check cycle counted with the modulus above.
    if (m_tickCount >= WorktimeEveryTicks) {
        m_tickCount = 0;
        proc_SetWorktime();
    }
    // The timer was stopped during the refresh, so the next interval counts from its end. It
    // restarts only when automatic.
    resumeTimer();
}

void BoardController::pauseTimer()
{
    tmr_Search.stop();
}

void BoardController::resumeTimer()
{
    if (m_automatic)
        tmr_Search.start();
}

int BoardController::rowOf(const QString &uid) const
{
    if (uid.isEmpty()) // the outbox's requests have none
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].uid == uid)
            return i;
    return -1;
}

BoardController::StateRead BoardController::readState(const QString &uid, QString &state)
{
    const std::optional<QString> sql = od::stateSelectStatement(uid);
    // A uid with no state statement counts as Failed.
    if (!sql)
        return StateRead::Failed;
    const QString page = m_requests.select(*sql);
    // A blank answer is NoAnswer; cancelSelected still lets the cancel go ahead on it.
    if (page.trimmed().isEmpty())
        return StateRead::NoAnswer;
    const AnswerRecords answer = readAnswer({page});
    // The check is part of a change: an unreadable answer fails like one.
    if (!reportStatement(answer))
        return StateRead::Failed;
    // An empty result gives an empty state string.
    state = answer->isEmpty() ? QString() : answer->first().value(0);
    return StateRead::Read;
}

void BoardController::setRows(QList<BoardRow> orders)
{
    emit rowsAboutToBeReset();
    // The outbox rows stay at the front and only the order rows after them are replaced.
    m_rows = m_rows.mid(0, m_outboxRows) + orders;
    emit rowsReset();
}

void BoardController::showOutbox(const QList<od::OutboxEntry> &entries)
{
    QList<BoardRow> rows;
    for (const od::OutboxEntry &entry : entries)
        rows << outboxRow(entry);
    emit rowsAboutToBeReset();
    // Replaces only the outbox block and keeps the order rows after it.
    m_rows = rows + m_rows.mid(m_outboxRows);
    m_outboxRows = int(rows.size());
    emit rowsReset();
}

void BoardController::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_selectedUid = m_rows[row].uid;
    m_selectedKey = m_rows[row].requestKey;
}

bool BoardController::askCancel(const BoardRow &row)
{
    const QString question = QStringLiteral("고객:[") + row.customerPhone + QStringLiteral("]상품:[")
        + row.record.value(F_PRODUCT) + QStringLiteral("]\n오더를 취소하시겠습니까?");
    return m_confirmer.confirm(MessageKind::Question, question);
}

bool BoardController::cancelSelected()
{
    // A selected request key means an outbox row. Only the outbox block is searched, and the
    // cancel is emitted rather than run here.
    if (!m_selectedKey.isEmpty()) {
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cbegin() + m_outboxRows,
                                      [this](const BoardRow &r) { return r.requestKey == m_selectedKey; });
        if (row == m_rows.cbegin() + m_outboxRows || !askCancel(*row))
            return false;
        emit outboxCancelRequested(m_selectedKey);
        return true;
    }
    const int rowIndex = rowOf(m_selectedUid);
    const std::optional<QString> statement = od::storeCancelStatement(m_selectedUid);
    if (rowIndex < 0 || !statement) {
        Log(QStringLiteral("func_Order_Cancel[JON]:Uid:") + m_selectedUid);
        return false;
    }
    const BoardRow &row = m_rows[rowIndex];
    pauseTimer();
    bool cancelled = false;
    if (askCancel(row)) {
        QString state;
        // Only a check that got no answer at all lets the cancel go on; a
        // refused or unreadable check stops it.
        const StateRead read = readState(m_selectedUid, state);
        // A state code at or past StateAssigned is refused with a message, and cancelled stays
        // false.
        if (read == StateRead::Read && od::stateCodeOf(state) >= od::StateAssigned) {
            tell(QStringLiteral("접수상태가 아닙니다."), MessageKind::Error);
        } else if (read != StateRead::Failed && reportStatement(runStatement(m_requests, *statement, KEY_STORE_ORDER))) {
            cancelled = true;
            emit soundRequested(2);
            proc_ManualSearch();
        }
    }
    // The timer resumes whether the clerk declined, was refused, or cancelled.
    resumeTimer();
    return cancelled;
}

bool BoardController::settle(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return false;
    BoardRow &row = m_rows[rowIndex];
    // A settlement text with no step returns false without asking the clerk.
    const std::optional<od::SettlementStep> step = od::settlementStepFor(row.settlement);
    const std::optional<QString> statement = step ? od::settlementStatement(step->buyCash, row.uid) : std::nullopt;
    if (!statement)
        return false;
    pauseTimer();
    bool settled = false;
    if (m_confirmer.confirm(MessageKind::Question, step->question)
        && reportStatement(runStatement(m_requests, *statement, KEY_STORE_ORDER))) {
        // The row is updated in place and announced with rowChanged; no reload follows.
        row.settlement = step->newText;
        row.record[F_BUY_CASH] = step->buyCash;
        settled = true;
        emit rowChanged(rowIndex);
    }
    resumeTimer();
    return settled;
}

QStringList BoardController::statusPanes() const
{
    QStringList panes{QStringLiteral("전체:") + QString::number(m_counts.rows)};
    for (int i = 0; i < od::StateCount; ++i)
        panes << paneCaption(i + 1) + QString::number(m_counts.perState[i]);
    // The fee pane sums the delivery fees of the finished rows that passed the filter.
    panes << QStringLiteral("콜비:") + formatMoney(m_counts.finishedFees) + QStringLiteral("원");
    return panes;
}

void BoardController::setMessage(const QString &text)
{
    m_message = text;
    emit messageChanged(text);
}

} // namespace qx::store
