#pragma once
// "/app/Updater/ADM/": the update manifest "QXADM.xml", built from the files
// of one folder on disk, and those files themselves. Requests never reach
// outside that folder.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace qx::web {

inline constexpr char kManifestName[] = "QXADM.xml";
inline constexpr char kSignatureName[] = "QXADM.xml.sig"; // written by qx_sign_manifest

// "yyyy-mm-dd hh:nn:ss" of a file time in Korean time, the manifest's form.
QString manifestTime(const QDateTime &fileTime);

// What a signed manifest says of itself, so that an old one served again is
// refused: its release number, which only grows, and when it stops being
// valid (root attributes "release" and "expires", the latter ISO 8601 UTC).
struct ManifestRelease {
    qint64 number = 0;
    QDateTime expires;
};
inline constexpr char kReleaseAttribute[] = "release";
inline constexpr char kExpiresAttribute[] = "expires";
QString expiryText(const QDateTime &expires);

class UpdateArea {
public:
    explicit UpdateArea(QString folder);

    // Root attribute filecnt (and those of `release`, when given); per file
    // src_path, dest_path, file_time, sha256 (readers take the first three by
    // position). Sorted by path.
    QByteArray manifest(const std::optional<ManifestRelease> &release = std::nullopt) const;
    // What "QXADM.xml" answers: the manifest qx_sign_manifest wrote into the
    // folder (its signature lies beside it), else the one built above.
    QByteArray servedManifest() const;

    enum class Found { File, Missing, Refused };
    struct Lookup {
        Found found = Found::Missing;
        QString absolutePath;
        qint64 size = 0;
    };
    // `relative` as it arrived after the prefix, already URL-decoded.
    Lookup resolve(const QString &relative) const;

private:
    QString sha256Of(const QString &absolutePath, qint64 size, const QDateTime &modified) const;

    QString m_folder;
    struct Digest {
        qint64 size;
        QDateTime modified;
        QString hex;
    };
    mutable QMutex m_mutex;
    mutable QHash<QString, Digest> m_digests; // computed once per file version
};

} // namespace qx::web
