/*
 * Checks the printout builders in two ways: the QStringList lines that receiptLines and
 * kitchenTicketLines return, and the exact bytes printBytes makes of receipt and caller-ticket
 * lines, with text in the code page and each line ended by CR LF. Store holds the store details
 * printed at the foot of the receipt. Amount columns are measured in code-page columns, where a
 * Hangul syllable counts two.
 */
#include "pos/devices/packet_framer.h"
#include "pos/devices/printouts.h"

#include "core/code_page.h"

#include <QtTest>

using namespace qx::pos;

namespace {
// Fields in order: business number, name, address, telephone, as the expected receipt foot shows.
const ReceiptStore Store{QStringLiteral("123-45-67890"), QStringLiteral("행복분식"), QStringLiteral("서울 마포구 1"),
                         QStringLiteral("0212345678")};
const QByteArray Esc(1, ESC);
} // namespace

class TestPrintouts : public QObject {
    Q_OBJECT
private slots:
    void receiptSplitsVat_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("supplyLine");
        QTest::addColumn<QString>("vatLine");
        QTest::addColumn<QString>("totalLine");
        // Right-aligns an amount in 32 columns after the label, so "10,000" gets 26 spaces.
        const auto col = [](const char *amount) { return QString(32 - int(qstrlen(amount)), ' ') + amount; };
        // Supply is the total divided by 1.1 rounded to the nearest unit, and VAT is the rest:
        // 15000 gives 13636.36, so 13636 and 1364; 1234567 gives 1122333.6, so 1122334 and 112233.
        QTest::newRow("11,000") << qint64(11000) << "금액     :" + col("10,000") << "부가세   :" + col("1,000")
                                << "합계금액 :" + col("11,000");
        QTest::newRow("15,000") << qint64(15000) << "금액     :" + col("13,636") << "부가세   :" + col("1,364")
                                << "합계금액 :" + col("15,000");
        QTest::newRow("0") << qint64(0) << "금액     :" + col("0") << "부가세   :" + col("0")
                           << "합계금액 :" + col("0");
        QTest::newRow("1,234,567") << qint64(1234567) << "금액     :" + col("1,122,334")
                                   << "부가세   :" + col("112,233") << "합계금액 :" + col("1,234,567");
    }
    void receiptSplitsVat()
    {
        QFETCH(qint64, price);
        QFETCH(QString, supplyLine);
        QFETCH(QString, vatLine);
        QFETCH(QString, totalLine);
        const QStringList lines = receiptLines(price, QStringLiteral("2026-12-13 12:30"), {}, Store);
        // Indexes 4, 5 and 6 of the list are the supply, VAT and total lines.
        QCOMPARE(lines.at(4), supplyLine);
        QCOMPARE(lines.at(5), vatLine);
        QCOMPARE(lines.at(6), totalLine);
        // The label's Hangul counts two columns each: every amount ends on the same column.
        QCOMPARE(qx::codePageLength(supplyLine), qx::codePageLength(totalLine));
    }

    void receiptIsByteExact()
    {
        // The item line is passed in already laid out and is printed as it stands.
        const QStringList items{QStringLiteral("짜장면") + QString(21, ' ') + QString(9, ' ') + QStringLiteral("6,000")};
        const QByteArray bytes = printBytes(receiptLines(11000, QStringLiteral("2026-12-13 12:30"), items, Store));
        const auto cp = [](const QString &s) { return qx::toCodePage(s); };
        const QByteArray rule(42, '-');
        // Six-character amounts get 26 spaces; the five-character VAT amount gets 27.
        const QByteArray spaces = [](int n) { return QByteArray(n, ' '); }(32 - 6);
        // The literal is split after the hex escape so the two digits that follow stay separate
        // bytes.
        QByteArray expected = Esc + "p\x01" "22" + Esc + "a\x01" + Esc + "!0" + cp(QStringLiteral("매 출 표(고객용)"))
            + Esc + "!   \r\n"
            + "  \r\n"
            + "\r\n"
            + cp(QStringLiteral("판매일시 : 2026-12-13 12:30")) + "\r\n"
            + cp(QStringLiteral("금액     :")) + spaces + "10,000\r\n"
            + cp(QStringLiteral("부가세   :")) + QByteArray(27, ' ') + "1,000\r\n"
            + cp(QStringLiteral("합계금액 :")) + spaces + "11,000\r\n"
            + "\r\n" + rule + "\r\n"
            + cp(items.first()) + "\r\n"
            + rule + "\r\n" + "\r\n"
            + cp(QStringLiteral("사업자번호 : 123-45-67890")) + "\r\n"
            + cp(QStringLiteral("가맹점 명 :행복분식")) + "\r\n"
            + cp(QStringLiteral("가맹점 주소 :서울 마포구 1")) + "\r\n"
            + cp(QStringLiteral("가맹점 전화번호:0212345678")) + "\r\n"
            + "\r\n"
            + "\r\n" + Esc + "i";
        QCOMPARE(bytes, expected);
        // CP949: a Hangul syllable is two bytes.
        QCOMPARE(cp(QStringLiteral("짜장면")).size(), 6);
    }

    void callerTicketIsByteExact()
    {
        const QByteArray bytes = printBytes(callerTicketLines(QStringLiteral("01098765432"),
                                                              QStringLiteral("2026-12-13 18:01:02"),
                                                              QStringLiteral("서울 마포구 월드컵로 1"),
                                                              QStringLiteral("101동 202호")));
        const auto cp = [](const QString &s) { return qx::toCodePage(s); };
        // The customer number and the second address line are set between double-size and
        // normal-size commands.
        QByteArray expected = Esc + "p\x01" "22" + Esc + "a\x01" + Esc + "!0" + cp(QStringLiteral("고객전화")) + Esc
            + "!\r\n" + QByteArray(42, '-') + "\r\n"
            + Esc + "!0" + cp(QStringLiteral("고객번호 : 01098765432")) + Esc + "!\r\n"
            + cp(QStringLiteral("시간:2026-12-13 18:01:02")) + "\r\n"
            + cp(QStringLiteral("주소:서울 마포구 월드컵로 1")) + "\r\n"
            + Esc + "!0" + cp(QStringLiteral("101동 202호")) + Esc + "!\r\n";
        // Seventeen blank lines, then one more line break and the cut command, end the ticket.
        for (int i = 0; i < 17; ++i)
            expected += "\r\n";
        expected += "\r\n" + Esc + "i";
        QCOMPARE(bytes, expected);
    }

    void kitchenTicketNamesTheOrderAndItsItems_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("heading");
        // A table heading names floor and number; a delivery heading names only the number.
        QTest::newRow("table") << int(KitchenTicket::Destination::Table) << "2층 5번 테이블";
        QTest::newRow("delivery") << int(KitchenTicket::Destination::Delivery) << "배달 5번";
    }
    void kitchenTicketNamesTheOrderAndItsItems()
    {
        QFETCH(int, destination);
        QFETCH(QString, heading);
        KitchenTicket ticket;
        ticket.destination = KitchenTicket::Destination(destination);
        ticket.floor = 2;
        ticket.number = 5;
        ticket.time = QDateTime(QDate(2026, 12, 13), QTime(18, 5, 0));
        ticket.items = {{QStringLiteral("짬뽕"), 2, {QStringLiteral("곱배기")}}, {QStringLiteral("군만두"), 1, {}}};
        const QStringList lines = kitchenTicketLines(ticket);
        QCOMPARE(lines.at(1), heading);
        QVERIFY(lines.at(2).endsWith(QStringLiteral("2026-12-13 18:05:00")));
        // The double-size command put in front of each item line.
        const QString doubleSize = QChar(ESC) + QStringLiteral("!") + QChar(0x30);
        // Names are padded to 16 columns: the two-syllable name takes 4 plus 12 spaces, the
        // three-syllable one 6 plus 10.
        QCOMPARE(lines.at(4), doubleSize + QStringLiteral("짬뽕") + QString(12, ' ') + QStringLiteral(" x2"));
        // An item's extra entry follows it on a line of its own.
        QVERIFY(lines.at(5).endsWith(QStringLiteral("+ 곱배기")));
        QCOMPARE(lines.at(6), doubleSize + QStringLiteral("군만두") + QString(10, ' ') + QStringLiteral(" x1"));
        // Kitchen tickets end, like the other printouts, with a line break and the cut command.
        QVERIFY(printBytes(lines).endsWith("\r\n" + Esc + "i"));
    }
};

QTEST_GUILESS_MAIN(TestPrintouts)
#include "test_printouts.moc"
