/*
 * Checks the terminal message layer byte for byte. SaleRequest and CancelRequest must build exact
 * packets whose four-digit length field, just after STX, equals the packet's own size.
 * readTerminalAnswer must sort an answer by its code field, turn the kind field into a payment
 * flag and place each FS-separated field in its TerminalResult member. Data rows feed shared
 * comparison slots, and answer packets come from one lambda so each row changes only the field it
 * tests.
 */
#include "pos/devices/packet_framer.h"
#include "pos/devices/terminal_messages.h"

#include <QtTest>

using namespace qx::pos;

namespace {
// Returns count FS bytes in a row, because consecutive separators stand for empty fields and each
// row states how many follow a value.
QByteArray fs(int count) { return QByteArray(count, FS); }
} // namespace

class TestTerminalMessages : public QObject {
    Q_OBJECT
private slots:
    void requestsAreByteExact_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        // Summing the parts: 1 (STX) + 4 + 4 + 1 + 2 + 1 + 5 + 6 + 1 + 2 + 1 (ETX) + 1 (final
        // byte) = 29, the value the length field carries.
        QTest::newRow("card sale 15000 is 29 bytes")
            << SaleRequest(TerminalKind::Card, 15000)
            << QByteArray("\x02" "0029" "0101") + fs(1) + "01" + fs(1) + "15000" + fs(6) + " " + fs(2) + "\x03" + "\x3d";
        // Carries the approval number and date of the sale being cancelled. The sizes sum
        // 1+4+4+1+2+1+5+3+1+8+1+6+3+1+1+2+1+1 = 46.
        QTest::newRow("cash-receipt cancel 11000")
            << CancelRequest(TerminalKind::CashReceipt, 11000, QStringLiteral("12345678"), QStringLiteral("261213"))
            << QByteArray("\x02" "0046" "2101") + fs(1) + "02" + fs(1) + "11000" + fs(3) + fs(1) + "12345678" + fs(1)
                   + "261213" + fs(3) + fs(1) + "1" + fs(2) + "\x03" + "\x31";
    }
    void requestsAreByteExact()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(request, expected);
        // The length counts the whole packet, STX and the byte after ETX included, as the sums in
        // the rows show.
        QCOMPARE(request.size(), request.mid(1, 4).toInt());
    }

    void lengthGrowsWithTheAmountsDigits()
    {
        // Only the amount's digit count differs: one digit gives 29-4 = 25 and seven digits give
        // 29+2 = 31.
        QCOMPARE(SaleRequest(TerminalKind::Card, 5).mid(1, 4), QByteArray("0025"));
        QCOMPARE(SaleRequest(TerminalKind::Card, 1234567).mid(1, 4), QByteArray("0031"));
    }

    void answersAreRead_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("approval");
        const QString f{QChar(FS)};
        // The fields are: code after the fixed 0099 length, kind, masked card, amount, three empty
        // fields, approval, date, time and three more values, with a trailing FS.
        const auto answer = [&](const QString &code, const QString &kind, const QString &amount = QStringLiteral("15000"),
                                const QString &date = QStringLiteral("20261213")) {
            return QChar(STX) + QStringLiteral("0099") + code + f + kind + f + QStringLiteral("4518-42**-****-1234") + f
                + amount + f + f + f + f + QStringLiteral("30012345") + f + date
                + f + QStringLiteral("121530") + f + QStringLiteral("000123") + f + QStringLiteral("8812345")
                + f + QStringLiteral("T0001") + f;
        };
        // Kind 01 reads as flag 2 and 02 as flag 1. Code 0102 is an approval, 2102 a cancellation
        // and 0109 falls to Other.
        QTest::newRow("card approval") << answer(QStringLiteral("0102"), QStringLiteral("01"))
                                       << int(AnswerKind::Approval) << 2 << "15000" << "30012345";
        QTest::newRow("cash-receipt approval") << answer(QStringLiteral("0102"), QStringLiteral("02"))
                                               << int(AnswerKind::Approval) << 1 << "15000" << "30012345";
        QTest::newRow("cancellation") << answer(QStringLiteral("2102"), QStringLiteral("01"))
                                      << int(AnswerKind::Cancellation) << 2 << "15000" << "30012345";
        QTest::newRow("refusal is another answer") << answer(QStringLiteral("0109"), QStringLiteral("01"))
                                                   << int(AnswerKind::Other) << 2 << "15000" << "30012345";
        QTest::newRow("unknown kind pays as cash") << answer(QStringLiteral("0102"), QStringLiteral("07"))
                                                   << int(AnswerKind::Approval) << 0 << "15000" << "30012345";
        // The date and the amount of these two rows contain the digits 0102, so they pass only if
        // the code is taken from its own field.
        QTest::newRow("refusal on 2 January is no approval")
            << answer(QStringLiteral("0109"), QStringLiteral("01"), QStringLiteral("15000"), QStringLiteral("20260102"))
            << int(AnswerKind::Other) << 2 << "15000" << "30012345";
        QTest::newRow("refusal of 10,102 won is no approval")
            << answer(QStringLiteral("0109"), QStringLiteral("01"), QStringLiteral("10102"))
            << int(AnswerKind::Other) << 2 << "10102" << "30012345";
        QTest::newRow("ACKs before STX are not read") << QString(3, QChar(ACK)) + answer(QStringLiteral("2102"), QStringLiteral("02"))
            << int(AnswerKind::Cancellation) << 1 << "15000" << "30012345";
        // Only three fields are present: the answer is still an approval, but flag, amount and
        // approval stay empty, even with kind 01.
        QTest::newRow("short approval completes as cash without card data")
            << QChar(STX) + QStringLiteral("00200102") + f + QStringLiteral("01") + f + QStringLiteral("15000")
            << int(AnswerKind::Approval) << 0 << "" << "";
        QTest::newRow("no FS is ignored") << QChar(STX) + QStringLiteral("0102 approved") << int(AnswerKind::Ignored)
                                          << 0 << "" << "";
    }
    void answersAreRead()
    {
        QFETCH(QString, packet);
        QFETCH(int, kind);
        QFETCH(int, flag);
        QFETCH(QString, amount);
        QFETCH(QString, approval);
        const TerminalAnswer answer = readTerminalAnswer(packet);
        QCOMPARE(int(answer.kind), kind);
        QCOMPARE(answer.result.flag, flag);
        QCOMPARE(answer.result.amount, amount);
        QCOMPARE(answer.result.approvalNumber, approval);
    }

    void answerFieldsLandInTheirValues()
    {
        const QString f{QChar(FS)};
        QStringList parts;
        // Each field holds its own index as v0..v13, so every value in the result names the field
        // it came from.
        for (int i = 0; i < 14; ++i)
            parts << QStringLiteral("v%1").arg(i);
        // There is no STX here; the code is read from the first field as it stands.
        parts[0] = QStringLiteral("00990102");
        parts[1] = QStringLiteral("01");
        const TerminalResult r = readTerminalAnswer(parts.join(f)).result;
        // Fields 4 to 6 and 13 are dropped, and kind 01 gives flag 2.
        const TerminalResult expected{2, "01", "v2", "v3", "v7", "v8", "v9", "v10", "v11", "v12"};
        QCOMPARE(r, expected);
    }
};

QTEST_GUILESS_MAIN(TestTerminalMessages)
#include "test_terminal_messages.moc"
