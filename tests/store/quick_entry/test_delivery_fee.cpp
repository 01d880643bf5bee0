// Distance bands of the store's fee table, the default fee and the
// surcharges in force.
#include "store/quick_entry/delivery_fee.h"

#include <QTest>

using namespace qx;
using namespace qx::store;

namespace {

// Bands in load order; the 4-6 band is priced 0 and the last one overlaps
// the second, so only the first match may count.
QList<ChargeBand> sampleBands()
{
    return {{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3500")},
            {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("4000")},
            {QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("0")},
            {QStringLiteral("6"), QStringLiteral("8.5"), QStringLiteral("5500")},
            {QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("9900")}};
}

// Builds a user whose surcharges are priced 500 fixed and 1000 urgency. A flag of "1" puts a
// surcharge in force and "0" leaves it out.
TUSER_INFO surcharges(const QString &fixed, const QString &urgency)
{
    TUSER_INFO user;
    user.ExtrChargeFixed = fixed;
    user.ExtrChargeUrgency = urgency;
    user.ExtrChargeFixedPrice = 500;
    user.ExtrChargeUrgencyPrice = 1000;
    return user;
}

} // namespace

// Checks bandFee against the sample bands, the default fee when nothing usable matches, the
// surcharges added on top, and the store distance and its text.
class TestDeliveryFee : public QObject {
    Q_OBJECT

private slots:
    void bandFee_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<qint64>("fee");
        // A band covers its start but not its end, so 2.0 leaves the 0–2 band and falls in 2–4.
        QTest::newRow("zero is in the first band") << 0.0 << qint64(3500);
        QTest::newRow("just below an end") << 1.99 << qint64(3500);
        QTest::newRow("an end belongs to the next band") << 2.0 << qint64(4000);
        QTest::newRow("overlap: first band in load order wins") << 3.0 << qint64(4000);
        // 4.5 finds the 4–6 band priced 0, which counts as no price and yields the default of
        // 3000.
        QTest::newRow("band priced 0 gives the default") << 4.5 << qint64(3000);
        QTest::newRow("decimal end, inside") << 8.49 << qint64(5500);
        // 8.5 is the end of the 6–8.5 band, so only the overlapping 2–9 band still covers it.
        QTest::newRow("only the overlapping band matches") << 8.5 << qint64(9900);
        QTest::newRow("beyond every band") << 12.0 << qint64(3000);
        QTest::newRow("negative distance matches nothing") << -1.0 << qint64(3000);
    }
    void bandFee()
    {
        QFETCH(double, distance);
        QFETCH(qint64, fee);
        QCOMPARE(qx::store::bandFee(sampleBands(), distance), fee);
    }

    void emptyTableGivesDefault()
    {
        QCOMPARE(qx::store::bandFee({}, 1.0), DefaultDeliveryFee);
    }

    void surchargesAdded_data()
    {
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("urgency");
        QTest::addColumn<double>("distance");
        QTest::addColumn<qint64>("fee");
        // At 1.0 the first band gives 3500; the fixed surcharge adds 500 and urgency adds 1000.
        QTest::newRow("none in force") << "0" << "0" << 1.0 << qint64(3500);
        QTest::newRow("fixed") << "1" << "0" << 1.0 << qint64(4000);
        QTest::newRow("urgency") << "0" << "1" << 1.0 << qint64(4500);
        QTest::newRow("both") << "1" << "1" << 1.0 << qint64(5000);
        // 20 km is past every band, so the default 3000 plus 500 and 1000 gives 4500.
        QTest::newRow("default fee plus both") << "1" << "1" << 20.0 << qint64(4500);
        // At 5.0 the band priced 0 gives the default 3000, and the fixed surcharge adds 500.
        QTest::newRow("band priced 0 plus fixed") << "1" << "0" << 5.0 << qint64(3500);
    }
    void surchargesAdded()
    {
        QFETCH(QString, fixed);
        QFETCH(QString, urgency);
        QFETCH(double, distance);
        QFETCH(qint64, fee);
        QCOMPARE(deliveryFeeFor(distance, sampleBands(), surcharges(fixed, urgency)), fee);
    }

    void distanceScaledByDisRate()
    {
        TUSER_INFO user;
        user.MapX = QStringLiteral("37.5");
        user.MapY = QStringLiteral("127.0");
        user.DisRate = 1;
        // One hundredth of a degree of latitude is about 1.11 km.
        const double plain = storeDistanceTo(QStringLiteral("37.51"), QStringLiteral("127.0"), user);
        QVERIFY2(plain > 1.0 && plain < 1.2, qPrintable(QString::number(plain)));
        user.DisRate = 1.5;
        const double scaled = storeDistanceTo(QStringLiteral("37.51"), QStringLiteral("127.0"), user);
        // DisRate multiplies the plain distance; the result is checked to within 0.01 km.
        QVERIFY(qAbs(scaled - plain * 1.5) <= 0.01);
        // The store's own position is zero away, whatever the rate.
        QCOMPARE(storeDistanceTo(user.MapX, user.MapY, user), 0.0);
    }

    void distanceText_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("one decimal") << 2.5 << "2.5";
        QTest::newRow("two decimals") << 0.75 << "0.75";
        // At most two decimals, rounded, with trailing zeros dropped, as "3" and "2.5" show.
        QTest::newRow("rounded to two") << 1.476 << "1.48";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void distanceText()
    {
        QFETCH(double, distance);
        QFETCH(QString, text);
        QCOMPARE(qx::store::distanceText(distance), text);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryFee)
#include "test_delivery_fee.moc"
