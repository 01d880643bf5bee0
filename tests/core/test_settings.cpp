/*
 * Exercises IniFile, the colour helpers GetIniColor and SetIniColor, the user settings reader and
 * writer, DeploymentSettings and programPaths against a real file in a temporary folder. Each test
 * first writes the file's exact bytes with writeAll, then works through IniFile or a helper, and
 * compares the bytes left on disk with readAll. This proves that a write changes only its own line
 * and keeps comments, other sections, line endings and the byte order mark. init deletes the file
 * before every test, so a test that wants no file gets none. Data-driven tests take their rows
 * from the matching _data slot.
 */
#include "core/log.h"
#include "core/paths.h"
#include "core/program_context.h"
#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

namespace {

// A file that cannot be opened reads as an empty array, so an absent file compares equal to empty
// bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY here returns from this helper only; the calling test goes on and then fails on
// the contents it expected.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A settings file as a person and other programs leave it.
const QByteArray handWritten = "; QX 설정 파일\n"
                               "[LOGIN]\n"
                               "ID=c3RvcmUx\n"
                               "\n"
                               "[Vendor]\n"
                               "# keep me\n"
                               "Mode = fast\n"
                               "\n"
                               "[User]\n"
                               "Msg1=문 앞에 놓아주세요\n"
                               "GoodType=1\n"
                               "\n"
                               "[Status]\n"
                               "CB_1=clRed\n";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // m_dir lives as long as the test object, so all tests share one folder; removing m_file gives
    // each test a fresh start, while other files such as run.log stay.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("QX_env.ini"));
        QFile::remove(m_file);
    }

    // Section and key names match in any case, and the spaces around "Mode = fast" are trimmed off
    // the value. A missing key, a missing section and a missing file all give back the default
    // passed in.
    void readsValuesCaseInsensitivelyAndTrimmed()
    {
        writeAll(m_file, handWritten);
        const IniFile ini(m_file);
        QCOMPARE(ini.readString(QStringLiteral("vendor"), QStringLiteral("MODE")), QStringLiteral("fast"));
        QCOMPARE(ini.readString(QStringLiteral("User"), QStringLiteral("Msg1")), QStringLiteral("문 앞에 놓아주세요"));
        QCOMPARE(ini.readString(QStringLiteral("User"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.readString(QStringLiteral("Nowhere"), QStringLiteral("ID"), QStringLiteral("d")), QStringLiteral("d"));
        // none.ini is never written, so this checks the default when there is no file at all.
        QCOMPARE(IniFile(m_dir.filePath(QStringLiteral("none.ini"))).readString(QStringLiteral("LOGIN"), QStringLiteral("ID"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // keys lists names in file order with their stored spelling, so asking for "vendor" gives
    // "Mode". writeValues updates GoodType where it stands, appends Msg2 after it, and creates
    // Accept_Title as a new section.
    void keysAndBatchWrites()
    {
        writeAll(m_file, handWritten);
        IniFile ini(m_file);
        QCOMPARE(ini.keys(QStringLiteral("vendor")), QStringList{QStringLiteral("Mode")});
        QVERIFY(ini.keys(QStringLiteral("Nowhere")).isEmpty());
        QVERIFY(ini.writeValues(QStringLiteral("User"), {{QStringLiteral("GoodType"), QStringLiteral("2")},
                                                         {QStringLiteral("Msg2"), QStringLiteral("벨 누르지 마세요")}}));
        QVERIFY(ini.writeValues(QStringLiteral("Accept_Title"), {{QStringLiteral("0"), QStringLiteral("No")},
                                                                 {QStringLiteral("1"), QStringLiteral("UID")}}));
        QCOMPARE(ini.keys(QStringLiteral("User")), QStringList({"Msg1", "GoodType", "Msg2"}));
        QCOMPARE(ini.keys(QStringLiteral("Accept_Title")), QStringList({"0", "1"}));
        QCOMPARE(ini.readString(QStringLiteral("User"), QStringLiteral("GoodType")), QStringLiteral("2"));
        // The opening comment and the [LOGIN] section come through the batch writes byte for byte.
        QVERIFY(readAll(m_file).startsWith("; QX 설정 파일\n[LOGIN]\nID=c3RvcmUx\n"));
    }

    // A key matches only inside its own section. A line starting with ';' is a comment and cannot
    // be read as a key named ";k".
    void sameKeyInAnotherSectionIsNotConfused()
    {
        writeAll(m_file, "[A]\nk=1\n;k=3\n[B]\nk=2\n");
        IniFile ini(m_file);
        QCOMPARE(ini.readString(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral(";k"), QStringLiteral("none")), QStringLiteral("none"));
        // Only B's k changes; A's k and the commented line above it stay as they were.
        QVERIFY(ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("5")));
        QCOMPARE(readAll(m_file), QByteArray("[A]\nk=1\n;k=3\n[B]\nk=5\n"));
    }

    // The first row looks up "user"/"goodtype" in lower case and still replaces the line spelled
    // "GoodType". A new key lands right after the section's last key, before the blank line. A new
    // section is appended at the end.
    void writeKeepsEverythingElse_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QByteArray replaced = handWritten;
        replaced.replace("GoodType=1", "GoodType=3");
        QTest::newRow("existing key") << "user" << "goodtype" << "3" << replaced;
        QByteArray added = handWritten;
        added.replace("GoodType=1\n", "GoodType=1\nMsg2=벨 누르지 마세요\n");
        QTest::newRow("new key in section") << "User" << "Msg2" << "벨 누르지 마세요" << added;
        // handWritten ends in "CB_1=clRed\n", so the new section follows at once with no blank
        // line in between.
        QTest::newRow("new section") << "GER" << "Message_Close" << "1" << handWritten + "[GER]\nMessage_Close=1\n";
    }
    void writeKeepsEverythingElse()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        writeAll(m_file, handWritten);
        IniFile ini(m_file);
        QVERIFY(ini.writeString(section, key, value));
        QCOMPARE(readAll(m_file), expected);
        // The same IniFile object reads back the value it just wrote.
        QCOMPARE(ini.readString(section, key), value);
    }

    // The UTF-8 byte order mark and the CRLF line ends survive a write. The inserted Msg2 line
    // takes the file's CRLF ending, and the last line, which has no line end, keeps none.
    void windowsLineEndsAndMarkSurviveAWrite()
    {
        writeAll(m_file, "\xEF\xBB\xBF[User]\r\nMsg1=안녕\r\n\r\n[Other]\r\nx=1");
        IniFile ini(m_file);
        QCOMPARE(ini.readString(QStringLiteral("User"), QStringLiteral("Msg1")), QStringLiteral("안녕"));
        QVERIFY(ini.writeString(QStringLiteral("User"), QStringLiteral("Msg2"), QStringLiteral("b")));
        QCOMPARE(readAll(m_file), QByteArray("\xEF\xBB\xBF[User]\r\nMsg1=안녕\r\nMsg2=b\r\n\r\n[Other]\r\nx=1"));
    }

    // Writing to an absent file creates it with just the section and the key. Writing under a
    // folder that does not exist returns false and creates no folders.
    void writeCreatesMissingFileAndFailsInMissingFolder()
    {
        IniFile ini(m_file);
        QVERIFY(ini.writeString(QStringLiteral("LOGIN"), QStringLiteral("ID"), QStringLiteral("abc")));
        QCOMPARE(readAll(m_file), QByteArray("[LOGIN]\nID=abc\n"));
        IniFile nowhere(m_dir.filePath(QStringLiteral("no/such/dir/QX_env.ini")));
        QVERIFY(!nowhere.writeString(QStringLiteral("LOGIN"), QStringLiteral("ID"), QStringLiteral("abc")));
    }

    // readInteger accepts surrounding spaces, a minus sign, and '$' or '0x' hex. Eight hex digits
    // wrap to a signed 32-bit value: 0xFF000005 is 4278190085, and 4278190085 − 4294967296 =
    // −16777211. Any text that is not a whole number, or that lies outside int, gives the default
    // −1.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("spaces") << " 7 " << 7;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("dollar hex") << "$FF" << 255;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("32-bit hex is signed") << "$FF000005" << -16777211;
        QTest::newRow("garbage") << "abc" << -1;
        QTest::newRow("trailing garbage") << "12abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("too large") << "99999999999" << -1;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        writeAll(m_file, "[S]\nk=" + text.toUtf8() + "\n");
        QCOMPARE(IniFile(m_file).readInteger(QStringLiteral("S"), QStringLiteral("k"), -1), expected);
    }

    // Colour names match in any case. A decimal value is read as BGR: 255 is 0x0000FF and gives
    // red, 16711680 is 0xFF0000 and gives blue. "$00563412" gives R 0x12, G 0x34, B 0x56. The
    // negative number row reads as white.
    void iniColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("clRed") << "clRed" << QColor(255, 0, 0);
        QTest::newRow("clNavy") << "clNavy" << QColor(0, 0, 128);
        QTest::newRow("clSkyBlue") << "clSkyBlue" << QColor(0xA6, 0xCA, 0xF0);
        QTest::newRow("clMoneyGreen") << "clMoneyGreen" << QColor(0xC0, 0xDC, 0xC0);
        QTest::newRow("clCream") << "clCream" << QColor(0xFF, 0xFB, 0xF0);
        QTest::newRow("clMedGray") << "clMedGray" << QColor(0xA0, 0xA0, 0xA4);
        QTest::newRow("name in any case") << "CLYELLOW" << QColor(255, 255, 0);
        QTest::newRow("clWindow") << "clWindow" << QColor(255, 255, 255);
        QTest::newRow("clBtnFace") << "clBtnFace" << QColor(0xF0, 0xF0, 0xF0);
        QTest::newRow("decimal is BGR") << "255" << QColor(255, 0, 0);
        QTest::newRow("decimal blue") << "16711680" << QColor(0, 0, 255);
        QTest::newRow("dollar hex") << "$00563412" << QColor(0x12, 0x34, 0x56);
        QTest::newRow("system colour number") << "-16777211" << QColor(255, 255, 255);
        QTest::newRow("missing key gives default") << "" << QColor(1, 2, 3);
    }
    void iniColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        // An empty row writes the section without the key, so the key is missing rather than
        // empty.
        writeAll(m_file, text.isEmpty() ? QByteArray("[Status]\n") : "[Status]\nCB_1=" + text.toUtf8() + "\n");
        QCOMPARE(GetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_1"), QColor(1, 2, 3)), color);
    }

    // Unreadable colour text gives the default and writes a log line naming the section, the key
    // and the quoted text. An empty value and an unrecognised negative hex number are treated the
    // same way.
    void badColorTextGivesDefaultAndIsLogged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "reddish";
        QTest::newRow("empty value") << "";
        QTest::newRow("unknown system colour") << "$FF000063";
    }
    void badColorTextGivesDefaultAndIsLogged()
    {
        QFETCH(QString, text);
        writeAll(m_file, "[Status]\nCB_4=" + text.toUtf8() + "\n");
        // The log is pointed at a file in the temporary folder and restored before any check. A
        // failing QCOMPARE returns at once, so restoring later would leave the log redirected.
        const QString savedLog = logFile();
        setLogFile(m_dir.filePath(QStringLiteral("run.log")));
        const QColor color = GetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_4"), QColor(Qt::green));
        const QByteArray log = readAll(logFile());
        setLogFile(savedLog);
        QCOMPARE(color, QColor(Qt::green));
        QVERIFY2(log.contains("GetIniColor [Status] CB_4: '" + text.toUtf8() + "'"), log.constData());
    }

    // With no file, GetIniColor gives white, not the red default passed in. SetIniColor returns
    // false and creates nothing, unlike writeString, which creates a missing file.
    void missingFileGivesWindowColorAndIsNotCreated()
    {
        QCOMPARE(GetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_1"), QColor(Qt::red)), QColor(Qt::white));
        QVERIFY(!SetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_1"), QColor(Qt::red)));
        QVERIFY(!QFile::exists(m_file));
    }

    // SetIniColor stores a colour name when one matches, and otherwise the decimal BGR value:
    // 0x56·65536 + 0x34·256 + 0x12 = 5636096 + 13312 + 18 = 5649426. White is stored as clWhite
    // even though clWindow also reads as white.
    void setIniColorWritesNameElseNumber_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("named") << QColor(255, 0, 0) << QByteArray("clRed");
        QTest::newRow("named pastel") << QColor(0xA6, 0xCA, 0xF0) << QByteArray("clSkyBlue");
        QTest::newRow("white is clWhite") << QColor(255, 255, 255) << QByteArray("clWhite");
        QTest::newRow("unnamed") << QColor(0x12, 0x34, 0x56) << QByteArray("5649426");
    }
    void setIniColorWritesNameElseNumber()
    {
        QFETCH(QColor, color);
        QFETCH(QByteArray, stored);
        writeAll(m_file, "; colours\n[Status]\nCB_2=clBlack\n");
        QVERIFY(SetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_2"), color));
        QCOMPARE(readAll(m_file), "; colours\n[Status]\nCB_2=" + stored + "\n");
        // Reading the value back must give the colour that was set, so the name or number written
        // round-trips.
        QCOMPARE(GetIniColor(m_file, QStringLiteral("Status"), QStringLiteral("CB_2"), QColor(Qt::black)), color);
    }

    // readUserSet reads every [User] key. Flags such as MuteSound stay text, while GoodType and
    // ReqTime become integers.
    void userSetReadsEveryKey()
    {
        writeAll(m_file, "[User]\nMuteSound=1\nGoodType=2\nStockUse=1\nReqTime=5\nQookStatus=1\nStoreCard=1\n"
                         "GoodsAdd=1\nMsg1=하나\nMsg2=둘\nMsg3=셋\nMsg4=넷\nMsg5=다섯\n");
        const TUSER_SET s = readUserSet(IniFile(m_file));
        QCOMPARE(s.MuteSound, QStringLiteral("1"));
        QCOMPARE(s.GoodType, 2);
        QCOMPARE(s.StockUse, QStringLiteral("1"));
        QCOMPARE(s.ReqTime, 5);
        QCOMPARE(s.QookStatus, QStringLiteral("1"));
        QCOMPARE(s.StoreCard, QStringLiteral("1"));
        QCOMPARE(s.GoodsAdd, QStringLiteral("1"));
        QCOMPARE(QStringList({s.Msg1, s.Msg2, s.Msg3, s.Msg4, s.Msg5}), QStringList({"하나", "둘", "셋", "넷", "다섯"}));
    }

    // Each value readUserSet rejects ("yes", 9, empty, "abc", 10, −1) falls back to the field's
    // value in a default-constructed TUSER_SET. The valid GoodsAdd is kept, and an empty Msg1
    // stays empty.
    void userSetGarbageFallsBackToDefaults()
    {
        writeAll(m_file, "[User]\nMuteSound=yes\nGoodType=9\nStockUse=\nReqTime=abc\nQookStatus=10\nStoreCard=-1\n"
                         "GoodsAdd=1\nMsg1=\n");
        const TUSER_SET s = readUserSet(IniFile(m_file));
        const TUSER_SET defaults;
        QCOMPARE(s.MuteSound, defaults.MuteSound);
        QCOMPARE(s.GoodType, defaults.GoodType);
        QCOMPARE(s.StockUse, defaults.StockUse);
        QCOMPARE(s.ReqTime, defaults.ReqTime);
        QCOMPARE(s.QookStatus, defaults.QookStatus);
        QCOMPARE(s.StoreCard, defaults.StoreCard);
        QCOMPARE(s.GoodsAdd, QStringLiteral("1"));
        QCOMPARE(s.Msg1, QString());
        // These pin the defaults themselves, so the comparisons above cannot pass by both sides
        // drifting together.
        QCOMPARE(defaults.MuteSound, QStringLiteral("0"));
        QCOMPARE(defaults.GoodType, 0);
    }

    // writeUserSet sets the member in s and writes its [User] key in the same call. An existing
    // GoodType is updated in place, and the new keys are appended in call order, ReqTime before
    // Msg4, after the comment line.
    void userSetWriterUpdatesFieldAndKey()
    {
        writeAll(m_file, "; mine\n[User]\nGoodType=1\n");
        IniFile ini(m_file);
        TUSER_SET s = readUserSet(ini);
        QVERIFY(writeUserSet(s, &TUSER_SET::ReqTime, 3, ini));
        QVERIFY(writeUserSet(s, &TUSER_SET::Msg4, QStringLiteral("빨리요"), ini));
        QVERIFY(writeUserSet(s, &TUSER_SET::GoodType, 2, ini));
        QCOMPARE(s.ReqTime, 3);
        QCOMPARE(s.Msg4, QStringLiteral("빨리요"));
        QCOMPARE(readAll(m_file), QByteArray("; mine\n[User]\nGoodType=2\nReqTime=3\nMsg4=빨리요\n"));
        // A fresh read of the file agrees with the fields written.
        const TUSER_SET reread = readUserSet(ini);
        QCOMPARE(reread.ReqTime, 3);
        QCOMPARE(reread.GoodType, 2);
        QCOMPARE(reread.Msg4, QStringLiteral("빨리요"));
    }

    // With no settings file, load gives loopback hosts, ports 9090 and 5001, a demo geo key, a
    // relative pos.db and a 3000 ms connect timeout.
    void deploymentDefaultsAreLoopback()
    {
        const DeploymentSettings s = DeploymentSettings::load(IniFile(m_file));
        QCOMPARE(s.serverHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.webHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.webPort, quint16(9090));
        QCOMPARE(s.callerIdHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.callerIdPort, quint16(5001));
        QCOMPARE(s.geoHost, QStringLiteral("http://127.0.0.1:9090"));
        QCOMPARE(s.geoApiKey, QStringLiteral("demo"));
        QCOMPARE(s.posDatabase, QStringLiteral("pos.db"));
        QCOMPARE(s.connectTimeoutMs, 3000);
    }

    // 8000 is taken as given, while 10 and text that is not a number both keep the 3000 ms
    // default.
    void connectTimeout_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("set") << QByteArray("8000") << 8000;
        QTest::newRow("too short keeps the default") << QByteArray("10") << 3000;
        QTest::newRow("not a number keeps the default") << QByteArray("soon") << 3000;
    }
    void connectTimeout()
    {
        QFETCH(QByteArray, value);
        writeAll(m_file, "[Server]\nConnectTimeoutMs=" + value + "\n");
        // QTEST compares the loaded timeout directly with the row's "timeoutMs" column.
        QTEST(DeploymentSettings::load(IniFile(m_file)).connectTimeoutMs, "timeoutMs");
    }

    // An empty Web Host and a port of 99999, above the quint16 maximum of 65535, fall back to
    // their defaults. Every other override is taken as written.
    void deploymentReadsOverridesAndRejectsBadValues()
    {
        writeAll(m_file, "[Server]\nHost=10.0.0.5\n[Web]\nHost=\nPort=99999\n[CallerId]\nHost=relay.local\nPort=7001\n"
                         "[Geo]\nHost=https://geo.example\nApiKey=k-123\n[Pos]\nDatabase=/var/lib/qx/pos.db\n");
        const DeploymentSettings s = DeploymentSettings::load(IniFile(m_file));
        QCOMPARE(s.serverHost, QStringLiteral("10.0.0.5"));
        QCOMPARE(s.webHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.webPort, quint16(9090));
        QCOMPARE(s.callerIdHost, QStringLiteral("relay.local"));
        QCOMPARE(s.callerIdPort, quint16(7001));
        QCOMPARE(s.geoHost, QStringLiteral("https://geo.example"));
        QCOMPARE(s.geoApiKey, QStringLiteral("k-123"));
        QCOMPARE(s.posDatabase, QStringLiteral("/var/lib/qx/pos.db"));
    }

    // programPaths puts the settings file and dr.dt straight in the folder, with a trailing slash
    // on the folder itself, and the log under LOG/ named for the given date. The context's
    // settings write to the same file that a fresh IniFile reads.
    void aProgramContextKeepsItsFilesInItsDirectory()
    {
        const ProgramPaths paths = programPaths(m_dir.path(), QDate(2024, 6, 15));
        QCOMPARE(paths.directory, m_dir.path() + QStringLiteral("/"));
        QCOMPARE(paths.settingsFile, m_file);
        QCOMPARE(paths.logFile, m_dir.path() + QStringLiteral("/LOG/2024-06-15.log"));
        QCOMPARE(paths.templatesFile(), m_dir.path() + QStringLiteral("/dr.dt"));
        ProgramContext context(paths);
        QVERIFY(context.settings.writeString(QStringLiteral("User"), QStringLiteral("MuteSound"), QStringLiteral("1")));
        QCOMPARE(readUserSet(IniFile(m_file)).MuteSound, QStringLiteral("1"));
    }

private:
    // The folder is created once with the test object; m_file is set again and its file removed in
    // each init.
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
