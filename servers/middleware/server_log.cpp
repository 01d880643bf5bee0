#include "server_log.h"

#include <QDateTime>
#include <QFile>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace qx::mw {
namespace {

constexpr std::array kLevelNames = {"error", "warning", "info", "debug"};

std::atomic<int> g_level{int(LogLevel::Info)};
std::mutex g_mutex;
QFile *g_file = nullptr; // guarded by g_mutex; null means stderr

} // namespace

bool parseLogLevel(const QString &text, LogLevel *level)
{
    for (size_t i = 0; i < kLevelNames.size(); ++i) {
        if (text.compare(QLatin1String(kLevelNames[i]), Qt::CaseInsensitive) == 0) {
            *level = LogLevel(i);
            return true;
        }
    }
    return false;
}

void setLogLevel(LogLevel level)
{
    g_level = int(level);
}

bool setLogFile(const QString &path)
{
    std::lock_guard lock(g_mutex);
    delete g_file;
    g_file = nullptr;
    if (path.isEmpty())
        return true;
    auto *file = new QFile(path);
    if (!file->open(QIODevice::Append | QIODevice::Text)) {
        delete file;
        return false;
    }
    g_file = file;
    return true;
}

bool logEnabled(LogLevel level)
{
    return int(level) <= g_level.load(std::memory_order_relaxed);
}

void logLine(LogLevel level, const QString &text)
{
    if (!logEnabled(level))
        return;
    const QByteArray line = QStringLiteral("%1 [%2] %3\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                     QLatin1String(kLevelNames[size_t(level)]), text)
                                .toUtf8();
    std::lock_guard lock(g_mutex);
    if (g_file) {
        g_file->write(line);
        g_file->flush();
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
}

} // namespace qx::mw
