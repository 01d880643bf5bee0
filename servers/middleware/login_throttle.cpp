/*
 * Keeps failure counts for peer addresses and for login keys in two maps behind one mutex, and
 * turns them into waits. peerWait and loginWait only read, through waitOf; failed records one
 * failure in both maps through note, and succeeded drops just the login key's count, leaving the
 * address's. A count idle for longer than memoryMs reads as no wait and starts again from one at
 * its next failure.
 */
#include "login_throttle.h"
#include "server_log.h"

#include <algorithm>

namespace qx::mw {
namespace {

// Kept per map; a flood of made-up IDs cannot grow the server past it.
constexpr size_t kMaxTracked = 100000;

} // namespace

qint64 LoginThrottle::waitOf(const FailureMap &map, const QString &key, int freeFailures, qint64 nowMs) const
{
    const auto found = map.find(key.toStdString());
    if (found == map.end() || nowMs - found->second.lastMs > m_settings.memoryMs)
        return 0;
    // With 5 free failures: count 6 gives beyond 1 and a 1000 ms delay, count 8 gives 4000 ms;
    // with the defaults, count 15 (512000 ms) is the first held to the 300000 ms cap.
    const int beyond = found->second.count - freeFailures;
    if (beyond <= 0)
        return 0;
    // The shift is held to 30 so it stays inside a 64-bit value before the cap applies.
    const int doublings = std::min(beyond - 1, 30);
    const qint64 delay = std::min<qint64>(qint64(m_settings.firstDelayMs) << doublings, m_settings.maxDelayMs);
    // The wait runs from the last failure; 0 once it has passed.
    return std::max<qint64>(found->second.lastMs + delay - nowMs, 0);
}

void LoginThrottle::note(FailureMap &map, const QString &key, qint64 nowMs)
{
    const std::string name = key.toStdString();
    // Only a key not yet tracked can trigger pruning; known keys are always updated.
    if (map.size() >= kMaxTracked && !map.contains(name)) {
        std::erase_if(map, [&](const auto &entry) { return nowMs - entry.second.lastMs > m_settings.memoryMs; });
        if (map.size() >= kMaxTracked) {
            logLine(LogLevel::Warning, QStringLiteral("more than %1 addresses or login IDs failed a login lately: their counts start afresh")
                                           .arg(kMaxTracked));
            // When pruning the stale entries is not enough, every count in this map starts afresh.
            map.clear();
        }
    }
    Failures &failures = map[name];
    // A stale count restarts, so this failure becomes the first.
    if (nowMs - failures.lastMs > m_settings.memoryMs)
        failures.count = 0;
    ++failures.count;
    failures.lastMs = nowMs;
}

qint64 LoginThrottle::peerWait(const QString &address, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    return waitOf(m_peers, address, m_settings.freeFailuresPerPeer, nowMs);
}

qint64 LoginThrottle::loginWait(const QString &loginKey, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    return waitOf(m_logins, loginKey, m_settings.freeFailuresPerLogin, nowMs);
}

void LoginThrottle::failed(const QString &address, const QString &loginKey, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    note(m_peers, address, nowMs);
    note(m_logins, loginKey, nowMs);
}

void LoginThrottle::succeeded(const QString &loginKey)
{
    std::lock_guard lock(m_mutex);
    m_logins.erase(loginKey.toStdString());
}

} // namespace qx::mw
