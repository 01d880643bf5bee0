#pragma once
#include <QString>

namespace qx {

// Appends "(yyyy-mm-dd hh:mm:ss:zzz) " + text + LF to the file (the run's log
// file when `filePath` is empty), opening and closing it for each line so
// that a crash loses nothing. Returns false when the file cannot be opened.
bool Log(const QString &text, const QString &filePath = {});

// The run's log file, like Qt's message handler one destination for the
// whole process: set once by the start-up (preparePaths), empty before.
void setLogFile(const QString &filePath);
QString logFile();

// Replaces `fileName` in the log file's folder with `data` (an answer that
// could not be read, kept for a look); false when there is no log file yet
// or the file cannot be written.
bool dumpBesideLog(const QString &fileName, const QByteArray &data);

} // namespace qx
