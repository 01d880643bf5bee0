#pragma once
#include <QString>

namespace qx::mw {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// Parses "error", "warning", "info", "debug"; false for anything else.
bool parseLogLevel(const QString &text, LogLevel *level);

// The server's log: one line per event, timestamped, to stderr or to a file.
// Safe to call from every thread.
void setLogLevel(LogLevel level);
bool setLogFile(const QString &path); // empty: stderr
bool logEnabled(LogLevel level);
void logLine(LogLevel level, const QString &text);

} // namespace qx::mw
