// qx_sign_manifest: signs the update manifest that the updater accepts.
//
//   qx_sign_manifest keygen SECRET_KEY_FILE
//       makes a key pair, writes the secret key (Base64, owner-only) and
//       prints the public key (Base64) for the updater's "Updater"/"PublicKey"
//       setting or the build's QX_UPDATE_PUBLIC_KEY.
//   qx_sign_manifest sign UPDATE_FOLDER SECRET_KEY_FILE
//       writes QXADM.xml (every file with its SHA-256) and QXADM.xml.sig
//       (the Ed25519 signature of its exact bytes) into the folder. Keep the
//       secret key off the web server.
#include "servers/web/update_area.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <sodium.h>

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int fail(const QString &why)
{
    err() << "qx_sign_manifest: " << why << Qt::endl;
    return 1;
}

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.setPermissions(permissions)
        && file.write(content) == content.size() && file.flush();
}

int keygen(const QString &secretPath)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const QByteArray secret = QByteArray(reinterpret_cast<const char *>(secretKey), sizeof secretKey).toBase64();
    sodium_memzero(secretKey, sizeof secretKey);
    if (QFile::exists(secretPath))
        return fail(secretPath + QStringLiteral(" exists; remove it first"));
    if (!writeFile(secretPath, secret + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write ") + secretPath);
    QTextStream(stdout) << QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64() << Qt::endl;
    return 0;
}

int sign(const QString &folder, const QString &secretPath)
{
    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + secretPath);
    const QByteArray secretKey = QByteArray::fromBase64(secretFile.readAll().trimmed());
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return fail(secretPath + QStringLiteral(" holds no secret key"));
    const QByteArray manifest = qx::web::UpdateArea(folder).manifest();
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(manifest.constData()),
                         quint64(manifest.size()), reinterpret_cast<const unsigned char *>(secretKey.constData()));
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString base = folder + QLatin1Char('/');
    if (!writeFile(base + QLatin1String(qx::web::kManifestName), manifest, readable)
        || !writeFile(base + QLatin1String(qx::web::kSignatureName),
                      QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64() + '\n', readable))
        return fail(QStringLiteral("cannot write the manifest into ") + folder);
    QTextStream(stdout) << "signed " << base << qx::web::kManifestName << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start"));
    if (args.size() == 3 && args[1] == QLatin1String("keygen"))
        return keygen(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("sign"))
        return sign(args[2], args[3]);
    err() << "usage: qx_sign_manifest keygen SECRET_KEY_FILE\n"
             "       qx_sign_manifest sign UPDATE_FOLDER SECRET_KEY_FILE\n";
    return 2;
}
