#pragma once
// Whether the update run may act on a manifest: it must carry a valid
// Ed25519 signature ("QXADM.xml.sig", Base64 of the detached signature over
// the manifest's exact bytes) by the key the updater trusts. Old unsigned
// manifests are read only where the settings explicitly allow them.
#include "core/settings.h"
#include "update_manifest.h"

#include <QByteArray>
#include <optional>

namespace qx::updater {

inline const QString SignatureSuffix = QStringLiteral(".sig");
inline constexpr qint64 MaxManifestBytes = 1024 * 1024;
inline constexpr qint64 MaxSignatureBytes = 1024;
inline constexpr qint64 DefaultMaxFileBytes = 512LL * 1024 * 1024;

struct ManifestTrust {
    QByteArray publicKey;        // raw Ed25519 public key (32 bytes); empty trusts no signature
    bool allowUnsigned = false;  // an unsigned manifest is read (its files unchecked unless it gives digests)
    qint64 maxFileBytes = DefaultMaxFileBytes;
};

enum class ManifestVerdict { Signed, Unsigned, Refused };

// `signature` is the Base64 text of the signature file; nothing when the
// server has none. A signature that is present but wrong is always refused.
ManifestVerdict checkManifest(const QByteArray &manifest, const std::optional<QByteArray> &signature,
                              const ManifestTrust &trust);

// Whether a readable manifest may be acted on: a signed one must carry its
// release and expiry (old manifests without them only where unsigned ones
// are allowed), must not be past its expiry, nor older than the release
// installed last.
enum class Freshness { Current, Undated, Expired, Older };
Freshness freshnessOf(const UpdateManifest &manifest, qint64 installedRelease, const QDateTime &nowUtc);

// The release the last complete update installed ("QXADM.release" in the
// program directory); 0 before the first.
inline const QString InstalledReleaseFile = QStringLiteral("QXADM.release");
qint64 installedRelease(const QString &programDirectory);
bool recordInstalledRelease(const QString &programDirectory, qint64 release);

// "Updater"/"PublicKey" (Base64) of the settings file, else the key this
// build was made with; "Updater"/"AllowUnsigned" = "1" allows old manifests;
// "Updater"/"MaxFileBytes" bounds each download.
ManifestTrust loadTrust(const IniFile &settings);

} // namespace qx::updater
