/*
 * Writes the server's log lines under one mutex, to a file or to stderr, rotating the file by
 * size. logLine filters by level with an atomic read and escapes and cuts the text via printable.
 * Under the mutex, admitLine then holds back repeats and lines past the per-second budget. Any
 * summaries of what was held back are written first, followed by the stamped line.
 */
#include "server_log.h"

#include <QDateTime>
#include <QFile>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace qx::mw {
namespace {

// Indexed by LogLevel's value, so the order must match the enum, from error at 0 to debug at 3.
constexpr std::array kLevelNames = {"error", "warning", "info", "debug"};
constexpr qsizetype kMaxLineText = 2000; // a peer's long text is cut
constexpr int kMaxLinesPerSecond = 200;  // a flood of lines is counted, not written
constexpr int kKeptOldFiles = 3;         // FILE.1 ... FILE.3

// Atomic so that logEnabled and setLogLevel work without the mutex.
std::atomic<int> g_level{int(LogLevel::Info)};
std::mutex g_mutex;
// Guarded by g_mutex.
QFile *g_file = nullptr; // null means stderr
qint64 g_maxFileBytes = 0;
QByteArray g_lastText;
int g_repeats = 0;
qint64 g_second = 0;
int g_linesThisSecond = 0;
int g_dropped = 0;

// One line whatever the text holds: control characters and line breaks a
// peer sent are written as escapes, and long texts are cut.
QString printable(const QString &text)
{
    QString out;
    out.reserve(qMin(text.size(), kMaxLineText) + 16);
    for (const QChar c : text) {
        // The limit counts escaped output, so escapes fill it sooner; the note gives the length of
        // the original text.
        if (out.size() >= kMaxLineText) {
            out += QStringLiteral("...(%1 characters)").arg(text.size());
            break;
        }
        const char16_t u = c.unicode();
        // A backslash is doubled so that a literal "\x0a" in the text cannot pass for an escape.
        // C0 controls, DEL, the C1 range and the two Unicode line separators become \x escapes, so
        // "a", a newline and "b" are written as a\x0ab.
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void rotate()
{
    const QString path = g_file->fileName();
    g_file->close();
    // After the oldest file is dropped, FILE.2 moves to FILE.3 and FILE.1 to FILE.2; the live file
    // is then renamed to FILE.1 and an empty FILE is opened for appending.
    QFile::remove(QStringLiteral("%1.%2").arg(path).arg(kKeptOldFiles));
    for (int i = kKeptOldFiles - 1; i >= 1; --i)
        QFile::rename(QStringLiteral("%1.%2").arg(path).arg(i), QStringLiteral("%1.%2").arg(path).arg(i + 1));
    QFile::rename(path, path + QStringLiteral(".1"));
    g_file->open(QIODevice::Append | QIODevice::Text);
}

void write(const QByteArray &line)
{
    if (g_file) {
        // Rotates before the line that would cross the limit: with a limit of 100, a file of 90
        // bytes and a line of 20, the line starts the new file.
        if (g_maxFileBytes > 0 && g_file->size() + line.size() > g_maxFileBytes)
            rotate();
        g_file->write(line);
        g_file->flush();
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
}

QByteArray stamped(LogLevel level, const QString &text)
{
    return QStringLiteral("%1 [%2] %3\n")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(kLevelNames[size_t(level)]), text)
        .toUtf8();
}

// False when the line is held back: the same text again, or too many lines
// this second. What was held back is summed up in the next line written.
bool admitLine(const QByteArray &text, QList<QByteArray> &summaries)
{
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    // The dropped count is reported only when a line arrives in a later second, as a summary
    // written ahead of it.
    if (second != g_second) {
        if (g_dropped > 0)
            summaries << QByteArrayLiteral("(%1 log lines dropped)").replace("%1", QByteArray::number(g_dropped));
        g_second = second;
        g_linesThisSecond = 0;
        g_dropped = 0;
    }
    // Only the text is compared, so the same text at another level also counts as a repeat;
    // repeats do not use up the per-second budget.
    if (text == g_lastText) {
        ++g_repeats;
        return false;
    }
    if (g_repeats > 0)
        summaries << QByteArrayLiteral("(last line repeated %1 more times)").replace("%1", QByteArray::number(g_repeats));
    g_repeats = 0;
    g_lastText = text;
    // A line over budget still becomes the last text, so its repeats are counted as repeats rather
    // than as drops. With 205 different lines in one second, 200 are written and 5 are dropped.
    if (++g_linesThisSecond > kMaxLinesPerSecond) {
        ++g_dropped;
        return false;
    }
    return true;
}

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

bool setLogFile(const QString &path, qint64 maxBytes)
{
    std::lock_guard lock(g_mutex);
    g_maxFileBytes = maxBytes;
    delete g_file;
    g_file = nullptr;
    if (path.isEmpty())
        return true;
    auto *file = new QFile(path);
    // On failure the log falls back to stderr; the old file is already closed and the new maxBytes
    // is kept.
    if (!file->open(QIODevice::Append | QIODevice::Text)) {
        delete file;
        return false;
    }
    g_file = file;
    return true;
}

bool logEnabled(LogLevel level)
{
    // Lower values are more severe, so at Info the levels Error, Warning and Info pass and Debug
    // does not.
    return int(level) <= g_level.load(std::memory_order_relaxed);
}

void logLine(LogLevel level, const QString &text)
{
    if (!logEnabled(level))
        return;
    // Escaped before the mutex is taken, which keeps the locked part short.
    const QString clean = printable(text);
    std::lock_guard lock(g_mutex);
    QList<QByteArray> summaries;
    const bool admitted = admitLine(clean.toUtf8(), summaries);
    // Summaries are stamped Info and written whatever the filter level, and they are not counted
    // against the budget.
    for (const QByteArray &summary : summaries)
        write(stamped(LogLevel::Info, QString::fromLatin1(summary)));
    if (admitted)
        write(stamped(level, clean));
}

} // namespace qx::mw
