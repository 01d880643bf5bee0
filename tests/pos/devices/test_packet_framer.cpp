/*
 * Checks that PacketFramer cuts packets out of a byte stream however the stream is split across
 * reads. In the default mode a packet ends at ETX and its body keeps the leading STX. With
 * Check::BccAfterEtx the byte after ETX is a check byte, and each packet reports through
 * checkValid whether it matched. The frame helper builds such terminal frames with packetBcc.
 */
#include "pos/devices/packet_framer.h"

#include <QtTest>

using namespace qx::pos;


namespace {
// A terminal-style frame: STX, body, ETX, BCC.
QByteArray frame(const QByteArray &body)
{
    const QByteArray withStx = QByteArray(1, STX) + body;
    // The check byte is computed over STX and the body, without the ETX.
    return withStx + ETX + packetBcc(withStx);
}
} // namespace

class TestPacketFramer : public QObject {
    Q_OBJECT
private slots:
    void packetsAreCutAcrossReads_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("packets");
        const QByteArray a = QByteArray(1, STX) + "0212345678-01098765432";
        const QByteArray b = QByteArray(1, STX) + "01011112222";
        // Bodies come back with the STX but without the ETX.
        QTest::newRow("one in one read") << QList<QByteArray>{a + ETX} << QList<QByteArray>{a};
        QTest::newRow("two packets in one read") << QList<QByteArray>{a + ETX + b + ETX} << QList<QByteArray>{a, b};
        QTest::newRow("one packet over three reads")
            << QList<QByteArray>{a.left(3), a.mid(3, 7), a.mid(10) + ETX} << QList<QByteArray>{a};
        QList<QByteArray> bytes;
        for (char c : a + ETX + b + ETX)
            bytes << QByteArray(1, c);
        QTest::newRow("byte at a time") << bytes << QList<QByteArray>{a, b};
        // The four bytes of b carry no ETX, so they stay buffered and yield no packet.
        QTest::newRow("tail stays for the next read") << QList<QByteArray>{a + ETX + b.left(4)} << QList<QByteArray>{a};
        // Two ETXs with nothing before them give two empty packets, not none.
        QTest::newRow("empty packet between ETXs") << QList<QByteArray>{QByteArray(2, ETX)}
                                                   << QList<QByteArray>{{}, {}};
    }
    void packetsAreCutAcrossReads()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, packets);
        PacketFramer framer;
        QList<QByteArray> cut;
        for (const QByteArray &read : reads)
            for (const Packet &p : framer.feed(read))
                cut << p.body;
        QCOMPARE(cut, packets);
    }

    void terminalPacketsCarryTheirCheckByte_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<bool>>("valid");
        // The literal is split after the FS escape so that the digits following it are not read as
        // part of it.
        const QByteArray a = frame("0040" "0102\x1c" "01");
        const QByteArray b = frame("0040" "2102\x1c" "02");
        QByteArray damaged = a;
        // Index 8 lies inside the body, so the stored check byte no longer matches.
        damaged[8] = 'X';
        QTest::newRow("two answers in one read") << QList<QByteArray>{a + b} << QList<bool>{true, true};
        // The packet ending at ETX is held until its check byte arrives in the second read, and is
        // delivered once.
        QTest::newRow("BCC arrives in the next read") << QList<QByteArray>{a.chopped(1), a.right(1)}
                                                      << QList<bool>{true};
        QList<QByteArray> bytes;
        for (char c : a + b)
            bytes << QByteArray(1, c);
        QTest::newRow("byte at a time") << bytes << QList<bool>{true, true};
        // A damaged packet is still delivered, marked invalid, and the packet after it is
        // unaffected.
        QTest::newRow("damaged body") << QList<QByteArray>{damaged + b} << QList<bool>{false, true};
        // ACK bytes before STX are dropped rather than counted as packets.
        QTest::newRow("ACKs before STX do not count")
            << QList<QByteArray>{QByteArray(3, ACK) + a} << QList<bool>{true};
    }
    void terminalPacketsCarryTheirCheckByte()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<bool>, valid);
        PacketFramer framer(PacketFramer::Check::BccAfterEtx);
        QList<bool> seen;
        for (const QByteArray &read : reads)
            for (const Packet &p : framer.feed(read)) {
                seen << p.checkValid;
                // In this mode too the body keeps its STX and leaves out the ETX.
                QVERIFY(p.body.contains(STX));
                QVERIFY(!p.body.contains(ETX));
            }
        QCOMPARE(seen, valid);
    }
};

QTEST_GUILESS_MAIN(TestPacketFramer)
#include "test_packet_framer.moc"
