/*
 * GetDateTime formats the clock's time for a fixed set of format strings, using lowercase mm for
 * both month and minute. Any other string, including Qt's MM spelling, gives an empty result.
 */
#include "core/dates.h"
#include "core/clock.h"

#include <QTest>

using namespace qx;

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void getDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date time") << "yyyy-mm-dd hh:mm:ss" << "2026-03-04 05:06:07";
        QTest::newRow("compact") << "yyyymmddhhmmss" << "20260304050607";
        QTest::newRow("day") << "yyyymmdd" << "20260304";
        QTest::newRow("dashed day") << "yyyy-mm-dd" << "2026-03-04";
        QTest::newRow("time") << "hhmmss" << "050607";
        // zzz gives three-digit milliseconds, so 89 becomes "089".
        QTest::newRow("millis") << "yyyy-mm-dd hh:mm:ss:zzz" << "2026-03-04 05:06:07:089";
        QTest::newRow("unknown") << "dd.mm.yyyy" << "";
        QTest::newRow("Qt spelling is not accepted") << "yyyy-MM-dd" << "";
    }

    void getDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        ManualClock fake(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        setClock(&fake);
        const QString text = GetDateTime(format);
        // The real clock is put back before QCOMPARE, which returns from the test on failure and
        // would otherwise leave the fake clock in place.
        setClock(nullptr);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
