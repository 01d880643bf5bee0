#pragma once
// What a statement gave back, for the central database (through the
// middleware) and the point of sale's own database alike: its value (the
// records read, a new row's uid, or that a write ran), or how it failed and
// the server's or driver's reason. Answers only report; what the person
// reads is the caller's to tell (see core/notice.h).
#include <QString>

#include <optional>
#include <utility>

namespace qx {

enum class AnswerStatus {
    Ok,
    NoAnswer,   // nothing came back: the statement may have run
    Unreadable, // an answer came that is not a readable page
    Refused,    // the server or the database refused it; the cause says why
};

// How an answer of any value type came back.
class AnswerState {
public:
    AnswerStatus status() const { return m_status; }
    bool ok() const { return m_status == AnswerStatus::Ok; }
    explicit operator bool() const { return ok(); }
    // The server's error text or the driver's reason; empty when it ran or
    // nothing readable came back.
    const QString &cause() const { return m_cause; }

protected:
    AnswerState(AnswerStatus status, QString cause)
        : m_status(status), m_cause(std::move(cause))
    {
    }

private:
    AnswerStatus m_status;
    QString m_cause;
};

template <typename T>
class [[nodiscard]] Answer : public AnswerState {
public:
    Answer(T value)
        : AnswerState(AnswerStatus::Ok, {}), m_value(std::move(value))
    {
    }
    // Refused, with the server's or driver's reason.
    static Answer failure(QString cause) { return failure(AnswerStatus::Refused, std::move(cause)); }
    static Answer failure(AnswerStatus status, QString cause = {})
    {
        Q_ASSERT(status != AnswerStatus::Ok);
        return Answer(status, std::move(cause));
    }
    // Failed after part of the value came (the pages read before a bad one).
    static Answer failure(AnswerStatus status, QString cause, T partial)
    {
        Answer answer = failure(status, std::move(cause));
        answer.m_value = std::move(partial);
        return answer;
    }
    // The same failure, for a caller that answers with another type.
    Answer(const AnswerState &failed)
        : AnswerState(failed)
    {
        Q_ASSERT(!failed.ok());
    }

    // The value; of a failed answer only what came before the failure.
    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    // The value, or what came before a failure, else `fallback`.
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }

private:
    Answer(AnswerStatus status, QString cause)
        : AnswerState(status, std::move(cause))
    {
    }

    std::optional<T> m_value;
};

// The value of a write that ran: nothing more to say.
struct Done {};
using StatementOutcome = Answer<Done>;

// An answer where only whether its statement ran matters.
inline StatementOutcome written(const AnswerState &answer)
{
    if (!answer)
        return answer;
    return Done{};
}

} // namespace qx
