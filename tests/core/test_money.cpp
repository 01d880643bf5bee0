/*
 * Checks the money and decimal helpers: parseMoney and parseDecimal read typed text into optional
 * numbers and refuse text they cannot read, and formatMoney writes amounts with commas between
 * groups of three digits.
 */
#include "core/money.h"

#include <QTest>

using namespace qx;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Commas must split the digits into groups of three with none leading, and a trailing 원 with
    // spaces around it is dropped; blank text reads as 0. Dots, minus signs, words and
    // twenty-digit numbers beyond qint64 are refused.
    void moneyAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("amount"); // -1: refused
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
        // Turns the -1 sentinel into nullopt so one column covers both outcomes.
        QCOMPARE(qx::parseMoney(text), amount < 0 ? std::nullopt : std::optional<qint64>(amount));
    }

    // Empty text reads as 0.0, while a trailing unit or a comma used as the decimal point is
    // refused.
    void decimalsAsTyped()
    {
        QCOMPARE(qx::parseDecimal(QStringLiteral("1.5")), std::optional<double>(1.5));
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
        QTest::newRow("millions") << qint64(1234500) << "1,234,500";
        // A negative amount keeps its sign ahead of the grouped digits.
        QTest::newRow("negative") << qint64(-3000) << "-3,000";
    }

    void moneyHasThousandsSeparators()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(qx::formatMoney(amount), text);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
