// Rules of the update run that need no server: names, destinations, dates,
// registration, progress, the manifest format and the server address.
#include "updater/executable_names.h"
#include "updater/update_manifest.h"
#include "updater/update_rules.h"
#include "updater/updater_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::updater;

namespace {
// The program directory with its trailing slash; expected destinations are this prefix plus the
// cleaned relative path.
const QString Dir = QStringLiteral("/opt/qx/");
// parseManifest puts this URL in front of each entry's source name.
const QString Base = QStringLiteral("http://h:9090/app/Updater/ADM/");
} // namespace

// Tests the update-run functions against fixed inputs; only the file-time and settings tests touch
// the disk, each in its own temporary directory.
class TestUpdateRules : public QObject {
    Q_OBJECT
private slots:
    void programFilesGetPlatformNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("program");
#ifdef Q_OS_WIN
        // On Windows the agency program keeps its .exe.
        QTest::newRow("agency") << QStringLiteral("QX_ADM.exe") << QStringLiteral("QX_ADM.exe") << true;
#else
        // Elsewhere the exact top-level names QX_ADM.exe, Updater.exe and QXADMUpdater.exe lose
        // their .exe, and a name that is already stripped still counts as a program.
        QTest::newRow("agency") << QStringLiteral("QX_ADM.exe") << QStringLiteral("QX_ADM") << true;
        QTest::newRow("delivered updater") << QStringLiteral("Updater.exe") << QStringLiteral("Updater") << true;
        QTest::newRow("installed updater") << QStringLiteral("QXADMUpdater.exe") << QStringLiteral("QXADMUpdater") << true;
        QTest::newRow("platform name") << QStringLiteral("QX_ADM") << QStringLiteral("QX_ADM") << true;
#endif
        // These rows apply on every platform: another program, a name inside a folder, another
        // letter case or a component is not a program file and keeps its name.
        QTest::newRow("other program kept") << QStringLiteral("QX_Shop.exe") << QStringLiteral("QX_Shop.exe") << false;
        QTest::newRow("in a folder kept") << QStringLiteral("bin/QX_ADM.exe") << QStringLiteral("bin/QX_ADM.exe") << false;
        QTest::newRow("other case kept") << QStringLiteral("qx_adm.exe") << QStringLiteral("qx_adm.exe") << false;
        QTest::newRow("component kept") << QStringLiteral("LIB.DLL") << QStringLiteral("LIB.DLL") << false;
    }
    void programFilesGetPlatformNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(bool, program);
        QCOMPARE(platformFileName(name), expected);
        QCOMPARE(isProgramFile(name), program);
    }

    void destinationMustStayInTheProgramDirectory_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("plain") << QStringLiteral("dr.dt") << QStringLiteral("/opt/qx/dr.dt");
        QTest::newRow("folder") << QStringLiteral("snd/a.wav") << QStringLiteral("/opt/qx/snd/a.wav");
        QTest::newRow("backslash folder") << QStringLiteral("snd\\a.wav") << QStringLiteral("/opt/qx/snd/a.wav");
        // Paths are resolved before the check, so snd/../dr.dt comes back into the directory and
        // is accepted.
        QTest::newRow("climbs back in") << QStringLiteral("snd/../dr.dt") << QStringLiteral("/opt/qx/dr.dt");
        QTest::newRow("program file") << QStringLiteral("QX_ADM.exe") << Dir + platformFileName(QStringLiteral("QX_ADM.exe"));
        QTest::newRow("empty") << QString() << QString();
        // Refused: the directory itself, anything that resolves above it, and any absolute,
        // root-relative, UNC or drive path, even on a system without drive letters.
        QTest::newRow("the directory itself") << QStringLiteral(".") << QString();
        QTest::newRow("parent") << QStringLiteral("..") << QString();
        QTest::newRow("parent file") << QStringLiteral("../x") << QString();
        QTest::newRow("deep parent") << QStringLiteral("a/b/../../../x") << QString();
        QTest::newRow("backslash parent") << QStringLiteral("a\\..\\..\\x") << QString();
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString();
        QTest::newRow("backslash root") << QStringLiteral("\\etc\\passwd") << QString();
        QTest::newRow("UNC") << QStringLiteral("\\\\server\\share\\x") << QString();
        QTest::newRow("drive") << QStringLiteral("C:\\Windows\\x.dll") << QString();
        QTest::newRow("drive relative") << QStringLiteral("C:x.dll") << QString();
        // ../qx2/x resolves to /opt/qx2/x, which shares the text /opt/qx with the directory but
        // lies outside it.
        QTest::newRow("sibling with common prefix") << QStringLiteral("../qx2/x") << QString();
    }
    void destinationMustStayInTheProgramDirectory()
    {
        QFETCH(QString, dest);
        QFETCH(QString, expected);
        // A refused destination comes back as an empty optional, which is compared here as an
        // empty string.
        QCOMPARE(destinationInside(Dir, dest).value_or(QString()), expected);
    }

    void deliveredUpdaterIsComparedWithTheInstalledOne_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("expected");
        // A top-level Updater.exe is compared with the installed updater's file, and QX_ADM.exe
        // with the agency program under its platform name.
        QTest::newRow("delivered updater") << QStringLiteral("Updater.exe") << Dir + platformFileName(InstalledUpdaterFile);
        QTest::newRow("agency program") << QStringLiteral("QX_ADM.exe") << Dir + platformFileName(AgencyProgramFile);
        // Only the exact top-level name is redirected; in a folder or in another case, the file is
        // compared at its own path.
        QTest::newRow("updater in a folder is an ordinary file") << QStringLiteral("old/Updater.exe") << QStringLiteral("/opt/qx/old/Updater.exe");
        QTest::newRow("other case is another file") << QStringLiteral("updater.exe") << QStringLiteral("/opt/qx/updater.exe");
    }
    void deliveredUpdaterIsComparedWithTheInstalledOne()
    {
        QFETCH(QString, dest);
        QFETCH(QString, expected);
        TUpdateInfos entry;
        entry.dest_path = dest;
        // comparisonPath reads both the raw destination and its resolved full path, so the test
        // fills both.
        entry.full_path = destinationInside(Dir, dest).value_or(QString());
        QCOMPARE(comparisonPath(entry, Dir), expected);
    }

    void fileIsUpToDateOnlyAtTheSameSecond_data()
    {
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<bool>("upToDate");
        // Times are compared to the second: +500 ms still matches 23:59:58, while a shift of a
        // second either way or a whole day does not.
        QTest::newRow("same second") << 0 << true;
        QTest::newRow("same second, later millisecond") << 500 << true;
        QTest::newRow("one second earlier") << -1000 << false;
        QTest::newRow("one second later") << 1000 << false;
        QTest::newRow("one day later") << 86400000 << false;
    }
    void fileIsUpToDateOnlyAtTheSameSecond()
    {
        QFETCH(int, offsetMs);
        QFETCH(bool, upToDate);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("f")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime manifestTime(QDate(2023, 12, 31), QTime(23, 59, 58));
        // Sets the file's modification time to the manifest time shifted by the row's offset.
        QVERIFY(file.setFileTime(manifestTime.addMSecs(offsetMs), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(isUpToDate(file.fileName(), QStringLiteral("2023-12-31 23:59:58")), upToDate);
        // A file that does not exist is never up to date.
        QVERIFY(!isUpToDate(dir.filePath(QStringLiteral("missing")), QStringLiteral("2023-12-31 23:59:58")));
    }

    void registrationNeedsAnUpperCaseComponentExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("registered");
        // Only an upper-case .DLL or .OCX as the last extension needs registration; the case of
        // the name part does not matter, as a.OCX shows.
        QTest::newRow(".DLL") << QStringLiteral("/d/A.DLL") << true;
        QTest::newRow(".OCX") << QStringLiteral("/d/a.OCX") << true;
        QTest::newRow(".dll") << QStringLiteral("/d/a.dll") << false;
        QTest::newRow(".Dll") << QStringLiteral("/d/a.Dll") << false;
        QTest::newRow(".ocx") << QStringLiteral("/d/a.ocx") << false;
        QTest::newRow("DLL inside the name") << QStringLiteral("/d/a.DLL.bak") << false;
        QTest::newRow("no dot") << QStringLiteral("/d/ADLL") << false;
    }
    void registrationNeedsAnUpperCaseComponentExtension()
    {
        QFETCH(QString, path);
        QFETCH(bool, registered);
        QCOMPARE(needsRegistration(path), registered);
    }

    void progressBarGrowsToThreeHundredPixels_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total"); // -1: unknown
        QTest::addColumn<int>("width");
        QTest::newRow("start") << qint64(0) << qint64(1000) << 0;
        // With a known total, 500 of 1000 gives 150; receiving more than announced still stops at
        // 300, and a total of 0 gives 0.
        QTest::newRow("half") << qint64(500) << qint64(1000) << 150;
        QTest::newRow("all") << qint64(1000) << qint64(1000) << 300;
        QTest::newRow("more than announced") << qint64(5000) << qint64(1000) << 300;
        QTest::newRow("empty file") << qint64(0) << qint64(0) << 0;
        // With an unknown total the bar grows one pixel per full 8192-byte block, capped at 300: 3
        // blocks give 3, 1 byte gives 0 and 400 blocks give 300.
        QTest::newRow("unknown, three blocks") << qint64(3 * 8192) << qint64(-1) << 3;
        QTest::newRow("unknown, less than a block") << qint64(1) << qint64(-1) << 0;
        QTest::newRow("unknown, beyond the bar") << qint64(400) * 8192 << qint64(-1) << 300;
    }
    void progressBarGrowsToThreeHundredPixels()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, width);
        // Turns the -1 rows into std::nullopt before calling progressWidth.
        QCOMPARE(progressWidth(received, total < 0 ? std::nullopt : std::optional<qint64>(total)), width);
    }

    void manifestEntriesAreReadByPosition()
    {
        // Fields are taken by child position, not by element name: source, destination, file time
        // and an optional hash, with any fifth field ignored. filecnt 2 means the third entry is
        // never read.
        const QByteArray xml = R"(<?xml version="1.0"?>
<list filecnt="2">
  <!-- element names do not matter -->
  <x><p>QX_ADM.exe</p><q>QX_ADM.exe</q><r>2024-01-02 03:04:05</r></x>
  <y><one>skin/a.DLL</one><two>Skins\a.DLL</two><three>2024-02-03 04:05:06</three><four>ABCDEF</four><five>ignored</five></y>
  <z><a>c.bin</a><b>c.bin</b><c>2024-01-01 00:00:00</c></z>
</list>)";
        const UpdateManifest manifest = parseManifest(xml, Base, Dir);

        QCOMPARE(manifest.error, QString());
        QCOMPARE(manifest.entries.size(), 2);
        const TUpdateInfos &first = manifest.entries[0];
        QCOMPARE(first.src_path, Base + QStringLiteral("QX_ADM.exe"));
        QCOMPARE(first.dest_path, QStringLiteral("QX_ADM.exe"));
        // A destination naming the agency program is rewritten to its platform name inside the
        // directory.
        QCOMPARE(first.full_path, Dir + platformFileName(AgencyProgramFile));
        QCOMPARE(first.file_time, QStringLiteral("2024-01-02 03:04:05"));
        // An entry with only three fields gets an empty hash.
        QCOMPARE(first.sha256, QString());
        const TUpdateInfos &second = manifest.entries[1];
        QCOMPARE(second.src_path, Base + QStringLiteral("skin/a.DLL"));
        // The backslash in the destination becomes a folder separator, while the source keeps its
        // own text after Base.
        QCOMPARE(second.full_path, QStringLiteral("/opt/qx/Skins/a.DLL"));
        QCOMPARE(second.sha256, QStringLiteral("ABCDEF"));
    }

    void refusedDestinationIsKeptWithoutAPath()
    {
        const UpdateManifest manifest = parseManifest(
            R"(<r filecnt="1"><e><a>x</a><b>../x</b><c>2024-01-01 00:00:00</c></e></r>)", Base, Dir);
        QCOMPARE(manifest.error, QString());
        QCOMPARE(manifest.entries.size(), 1);
        QVERIFY(!manifest.entries[0].isInsideProgramDirectory());
    }

    void unreadableManifestKeepsTheEntriesBefore_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("entriesRead");
        QTest::addColumn<QString>("error");
        const QByteArray good = "<e><a>a</a><b>a</b><c>2024-01-01 00:00:00</c></e>";
        // filecnt 0 or below reads nothing and is not an error; entries beyond filecnt are never
        // read.
        QTest::newRow("filecnt 0") << QByteArray("<r filecnt=\"0\">" + good + "</r>") << 0 << QString();
        QTest::newRow("filecnt negative") << QByteArray("<r filecnt=\"-1\"/>") << 0 << QString();
        QTest::newRow("filecnt missing") << QByteArray("<r>" + good + "</r>") << 0 << QStringLiteral("filecnt \"\" is not a number");
        QTest::newRow("filecnt not a number") << QByteArray("<r filecnt=\"two\"/>") << 0 << QStringLiteral("filecnt \"two\" is not a number");
        // Parsing stops at the first bad entry and keeps the ones before it: with filecnt 3 and
        // two good entries, 2 are kept and zero-based entry 2 is reported missing.
        QTest::newRow("fewer entries than filecnt") << QByteArray("<r filecnt=\"3\">" + good + good + "</r>") << 2
                                                    << QStringLiteral("entry 2 of 3 is missing");
        QTest::newRow("entry with two fields") << QByteArray("<r filecnt=\"2\">" + good + "<e><a>a</a><b>b</b></e></r>") << 1
                                               << QStringLiteral("entry 1 has 2 fields, needs 3");
        // A file time without seconds is refused.
        QTest::newRow("time without seconds") << QByteArray("<r filecnt=\"1\"><e><a>a</a><b>a</b><c>2024-01-01 00:00</c></e></r>") << 0
                                              << QStringLiteral("entry 0 file_time \"2024-01-01 00:00\" is not a date and time");
        // Only the start of the message is checked, because the XML reader's own text follows it.
        QTest::newRow("not XML") << QByteArray("<html>Not found") << 0 << QStringLiteral("not XML: ");
    }
    void unreadableManifestKeepsTheEntriesBefore()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, entriesRead);
        QFETCH(QString, error);
        const UpdateManifest manifest = parseManifest(xml, Base, Dir);
        QCOMPARE(manifest.entries.size(), entriesRead);
        // An empty expected error means no error is allowed; otherwise the message must start with
        // it, and the actual message is printed on failure.
        QVERIFY2(error.isEmpty() ? manifest.error.isEmpty() : manifest.error.startsWith(error), qPrintable(manifest.error));
    }

    void serverAddressComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");
        const QString variant = QStringLiteral("http://127.0.0.1%1/app/Updater/ADM/")
                                    .arg(variantWebPort() == 80 ? QString() : QStringLiteral(":%1").arg(variantWebPort()));
        QTest::newRow("no settings") << QString() << variant;
        QTest::newRow("host only") << QStringLiteral("[Web]\nHost=web.example\n")
                                   << QString(variant).replace(QStringLiteral("127.0.0.1"), QStringLiteral("web.example"));
        // Port 80 is left out for http and 443 for https; any other pairing, such as https on 80,
        // keeps the port in the address.
        QTest::newRow("host and port") << QStringLiteral("[Web]\nHost=10.1.2.3\nPort=9091\n")
                                       << QStringLiteral("http://10.1.2.3:9091/app/Updater/ADM/");
        QTest::newRow("default HTTP port") << QStringLiteral("[Web]\nHost=10.1.2.3\nPort=80\n")
                                           << QStringLiteral("http://10.1.2.3/app/Updater/ADM/");
        QTest::newRow("https on its port") << QStringLiteral("[Web]\nHost=10.1.2.3\nPort=9443\nHttps=1\n")
                                           << QStringLiteral("https://10.1.2.3:9443/app/Updater/ADM/");
        QTest::newRow("https on its default port") << QStringLiteral("[Web]\nHost=10.1.2.3\nPort=443\nHttps=1\n")
                                                   << QStringLiteral("https://10.1.2.3/app/Updater/ADM/");
        QTest::newRow("https on port 80") << QStringLiteral("[Web]\nHost=10.1.2.3\nPort=80\nHttps=1\n")
                                          << QStringLiteral("https://10.1.2.3:80/app/Updater/ADM/");
    }
    void serverAddressComesFromTheSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("QX_env.ini"));
        // The no-settings row writes no file, so IniFile is opened on a path that does not exist.
        if (!ini.isEmpty()) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        QCOMPARE(updateBaseUrl(qx::IniFile(fileName)), expected);
    }

    void portThatIsNotAPortFallsBackToTheVariant_data()
    {
        QTest::addColumn<QString>("port");
        // A port of 0, one above 65535 or one that is not a number is ignored.
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("too big") << QStringLiteral("70000");
        QTest::newRow("text") << QStringLiteral("web");
    }
    void portThatIsNotAPortFallsBackToTheVariant()
    {
        QFETCH(QString, port);
        QTemporaryDir dir;
        qx::IniFile ini(dir.filePath(QStringLiteral("QX_env.ini")));
        QVERIFY(ini.writeString(QStringLiteral("Web"), QStringLiteral("Port"), port));
        // The expected value comes from an IniFile that was never written, so it follows
        // variantWebPort without repeating it.
        QCOMPARE(updateBaseUrl(ini), updateBaseUrl(qx::IniFile(dir.filePath(QStringLiteral("none.ini")))));
    }
};

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "test_update_rules.moc"
