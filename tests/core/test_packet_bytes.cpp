/*
 * Checks the block check byte and the hex text used to log packets.
 */
#include "core/packet_bytes.h"

#include <QTest>

using namespace qx;

class TestPacketBytes : public QObject {
    Q_OBJECT
private slots:
    // Every row fits the XOR of all bytes with bit 0x20 set: 02 XOR 31 XOR 03 is 30; 40 XOR 40 is
    // 0 and becomes 20; F0 XOR 0F is FF.
    void checkByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bcc");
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

    void hexForTheLog()
    {
        // Two lower-case digits per byte; the explicit length keeps the leading zero byte in the
        // array. Empty input gives empty text.
        QCOMPARE(String2Hex(QByteArray("\x00\xAB\x1F\x80", 4)), QStringLiteral("00ab1f80"));
        QCOMPARE(String2Hex(QByteArray()), QString());
    }
};

QTEST_GUILESS_MAIN(TestPacketBytes)
#include "test_packet_bytes.moc"
