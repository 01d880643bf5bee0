#pragma once
#include <QString>

namespace qx {

// Appends "(yyyy-mm-dd hh:mm:ss:zzz) " + text + LF to the file (the run's log
// file when `filePath` is empty), opening and closing it for each line so
// that a crash loses nothing. Returns false when the file cannot be opened.
bool Log(const QString &text, const QString &filePath = {});

} // namespace qx
