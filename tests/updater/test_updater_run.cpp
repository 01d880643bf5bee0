// The update run against a loopback web server: what is downloaded, what is
// kept, and that the agency program is started whatever happened.
#include "updater_rig.h"

#include "updater/executable_names.h"
#include "updater/manifest_trust.h"
#include "updater/instance_lock.h"
#include "updater/update_manifest.h"
#include "updater/update_rules.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sodium.h>

using namespace qx::updater;

// Registers Route with Qt's meta-type system, so that brokenDownloadKeepsTheInstalledFile_data can
// use it as a column type and QFETCH can read it back.
Q_DECLARE_METATYPE(FakeUpdateServer::Route)

namespace {
// Each manifest entry in this file carries this exact second as its file time. Installed files are
// written at offsets from it, so a run either finds the same second or a different one.
const QDateTime Stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
// This is the same instant as Stamp, written as text the way manifests carry it and the way
// rig.fileTime reports it. If Stamp changes, this must change with it, or the time comparisons
// stop lining up.
const QString StampText = QStringLiteral("2024-05-06 07:08:09");

// Fires tmExecute by hand and checks that the agency program was started.
void verifyAgencyStarted(UpdaterRig &rig, UpdaterController &controller)
{
    // After any run the execute timer must already be running at 500 ms, and nothing may have been
    // started yet. Starting happens only when the timer fires.
    QVERIFY(controller.tmExecute().isActive());
    QCOMPARE(controller.tmExecute().interval(), 500);
    QVERIFY(rig.starter.started.isEmpty());
    // Calls the timer slot directly instead of waiting on an event loop, so the check does not
    // depend on timing.
    controller.tmExecuteTimer();
    QCOMPARE(rig.starter.started.size(), 1);
    // The agency program is started from the program directory by its platform file name.
    // Afterwards the view is closed and the timer is stopped, so it cannot fire a second time.
    QCOMPARE(rig.starter.started[0].program, rig.path(platformFileName(AgencyProgramFile)));
    QCOMPARE(rig.starter.started[0].workingDirectory, rig.programDirectory());
    QVERIFY(rig.view.closed);
    QVERIFY(!controller.tmExecute().isActive());
}
// A key pair of the manifest signer.
struct SigningKey {
    // Both buffers are sized with libsodium's constants and are zero until the constructor fills
    // them.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    SigningKey()
    {
        // sodium_init must succeed before any other libsodium call, and a negative result means it
        // failed. Each SigningKey makes a fresh random pair, which is how the "other key" row gets
        // a key that differs from the trusted one.
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    // The signature file's content for `manifest`.
    QByteArray sign(const QByteArray &manifest) const
    {
        // A detached signature has the fixed length crypto_sign_BYTES, so no length output is
        // needed (nullptr). It is returned as Base64 text, which is what gets served at the
        // manifest's signature path.
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(manifest.constData()), quint64(manifest.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature.toBase64();
    }
};
} // namespace

// Each test builds its own UpdaterRig (loopback server, program directory and recording
// view/starter/registrar/pauser), serves files, runs a manifest and checks the files, the
// requests, the view and the log.
class TestUpdaterRun : public QObject {
    Q_OBJECT
private slots:
    // Only a file whose time equals the manifest time to the second is skipped. A file one second
    // older or one second newer is replaced, and so is a missing one.
    void fileIsDownloadedUnlessItsTimeMatchesExactly_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("same second") << true << 0 << false;
        QTest::newRow("one second older") << true << -1 << true;
        QTest::newRow("one second newer") << true << 1 << true;
        QTest::newRow("missing") << false << 0 << true;
    }
    void fileIsDownloadedUnlessItsTimeMatchesExactly()
    {
        QFETCH(bool, present);
        QFETCH(int, offsetSeconds);
        QFETCH(bool, downloaded);
        UpdaterRig rig;
        // The installed copy holds "old", so the final read shows whether it was replaced.
        if (present)
            rig.writeFile(QStringLiteral("data.bin"), "old", Stamp.addSecs(offsetSeconds));
        const QByteArray fresh(20000, 'n'); // more than two blocks
        rig.server.serve(QStringLiteral("v2/data.bin"), fresh);

        // Each manifest entry gives the server path, the local destination and the file time. Here
        // "v2/data.bin" on the server becomes "data.bin" locally.
        rig.run(manifestXml({{QStringLiteral("v2/data.bin"), QStringLiteral("data.bin"), StampText}}));

        // The server's request count shows whether the updater asked for the file at all, not just
        // whether it wrote it.
        QCOMPARE(rig.server.getCount(QStringLiteral("v2/data.bin")), downloaded ? 1 : 0);
        QCOMPARE(rig.readFile(QStringLiteral("data.bin")), downloaded ? fresh : QByteArray("old"));
        // The "[name] Downing..." status appears only when a file is actually fetched.
        QCOMPARE(rig.view.statuses.contains(QStringLiteral("[data.bin] Downing...")), downloaded);
        QCOMPARE(rig.view.windowShown, true);
        // Whether or not anything is downloaded, the run ends on the same final status with the
        // wait line shown.
        QCOMPARE(rig.view.statuses.last(), QStringLiteral("QX ADM Update..."));
        QVERIFY(rig.view.waitLineShown);
        // A download sets the local file time to the manifest time and records one 500 ms pause.
        // The recorded widths reach 300 and end at 0, and the work file is gone.
        if (downloaded) {
            QCOMPARE(rig.fileTime(QStringLiteral("data.bin")), StampText);
            QCOMPARE(rig.pauser.pauses, QList<int>{500});
            QVERIFY(rig.view.widths.contains(300));
            QCOMPARE(rig.view.widths.last(), 0);
            QVERIFY(!QFile::exists(rig.path(WorkFileName)));
        }
        // Every busy state begun during the run has been ended.
        QCOMPARE(rig.view.busyDepth, 0);
    }

    // The installed updater's time decides whether the delivered updater is fetched: the same
    // second means no fetch, and one minute older means a fetch.
    void deliveredUpdaterIsComparedWithTheInstalledOne_data()
    {
        QTest::addColumn<int>("installedOffsetSeconds");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("installed updater is current") << 0 << false;
        QTest::newRow("installed updater is older") << -60 << true;
    }
    void deliveredUpdaterIsComparedWithTheInstalledOne()
    {
        QFETCH(int, installedOffsetSeconds);
        QFETCH(bool, downloaded);
        UpdaterRig rig;
        const QString installed = platformFileName(InstalledUpdaterFile);
        const QString delivered = platformFileName(DeliveredUpdaterFile);
        rig.writeFile(installed, "running updater", Stamp.addSecs(installedOffsetSeconds));
        // The server path is "Updater.exe" on every platform; only the local names go through
        // platformFileName.
        rig.server.serve(QStringLiteral("Updater.exe"), QByteArray("new updater"));

        rig.run(manifestXml({{QStringLiteral("Updater.exe"), DeliveredUpdaterFile, StampText}}));

        QCOMPARE(rig.server.getCount(QStringLiteral("Updater.exe")), downloaded ? 1 : 0);
        QCOMPARE(QFile::exists(rig.path(delivered)), downloaded);
        if (downloaded)
            QCOMPARE(rig.readFile(delivered), QByteArray("new updater"));
        QCOMPARE(rig.readFile(installed), QByteArray("running updater"));
    }

    // New executables (agency program, delivered updater) get owner read/write/execute, and a new
    // data file gets only read/write. A replaced file keeps the owner bits it had.
    void replacedFileKeepsItsPermissions_data()
    {
        using P = QFileDevice;
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("installedPermissions");
        QTest::addColumn<int>("expected"); // owner bits checked
        // Permissions are stored as plain ints in the data columns and cast back to
        // QFileDevice::Permissions where they are used.
        const int rw = P::ReadOwner | P::WriteOwner;
        const int rwx = rw | P::ExeOwner;
        QTest::newRow("new agency program") << AgencyProgramFile << false << 0 << rwx;
        QTest::newRow("new delivered updater") << DeliveredUpdaterFile << false << 0 << rwx;
        QTest::newRow("new data file") << QStringLiteral("dr.dt") << false << 0 << rw;
        QTest::newRow("replaced executable") << QStringLiteral("tool") << true << rwx << rwx;
        QTest::newRow("replaced read-write file") << QStringLiteral("dr.dt") << true << rw << rw;
    }
    void replacedFileKeepsItsPermissions()
    {
        QFETCH(QString, dest);
        QFETCH(bool, installed);
        QFETCH(int, installedPermissions);
        QFETCH(int, expected);
        UpdaterRig rig;
        const QString local = platformFileName(dest);
        if (installed) {
            // The installed copy is dated a day before Stamp, so it is always replaced, and its
            // permissions are set before the run.
            rig.writeFile(local, "old", Stamp.addDays(-1));
            QVERIFY(QFile::setPermissions(rig.path(local), QFileDevice::Permissions(installedPermissions)));
        }
        rig.server.serve(QStringLiteral("f"), QByteArray("new"));

        rig.run(manifestXml({{QStringLiteral("f"), dest, StampText}}));

        QCOMPARE(rig.readFile(local), QByteArray("new"));
        // Only the owner bits are compared; group and other bits are left out of the check.
        const int ownerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QCOMPARE(int(QFile::permissions(rig.path(local))) & ownerBits, expected);
    }

    // Only the exact upper-case extensions ".DLL" and ".OCX" are registered. Lower-case and
    // mixed-case ones, and other files, are installed but not registered.
    void onlyUpperCaseComponentExtensionsAreRegistered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("registered");
        QTest::newRow(".DLL") << QStringLiteral("LIB.DLL") << true;
        QTest::newRow(".OCX") << QStringLiteral("GRID.OCX") << true;
        QTest::newRow(".dll") << QStringLiteral("lib.dll") << false;
        QTest::newRow(".Dll") << QStringLiteral("lib.Dll") << false;
        QTest::newRow(".ocx") << QStringLiteral("grid.ocx") << false;
        QTest::newRow("data") << QStringLiteral("dr.dt") << false;
    }
    void onlyUpperCaseComponentExtensionsAreRegistered()
    {
        QFETCH(QString, name);
        QFETCH(bool, registered);
        UpdaterRig rig;
        rig.server.serve(name, QByteArray("component"));

        rig.run(manifestXml({{name, name, StampText}}));

        // The file is installed in every row; only registration differs.
        QCOMPARE(rig.readFile(name), QByteArray("component"));
        // The registrar receives the full local path of the installed file, once.
        QCOMPARE(rig.registrar.registered, registered ? QStringList{rig.path(name)} : QStringList{});
    }

    // An empty manifest still goes through the whole run, and the agency program starts when the
    // timer fires.
    void emptyManifestStartsTheAgencyProgramAfterTheTimer()
    {
        UpdaterRig rig;
        UpdaterController &controller = rig.run(manifestXml({}, 0));

        // The manifest and its signature, nothing else.
        QCOMPARE(rig.server.requests, (QStringList{QStringLiteral("GET /app/Updater/ADM/QXADM.xml"),
                                                   QStringLiteral("GET /app/Updater/ADM/QXADM.xml.sig")}));
        // With no entries there is no per-file status, only the check and final update statuses.
        QCOMPARE(rig.view.statuses, (QStringList{QStringLiteral("Check Version..."), QStringLiteral("QX ADM Update...")}));
        QVERIFY(rig.view.windowShown);
        verifyAgencyStarted(rig, controller);
        // The only pause recorded is 100 ms, where the download test records 500 ms.
        QCOMPARE(rig.pauser.pauses, QList<int>{100});
    }

    // One row makes the connection fail and the other gets answers that fail; both must end the
    // same way.
    void manifestFailingTwiceStillStartsTheAgencyProgram_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("nothing listening") << false;
        QTest::newRow("server answers 500") << true;
    }
    void manifestFailingTwiceStillStartsTheAgencyProgram()
    {
        QFETCH(bool, serverUp);
        UpdaterRig rig;
        if (!serverUp)
            rig.baseUrl = QStringLiteral("http://127.0.0.1:%1/app/Updater/ADM/").arg(closedPort());
        // The test expects this route's first requests to fail. With 1000 both tries fail, while
        // with 1 in manifestIsTriedOnceMore the second try succeeds.
        rig.server.serve(ManifestName, FakeUpdateServer::Route{manifestXml({}), 200, 1000});
        UpdaterController &controller = rig.controller();

        // runUpdate is called directly on the controller, without rig.run.
        controller.runUpdate();

        // A manifest that cannot be fetched ends on "Not Connection Err." and never shows the wait
        // line.
        QCOMPARE(rig.view.statuses, (QStringList{QStringLiteral("Check Version..."), QStringLiteral("Not Connection Err.")}));
        QVERIFY(!rig.view.waitLineShown);
        // The count is checked only when the server is up, because with nothing listening no
        // request reaches it.
        if (serverUp)
            QCOMPARE(rig.server.getCount(ManifestName), 2);
        // Each failed try writes one "[Updater.Manifest]" log line, so two tries give exactly two.
        QCOMPARE(rig.logText().count(QStringLiteral("[Updater.Manifest]")), 2);
        verifyAgencyStarted(rig, controller);
    }

    // The manifest fails once and is fetched on the second try, which counts two requests, and its
    // entry is then installed normally.
    void manifestIsTriedOnceMore()
    {
        UpdaterRig rig;
        rig.server.serve(QStringLiteral("a.bin"), QByteArray("A"));
        rig.server.serve(ManifestName,
                         FakeUpdateServer::Route{manifestXml({{QStringLiteral("a.bin"), QStringLiteral("a.bin"), StampText}}), 200, 1});

        rig.controller().runUpdate();

        QCOMPARE(rig.server.getCount(ManifestName), 2);
        QCOMPARE(rig.readFile(QStringLiteral("a.bin")), QByteArray("A"));
        QCOMPARE(rig.view.statuses.last(), QStringLiteral("QX ADM Update..."));
    }

    // These rows cover every way of leaving the program directory: ".." with either separator or
    // both, a drive letter, an absolute path and a leading backslash. Backslash forms are refused
    // on every platform.
    void destinationOutsideTheProgramDirectoryIsRefused_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::newRow("parent") << QStringLiteral("../outside.bin");
        QTest::newRow("parent after a folder") << QStringLiteral("sub/../../outside.bin");
        QTest::newRow("backslash parent") << QStringLiteral("..\\outside.bin");
        QTest::newRow("mixed separators") << QStringLiteral("sub\\..\\../outside.bin");
        QTest::newRow("drive letter") << QStringLiteral("C:\\outside.bin");
        QTest::newRow("absolute") << QStringLiteral("/tmp/outside.bin");
        QTest::newRow("backslash root") << QStringLiteral("\\outside.bin");
    }
    void destinationOutsideTheProgramDirectoryIsRefused()
    {
        QFETCH(QString, dest);
        UpdaterRig rig;
        rig.server.serve(QStringLiteral("evil.bin"), QByteArray("evil"));
        rig.server.serve(QStringLiteral("good.bin"), QByteArray("good"));

        UpdaterController &controller = rig.run(manifestXml({{QStringLiteral("evil.bin"), dest, StampText},
                                                             {QStringLiteral("good.bin"), QStringLiteral("good.bin"), StampText}}));

        // A refused entry is never even requested from the server.
        QCOMPARE(rig.server.getCount(QStringLiteral("evil.bin")), 0);
        QVERIFY(!QFile::exists(rig.root() + QStringLiteral("outside.bin")));
        // The rig root must hold only "app", so nothing was written beside or above the program
        // directory.
        QCOMPARE(QDir(rig.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("app")});
        QVERIFY(rig.logText().contains(QStringLiteral("refused")));
        // A refusal skips only that entry; the next entry is still installed.
        QCOMPARE(rig.readFile(QStringLiteral("good.bin")), QByteArray("good"));
        verifyAgencyStarted(rig, controller);
    }

    void destinationInAFolderCreatesIt()
    {
        UpdaterRig rig;
        rig.server.serve(QStringLiteral("skin/blue.dat"), QByteArray("blue"));

        // Backslashes in the destination separate folders, so Skins/Blue is created before the
        // file is written.
        rig.run(manifestXml({{QStringLiteral("skin/blue.dat"), QStringLiteral("Skins\\Blue\\blue.dat"), StampText}}));

        QCOMPARE(rig.readFile(QStringLiteral("Skins/Blue/blue.dat")), QByteArray("blue"));
        // The file in the new folder also gets the manifest time.
        QCOMPARE(rig.fileTime(QStringLiteral("Skins/Blue/blue.dat")), StampText);
    }

    void brokenDownloadKeepsTheInstalledFile_data()
    {
        // Each row describes a failed transfer of QX.DLL, the text the log must contain, and the
        // messages the user must see.
        QTest::addColumn<FakeUpdateServer::Route>("route");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("messages");
        const QByteArray fresh(30000, 'n');
        // 12000 of 30000 bytes are sent, and the fourth Route field is 18000 (12000 + 18000 =
        // 30000). With the fifth field false the answer carries no length, yet the log must still
        // name both counts.
        QTest::newRow("cut short") << FakeUpdateServer::Route{fresh.left(12000), 200, 0, 18000} << QString()
                                   << QStringLiteral("cut short") << QStringList{};
        QTest::newRow("cut short, no length on the answer")
            << FakeUpdateServer::Route{fresh.left(12000), 200, 0, 18000, false} << QString()
            << QStringLiteral("cut short (12000 of 30000 bytes)") << QStringList{};
        // A digest of other bytes, or one that is not hexadecimal ("zz"), both discard the
        // download with the same "SHA-256" reason.
        QTest::newRow("digest mismatch") << FakeUpdateServer::Route{fresh} << sha256Of("something else")
                                         << QStringLiteral("discarded: SHA-256") << QStringList{};
        QTest::newRow("digest not hexadecimal") << FakeUpdateServer::Route{fresh} << QStringLiteral("zz")
                                                << QStringLiteral("discarded: SHA-256") << QStringList{};
        // Only the 404 row shows the user a message (OpenUrlFailureText); the other failures are
        // only logged.
        QTest::newRow("not on the server") << FakeUpdateServer::Route{"gone", 404} << QString()
                                           << QStringLiteral("HTTP 404") << QStringList{OpenUrlFailureText};
    }
    void brokenDownloadKeepsTheInstalledFile()
    {
        QFETCH(FakeUpdateServer::Route, route);
        QFETCH(QString, sha256);
        QFETCH(QString, logged);
        QFETCH(QStringList, messages);
        UpdaterRig rig;
        // The installed copy is three days older than Stamp, so it would have been replaced if the
        // transfer had worked.
        const QDateTime installedTime = Stamp.addDays(-3);
        rig.writeFile(QStringLiteral("QX.DLL"), "installed", installedTime);
        rig.server.serve(QStringLiteral("QX.DLL"), route);
        rig.server.serve(QStringLiteral("next.bin"), QByteArray("next"));

        UpdaterController &controller = rig.run(
            manifestXml({{QStringLiteral("QX.DLL"), QStringLiteral("QX.DLL"), StampText, sha256},
                         {QStringLiteral("next.bin"), QStringLiteral("next.bin"), StampText}}));

        // The bytes and the time of the installed file are both unchanged, and no work file is
        // left behind.
        QCOMPARE(rig.readFile(QStringLiteral("QX.DLL")), QByteArray("installed"));
        QCOMPARE(rig.fileTime(QStringLiteral("QX.DLL")), installedTime.toString(FileTimeFormat));
        QVERIFY(!QFile::exists(rig.path(WorkFileName)));
        // QX.DLL has an upper-case ".DLL" extension, yet nothing is registered, because
        // registration follows only a good install.
        QVERIFY(rig.registrar.registered.isEmpty());
        QVERIFY2(rig.logText().contains(logged), qPrintable(rig.logText()));
        QCOMPARE(rig.view.messages, messages);
        // The failure affects only its own entry; the next entry still installs, and the run ends
        // on the normal final status.
        QCOMPARE(rig.readFile(QStringLiteral("next.bin")), QByteArray("next"));
        QCOMPARE(rig.view.statuses.last(), QStringLiteral("QX ADM Update..."));
        verifyAgencyStarted(rig, controller);
    }


    // Only a manifest signed with the trusted key is acted on; an unsigned
    // one only where the settings allow old manifests; a wrong signature
    // never. Whatever happens, the agency program is started.
    void manifestMustBeSignedByTheTrustedKey_data()
    {
        // The string chooses what is served at the signature path. With "none" no signature route
        // is served at all.
        QTest::addColumn<QString>("signature"); // good, none, other key, tampered
        QTest::addColumn<bool>("allowUnsigned");
        QTest::addColumn<bool>("downloaded");
        // A good signature works whether or not unsigned manifests are allowed. A signature from
        // another key, or over different bytes, is refused even when unsigned ones are allowed.
        QTest::newRow("signed") << "good" << false << true;
        QTest::newRow("unsigned") << "none" << false << false;
        QTest::newRow("unsigned, old manifests allowed") << "none" << true << true;
        QTest::newRow("another key") << "other key" << false << false;
        QTest::newRow("another key, old manifests allowed") << "other key" << true << false;
        QTest::newRow("manifest changed after signing") << "tampered" << false << false;
    }
    void manifestMustBeSignedByTheTrustedKey()
    {
        QFETCH(QString, signature);
        QFETCH(bool, allowUnsigned);
        QFETCH(bool, downloaded);
        UpdaterRig rig;
        const SigningKey trusted;
        // The trust settings are the trusted public key and whether unsigned (old) manifests may
        // be used.
        rig.trust = {trusted.publicKey, allowUnsigned};
        // The installed copy is older than the manifest time, so only the signature decides
        // whether it is replaced.
        rig.writeFile(QStringLiteral("p.bin"), "installed", Stamp.addDays(-1));
        rig.server.serve(QStringLiteral("p.bin"), QByteArray("payload"));
        const QByteArray manifest = manifestXml({{QStringLiteral("p.bin"), QStringLiteral("p.bin"), StampText, sha256Of("payload")}});
        if (signature == u"good")
            rig.server.serve(ManifestName + SignatureSuffix, trusted.sign(manifest));
        else if (signature == u"other key")
            rig.server.serve(ManifestName + SignatureSuffix, SigningKey().sign(manifest));
        else if (signature == u"tampered")
            rig.server.serve(ManifestName + SignatureSuffix, trusted.sign(manifest + ' '));

        UpdaterController &controller = rig.run(manifest);

        QCOMPARE(rig.readFile(QStringLiteral("p.bin")), downloaded ? QByteArray("payload") : QByteArray("installed"));
        // A refused manifest means its files are never requested.
        QCOMPARE(rig.server.getCount(QStringLiteral("p.bin")), downloaded ? 1 : 0);
        if (!downloaded)
            QVERIFY2(rig.logText().contains(QLatin1String("no valid signature")), qPrintable(rig.logText()));
        verifyAgencyStarted(rig, controller);
    }

    // A manifest served again after a later one was installed, or past its
    // expiry, is refused with a message and the installed files stay; an
    // old manifest without release and expiry only where unsigned ones are
    // allowed. The agency program starts whatever happens.
    void onlyCurrentManifestsAreActedOn_data()
    {
        // The rows combine the release installed before, the served release and expiry, and the
        // allow-unsigned setting. They check the user message and the release recorded afterwards.
        QTest::addColumn<qint64>("installed"); // the release installed before; 0: none
        QTest::addColumn<bool>("dated");
        QTest::addColumn<qint64>("release");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("allowUnsigned");
        QTest::addColumn<QString>("message"); // empty: the file is installed
        QTest::addColumn<qint64>("recorded"); // the release installed after
        const QString future = QStringLiteral("2100-01-01T00:00:00Z");
        // A release equal to the installed one is accepted, not only a greater one. In each
        // accepted dated row the recorded release becomes the served one.
        QTest::newRow("first release") << qint64(0) << true << qint64(1) << future << false << QString() << qint64(1);
        QTest::newRow("newer release") << qint64(3) << true << qint64(4) << future << false << QString() << qint64(4);
        QTest::newRow("the same release again") << qint64(3) << true << qint64(3) << future << false << QString() << qint64(3);
        // The older-release message takes the served release first and then the installed one,
        // here 2 and 3. The recorded release stays 3.
        QTest::newRow("older release") << qint64(3) << true << qint64(2) << future << false << OlderManifestText.arg(2).arg(3)
                                       << qint64(3);
        // The expected message shows the UTC expiry converted to local time, to the minute.
        QTest::newRow("expired") << qint64(3) << true << qint64(4) << QStringLiteral("2001-02-03T04:05:06Z") << false
                                 << ExpiredManifestText.arg(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC)
                                                                .toLocalTime()
                                                                .toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                                 << qint64(3);
        // An undated manifest is refused unless unsigned ones are allowed. When it is allowed it
        // installs, but the recorded release stays 3.
        QTest::newRow("without release and expiry") << qint64(3) << false << qint64(0) << QString() << false
                                                    << UndatedManifestText << qint64(3);
        QTest::newRow("without them, old manifests allowed") << qint64(3) << false << qint64(0) << QString() << true
                                                             << QString() << qint64(3);
        // Allowing unsigned manifests does not let an older dated release through.
        QTest::newRow("older, old manifests allowed") << qint64(3) << true << qint64(2) << future << true
                                                      << OlderManifestText.arg(2).arg(3) << qint64(3);
    }
    void onlyCurrentManifestsAreActedOn()
    {
        QFETCH(qint64, installed);
        QFETCH(bool, dated);
        QFETCH(qint64, release);
        QFETCH(QString, expires);
        QFETCH(bool, allowUnsigned);
        QFETCH(QString, message);
        QFETCH(qint64, recorded);
        UpdaterRig rig;
        const SigningKey trusted;
        rig.trust = {trusted.publicKey, allowUnsigned};
        // This records the previous release in the program directory; installed 0 leaves nothing
        // recorded.
        if (installed > 0)
            QVERIFY(recordInstalledRelease(rig.programDirectory(), installed));
        rig.writeFile(QStringLiteral("p.bin"), "installed", Stamp.addDays(-1));
        rig.server.serve(QStringLiteral("p.bin"), QByteArray("payload"));
        // Dated rows add a release and an expiry to the manifest, and undated rows leave both out.
        const QByteArray manifest = manifestXml({{QStringLiteral("p.bin"), QStringLiteral("p.bin"), StampText, sha256Of("payload")}},
                                                -1, dated ? std::optional(ManifestStamp{release, expires}) : std::nullopt);
        // Every row is signed with the trusted key, so only the dates and the settings decide.
        rig.server.serve(ManifestName + SignatureSuffix, trusted.sign(manifest));

        UpdaterController &controller = rig.run(manifest);

        QCOMPARE(rig.readFile(QStringLiteral("p.bin")), message.isEmpty() ? QByteArray("payload") : QByteArray("installed"));
        QCOMPARE(rig.view.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // The recorded release advances only when a dated manifest is accepted.
        QCOMPARE(installedRelease(rig.programDirectory()), recorded);
        verifyAgencyStarted(rig, controller);
    }

    // A signed manifest vouches for a file through its digest: a file
    // without one, or whose bytes differ, never replaces the installed one;
    // nor does one beyond the size bound.
    void signedManifestVouchesThroughDigestsAndSizes()
    {
        UpdaterRig rig;
        const SigningKey trusted;
        // The third trust field bounds file size at 100 bytes, so big.bin at 101 bytes exceeds it
        // by one.
        rig.trust = {trusted.publicKey, false, 100};
        // Each file is installed a day older, so any accepted download would replace it.
        for (const char *name : {"nodigest.bin", "swapped.bin", "big.bin", "good.bin"})
            rig.writeFile(QLatin1String(name), "installed", Stamp.addDays(-1));
        rig.server.serve(QStringLiteral("nodigest.bin"), QByteArray("new"));
        rig.server.serve(QStringLiteral("swapped.bin"), QByteArray("evil"));
        rig.server.serve(QStringLiteral("big.bin"), QByteArray(101, 'b'));
        rig.server.serve(QStringLiteral("good.bin"), QByteArray("good"));
        // Four entries: nodigest.bin has no digest, swapped.bin has a digest of "genuine" but the
        // server sends "evil", big.bin has a correct digest but is too large, and good.bin
        // matches.
        const QByteArray manifest = manifestXml({
            {QStringLiteral("nodigest.bin"), QStringLiteral("nodigest.bin"), StampText},
            {QStringLiteral("swapped.bin"), QStringLiteral("swapped.bin"), StampText, sha256Of("genuine")},
            {QStringLiteral("big.bin"), QStringLiteral("big.bin"), StampText, sha256Of(QByteArray(101, 'b'))},
            {QStringLiteral("good.bin"), QStringLiteral("good.bin"), StampText, sha256Of("good")},
        });
        rig.server.serve(ManifestName + SignatureSuffix, trusted.sign(manifest));

        UpdaterController &controller = rig.run(manifest);

        QCOMPARE(rig.readFile(QStringLiteral("nodigest.bin")), QByteArray("installed"));
        // Under a signed manifest, an entry without a digest is refused before any request is
        // made.
        QCOMPARE(rig.server.getCount(QStringLiteral("nodigest.bin")), 0);
        QCOMPARE(rig.readFile(QStringLiteral("swapped.bin")), QByteArray("installed"));
        QCOMPARE(rig.readFile(QStringLiteral("big.bin")), QByteArray("installed"));
        QCOMPARE(rig.readFile(QStringLiteral("good.bin")), QByteArray("good"));
        // The refused downloads leave no work file behind.
        QVERIFY(!QFile::exists(rig.path(WorkFileName)));
        verifyAgencyStarted(rig, controller);
    }

    // The manifest itself is read only up to its bound.
    void oversizedManifestIsRefused()
    {
        UpdaterRig rig;
        const SigningKey trusted;
        rig.trust = {trusted.publicKey, false};
        QByteArray manifest = manifestXml({});
        // Appending MaxManifestBytes spaces puts the manifest over its bound whatever the base
        // length is. The signature covers the padded bytes, so size alone causes the refusal.
        manifest.append(QByteArray(MaxManifestBytes, ' '));
        rig.server.serve(ManifestName + SignatureSuffix, trusted.sign(manifest));
        UpdaterController &controller = rig.run(manifest);
        // An oversized manifest ends like an unreachable one, with NotConnectionText.
        QCOMPARE(rig.view.statuses.last(), NotConnectionText);
        verifyAgencyStarted(rig, controller);
    }

    // Without a signing key in the trust settings the digest may be left out, and a hexadecimal
    // digest matches in lower or upper case.
    void digestIsOptional_data()
    {
        QTest::addColumn<QString>("sha256");
        QTest::newRow("no digest") << QString();
        QTest::newRow("lower-case digest") << sha256Of("payload");
        QTest::newRow("upper-case digest") << sha256Of("payload").toUpper();
    }
    void digestIsOptional()
    {
        QFETCH(QString, sha256);
        UpdaterRig rig;
        rig.writeFile(QStringLiteral("p.bin"), "installed", Stamp.addDays(-1));
        rig.server.serve(QStringLiteral("p.bin"), QByteArray("payload"));

        rig.run(manifestXml({{QStringLiteral("p.bin"), QStringLiteral("p.bin"), StampText, sha256}}));

        QCOMPARE(rig.readFile(QStringLiteral("p.bin")), QByteArray("payload"));
    }

    void unreadableEntryEndsTheRunButNotTheProgram()
    {
        UpdaterRig rig;
        rig.server.serve(QStringLiteral("a.bin"), QByteArray("A"));
        rig.server.serve(QStringLiteral("b.bin"), QByteArray("B"));

        // The second entry's time "yesterday" cannot be read, while the first entry comes before
        // it.
        UpdaterController &controller = rig.run(manifestXml({{QStringLiteral("a.bin"), QStringLiteral("a.bin"), StampText},
                                                             {QStringLiteral("b.bin"), QStringLiteral("b.bin"), QStringLiteral("yesterday")}}));

        // Entries before the unreadable one are already installed; the run stops there, so b.bin
        // is never requested.
        QCOMPARE(rig.readFile(QStringLiteral("a.bin")), QByteArray("A"));
        QCOMPARE(rig.server.getCount(QStringLiteral("b.bin")), 0);
        // The final update status is never set, but the agency program still starts.
        QVERIFY(!rig.view.statuses.contains(QStringLiteral("QX ADM Update...")));
        // The log names the entry by index (1 is the second entry), the field and the bad value.
        QVERIFY(rig.logText().contains(QStringLiteral("entry 1 file_time \"yesterday\"")));
        verifyAgencyStarted(rig, controller);
    }

    void secondInstanceTellsTheUserAndEnds()
    {
        UpdaterRig rig;
        rig.server.serve(ManifestName, manifestXml({}));
        QTemporaryDir lockDirectory;
        // Both locks use the same directory, so only the first start can hold it.
        LockFileInstanceLock firstLock(lockDirectory.path());
        LockFileInstanceLock secondLock(lockDirectory.path());
        // This overload of rig.controller binds a view and a lock; the first start must succeed.
        QVERIFY(rig.controller(rig.view, firstLock).start());

        RecordingView secondView;
        UpdaterController &second = rig.controller(secondView, secondLock);
        // The request count is taken before the second start to show that the second start sends
        // no request.
        const int requestsBefore = rig.server.requests.size();
        QVERIFY(!second.start());

        // The second instance shows exactly this text, including the trailing "\r\n", through
        // alreadyRunning, and sets no status.
        QCOMPARE(secondView.alreadyRunning, QStringList{QStringLiteral("이미 프로그램이 실행중입니다.\r\n")});
        QVERIFY(secondView.statuses.isEmpty());
        QCOMPARE(rig.server.requests.size(), requestsBefore);
        // The second instance runs no timer and starts nothing; it just ends.
        QVERIFY(!second.tmExecute().isActive());
        QVERIFY(rig.starter.started.isEmpty());
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUpdaterRun)
#include "test_updater_run.moc"
