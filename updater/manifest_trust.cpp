/*
 * Decides whether a fetched manifest may be used, and keeps the record of the installed release.
 * checkManifest verifies the detached signature with libsodium against the key that loadTrust
 * reads from the settings. freshnessOf then checks release and expiry against the number
 * installedRelease reads from the program directory, and recordInstalledRelease raises that number
 * after a complete run.
 */
#include "manifest_trust.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace qx::updater {

ManifestVerdict checkManifest(const QByteArray &manifest, const std::optional<QByteArray> &signature,
                              const ManifestTrust &trust)
{
    if (!signature)
        return trust.allowUnsigned ? ManifestVerdict::Unsigned : ManifestVerdict::Refused;
    // Strict decoding after trimming: surrounding whitespace such as a final newline is accepted,
    // and any other invalid character refuses. An empty signature file is refused as well.
    const auto decoded = QByteArray::fromBase64Encoding(signature->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (sodium_init() < 0 || !decoded || decoded.decoded.size() != crypto_sign_BYTES
        || trust.publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return ManifestVerdict::Refused;
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                                   reinterpret_cast<const unsigned char *>(manifest.constData()),
                                                   quint64(manifest.size()),
                                                   reinterpret_cast<const unsigned char *>(trust.publicKey.constData()))
                    == 0;
    return valid ? ManifestVerdict::Signed : ManifestVerdict::Refused;
}

Freshness freshnessOf(const UpdateManifest &manifest, qint64 installed, const QDateTime &nowUtc)
{
    if (!manifest.release || !manifest.expires.isValid())
        return Freshness::Undated;
    if (manifest.expires < nowUtc)
        return Freshness::Expired;
    // An equal release counts as current: with 7 installed, manifest release 7 passes and release
    // 6 is Older.
    if (*manifest.release < installed)
        return Freshness::Older;
    return Freshness::Current;
}

qint64 installedRelease(const QString &programDirectory)
{
    QFile file(programDirectory + InstalledReleaseFile);
    // A missing or unreadable file, or text that is not a number, reads as 0, which lets any
    // non-negative release pass.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Written whole or not at all: a cut-off write must not lower the release.
bool recordInstalledRelease(const QString &programDirectory, qint64 release)
{
    QSaveFile file(programDirectory + InstalledReleaseFile);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(release) + '\n') > 0 && file.commit();
}

ManifestTrust loadTrust(const IniFile &settings)
{
    ManifestTrust trust;
    const QString section = QStringLiteral("Updater");
    const QString key = settings.readString(section, QStringLiteral("PublicKey"), QStringLiteral(QX_UPDATE_PUBLIC_KEY));
    // Lenient decoding: a malformed key yields a wrong length, and checkManifest then refuses
    // every signature.
    trust.publicKey = QByteArray::fromBase64(key.trimmed().toLatin1());
    trust.allowUnsigned = settings.readString(section, QStringLiteral("AllowUnsigned"), QString()) == QLatin1String("1");
    const qint64 maxBytes = settings.readInteger(section, QStringLiteral("MaxFileBytes"), 0);
    if (maxBytes > 0)
        trust.maxFileBytes = maxBytes;
    return trust;
}

} // namespace qx::updater
