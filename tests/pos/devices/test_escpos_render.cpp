// What the receipt printer simulator makes of ESC/POS bytes.
#include "pos/devices/escpos_render.h"

#include "core/code_page.h"

#include <QtTest>

using namespace qx::pos;

// Feeds raw ESC/POS bytes to readDocuments and checks the documents, lines and text runs it
// builds.
class TestEscPosRender : public QObject {
    Q_OBJECT
private slots:
    void modesAndAlignment_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("doubleWidth");
        QTest::addColumn<bool>("doubleHeight");
        QTest::addColumn<QString>("text");
        const QByteArray esc("\x1b");
        QTest::newRow("plain") << QByteArray("abc\r\n") << int(PrintLine::Align::Left) << false << false << "abc";
        // The Hangul is encoded to the code page, so the row passes only if the renderer decodes
        // it back to the same text.
        QTest::newRow("double size, centred") << esc + "a\x01" + esc + "!0" + qx::toCodePage(QStringLiteral("고객전화")) + "\r\n"
                                              << int(PrintLine::Align::Centre) << true << true << "고객전화";
        // The alignment argument given as the ASCII digit rather than a raw byte still selects
        // right alignment.
        QTest::newRow("ASCII alignment digit") << esc + "a2x\n" << int(PrintLine::Align::Right) << false << false << "x";
        // 0x10 here gives double height alone, where "0" in the centred row gives both width and
        // height.
        QTest::newRow("double height only") << esc + "!" + QByteArray(1, 0x10) + "x\n" << int(PrintLine::Align::Left)
                                            << false << true << "x";
        // The literal is split after the hex escape so it does not swallow the digits that follow;
        // all three bytes after p must be consumed, not printed as text.
        QTest::newRow("drawer pulse takes its three bytes") << esc + "p\x01" "22" + "x\n"
                                                            << int(PrintLine::Align::Left) << false << false << "x";
    }
    void modesAndAlignment()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, align);
        QFETCH(bool, doubleWidth);
        QFETCH(bool, doubleHeight);
        QFETCH(QString, text);
        const QList<PrintedDocument> documents = readDocuments(bytes);
        QCOMPARE(documents.size(), 1);
        const PrintLine line = documents[0].lines.at(0);
        QCOMPARE(int(line.align), align);
        QCOMPARE(line.text(), text);
        // Sizes are read from the last run, the one holding the text after the mode commands.
        QCOMPARE(line.runs.last().doubleWidth, doubleWidth);
        QCOMPARE(line.runs.last().doubleHeight, doubleHeight);
    }

    void cutsSplitDocumentsAndTheTailWaits()
    {
        QByteArray rest;
        // Each ESC i ends a document marked cut; bytes after the last one come back in rest
        // instead of forming a third document.
        const QList<PrintedDocument> documents = readDocuments("one\r\n\x1bi" "two\r\n\x1bi" "thr", &rest);
        QCOMPARE(documents.size(), 2);
        QVERIFY(documents[0].cut && documents[1].cut);
        QCOMPARE(documents[1].lines.at(0).text(), QStringLiteral("two"));
        QCOMPARE(rest, QByteArray("thr"));
    }

    void centredTextCountsCodePageColumns()
    {
        const QList<PrintedDocument> documents = readDocuments("\x1b" "a\x01" + qx::toCodePage(QStringLiteral("가나")) + "\n");
        // Four columns of 42: 19 to the left.
        QCOMPARE(documents[0].textLines(42).at(0), QString(19, ' ') + QStringLiteral("가나"));
        // Renders the document to an image at 42 columns; only that it exists and is over ten
        // pixels a column wide is checked.
        const QImage paper = documents[0].image(42);
        QVERIFY(!paper.isNull());
        QVERIFY(paper.width() > 42 * 10);
    }
};

QTEST_MAIN(TestEscPosRender)
#include "test_escpos_render.moc"
