/*
 * Keeps the process-wide log path behind a mutex and writes timestamped lines, or side dumps, next
 * to it. Each write opens and closes its own file, so the path is the only shared state.
 */
#include "log.h"
#include "clock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace qx {
namespace {
// Written at start-up, read from any thread that logs.
QMutex logFileMutex;
QString runLogFile;
} // namespace

void setLogFile(const QString &filePath)
{
    const QMutexLocker lock(&logFileMutex);
    runLogFile = filePath;
}

QString logFile()
{
    const QMutexLocker lock(&logFileMutex);
    return runLogFile;
}

bool dumpBesideLog(const QString &fileName, const QByteArray &data)
{
    // Read once through the locked getter, so a concurrent setLogFile cannot change the path
    // halfway through.
    const QString log = logFile();
    if (log.isEmpty())
        return false;
    QFile dump(QFileInfo(log).absolutePath() + QLatin1Char('/') + fileName);
    return dump.open(QIODevice::WriteOnly | QIODevice::Truncate) && dump.write(data) == data.size();
}

bool Log(const QString &text, const QString &filePath)
{
    QFile file(filePath.isEmpty() ? logFile() : filePath);
    // An empty name means neither the argument nor setLogFile gave a path. Append mode keeps
    // earlier lines.
    if (file.fileName().isEmpty() || !file.open(QIODevice::Append | QIODevice::WriteOnly))
        return false;
    const QString stamp = clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    const QByteArray line = (QLatin1Char('(') + stamp + QStringLiteral(") ") + text).toUtf8() + '\n';
    return file.write(line) == line.size();
}

} // namespace qx
