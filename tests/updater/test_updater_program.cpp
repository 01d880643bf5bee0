// The updater program as the agency starts it: its settings file beside it,
// the management web server over HTTPS with a certificate no system trusts.
#include "live_web_server.h"
#include "updater/executable_names.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::updater;

namespace {
// Waits up to 60 s; returns the trimmed standard output on exit code 0, "(failed)" on any other
// code, and "(timed out)" after killing the process. An empty environment leaves the inherited one
// in place.
QByteArray run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QByteArrayLiteral("(timed out)");
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed() : QByteArrayLiteral("(failed)");
}
} // namespace

class TestUpdaterProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> secure;
    QTemporaryDir keys;
    QByteArray publicKey;
    // The agency program the server offers; a successful update installs exactly these 20000
    // bytes.
    const QByteArray program = QByteArray(20000, 'P');

    // Runs QXADMUpdater in a fresh program folder whose settings name the
    // server over HTTPS and, when given, the certificate to trust.
    QByteArray installedBy(const QString &caCertificate)
    {
        QTemporaryDir home;
        QFile ini(home.filePath(QStringLiteral("QX_env.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return QByteArrayLiteral("(no settings file)");
        // The settings point the updater at the test server over HTTPS and carry the public key
        // used to check the signed manifest.
        QByteArray settings = "[Web]\nHost=127.0.0.1\nHttps=1\nPort=" + QByteArray::number(secure->port()) + '\n';
        if (!caCertificate.isEmpty())
            settings += "CaCertificate=" + caCertificate.toUtf8() + '\n';
        settings += "[Updater]\nPublicKey=" + publicKey + '\n';
        ini.write(settings);
        ini.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QX_HOME makes the temporary folder the program folder, and the installed file is read
        // back from there afterwards.
        environment.insert(QStringLiteral("QX_HOME"), home.path());
        environment.insert(QStringLiteral("TMPDIR"), home.path()); // its instance lock
        // Only a timeout is reported; on any other outcome the caller compares the installed
        // bytes, not the exit status.
        if (run(QStringLiteral(QX_UPDATER_PROGRAM), {}, environment) == "(timed out)")
            return QByteArrayLiteral("(timed out)");
        QFile installed(home.filePath(platformFileName(AgencyProgramFile)));
        // If no file can be read back, nothing was installed and the result is an empty array.
        return installed.open(QIODevice::ReadOnly) ? installed.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QString skip;
        // The server is given the test certificate and key; if it cannot start, every test is
        // skipped with the reason it reports.
        secure = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            config.tlsCertificateFile = QStringLiteral(QX_TEST_TLS_DIR "/test_server.crt");
            config.tlsKeyFile = QStringLiteral(QX_TEST_TLS_DIR "/test_server.key");
        });
        if (!secure)
            QSKIP(qPrintable(skip));
        QFile file(secure->updateFolder() + QLatin1Char('/') + platformFileName(AgencyProgramFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(program);
        file.close();
        const QString keyFile = keys.filePath(QStringLiteral("update.key"));
        // keygen prints the public key; a leading '(' would be one of run()'s failure or timeout
        // markers.
        publicKey = run(QStringLiteral(QX_SIGN_MANIFEST_TOOL), {QStringLiteral("keygen"), keyFile});
        QVERIFY(!publicKey.startsWith('('));
        // Signing happens after the program file is written into the update folder, so the
        // manifest covers that file.
        QVERIFY(run(QStringLiteral(QX_SIGN_MANIFEST_TOOL), {QStringLiteral("sign"), secure->updateFolder(), keyFile}) != "(failed)");
    }

    void privateCertificateOfTheSettingsIsTrusted()
    {
        QCOMPARE(installedBy(QStringLiteral(QX_TEST_TLS_DIR "/test_server.crt")), program);
    }

    // The same server is refused without it: the check is not switched off.
    void withoutTheCertificateNothingIsInstalled()
    {
        QCOMPARE(installedBy(QString()), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestUpdaterProgram)
#include "test_updater_program.moc"
