/*
 * Keeps the agency's order board apart from its widgets: the state filter and its buttons, a timed
 * refresh pass that first asks the server whether anything changed, and the popup actions on the
 * selected row. A pass runs proc_AutoSearch, func_order_check, loadRows, insertPage, insertRecord
 * and then finishPass. Rows build up in m_loading and replace m_rows in one swap at the end.
 * gs_olddata keeps the last change answer and gsCheck the last filter and range signature, and
 * clearing gs_olddata forces the next pass to reload. holdTimer and restoreTimer nest, so handlers
 * that send requests stop tmr_Search and restart it only at the outermost restore.
 */
#include "agency_board.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/text.h"
#include "core/web_poster.h"
#include "orderdesk/order_record.h"
#include "orderdesk/web_pages.h"
#include "core/statements/agency_statements.h"

#include <QUrlQuery>
#include <algorithm>
#include <exception>

namespace qx::agency {

namespace od = qx::orderdesk;

namespace {

// Shown when the guarded state change finds the order in a state other than the one the caller
// saw.
const QString STATE_CHANGED = QStringLiteral("상태가 변경되었습니다.\n데이터를 먼저 확인하세요");

// Labels for states 2 to 10 in order; counterPanes reads entry state - 2, so the nine entries must
// stay in step with those states.
const char *const COUNTER_NAMES[] = {"보류:", "예약:", "접수:", "배차:", "진행:", "픽업:", "종료:", "취소:", "문의:"};

// One date format serves the range text and every comparison with m_workDate, and those
// comparisons rely on both sides using it.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Starts with today as the start, end and work date. The timer is not started here; the first pass
// starts it once it runs on the work day.
AgencyBoard::AgencyBoard(AgencySession session, Requests &requests, WebPoster &web, DeploymentSettings settings,
                         Confirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(std::move(session))
    , m_requests(requests)
    , m_web(web)
    , m_settings(std::move(settings))
    , m_confirmer(confirmer)
{
    tmr_Search.setInterval(SearchIntervalMs);
    const QDate today = clock().now().date();
    m_startDate = m_endDate = today;
    m_workDate = dateText(today);
    resetFilter();
}

// The work date follows the start date, so right after this call the next pass counts as
// automatic. Empty hours become "00", giving a range from "<start> 00:00:00" to "<end> 00:59:59".
void AgencyBoard::setWorkDay(const QDate &start, const QDate &end, const QString &openHour, const QString &closeHour)
{
    m_startDate = start;
    m_endDate = end;
    m_workDate = dateText(start);
    m_openHour = openHour.isEmpty() ? QStringLiteral("00") : openHour;
    m_closeHour = closeHour.isEmpty() ? QStringLiteral("00") : closeHour;
}

void AgencyBoard::resetFilter()
{
    // Every state item is on except finished and cancelled.
    m_ticked.fill(true);
    m_ticked[I_Finished] = false;
    m_ticked[I_Cancelled] = false;
    m_allPressed = false;
    m_receivePressed = false;
    // With gsCheck empty, the next signature differs from it, so the next pass reloads the rows.
    gsCheck.clear();
    emit filterChanged();
}

// The state filter feeds both the signature and passesFilter for each record.
QString AgencyBoard::func_Chk_Status() const
{
    return stateFilter(m_allPressed, m_ticked);
}

void AgencyBoard::setItemTicked(int item, bool ticked)
{
    // Indexes outside the filter items are ignored without a signal.
    if (item < 0 || item >= FilterItemCount)
        return;
    tmr_Search.stop();
    m_ticked[item] = ticked;
    // The "all" button reads as pressed only when every item is ticked.
    m_allPressed = std::all_of(m_ticked.begin(), m_ticked.end(), [](bool on) { return on; });
    emit filterChanged();
    proc_ManualSearch();
}

void AgencyBoard::pressAll()
{
    m_allPressed = true;
    m_receivePressed = false;
    m_ticked.fill(true);
    emit filterChanged();
    // While held, the pass's own timer starts are skipped because they check m_holds == 0.
    // restoreTimer then restarts the timer only if it was running before.
    holdTimer();
    proc_ManualSearch();
    restoreTimer();
}

void AgencyBoard::pressReceiveList()
{
    m_allPressed = false;
    m_receivePressed = true;
    emit filterChanged();
    tmr_Search.stop();
    proc_ManualSearch();
}

void AgencyBoard::chooseStore(const QString &storeId)
{
    m_storeId = storeId;
    // The first entry clears the choice; the rows of every store come back
    // with the next full reload, as the store is not part of the signature.
    if (!storeId.isEmpty())
        pressReceiveList();
}

void AgencyBoard::holdTimer()
{
    // Only the outermost hold records whether the timer was running; nested holds just count up.
    if (m_holds++ == 0) {
        m_timerWasActive = tmr_Search.isActive();
        tmr_Search.stop();
    }
}

void AgencyBoard::restoreTimer()
{
    // Restarts only when the last hold is released, the timer was running at the first hold, and
    // the board is automatic. A restore with no hold does nothing.
    if (m_holds > 0 && --m_holds == 0 && m_timerWasActive && m_automatic)
        tmr_Search.start();
}

void AgencyBoard::proc_ManualSearch()
{
    // Forgetting the last change answer and the last seen states makes this pass reload, and no
    // state change plays a sound.
    gs_olddata.clear();
    m_lastSeen.clear();
    m_suppressSounds = true;
    emit waitingOrdersChanged({});
    proc_AutoSearch();
}

void AgencyBoard::tick()
{
    // The timer stays stopped during the pass; finishPass or func_order_check start it again.
    tmr_Search.stop();
    m_suppressSounds = false;
    proc_AutoSearch();
}

AgencyBoard::Range AgencyBoard::range() const
{
    // For an open hour of "09" and a close hour of "08", the range runs from "<start> 09:00:00" to
    // "<end> 08:59:59", so the close hour counts through its last second.
    return {dateText(m_startDate) + QLatin1Char(' ') + m_openHour + QStringLiteral(":00:00"),
            dateText(m_endDate) + QLatin1Char(' ') + m_closeHour + QStringLiteral(":59:59")};
}

QString AgencyBoard::signature(const Range &range) const
{
    // Any change of filter, range or keyword alters this text and clears gs_olddata in the next
    // pass.
    return func_Chk_Status() + range.start + range.end + m_keyword;
}

bool AgencyBoard::func_order_check()
{
    const QString answer = m_requests.select(*fillSql(statements::AgencyChangeCheck.text(), {m_session.loginId}));
    // An empty answer counts as a change, so while the check returns nothing each pass reloads the
    // board.
    const bool changed = answer.isEmpty() || answer != gs_olddata;
    if (changed)
        gs_olddata = answer;
    // Restarts the timer on the work day even when nothing changed; this is how quiet passes keep
    // recurring.
    if (dateText(m_startDate) == m_workDate && m_holds == 0)
        tmr_Search.start();
    return changed;
}

void AgencyBoard::proc_AutoSearch()
{
    // A pass never runs inside another (a message box or a nested wait).
    if (m_passRunning)
        return;
    // The flag is cleared on each exit: the quiet return, the catch and finishPass.
    m_passRunning = true;
    try {
        tmr_Search.stop();
        // Any day other than the work day is never automatic: seen states are cleared and sounds
        // suppressed on every pass, so no row reads as newly changed.
        m_automatic = dateText(m_startDate) == m_workDate;
        if (!m_automatic) {
            m_lastSeen.clear();
            m_suppressSounds = true;
        }
        const Range current = range();
        const QString newSignature = signature(current);
        // Clearing the last answer makes func_order_check report a change, forcing a reload.
        if (newSignature != gsCheck)
            gs_olddata.clear();
        if (!func_order_check()) {
            // 40 quiet passes at 1500 ms are about 60 seconds, after which the elapsed minutes of
            // the rows move on without a server read.
            if (++m_quietPasses >= QuietPassesPerMinute) {
                proc_load_Grid();
                m_quietPasses = 0;
            }
            m_passRunning = false;
            return;
        }
        m_quietPasses = 0;
        // The signature is stored only when a reload happens.
        gsCheck = newSignature;
        // finishPass runs even when loading failed, so rows from pages read before the failure
        // still show.
        finishPass(loadRows(current));
    } catch (const std::exception &error) {
        // The pass flag is freed so the next tick can run a pass again.
        Log(QStringLiteral("Jon[proc_AutoSearch]ERR:") + QString::fromLocal8Bit(error.what()));
        m_passRunning = false;
    }
}

bool AgencyBoard::loadRows(const Range &range)
{
    // Per-pass totals restart; m_rows is not touched until finishPass swaps in the new rows.
    m_counts = {};
    m_pendingSounds.clear();
    m_waiting.clear();
    m_passUids.clear();
    m_loading.clear();
    const QString sql = boardQuery(range);
    // An SQL text that could not be filled gives no pages, and the load counts as failed.
    const QStringList pages = sql.isEmpty() ? QStringList() : m_requests.selectPages(sql, TIMEOUT_BOARD_MS);
    if (pages.isEmpty())
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        setMessage(QStringLiteral("로드중[ %1 / %2 ]").arg(i + 1).arg(pages.size()));
        // Loading stops at the first page that fails; rows from earlier pages stay in m_loading.
        if (!insertPage(pages[i]))
            return false;
    }
    return true;
}

QString AgencyBoard::boardQuery() const
{
    return boardQuery(range());
}

QString AgencyBoard::boardQuery(const Range &range) const
{
    return fillSql(statements::AgencyBoard.text(), {m_session.loginId, m_session.loginId, range.start, range.end}).value_or(QString());
}

bool AgencyBoard::insertPage(const QString &page)
{
    const AnswerPage answer = readAnswerPage(page);
    if (!answer.isXml()) {
        // A page that is not XML is written beside the log for inspection.
        dumpBesideLog(QStringLiteral("sList.xml"), page.toUtf8());
        Log(QStringLiteral("XML PARSING ERROR"));
        return false;
    }
    if (!answer.succeeded())
        return false;
    for (const QString &record : answer.records) {
        // A record that throws is logged and skipped; the rest of the page still loads.
        try {
            insertRecord(GetTextSeperation(RecordSeparator, record));
        } catch (const std::exception &error) {
            Log(QStringLiteral("func_InsertData:Err:") + QString::fromLocal8Bit(error.what()));
        }
    }
    return true;
}

void AgencyBoard::insertRecord(const QStringList &record)
{
    // Records rejected by the filter get no row number, count or sound.
    if (!passesFilter(record, {func_Chk_Status(), m_keyword, m_storeId}))
        return;
    // The row number is the row's position among accepted rows, so numbers run 1 to n.
    const BoardRow row = buildRow(record, int(m_loading.size()) + 1, m_session.agencyId, clock().now());
    // observe records the new state either way; it may yield a sound only when sounds are not
    // suppressed and not muted.
    const std::optional<int> sound = m_lastSeen.observe(row.uid, row.state, !m_suppressSounds && !m_muted);
    if (sound) {
        const QString wave = QString::number(*sound);
        // Keeps the pending waves sorted and unique, so each wave plays at most once per pass; the
        // order is by text, so "10" comes before "2".
        const auto at = std::lower_bound(m_pendingSounds.begin(), m_pendingSounds.end(), wave);
        if (at == m_pendingSounds.end() || *at != wave)
            m_pendingSounds.insert(at, wave);
    }
    m_passUids.insert(row.uid);
    if (const auto waiting = waitingWebOrder(row))
        m_waiting << *waiting;
    // Per-state counts take only states 1 to 10; the row count and the fee sum include every row.
    if (row.state >= 1 && row.state <= 10)
        ++m_counts.perState[row.state - 1];
    ++m_counts.rows;
    // A fee that is not a number adds 0.
    m_counts.feeSum += row.values[C_Fee].toLongLong();
    m_loading << row;
}

void AgencyBoard::finishPass(bool loaded)
{
    // A failed load is tried again at the next pass.
    if (!loaded)
        gs_olddata.clear();
    // The view reads the rows while it paints: they change in one step.
    m_rows.swap(m_loading);
    // After the swap m_loading holds the previous rows, which are dropped here.
    m_loading.clear();
    emit rowsLoaded();
    emit waitingOrdersChanged(m_waiting);
    emit countsChanged();
    setMessage(loaded ? QString() : LoadFailedStatus);
    // When sounds are suppressed, the pending waves are dropped without playing.
    if (!m_suppressSounds)
        for (const QString &wave : std::as_const(m_pendingSounds))
            emit soundRequested(wave.toInt());
    m_pendingSounds.clear();
    // Fewer distinct UIDs than rows means some UID came back more than once.
    const bool duplicates = m_passUids.size() != m_rows.size();
    m_passRunning = false;
    // A UID loaded twice reloads once; a server that keeps answering so
    // leaves the board as loaded.
    if (duplicates && !m_reloadingDuplicates) {
        m_reloadingDuplicates = true;
        proc_ManualSearch();
        m_reloadingDuplicates = false;
    }
    // Restarts the timer only on the work day and when no handler holds it.
    if (m_automatic && m_holds == 0)
        tmr_Search.start();
}

void AgencyBoard::proc_load_Grid()
{
    // Advances each row's elapsed minutes locally; nothing is read from the server.
    for (BoardRow &row : m_rows)
        advanceMinute(row);
    emit elapsedAdvanced();
}

QStringList AgencyBoard::counterPanes() const
{
    // The total comes first, then states 2 to 10. State 1 is counted but has no pane.
    QStringList panes{QStringLiteral("전체:") + QString::number(m_counts.rows)};
    for (int state = 2; state <= 10; ++state)
        panes << QString::fromUtf8(COUNTER_NAMES[state - 2]) + QString::number(m_counts.perState[state - 1]);
    return panes;
}

void AgencyBoard::setMessage(const QString &text)
{
    m_message = text;
    emit messageChanged(text);
}

bool AgencyBoard::selectRow(const QString &uid)
{
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&uid](const BoardRow &r) { return r.uid == uid; });
    if (row == m_rows.cend())
        return false;
    holdTimer();
    setMessage(uid);
    const QString storeId = row->values[C_StoreId].toString();
    // Store details are requested only when the store differs from the one last selected, so
    // clicks on rows of the same store send no query.
    if (storeId != m_previousStoreId) {
        m_previousStoreId = storeId;
        emit storeInfoRequested(row->values[C_StoreName].toString(), storeId);
    }
    m_selection = {row->uid,     QString::number(row->state), row->values[C_RiderId].toString(), storeId,
                   row->values[C_AgencyId].toString(), row->values[C_AlliedId].toString(), row->state,
                   row->values[C_GpsStart].toString()};
    // The popup items depend on whether a rider is assigned, on the row's state, and on whether
    // the order belongs to another agency.
    m_popupItems = popupItemsFor(!m_selection.riderId.isEmpty(), row->state,
                                 m_selection.agencyId != m_session.agencyId);
    restoreTimer();
    emit selectionChanged();
    return true;
}

void AgencyBoard::clearSelection()
{
    m_selection = {};
    m_popupItems = {};
    emit selectionChanged();
}

bool AgencyBoard::confirmed(const QString &question) const
{
    return m_confirmer.confirm(MessageKind::Question, question);
}

void AgencyBoard::post(const QString &path, const QList<QPair<QString, QString>> &fields)
{
    QUrlQuery form;
    // QUrlQuery percent-encodes the values before the form is posted.
    form.setQueryItems(fields);
    const std::optional<QByteArray> answer =
        m_web.postForm(od::managementPageUrl(m_settings, path), form.toString(QUrl::FullyEncoded).toUtf8());
    // When the post gets no answer, nothing is emitted.
    if (answer)
        emit webAnswered(QString::fromUtf8(*answer));
}

void AgencyBoard::cancelAssignment()
{
    // Each action does nothing unless a row is selected.
    if (m_selection.uid.isEmpty())
        return;
    holdTimer();
    if (confirmed(QStringLiteral("정말로 배정을 취소하시겠습니까?"))) {
        // Goes back to the accepted state through the guarded change; the board reloads whether
        // the change succeeded or not.
        OrderChangeState(m_selection.uid, QString::number(od::StateAccepted), m_selection.state);
        proc_ManualSearch();
    }
    restoreTimer();
}

void AgencyBoard::completeOrder()
{
    if (m_selection.uid.isEmpty())
        return;
    holdTimer();
    if (confirmed(QStringLiteral("정말로 배송완료 처리를 하시겠습니까?"))) {
        // Completion is posted to the management web page instead of going through the guarded
        // change.
        post(QStringLiteral("/orders_query.php"), {{QStringLiteral("mode"), QStringLiteral("app_call_ok")},
                                                   {QStringLiteral("uid"), m_selection.uid},
                                                   {QStringLiteral("call_process"), QStringLiteral("8")}});
        proc_ManualSearch();
    }
    restoreTimer();
}

void AgencyBoard::cancelOrder()
{
    if (m_selection.uid.isEmpty())
        return;
    holdTimer();
    if (confirmed(QStringLiteral("정말로 취소하시겠습니까?\n취소된 정보는 복구되지 않습니다."))) {
        // Finished orders are cancelled through the web page; all others through the guarded
        // change to the cancelled state.
        if (m_selection.stateCode == od::StateFinished)
            post(QStringLiteral("/orders_query_cancel.php"),
                 {{QStringLiteral("mode"), QStringLiteral("cancel")}, {QStringLiteral("uid"), m_selection.uid}});
        else
            OrderChangeState(m_selection.uid, QString::number(od::StateCancelled), m_selection.state);
        proc_ManualSearch();
    }
    restoreTimer();
}

bool AgencyBoard::OrderChangeState(const QString &uid, const QString &code, const QString &oldCode)
{
    const std::optional<QString> check = od::stateSelectStatement(uid);
    const QString now = clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const std::optional<QString> update = od::stateUpdateStatement(code, uid, now);
    // If either statement cannot be built, the change is logged and no request is sent.
    if (!check || !update) {
        Log(QStringLiteral("OrderChangeState:Uid:") + uid + QStringLiteral(",code:") + code);
        return false;
    }
    const QString page = m_requests.select(*check);
    // An empty check answer skips the state comparison, and the update is sent.
    if (!page.isEmpty()) {
        const AnswerPage answer = readAnswerPage(page);
        if (!answer.isXml())
            return false;
        if (!answer.succeeded()) {
            // The server's error code is what the dispatcher reads.
            emit notice(Notice{MessageKind::Error, answer.error, answer.error});
            return false;
        }
        // An order no longer in ORDERS (archived) has changed as well.
        const QString current = answer.records.isEmpty()
            ? QString()
            : GetTextSeperation(RecordSeparator, answer.records.first()).value(0);
        // The states are compared as integers after trimming, so " 3" matches "3".
        if (answer.records.isEmpty() || current.trimmed().toInt() != oldCode.trimmed().toInt()) {
            tell(STATE_CHANGED, MessageKind::Error);
            // Reloads so the dispatcher sees the state that is actually current.
            proc_ManualSearch();
            return false;
        }
    }
    return reportStatement(runStatement(m_requests, *update, KEY_ORDER_CHANGE));
}

} // namespace qx::agency
