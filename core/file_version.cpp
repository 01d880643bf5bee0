#include "core/file_version.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace qx {

QString FileVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

namespace {
// "major.minor.release.build"; fewer parts leave the rest 0.
bool parseVersion(const QString &text, FileVersion &version)
{
    // Trimmed first, so a trailing newline in the version file does not spoil the last part. "1.2"
    // gives two parts and leaves release and build at 0. An empty text gives one empty part, which
    // fails to parse.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4)
        return false;
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        // Each part must be a number from 0 to 65535, so "1.70000" fails as a whole.
        if (!ok || numbers[i] < 0 || numbers[i] > 0xFFFF)
            return false;
    }
    version = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

QString versionTextOf(const QFileInfo &program)
{
    QFile sidecar(program.filePath() + QStringLiteral(".version"));
    if (sidecar.open(QIODevice::ReadOnly))
        return QString::fromUtf8(sidecar.readAll());
    // Reached only when the version file cannot be opened. Canonical paths are compared, so a
    // symlink to the executable still counts as the running program. Without an application object
    // there is no fallback.
    const bool isRunningProgram = QCoreApplication::instance()
        && program.canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return isRunningProgram ? QCoreApplication::applicationVersion() : QString();
}
} // namespace

bool GetFileVersion(const QString &FileName, FileVersion &version)
{
    // Zeroed first, so every false return leaves zeros.
    version = {};
    const QFileInfo program(FileName);
    if (!program.isFile())
        return false;
    FileVersion parsed;
    if (!parseVersion(versionTextOf(program), parsed))
        return false;
    version = parsed;
    return true;
}

} // namespace qx
