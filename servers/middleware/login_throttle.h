#pragma once
// Password guesses cost the guesser time, not the desks: after a few failed
// password checks from one address, or for one login ID, the next check
// waits for a delay that doubles with every further failure up to a cap.
// A login asked for before its delay is over is answered at once, with the
// seconds left, and no password is checked. Failures are forgotten after a
// quiet spell; a correct password clears its login ID's count.
#include <QString>

#include <mutex>
#include <string>
#include <unordered_map>

namespace qx::mw {

struct LoginBackoff {
    int freeFailuresPerLogin = 5;   // checked failures before the first delay, per login ID
    int freeFailuresPerPeer = 20;   // per address: a store's desks may share one
    int firstDelayMs = 1000;        // doubled with every further failure
    int maxDelayMs = 300000;
    int memoryMs = 30 * 60 * 1000;  // a count this long without a failure starts afresh
};

class LoginThrottle {
public:
    explicit LoginThrottle(LoginBackoff settings) : m_settings(settings) {}

    // Milliseconds before a password from `address` may be checked; 0: now.
    qint64 peerWait(const QString &address, qint64 nowMs);
    // The same for a login ID (`loginKey` names the ID and its kind of login).
    qint64 loginWait(const QString &loginKey, qint64 nowMs);
    void failed(const QString &address, const QString &loginKey, qint64 nowMs);
    void succeeded(const QString &loginKey);

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
    };
    using FailureMap = std::unordered_map<std::string, Failures>;

    qint64 waitOf(const FailureMap &map, const QString &key, int freeFailures, qint64 nowMs) const;
    void note(FailureMap &map, const QString &key, qint64 nowMs);

    const LoginBackoff m_settings;
    std::mutex m_mutex;
    FailureMap m_peers;
    FailureMap m_logins;
};

} // namespace qx::mw
