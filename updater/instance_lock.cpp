/*
 * The lock file lives in the given directory or the temporary one, and tryAcquire never waits for
 * it.
 */
#include "instance_lock.h"

#include <QDir>

namespace qx::updater {

LockFileInstanceLock::LockFileInstanceLock(const QString &directory)
    : m_file(QDir(directory.isEmpty() ? QDir::tempPath() : directory).filePath(MutexName + QStringLiteral(".lock")))
{
}

bool LockFileInstanceLock::tryAcquire()
{
    return m_file.tryLock(0);
}

} // namespace qx::updater
