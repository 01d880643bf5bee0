/*
 * Checks LeftPad and RightPad, which pad text to a width counted in code-page bytes. ASCII counts
 * one, Hangul syllables and Hanja count two, and a character the code page cannot map counts as a
 * single '?'. Fill is added until the width is reached or passed, and text that is already as wide
 * or wider is returned unchanged.
 */
#include "core/code_page.h"

#include <QTest>

using namespace qx;

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void padding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("leftPad");
        QTest::addColumn<QString>("rightPad");
        QTest::newRow("two digits to 6") << "12" << QChar('0') << 6 << "000012" << "120000";
        QTest::newRow("two syllables to 6") << "가나" << QChar(' ') << 6 << "  가나" << "가나  ";
        QTest::newRow("mixed") << "a가" << QChar('*') << 5 << "**a가" << "a가**";
        QTest::newRow("extended syllable counts 2") << "똠" << QChar('-') << 3 << "-똠" << "똠-";
        QTest::newRow("Hanja counts 2") << "漢" << QChar('-') << 3 << "-漢" << "漢-";
        // The emoji counts as one byte, so two fills bring it to 3.
        QTest::newRow("unmappable is one '?'") << "😀" << QChar('-') << 3 << "--😀" << "😀--";
        QTest::newRow("exact width") << "가나" << QChar(' ') << 4 << "가나" << "가나";
        QTest::newRow("longer is unchanged") << "가나다" << QChar(' ') << 2 << "가나다" << "가나다";
        // "ab" is 2 wide and each fill adds 2, giving 4 and then 6, which passes 5, so two fills
        // are added.
        QTest::newRow("wide fill stops at or past width") << "ab" << QChar(u'다') << 5 << "다다ab" << "ab다다";
    }

    void padding()
    {
        QFETCH(QString, text);
        QFETCH(QChar, fill);
        QFETCH(int, length);
        QFETCH(QString, leftPad);
        QFETCH(QString, rightPad);
        QCOMPARE(LeftPad(text, fill, length), leftPad);
        QCOMPARE(RightPad(text, fill, length), rightPad);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "test_code_page.moc"
