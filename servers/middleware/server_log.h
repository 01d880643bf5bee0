#pragma once
#include <QString>

namespace qx::mw {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// Parses "error", "warning", "info", "debug"; false for anything else.
bool parseLogLevel(const QString &text, LogLevel *level);

// The server's log: one line per event, timestamped, to stderr or to a file.
// Safe to call from every thread. Control characters are escaped and long
// texts cut, so a peer cannot forge or flood lines; a line repeated at once
// and lines past a per-second budget are counted instead of written.
void setLogLevel(LogLevel level);
// Empty path: stderr. A file past `maxBytes` (0: no limit) is renamed to
// FILE.1 (older ones to FILE.2, FILE.3) and started afresh.
bool setLogFile(const QString &path, qint64 maxBytes = 0);
bool logEnabled(LogLevel level);
void logLine(LogLevel level, const QString &text);

} // namespace qx::mw
