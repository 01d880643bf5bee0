/*
 * Moves a store's delivery requests from the persistent outbox to the central database. submit
 * writes each request to the outbox first and, when its gates were just asked, runs flushFrom at
 * once with that request marked as checked. flush, the retry timer and resend run the same loop
 * with nothing checked. flushFrom sends waiting entries oldest first through send, stops at the
 * first one without an answer, and removes, marks or keeps each entry by the step send returns.
 */
#include "outbox_sender.h"

#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"
#include "core/time_window.h"

#include <QScopedValueRollback>

namespace qx::orderdesk {

namespace {
// Stored as the refusal of a request whose insert the server rejected during a flush that nobody
// pressed for.
const QString ServerRefused = QStringLiteral("서버에서 접수하지 않았습니다.");
const QString NoticeTopic = QStringLiteral("outbox");
} // namespace

OutboxSender::OutboxSender(RequestOutbox &outbox, Requests &requests, OutboxGate &gate, const TUSER_INFO &session,
                           QObject *parent)
    : NoticeSource(parent)
    , m_outbox(outbox)
    , m_requests(requests)
    , m_gate(gate)
    , m_session(session)
{
    // The interval is set here, but the timer runs only while keepRetrying finds waiting entries.
    m_retryTimer.setInterval(RetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &OutboxSender::tick);
}

QString OutboxSender::storeId() const
{
    return m_session.StoreID;
}

QList<OutboxEntry> OutboxSender::entries() const
{
    return m_outbox.entries(storeId());
}

int OutboxSender::waitingCount() const
{
    const QList<OutboxEntry> all = entries();
    return int(std::count_if(all.begin(), all.end(), [](const OutboxEntry &e) { return e.waiting(); }));
}

SubmitResult OutboxSender::submit(const StoreOrderInsert &order, bool gatePassed)
{
    // Nothing is sent that the outbox does not hold; the fields stay with the clerk.
    if (!m_outbox.add({order, clock().now(), {}})) {
        failed(QStringLiteral("outbox[submit]"), m_outbox.lastError(),
               QStringLiteral("전송 대기함에 저장하지 못했습니다.\n") + m_outbox.lastError());
        return SubmitResult::Failed;
    }
    emit changed();
    if (!gatePassed) {
        keepRetrying();
        return SubmitResult::Waiting;
    }
    // Stays Unanswered when flushFrom returns at once because a flush is already running, or when
    // an older entry gets no answer and the loop stops before this one; both end as Waiting.
    Step step = Step::Unanswered;
    flushFrom(order.requestKey, &step);
    switch (step) {
    case Step::Stored:
        return SubmitResult::Stored;
    case Step::Failed:
        return SubmitResult::Failed;
    // send returns Refused only when it asks the gates, which it does not do for the checked
    // entry.
    case Step::Refused:
    case Step::Unanswered:
        break;
    }
    return SubmitResult::Waiting;
}

void OutboxSender::flush()
{
    // Nobody pressed anything: a refusal becomes the outbox's notice, not a box.
    const TimerNoticeScope scope(NoticeTopic);
    flushFrom({}, nullptr);
}

void OutboxSender::tick()
{
    if (waitingCount() > 0)
        flush();
}

void OutboxSender::flushFrom(const QString &checkedKey, Step *checkedStep)
{
    // A call made while a flush is running, such as one reached through a signal emitted inside
    // it, returns at once; the rollback clears the flag on every exit.
    if (m_flushing)
        return;
    const QScopedValueRollback flushing(m_flushing, true);
    bool changedAny = false;
    for (const OutboxEntry &entry : entries()) {
        if (!entry.waiting())
            continue;
        const bool checked = entry.order.requestKey == checkedKey;
        const Step step = send(entry, checked);
        if (checked)
            *checkedStep = step;
        // Later entries keep waiting, so their order is kept and a down line costs one unanswered
        // try per flush.
        if (step == Step::Unanswered)
            break;
        changedAny = true;
        // A request refused at its press is not kept: its fields are still in the entry.
        if (step == Step::Failed && !checked)
            (void)m_outbox.setRefusal(storeId(), entry.order.requestKey, ServerRefused);
        else if (step != Step::Refused)
            forget(entry.order.requestKey);
    }
    if (changedAny)
        emit changed();
    keepRetrying();
}

// The entry is taken by value: filling groupOrderUid changes only this copy, so the stored entry
// keeps an empty UID and a retry reads it again.
OutboxSender::Step OutboxSender::send(OutboxEntry entry, bool gatePassed)
{
    StoreOrderInsert &order = entry.order;
    if (!gatePassed) {
        const GateVerdict verdict = m_gate.check(order);
        if (verdict.kind == GateVerdict::Unanswered)
            return Step::Unanswered;
        // The gates read the agency's hours, so its day is known after them.
        const QString reason = verdict.kind == GateVerdict::Refused ? verdict.reason
                             : typedOnAnEarlierDay(entry)          ? EarlierDayReason
                                                                   : QString();
        // For example, the gates say Go, the request was typed at 22:00 yesterday and the day
        // began at 09:00 today: EarlierDayReason is stored and the entry stops waiting until
        // resend.
        if (!reason.isEmpty()) {
            (void)m_outbox.setRefusal(storeId(), order.requestKey, reason);
            return Step::Refused;
        }
    }
    if (order.groupOrder == QLatin1String("1") && order.groupOrderUid.isEmpty()) {
        const std::optional<QString> uid = groupOrderUid();
        if (!uid)
            return Step::Unanswered;
        order.groupOrderUid = *uid;
    }
    const StatementOutcome insert = runStatement(m_requests, storeInsertStatement(order), KEY_STORE_ORDER);
    // A lost answer leaves the entry waiting to be inserted again under the same key.
    if (insert.status() == AnswerStatus::NoAnswer)
        return Step::Unanswered;
    if (!reportStatement(insert))
        return Step::Failed;
    // The insert answers the same whether it stored the order now or on an
    // earlier try; the order is read by its key.
    const AnswerRecords stored = readAnswer({m_requests.select(storeOrderByKeyStatement(storeId(), order.requestKey))});
    // Without the stored row the UID is unknown, so the entry waits and the next try inserts and
    // reads again.
    if (!reportRead(stored) || stored->isEmpty())
        return Step::Unanswered;
    emit this->stored(order.requestKey, stored->first().value(0));
    return Step::Stored;
}

// The store's last order that is not itself a bundle, read when the grouped
// request goes; nothing without an answer.
std::optional<QString> OutboxSender::groupOrderUid()
{
    const std::optional<QString> sql = fillSql(statements::StoreLastUngroupedOrder.text(), {storeId()});
    const AnswerRecords answer = readAnswer({m_requests.select(*sql)});
    if (answer.status() == AnswerStatus::NoAnswer)
        return std::nullopt;
    // A failed read or no earlier order gives an empty UID, so the insert goes on without one
    // instead of waiting.
    if (!reportRead(answer) || answer->isEmpty())
        return QString();
    return answer->first().value(0);
}

void OutboxSender::forget(const QString &requestKey)
{
    (void)m_outbox.remove(storeId(), requestKey);
    m_confirmed.remove(requestKey);
}

bool OutboxSender::cancel(const QString &requestKey)
{
    // False only when the delete statement fails; then nothing is emitted and the timer is left as
    // it was.
    if (!m_outbox.remove(storeId(), requestKey))
        return false;
    m_confirmed.remove(requestKey);
    emit changed();
    keepRetrying();
    return true;
}

void OutboxSender::resend(const QString &requestKey)
{
    // The key is confirmed before the refusal is cleared, so the earlier-day check lets the entry
    // go on this flush.
    m_confirmed.insert(requestKey);
    if (m_outbox.setRefusal(storeId(), requestKey, {}))
        flush();
}

bool OutboxSender::typedOnAnEarlierDay(const OutboxEntry &entry) const
{
    if (m_confirmed.contains(entry.order.requestKey))
        return false;
    const TUSER_INFO &s = m_session;
    // The last argument is true when the start hour is later than the end hour, such as 18 to 4.
    const std::optional<TimeWindow> day =
        placeWindow(clock().now(), s.AgencyOperatingSHour, s.AgencyOperatingSHour2, s.AgencyOperatingEHour,
                    s.AgencyOperatingEHour2, s.AgencyOperatingSHour > s.AgencyOperatingEHour);
    // With no window, the request is never held.
    return day && entry.typedAt < day->start;
}

void OutboxSender::keepRetrying()
{
    // QTimer::start restarts a running timer, so each flush pushes the next tick a full interval
    // away.
    if (waitingCount() > 0)
        m_retryTimer.start();
    else
        m_retryTimer.stop();
}

} // namespace qx::orderdesk
