/*
 * Exercises the shared helpers: money and decimal parsing and formatting, clock-based date text,
 * phone formatting, width-aware padding, field splitting, XML and URL escaping, map distance,
 * Hangul initials, check bytes, hex conversion, directory creation and program version lookup.
 * Most checks are table-driven: a _data slot adds named rows, and its partner fetches one row and
 * compares a single call. getDateTime installs a ManualClock through setClock and removes it
 * again. runningProgramUsesApplicationVersion sets the application version and clears it
 * afterwards. Other file tests work inside their own temporary directories.
 */
#include "core/clock.h"
#include "core/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    void moneyAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("amount"); // -1: refused
        // Accepted: digits in comma groups of exactly three, an optional 원, and spaces around
        // them; blank text reads as 0. Refused: a dot, a two-digit group, a leading comma, a sign,
        // or words. Twenty digits are also refused, being past the qint64 maximum of about 9.2e18.
        QTest::newRow("grouped") << "15,000" << qint64(15000);
        QTest::newRow("grouped with 원") << "1,234,500원" << qint64(1234500);
        QTest::newRow("space before 원") << " 3500 원 " << qint64(3500);
        QTest::newRow("blank") << "  " << qint64(0);
        QTest::newRow("dot") << "15.000" << qint64(-1);
        QTest::newRow("group of two") << "15,00" << qint64(-1);
        QTest::newRow("leading comma") << ",500" << qint64(-1);
        QTest::newRow("minus") << "-500" << qint64(-1);
        QTest::newRow("words") << "만원" << qint64(-1);
        QTest::newRow("too large") << "99999999999999999999" << qint64(-1);
    }
    void moneyAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(qint64, amount);
        // The table's -1 marker becomes nullopt here, so the comparison checks both whether a
        // value was given and what it is.
        QCOMPARE(qx::parseMoney(text), amount < 0 ? std::nullopt : std::optional<qint64>(amount));
    }

    void decimalsAsTyped()
    {
        QCOMPARE(qx::parseDecimal(QStringLiteral("1.5")), std::optional<double>(1.5));
        // Empty text reads as 0.0, while a unit suffix or a comma used as the decimal mark is
        // refused.
        QCOMPARE(qx::parseDecimal(QString()), std::optional<double>(0.0));
        QCOMPARE(qx::parseDecimal(QStringLiteral("1.5km")), std::nullopt);
        QCOMPARE(qx::parseDecimal(QStringLiteral("1,5")), std::nullopt);
    }

    void moneyHasThousandsSeparators_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("hundreds") << qint64(999) << "999";
        // Digits are grouped by three from the right, with a minus sign kept in front: -3000 gives
        // -3,000.
        QTest::newRow("millions") << qint64(1234500) << "1,234,500";
        QTest::newRow("negative") << qint64(-3000) << "-3,000";
    }
    void moneyHasThousandsSeparators()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(qx::formatMoney(amount), text);
    }

    void getDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Only the listed lowercase patterns are known: mm means month after yyyy and minute after
        // hh. zzz always has three digits, so 89 ms gives 089. Any other pattern, Qt's MM
        // included, gives empty text.
        QTest::newRow("date time") << "yyyy-mm-dd hh:mm:ss" << "2026-03-04 05:06:07";
        QTest::newRow("compact") << "yyyymmddhhmmss" << "20260304050607";
        QTest::newRow("day") << "yyyymmdd" << "20260304";
        QTest::newRow("dashed day") << "yyyy-mm-dd" << "2026-03-04";
        QTest::newRow("time") << "hhmmss" << "050607";
        QTest::newRow("millis") << "yyyy-mm-dd hh:mm:ss:zzz" << "2026-03-04 05:06:07:089";
        QTest::newRow("unknown") << "dd.mm.yyyy" << "";
        QTest::newRow("Qt spelling is not accepted") << "yyyy-MM-dd" << "";
    }
    void getDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        ManualClock fake(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        setClock(&fake);
        const QString text = GetDateTime(format);
        // The fake clock is removed before the comparison. A failing QCOMPARE returns from the
        // slot, and this order keeps the clock from staying set for later tests.
        setClock(nullptr);
        QCOMPARE(text, expected);
    }

    void strtocall_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("3 digits") << "119" << "119";
        // Non-digits are dropped before counting, so 1-1 9 becomes 119. With only four digits,
        // 15-88 keeps its dash.
        QTest::newRow("3 digits cleaned") << "1-1 9" << "119";
        QTest::newRow("4 as typed") << "15-88" << "15-88";
        QTest::newRow("5") << "12345" << "1-2345";
        QTest::newRow("6") << "123456" << "12-3456";
        QTest::newRow("7") << "1234567" << "123-4567";
        QTest::newRow("7 typed with space") << "123 4567" << "123-4567";
        QTest::newRow("8") << "15881234" << "1588-1234";
        QTest::newRow("9") << "021234567" << "02-123-4567";
        QTest::newRow("10 Seoul") << "0212345678" << "02-1234-5678";
        QTest::newRow("10 Seoul with bracket") << "02)1234 5678" << "02-1234-5678";
        QTest::newRow("10 other") << "0311234567" << "031-123-4567";
        QTest::newRow("10 other typed") << "031-123-4567" << "031-123-4567";
        QTest::newRow("11 mobile") << "01012345678" << "010-1234-5678";
        QTest::newRow("11 mobile typed") << "010 1234-5678" << "010-1234-5678";
        QTest::newRow("12 as typed") << "0101-2345 6789" << "0101-2345 6789";
        QTest::newRow("13 as typed") << "0101234567890" << "0101234567890";
    }
    void strtocall()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(qx::strtocall(input), expected);
    }

    void padding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("lpad");
        QTest::addColumn<QString>("leftPad");
        QTest::addColumn<QString>("rightPad");
        // LPAD counts characters, while LeftPad and RightPad count columns, with a Hangul syllable
        // or Hanja taking two. For 가나 padded to 6, LPAD adds four spaces but LeftPad adds two. A
        // two-column fill repeats until the width is reached or passed: ab padded to 5 gets 다다,
        // ending at width 6.
        QTest::newRow("two digits to 6") << "12" << QChar('0') << 6 << "000012" << "000012" << "120000";
        QTest::newRow("two syllables to 6") << "가나" << QChar(' ') << 6 << "    가나" << "  가나" << "가나  ";
        QTest::newRow("mixed") << "a가" << QChar('*') << 5 << "***a가" << "**a가" << "a가**";
        QTest::newRow("extended syllable counts 2") << "똠" << QChar('-') << 3 << "--똠" << "-똠" << "똠-";
        QTest::newRow("Hanja counts 2") << "漢" << QChar('-') << 3 << "--漢" << "-漢" << "漢-";
        // LPAD sees 😀 as two UTF-16 units and adds one fill. The column-based padders count it as
        // one column and add two.
        QTest::newRow("unmappable is one '?'") << "😀" << QChar('-') << 3 << "-😀" << "--😀" << "😀--";
        QTest::newRow("exact width") << "가나" << QChar(' ') << 4 << "  가나" << "가나" << "가나";
        QTest::newRow("longer is unchanged") << "가나다" << QChar(' ') << 2 << "가나다" << "가나다" << "가나다";
        QTest::newRow("wide fill stops at or past width") << "ab" << QChar(u'다') << 5 << "다다다ab" << "다다ab" << "ab다다";
    }
    void padding()
    {
        QFETCH(QString, text);
        QFETCH(QChar, fill);
        QFETCH(int, length);
        QFETCH(QString, lpad);
        QFETCH(QString, leftPad);
        QFETCH(QString, rightPad);
        QCOMPARE(LPAD(text, fill, length), lpad);
        QCOMPARE(LeftPad(text, fill, length), leftPad);
        QCOMPARE(RightPad(text, fill, length), rightPad);
    }

    void textSeparation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty text is one empty field") << "" << QStringList{""};
        QTest::newRow("one field") << "abc" << QStringList{"abc"};
        // Only the separator splits; a trailing separator yields a final empty field.
        QTest::newRow("trailing separator") << "a│b│" << QStringList{"a", "b", ""};
        QTest::newRow("empty middle field") << "12││abc" << QStringList{"12", "", "abc"};
        QTest::newRow("other characters are data") << "a|b,c" << QStringList{"a|b,c"};
    }
    void textSeparation()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(GetTextSeperation(RecordSeparator, text), fields);
    }

    void xmlEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // & is always escaped, so an existing entity is escaped a second time. All five XML
        // special characters are replaced.
        QTest::newRow("already escaped is escaped again") << "&lt;" << "&amp;lt;";
        QTest::newRow("all five") << "<a b='c'>\"&" << "&lt;a b=&apos;c&apos;&gt;&quot;&amp;";
        QTest::newRow("Korean untouched") << "서울" << "서울";
    }
    void xmlEscaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(En_Coding(text), expected);
    }

    void urlEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Korean, space, digit") << "서울 1" << "%ec%84%9c%ec%9a%b8+1";
        QTest::newRow("kept marks") << "Az09-_.!*~\\()" << "Az09-_.!*~\\()";
        QTest::newRow("other ASCII") << "&=/?'" << "%26%3d%2f%3f%27";
        QTest::newRow("two-byte") << "é" << "%c3%a9";
        // U+1F600 is D83D DE00 in UTF-16; each half gets its own three bytes.
        QTest::newRow("outside the BMP") << "😀" << "%ed%a0%bd%ed%b8%80";
    }
    void urlEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(fnstUrlEncodeUTF8(text), expected);
    }

    void distance_data()
    {
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<double>("km");
        QTest::newRow("equal points") << QStringList{"37.5665", "126.978", "37.5665", "126.978"} << 0.0;
        // City Hall to Gangnam station: 0.0686 deg north-south is 7.623 km,
        // 0.0496 deg east-west at 37.53 deg is 4.372 km, together 8787 m.
        QTest::newRow("Seoul pair") << QStringList{"37.5665", "126.9780", "37.4979", "127.0276"} << 8.79;
        // 0.00023 deg along a meridian is 25 m: 2.5 rounds to 2 (even).
        QTest::newRow("half goes down to even") << QStringList{"0", "0", "0.00023", "0"} << 0.02;
        // 0.00032 deg is 35 m: 3.5 rounds to 4 (even).
        QTest::newRow("half goes up to even") << QStringList{"0", "0", "0.00032", "0"} << 0.04;
        // An empty or unparsable coordinate reads as 0 degrees, so these rows measure the same 35
        // m as the row above.
        QTest::newRow("empty text is 0 degrees") << QStringList{"", "", "0.00032", "0"} << 0.04;
        QTest::newRow("garbage is 0 degrees") << QStringList{"abc", "0", "0.00032", "x"} << 0.04;
    }
    void distance()
    {
        QFETCH(QStringList, points);
        QFETCH(double, km);
        QCOMPARE(func_Calc_Distance_new(points[0], points[1], points[2], points[3]), km);
    }

    void hangulInitial_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initial");
        QTest::newRow("first syllable") << "가" << "ㄱ";
        QTest::newRow("double consonant") << "까" << "ㄲ";
        QTest::newRow("last syllable of block") << "힣" << "ㅎ";
        QTest::newRow("last character counts") << "나비" << "ㅂ";
        QTest::newRow("jamo is outside the block") << "ㄱ" << "";
        QTest::newRow("latin") << "a" << "";
        QTest::newRow("empty") << "" << "";
    }
    void hangulInitial()
    {
        QFETCH(QString, text);
        QFETCH(QString, initial);
        QCOMPARE(DivHan(text), initial);
    }

    void checkByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bcc");
        // The check byte is the XOR of all bytes with bit 0x20 then set. 02 ^ 31 ^ 03 is 0x30,
        // which already has that bit. 40 ^ 40 is 0, which gives 0x20.
        QTest::newRow("empty") << QByteArray() << 0x20;
        QTest::newRow("STX 1 ETX") << QByteArray("\x02\x31\x03") << 0x30;
        QTest::newRow("bit already set stays") << QByteArray("\x01") << 0x21;
        QTest::newRow("pairs cancel") << QByteArray("\x40\x40") << 0x20;
        QTest::newRow("high bytes") << QByteArray("\xF0\x0F") << 0xFF;
    }
    void checkByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bcc);
        QCOMPARE(int(make_bcc(bytes)), bcc);
    }

    void hex_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("bytes");
        // Spaces are removed and digits are read in pairs, in either case. A last unpaired digit
        // is dropped, so abc gives the single byte AB.
        QTest::newRow("spaces removed, either case") << "0a 1B ff" << QByteArray("\x0A\x1B\xFF");
        QTest::newRow("odd trailing digit ignored") << "abc" << QByteArray("\xAB");
        QTest::newRow("empty") << "" << QByteArray();
        // The length argument keeps the zero byte, where the plain char pointer constructor would
        // end the array.
        QTest::newRow("zero byte") << "00 7f" << QByteArray("\x00\x7F", 2);
    }
    void hex()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexToByteArr(hex), bytes);
    }

    void hexRoundTrip()
    {
        const QByteArray bytes("\x00\xAB\x1F\x80", 4);
        // Output is lowercase with two digits per byte, so 00 and 1f keep their leading zero.
        // Reading it back gives the same four bytes.
        QCOMPARE(String2Hex(bytes), QStringLiteral("00ab1f80"));
        QCOMPARE(HexToByteArr(String2Hex(bytes)), bytes);
    }

    void hexDigit_data()
    {
        QTest::addColumn<QChar>("digit");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << QChar('0') << 0;
        QTest::newRow("9") << QChar('9') << 9;
        QTest::newRow("A") << QChar('A') << 10;
        QTest::newRow("f") << QChar('f') << 15;
        // A character that is not a hex digit gives 0, the same as '0' itself.
        QTest::newRow("not a digit") << QChar('G') << 0;
    }
    void hexDigit()
    {
        QFETCH(QChar, digit);
        QFETCH(int, value);
        QCOMPARE(int(CharToByte(digit)), value);
    }

    void dirMakeCreatesParents()
    {
        QTemporaryDir root;
        const QString nested = root.filePath(QStringLiteral("a/b/c"));
        QVERIFY(DirMake(nested));
        QVERIFY(QDir(nested).exists());
        // A single call creates all missing parents, and calling again on an existing directory
        // still reports success.
        QVERIFY(DirMake(nested));
    }

    void fileVersion_data()
    {
        QTest::addColumn<bool>("createProgram");
        QTest::addColumn<QString>("sidecar"); // empty: no sidecar file
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version");
        QTest::newRow("sidecar") << true << "1.2.3.4\n" << true << "1.2.3.4";
        QTest::newRow("short version") << true << "2.5" << true << "2.5.0.0";
        QTest::newRow("no sidecar") << true << "" << false << "0.0.0.0";
        QTest::newRow("garbage sidecar") << true << "1.x.3.4" << false << "0.0.0.0";
        QTest::newRow("too many parts") << true << "1.2.3.4.5" << false << "0.0.0.0";
        QTest::newRow("missing program") << false << "1.2.3.4" << false << "0.0.0.0";
    }
    void fileVersion()
    {
        QFETCH(bool, createProgram);
        QFETCH(QString, sidecar);
        QFETCH(bool, found);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QX_ADM"));
        if (createProgram)
            writeFile(program, "ELF");
        if (!sidecar.isEmpty())
            writeFile(program + QStringLiteral(".version"), sidecar.toUtf8());
        FileVersion v{9, 9, 9, 9};
        QCOMPARE(GetFileVersion(program, v), found);
        QCOMPARE(v.toString(), version);
    }

    void runningProgramUsesApplicationVersion()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4.1"));
        FileVersion v;
        // For the running executable, the lookup returns the application version set just above.
        QVERIFY(GetFileVersion(QCoreApplication::applicationFilePath(), v));
        QCOMPARE(v.toString(), QStringLiteral("3.1.4.1"));
        // Cleared again so the version does not carry into other tests.
        QCoreApplication::setApplicationVersion({});
    }

private:
    // A failed QVERIFY here returns from this helper only. The failure is recorded, but the
    // calling test carries on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "test_utilities.moc"
