// The update run against the real management web server and its update
// folder: the manifest it builds, its files, digests and HEAD lengths.
#include "updater_rig.h"

#include "live_web_server.h"
#include "servers/web/update_area.h"
#include "updater/executable_names.h"
#include "updater/manifest_trust.h"
#include "updater/update_rules.h"
#include "updater/updater_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::updater;

namespace {
// Writes a file into the server's update folder, creating any subfolders in the name, then sets
// its modification time. The file is closed after writing and reopened, because setFileTime needs
// an open file, and closing first means no pending write can later move the time that was set.
void publish(const QString &folder, const QString &name, const QByteArray &content, const QDateTime &time)
{
    QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).absolutePath());
    QFile file(folder + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}
} // namespace

// One live web server serves every test here from its update folder. Tests that add or change
// files in that folder put it back before they end, so later tests see the four files from
// initTestCase.
class TestUpdaterWebServer : public QObject {
    Q_OBJECT

private:
    // The server lives across all test functions and is created once in initTestCase.
    std::unique_ptr<LiveWebServer> web;
    // Every published file carries this UTC time.
    const QDateTime published = QDateTime(QDate(2024, 2, 29), QTime(20, 10, 7), Qt::UTC);
    // The agency program's content, 50000 bytes, which reads back byte for byte after an install.
    const QByteArray program = QByteArray(50000, 'P');

private slots:
    void initTestCase()
    {
        // Starts the live server into web before anything is published to its folder.
        QX_START_LIVE_WEB_SERVER(web);
        const QString folder = web->updateFolder();
        // This publishes the agency program, the delivered updater, an upper-case DLL in a
        // subfolder and a lower-case dll.
        publish(folder, platformFileName(AgencyProgramFile), program, published);
        publish(folder, platformFileName(DeliveredUpdaterFile), "new updater", published);
        publish(folder, QStringLiteral("skin/LIB.DLL"), "component", published);
        publish(folder, QStringLiteral("lib.dll"), "lower-case component", published);
    }

    void filesComeUpToDateAndStayThere()
    {
        UpdaterRig rig;
        rig.baseUrl = QStringLiteral("http://127.0.0.1:%1/app/Updater/ADM/").arg(web->port());
        const QString manifestTime = qx::web::manifestTime(published);
        const QString installedUpdater = platformFileName(InstalledUpdaterFile);
        rig.writeFile(installedUpdater, "running updater", QDateTime::fromString(manifestTime, FileTimeFormat));

        UpdaterController &first = rig.controller();
        first.runUpdate();

        const QString agency = platformFileName(AgencyProgramFile);
        QCOMPARE(rig.readFile(agency), program);
        QCOMPARE(rig.fileTime(agency), manifestTime);
        // The agency program arrives with the manifest time and the owner execute bit.
        QVERIFY(QFile::permissions(rig.path(agency)).testFlag(QFileDevice::ExeOwner));
        QCOMPARE(rig.readFile(QStringLiteral("skin/LIB.DLL")), QByteArray("component"));
        QCOMPARE(rig.readFile(QStringLiteral("lib.dll")), QByteArray("lower-case component"));
        // Only the upper-case skin/LIB.DLL is registered; lib.dll is installed but not registered.
        QCOMPARE(rig.registrar.registered, QStringList{rig.path(QStringLiteral("skin/LIB.DLL"))});
        QVERIFY(!QFile::exists(rig.path(platformFileName(DeliveredUpdaterFile))));
        QVERIFY(rig.view.widths.contains(300));
        QVERIFY(rig.view.messages.isEmpty());
        QCOMPARE(rig.view.statuses.last(), QStringLiteral("QX ADM Update..."));
        // No "[Updater." log line means no step of the run failed.
        QVERIFY2(!rig.logText().contains(QStringLiteral("[Updater.")), qPrintable(rig.logText()));

        // A second run finds every date equal and leaves the files alone.
        rig.writeFile(agency, "edited here", QDateTime::fromString(manifestTime, FileTimeFormat));
        UpdaterController &second = rig.controller();
        second.runUpdate();
        QCOMPARE(rig.readFile(agency), QByteArray("edited here"));
        // Only the second controller's timer is fired, so exactly one start is recorded.
        second.tmExecuteTimer();
        QCOMPARE(rig.starter.started.size(), 1);
        QCOMPARE(rig.starter.started[0].program, rig.path(agency));
    }

    // The operator signs the folder; the web server serves that manifest and
    // its signature as they are, and the updater installs what they vouch
    // for. A file swapped in the folder after signing is never installed.
    void signedFolderIsInstalledAndASwappedFileIsNot()
    {
        QTemporaryDir keys;
        const QString keyFile = keys.filePath(QStringLiteral("update.key"));
        // Runs the signing tool as its own process and returns its exit code and trimmed standard
        // output. For keygen that output is the Base64 public key.
        const auto tool = [](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral(QX_SIGN_MANIFEST_TOOL), args);
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), p.readAllStandardOutput().trimmed()};
        };
        const auto [keygenCode, publicKey] = tool({QStringLiteral("keygen"), keyFile});
        QCOMPARE(keygenCode, 0);
        // A second keygen into an existing key file exits with code 1.
        QCOMPARE(tool({QStringLiteral("keygen"), keyFile}).first, 1); // never overwrites a key
        // Signing writes QXADM.xml and QXADM.xml.sig into the folder; they are removed again at
        // the end of the test.
        QCOMPARE(tool({QStringLiteral("sign"), web->updateFolder(), keyFile}).first, 0);
        const QString agency = platformFileName(AgencyProgramFile);
        // LIB.DLL is replaced after signing, so its bytes no longer match the signed digest.
        publish(web->updateFolder(), QStringLiteral("skin/LIB.DLL"), "swapped component", published);

        UpdaterRig rig;
        rig.baseUrl = QStringLiteral("http://127.0.0.1:%1/app/Updater/ADM/").arg(web->port());
        // The trusted key is the tool's Base64 public key decoded to raw bytes, and unsigned
        // manifests are not allowed.
        rig.trust = {QByteArray::fromBase64(publicKey), false};
        rig.controller().runUpdate();

        QCOMPARE(rig.readFile(agency), program);
        // The agency program installs, the swapped file does not, and the log gives SHA-256 as the
        // reason.
        QVERIFY(!QFile::exists(rig.path(QStringLiteral("skin/LIB.DLL"))));
        QVERIFY2(rig.logText().contains(QLatin1String("SHA-256")), qPrintable(rig.logText()));

        // Another key's updater takes nothing from this folder.
        UpdaterRig stranger;
        stranger.baseUrl = rig.baseUrl;
        // A 32-byte key that did not sign this folder: the manifest is refused, so nothing is
        // installed.
        stranger.trust = {QByteArray(32, 'k'), false};
        stranger.controller().runUpdate();
        QVERIFY(!QFile::exists(stranger.path(agency)));

        // Restores the folder for later tests by removing the manifest and signature and putting
        // back the original LIB.DLL.
        QFile::remove(web->updateFolder() + QStringLiteral("/QXADM.xml"));
        QFile::remove(web->updateFolder() + QStringLiteral("/QXADM.xml.sig"));
        publish(web->updateFolder(), QStringLiteral("skin/LIB.DLL"), "component", published);
    }

    // After release 2 is installed, release 1 signed earlier and served
    // again with its files is refused: the program never goes back.
    void anOlderSignedReleaseServedAgainIsRefused()
    {
        QTemporaryDir keys;
        const QString keyFile = keys.filePath(QStringLiteral("update.key"));
        const QString folder = web->updateFolder();
        const QString agency = platformFileName(AgencyProgramFile);
        // Same as the tool lambda above, but its output is converted to a QString.
        const auto tool = [](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral(QX_SIGN_MANIFEST_TOOL), args);
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput().trimmed())};
        };
        const auto [keygenCode, publicKey] = tool({QStringLiteral("keygen"), keyFile});
        QCOMPARE(keygenCode, 0);
        const auto readFolderFile = [&](const QString &name) {
            QFile file(folder + QLatin1Char('/') + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto [firstCode, firstOutput] = tool({QStringLiteral("sign"), folder, keyFile});
        QCOMPARE(firstCode, 0);
        // The first signing of this folder reports release 1.
        QVERIFY2(firstOutput.contains(QLatin1String("release 1,")), qPrintable(firstOutput));
        // Release 1's manifest and signature are kept byte for byte, so they can be served again
        // later.
        const QByteArray release1 = readFolderFile(QStringLiteral("QXADM.xml"));
        const QByteArray release1Signature = readFolderFile(QStringLiteral("QXADM.xml.sig"));

        // The agency program is republished a day later for release 2.
        publish(folder, agency, "release 2 program", published.addDays(1));
        // Asking for release 1 again makes the signing tool exit with code 1.
        QCOMPARE(tool({QStringLiteral("sign"), folder, keyFile, QStringLiteral("--release"), QStringLiteral("1")}).first, 1);
        // Signing without --release gives release 2, here valid for seven days.
        const auto [secondCode, secondOutput] = tool({QStringLiteral("sign"), folder, keyFile, QStringLiteral("--valid-days"), QStringLiteral("7")});
        QCOMPARE(secondCode, 0);
        QVERIFY2(secondOutput.contains(QLatin1String("release 2,")), qPrintable(secondOutput));

        UpdaterRig rig;
        rig.baseUrl = QStringLiteral("http://127.0.0.1:%1/app/Updater/ADM/").arg(web->port());
        // The public key arrives as text, so it is converted to Latin-1 and then decoded from
        // Base64.
        rig.trust = {QByteArray::fromBase64(publicKey.toLatin1()), false};
        rig.controller().runUpdate();
        QCOMPARE(rig.readFile(agency), QByteArray("release 2 program"));
        // Installing release 2 records 2 in the program directory.
        QCOMPARE(installedRelease(rig.programDirectory()), qint64(2));

        // The attacker serves release 1 again, files and signature as they were.
        publish(folder, agency, program, published);
        for (const auto &[name, content] : {std::pair{QStringLiteral("QXADM.xml"), release1},
                                            std::pair{QStringLiteral("QXADM.xml.sig"), release1Signature}}) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        rig.controller().runUpdate();
        QCOMPARE(rig.readFile(agency), QByteArray("release 2 program"));
        // The message names the served release 1 and the installed release 2. The files and the
        // recorded release do not change.
        QCOMPARE(rig.view.messages, QStringList{OlderManifestText.arg(1).arg(2)});
        QCOMPARE(installedRelease(rig.programDirectory()), qint64(2));

        // Removes the signed manifest and signature so they do not affect later tests.
        QFile::remove(folder + QStringLiteral("/QXADM.xml"));
        QFile::remove(folder + QStringLiteral("/QXADM.xml.sig"));
    }

    // Over HTTPS the server's certificate is checked: a server the agency
    // has not named is "not connected"; with its certificate trusted in the
    // settings the run installs as over HTTP.
    void httpsUpdatesTrustOnlyTheConfiguredCertificate()
    {
        // QX_TEST_TLS_DIR supplies the path to the test certificate and key.
        const QString certificate = QStringLiteral(QX_TEST_TLS_DIR "/test_server.crt");
        QString skip;
        // Starts a second web server configured for TLS. If it cannot start, skip holds the
        // reason.
        const auto secure = LiveWebServer::start(&skip, [&](qx::web::WebConfig &config) {
            config.tlsCertificateFile = certificate;
            config.tlsKeyFile = QStringLiteral(QX_TEST_TLS_DIR "/test_server.key");
        });
        QVERIFY2(secure, qPrintable(skip));
        publish(secure->updateFolder(), platformFileName(AgencyProgramFile), program, published);
        const QString agency = platformFileName(AgencyProgramFile);
        const QSslConfiguration systemTrust = QSslConfiguration::defaultConfiguration();

        UpdaterRig untrusted;
        untrusted.baseUrl = QStringLiteral("https://127.0.0.1:%1/app/Updater/ADM/").arg(secure->port());
        // With the default trust the test certificate is rejected, so nothing is installed and the
        // run ends on NotConnectionText.
        untrusted.controller().runUpdate();
        QVERIFY(!QFile::exists(untrusted.path(agency)));
        QCOMPARE(untrusted.view.statuses.last(), NotConnectionText);

        QTemporaryDir dir;
        qx::IniFile settings(dir.filePath(QStringLiteral("QX_env.ini")));
        // The CA certificate comes from the "Web" section, key "CaCertificate". A path to a
        // missing file makes trustConfiguredCertificates fail, and its error names that file.
        QVERIFY(settings.writeString(QStringLiteral("Web"), QStringLiteral("CaCertificate"), dir.filePath(QStringLiteral("none.pem"))));
        QString error;
        QVERIFY(!trustConfiguredCertificates(settings, &error));
        QVERIFY(error.contains(QLatin1String("none.pem")));
        QVERIFY(settings.writeString(QStringLiteral("Web"), QStringLiteral("CaCertificate"), certificate));
        // With the real certificate file set, trusting succeeds.
        QVERIFY2(trustConfiguredCertificates(settings, &error), qPrintable(error));

        UpdaterRig trusting;
        trusting.baseUrl = untrusted.baseUrl;
        trusting.controller().runUpdate();
        // Puts back the saved default, so later tests use the system trust again.
        QSslConfiguration::setDefaultConfiguration(systemTrust);
        QCOMPARE(trusting.readFile(agency), program);
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdaterWebServer)
#include "test_updater_web_server.moc"
