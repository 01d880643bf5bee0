#pragma once
// What a statement on the point of sale's database gave back: its value
// (the rows read, the new row's uid, or that a write ran), or the driver's
// reason it failed. The reason is for the log; the person reads a sentence
// of the controller's (see NoticeSource::failed).
#include <QString>

#include <optional>
#include <utility>

namespace qx::pos {

template <typename T>
class [[nodiscard]] PosResult {
public:
    PosResult(T value)
        : m_value(std::move(value))
    {
    }
    static PosResult failure(QString cause)
    {
        PosResult result;
        result.m_cause = std::move(cause);
        return result;
    }
    // The same failure, for a caller that answers with another type.
    template <typename U>
    PosResult(const PosResult<U> &failed)
        : m_cause(failed.cause())
    {
        Q_ASSERT(!failed.ok());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }
    // The driver's reason; empty when the statement ran.
    const QString &cause() const { return m_cause; }

private:
    PosResult() = default;

    std::optional<T> m_value;
    QString m_cause;
};

// The value of a write that ran: nothing more to say.
struct Done {};
using PosWrite = PosResult<Done>;

// An answer where only whether its statement ran matters.
template <typename T>
PosWrite written(const PosResult<T> &result)
{
    if (!result)
        return result;
    return Done{};
}

} // namespace qx::pos
