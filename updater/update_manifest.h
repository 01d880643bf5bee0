#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qx::updater {

// Manifest path on the management web server, below which every file lies.
inline const QString UpdatePath = QStringLiteral("/app/Updater/ADM/");
inline const QString ManifestName = QStringLiteral("QXADM.xml");

// One file of the manifest.
struct TUpdateInfos {
    QString src_path;  // complete URL of the file on the server
    QString dest_path; // as the manifest writes it
    QString full_path; // where it goes; empty when dest_path would leave the program directory
    QString file_time; // "yyyy-mm-dd hh:nn:ss", checked to be a date and time
    QString sha256;    // hexadecimal digest; empty for manifests that carry none

    bool isInsideProgramDirectory() const { return !full_path.isEmpty(); }
};

struct UpdateManifest {
    QList<TUpdateInfos> entries; // the entries read, in manifest order
    QString error;               // why reading stopped before "filecnt" entries; empty when it did not
    // Root attributes of a manifest signed for a release: "release" (only
    // grows) and "expires" (ISO 8601, UTC). Nothing, or an invalid time,
    // when the manifest does not give them (or not as a number and a time).
    std::optional<qint64> release;
    QDateTime expires;
};

// Reads the first "filecnt" child elements of the root by position; within
// an entry the first three child elements are src_path, dest_path and
// file_time and an optional fourth is the file's SHA-256. Element names are
// not read. Reading stops at the first entry that cannot be read; the
// entries before it are kept so that they are still processed.
// `baseUrl` ends with UpdatePath and "/", `programDirectory` with "/".
UpdateManifest parseManifest(const QByteArray &xml, const QString &baseUrl, const QString &programDirectory);

} // namespace qx::updater
