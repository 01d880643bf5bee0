/*
 * Checks four text helpers with table-driven tests: phone-number formatting, splitting on the
 * record separator, UTF-8 URL encoding and the initial consonant of a Hangul syllable. Each _data
 * slot adds named rows, and the slot of the same name fetches one row and compares a single call
 * against it.
 */
#include "core/text.h"

#include <QTest>

using namespace qx;

class TestText : public QObject {
    Q_OBJECT
private slots:
    // Only digits are counted. Three digits and five to eleven digits are regrouped: a ten-digit
    // number starting 02 is split 2-4-4 and other ten-digit numbers 3-3-4. Four digits, or twelve
    // and more, come back exactly as typed.
    void strtocall_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("3 digits") << "119" << "119";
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

    // These rows hold only if RecordSeparator is │. With n separators there are always n + 1
    // fields, and empty fields are kept.
    void textSeparation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty text is one empty field") << "" << QStringList{""};
        QTest::newRow("one field") << "abc" << QStringList{"abc"};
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

    void urlEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Hex digits are lowercase and a space becomes +. Each UTF-8 byte of a non-ASCII character
        // gets its own escape, so 서 takes three.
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

    // DivHan looks only at the last character. It gives an initial only for precomposed syllables
    // from 가 to 힣, so a lone jamo, Latin text or empty text gives an empty result.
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
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
