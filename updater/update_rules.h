#pragma once
#include "update_manifest.h"

#include <optional>

namespace qx::updater {

inline const QString FileTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The local file for a manifest destination, or nothing when the destination
// is absolute, names a drive or stream (":"), or climbs out of the program
// directory. "\" counts as a separator, as manifests written on Windows use
// it. The three program files get their platform names.
std::optional<QString> destinationInside(const QString &programDirectory, const QString &dest_path);

// The file whose date decides whether the entry is downloaded: its own file,
// except that a delivered updater is compared with the installed one.
QString comparisonPath(const TUpdateInfos &entry, const QString &programDirectory);

// True when the file exists and its last-write time reads exactly file_time.
bool isUpToDate(const QString &path, const QString &file_time);

// Components are registered only for the upper-case extensions ".OCX" and
// ".DLL" exactly as written; "x.dll" is not.
bool needsRegistration(const QString &full_path);

// Width of the progress bar (0..ProgressBarWidth) after `received` bytes of
// `total`; with the total unknown the bar grows one pixel per block.
inline constexpr int ProgressBarWidth = 300;
inline constexpr qint64 DownloadBlockSize = 8192;
int progressWidth(qint64 received, std::optional<qint64> total);

} // namespace qx::updater
