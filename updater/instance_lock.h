#pragma once
#include <QLockFile>
#include <QString>

namespace qx::updater {

// Held for the whole run so that a second updater knows one is running.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // False when another instance holds the lock.
    virtual bool tryAcquire() = 0;
};

// A lock file named after the updater's mutex. A lock left by a crashed
// updater is taken over, as the process that held it is gone.
class LockFileInstanceLock final : public InstanceLock {
public:
    static inline const QString MutexName = QStringLiteral("VORKALINE_UPDATER");

    // `directory` defaults to the system's temporary directory.
    explicit LockFileInstanceLock(const QString &directory = {});
    bool tryAcquire() override;

private:
    QLockFile m_file;
};

} // namespace qx::updater
