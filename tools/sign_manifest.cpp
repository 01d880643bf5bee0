// qx_sign_manifest: signs the update manifest that the updater accepts.
//
//   qx_sign_manifest keygen SECRET_KEY_FILE
//       makes a key pair, writes the secret key (Base64, owner-only) and
//       prints the public key (Base64) for the updater's "Updater"/"PublicKey"
//       setting or the build's QX_UPDATE_PUBLIC_KEY.
//   qx_sign_manifest sign UPDATE_FOLDER SECRET_KEY_FILE [--release N] [--valid-days D]
//       writes QXADM.xml (every file with its SHA-256, a release number and
//       an expiry) and QXADM.xml.sig (the Ed25519 signature of its exact
//       bytes) into the folder. The release is one above the folder's last
//       signed manifest unless given (then it must be above that one); the
//       manifest is valid for D days (30). The updater refuses a manifest
//       older than the release it installed, or past its expiry: sign again
//       before then, even without new files. Keep the secret key off the web
//       server.
#include "servers/web/update_area.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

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

constexpr int kDefaultValidDays = 30;

// The release number of the manifest signed last in the folder; 0 for none.
qint64 lastRelease(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(qx::web::kManifestName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QLatin1String(qx::web::kReleaseAttribute)).toLongLong();
    }
    return 0;
}

struct SignOptions {
    qint64 release = 0; // 0: the next one
    int validDays = kDefaultValidDays;
};

// "--release N" and "--valid-days D" in any order; an error text otherwise.
QString readOptions(const QStringList &args, SignOptions *options)
{
    for (int i = 0; i < args.size(); i += 2) {
        bool number = false;
        const qint64 value = args.value(i + 1).toLongLong(&number);
        if (!number || value < 1)
            return QStringLiteral("%1 needs a number from 1").arg(args[i]);
        if (args[i] == QLatin1String("--release"))
            options->release = value;
        else if (args[i] == QLatin1String("--valid-days") && value <= 3650)
            options->validDays = int(value);
        else
            return QStringLiteral("unknown or out-of-range option %1").arg(args[i]);
    }
    return {};
}

int sign(const QString &folder, const QString &secretPath, const SignOptions &options)
{
    QFile secretFile(secretPath);
    if (!secretFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + secretPath);
    const QByteArray secretKey = QByteArray::fromBase64(secretFile.readAll().trimmed());
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return fail(secretPath + QStringLiteral(" holds no secret key"));
    const qint64 previous = lastRelease(folder);
    if (options.release > 0 && options.release <= previous)
        return fail(QStringLiteral("release %1 is not above the folder's last one, %2").arg(options.release).arg(previous));
    const qx::web::ManifestRelease release{options.release > 0 ? options.release : previous + 1,
                                           QDateTime::currentDateTimeUtc().addDays(options.validDays)};
    const QByteArray manifest = qx::web::UpdateArea(folder).manifest(release);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(manifest.constData()),
                         quint64(manifest.size()), reinterpret_cast<const unsigned char *>(secretKey.constData()));
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString base = folder + QLatin1Char('/');
    if (!writeFile(base + QLatin1String(qx::web::kManifestName), manifest, readable)
        || !writeFile(base + QLatin1String(qx::web::kSignatureName),
                      QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64() + '\n', readable))
        return fail(QStringLiteral("cannot write the manifest into ") + folder);
    QTextStream(stdout) << "signed " << base << qx::web::kManifestName << ": release " << release.number
                        << ", valid until " << qx::web::expiryText(release.expires) << Qt::endl;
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
    if (args.size() >= 4 && args[1] == QLatin1String("sign")) {
        SignOptions options;
        const QString problem = readOptions(args.mid(4), &options);
        if (!problem.isEmpty())
            return fail(problem);
        return sign(args[2], args[3], options);
    }
    err() << "usage: qx_sign_manifest keygen SECRET_KEY_FILE\n"
             "       qx_sign_manifest sign UPDATE_FOLDER SECRET_KEY_FILE [--release N] [--valid-days D]\n";
    return 2;
}
