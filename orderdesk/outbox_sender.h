#pragma once
#include "orderdesk/request_outbox.h"
#include "core/notice.h"

#include <QObject>
#include <QSet>
#include <QTimer>

namespace qx {
class Requests;
struct TUSER_INFO;
} // namespace qx

namespace qx::orderdesk {

// The checks a request passes again when it finally goes (delivery allowed,
// hours, calls, charge): the store owns them, the outbox asks.
struct GateVerdict {
    enum Kind { Go, Refused, Unanswered };
    Kind kind = Go;
    QString reason; // Refused: the text the clerk reads beside the row
};

class OutboxGate {
public:
    virtual ~OutboxGate() = default;
    virtual GateVerdict check(const StoreOrderInsert &order) = 0;
};

// How a request fared at its press. Waiting: it is in the outbox and goes
// by itself (line down, or the answer was lost); Failed: the server refused
// the insert, the error is shown and the request is not kept.
enum class SubmitResult { Stored, Waiting, Failed };

// Sends the outbox of the logged-in store: each request, oldest first, with
// its key (so a try whose answer was lost stores nothing twice), asks the
// gates again for a request that waited, and stops at the first request
// that gets no answer. A request the gates refuse stays with the reason.
// An outbox that cannot store a request is told as a notice.
class OutboxSender : public NoticeSource {
    Q_OBJECT
public:
    // While requests wait, a flush is tried this often even when no other
    // request brings the link back (a board in manual mode).
    static constexpr int RetryIntervalMs = 15000;

    OutboxSender(RequestOutbox &outbox, Requests &requests, OutboxGate &gate, const TUSER_INFO &session,
                 QObject *parent = nullptr);

    // Writes the request (a key of its own, typed now) to the outbox before
    // anything is sent. `gatePassed`: the gates were asked a moment ago; a
    // request whose gates could not be asked waits for the link.
    SubmitResult submit(const StoreOrderInsert &order, bool gatePassed);
    // Sends what waits, oldest first.
    void flush();
    // Drops a waiting or refused request: it is never sent.
    bool cancel(const QString &requestKey);
    // Lets a refused request wait and go again; one held for its day goes
    // as the clerk confirmed it.
    void resend(const QString &requestKey);

    // A request typed before the agency's operating day began is held for the
    // clerk rather than sent by itself: the customer of last night's call
    // does not expect a rider this morning.
    static inline const QString EarlierDayReason =
        QStringLiteral("지난 영업일에 입력된 요청입니다. 확인 후 다시 전송하거나 취소하세요.");

    QList<OutboxEntry> entries() const;
    int waitingCount() const;

    void tick();
    QTimer &retryTimer() { return m_retryTimer; }

signals:
    // Requests were added, stored, refused or cancelled.
    void changed();
    // The central database holds the request's order.
    void stored(const QString &requestKey, const QString &uid);

private:
    enum class Step { Stored, Refused, Unanswered, Failed };
    Step send(OutboxEntry entry, bool gatePassed);
    std::optional<QString> groupOrderUid();
    void flushFrom(const QString &checkedKey, Step *checkedStep);
    void keepRetrying();
    bool typedOnAnEarlierDay(const OutboxEntry &entry) const;
    void forget(const QString &requestKey);
    QString storeId() const;

    RequestOutbox &m_outbox;
    Requests &m_requests;
    OutboxGate &m_gate;
    const TUSER_INFO &m_session;
    QTimer m_retryTimer;
    bool m_flushing = false;
    QSet<QString> m_confirmed; // held for their day, sent again by the clerk
};

} // namespace qx::orderdesk
