#include "core/distance.h"

#include <QTest>

using namespace qx;

class TestDistance : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("empty text is 0 degrees") << QStringList{"", "", "0.00032", "0"} << 0.04;
        QTest::newRow("garbage is 0 degrees") << QStringList{"abc", "0", "0.00032", "x"} << 0.04;
    }

    void distance()
    {
        QFETCH(QStringList, points);
        QFETCH(double, km);
        QCOMPARE(func_Calc_Distance_new(points[0], points[1], points[2], points[3]), km);
    }
};

QTEST_GUILESS_MAIN(TestDistance)
#include "test_distance.moc"
