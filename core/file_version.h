#pragma once
// The versions of the programs, for the updater and the title bar.
#include <QString>

namespace qx {

struct FileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    QString toString() const;
};

// Linux programs carry no version resource. A program's version is the text
// "major.minor.release.build" in "<file>.version" beside it; the running
// program falls back to QCoreApplication::applicationVersion(). Returns false
// and zeros when the file is missing or no version is found.
bool GetFileVersion(const QString &FileName, FileVersion &version);

} // namespace qx
