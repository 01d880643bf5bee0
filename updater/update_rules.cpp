/*
 * Holds the rules the controller applies to each entry: where it may be written, which file's date
 * decides a download, when a component is registered and how wide the progress bar is.
 */
#include "update_rules.h"
#include "executable_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qx::updater {

std::optional<QString> destinationInside(const QString &programDirectory, const QString &dest_path)
{
    QString relative = platformFileName(dest_path);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char(':')))
        return std::nullopt;
    const QString directory = QDir::cleanPath(programDirectory);
    const QString full = QDir::cleanPath(directory + QLatin1Char('/') + relative);
    // Catches climbs that cleanPath resolves. With the directory /opt/qx/, the destination
    // ..\etc\x becomes /opt/etc/x and is refused, and "." becomes /opt/qx itself and is refused
    // too.
    if (!full.startsWith(directory + QLatin1Char('/')))
        return std::nullopt;
    return full;
}

QString comparisonPath(const TUpdateInfos &entry, const QString &programDirectory)
{
    if (platformFileName(entry.dest_path) == platformFileName(DeliveredUpdaterFile))
        return programDirectory + platformFileName(InstalledUpdaterFile);
    return entry.full_path;
}

bool isUpToDate(const QString &path, const QString &file_time)
{
    const QFileInfo file(path);
    // Compared as text, to the second, in local time; a missing file is never up to date.
    return file.exists() && file.lastModified().toString(FileTimeFormat) == file_time;
}

bool needsRegistration(const QString &full_path)
{
    return full_path.endsWith(QStringLiteral(".OCX")) || full_path.endsWith(QStringLiteral(".DLL"));
}

int progressWidth(qint64 received, std::optional<qint64> total)
{
    // With an unknown or zero total, 81920 bytes give 10 pixels; with a known total, 4096 of 8192
    // bytes give 150.
    const qint64 width = total && *total > 0 ? received * ProgressBarWidth / *total : received / DownloadBlockSize;
    return int(std::clamp<qint64>(width, 0, ProgressBarWidth));
}

} // namespace qx::updater
