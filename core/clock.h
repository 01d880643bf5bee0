#pragma once
#include <QDateTime>

namespace qx {

// "Now" goes through this seam so that timers and elapsed-time rules can be
// driven by tests without waiting for real seconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// The clock every part of the client reads; the system clock unless a test
// installs another. Passing nullptr restores the system clock.
const Clock &clock();
void setClock(const Clock *clock);

} // namespace qx
