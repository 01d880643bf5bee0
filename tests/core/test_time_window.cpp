// Daily windows of the store's acceptance gate and fixed surcharge.
#include "core/time_window.h"

#include <QTest>

using namespace qx;

namespace {

// Fixes the date so that only the time of day varies between rows.
QDateTime at(const QString &hhmm)
{
    return QDateTime(QDate(2024, 6, 15), QTime::fromString(hhmm, QStringLiteral("HH:mm")));
}

} // namespace

class TestTimeWindow : public QObject {
    Q_OBJECT
private slots:
    void operatingHours_data()
    {
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("closes");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("open");
        // 09:00 to 02:00 runs past midnight.
        QTest::newRow("past midnight, 01:00") << "09:00" << "02:00" << "01:00" << true;
        QTest::newRow("past midnight, 02:00 exactly") << "09:00" << "02:00" << "02:00" << false;
        QTest::newRow("past midnight, 08:59") << "09:00" << "02:00" << "08:59" << false;
        QTest::newRow("past midnight, 09:00 exactly") << "09:00" << "02:00" << "09:00" << false;
        QTest::newRow("past midnight, 23:30") << "09:00" << "02:00" << "23:30" << true;
        // Inside 10:30–21:00, 20:59 is open and 21:01 is not. In the 09:00–02:00 rows above, 01:00
        // and 23:30 are open, but neither 09:00 nor 02:00 exactly.
        QTest::newRow("same day, inside") << "10:30" << "21:00" << "20:59" << true;
        QTest::newRow("same day, after") << "10:30" << "21:00" << "21:01" << false;
        QTest::newRow("same day, before") << "10:30" << "21:00" << "10:29" << false;
        // Equal opening and closing times give a window with nothing in it, and ":" splits into
        // two empty strings that count as 00.
        QTest::newRow("both 00: empty window") << "00:00" << "00:00" << "12:00" << false;
        QTest::newRow("empty settings count as 00") << ":" << ":" << "00:30" << false;
        // The hour alone decides whether the window runs past midnight.
        QTest::newRow("same hour, minutes reversed") << "10:30" << "10:10" << "10:20" << false;
    }
    void operatingHours()
    {
        QFETCH(QString, opens);
        QFETCH(QString, closes);
        QFETCH(QString, now);
        QFETCH(bool, open);
        // Every row holds one colon, so both halves exist. They reach isOpenAt as separate hour
        // and minute texts.
        const QStringList o = opens.split(QLatin1Char(':'));
        const QStringList c = closes.split(QLatin1Char(':'));
        const auto result = isOpenAt(at(now), o[0], o[1], c[0], c[1]);
        QVERIFY(result.has_value());
        QCOMPARE(*result, open);
    }

    void operatingHoursOfNoTime()
    {
        // An hour of 25, or a minute that is not a number, gives no answer at all rather than
        // closed.
        QVERIFY(!isOpenAt(at("12:00"), "25", "00", "02", "00"));
        QVERIFY(!isOpenAt(at("12:00"), "09", "xx", "02", "00"));
    }

    void fixedSurcharge_data()
    {
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("on");
        // A 22:00–06:00 surcharge covers 23:00 and 05:00 but not 07:00 or 21:59. Of the three
        // times tried, 12:00–14:00 covers only 13:00.
        QTest::newRow("22-06 at 23:00") << "22:00" << "06:00" << "23:00" << true;
        QTest::newRow("22-06 at 05:00") << "22:00" << "06:00" << "05:00" << true;
        QTest::newRow("22-06 at 07:00") << "22:00" << "06:00" << "07:00" << false;
        QTest::newRow("22-06 at 21:59") << "22:00" << "06:00" << "21:59" << false;
        QTest::newRow("12-14 at 13:00") << "12:00" << "14:00" << "13:00" << true;
        QTest::newRow("12-14 at 15:00") << "12:00" << "14:00" << "15:00" << false;
        QTest::newRow("12-14 at 10:00") << "12:00" << "14:00" << "10:00" << false;
        // Minutes take part in the past-midnight test of the surcharge.
        QTest::newRow("10:30-10:10 at 23:00") << "10:30" << "10:10" << "23:00" << true;
    }
    void fixedSurcharge()
    {
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        QFETCH(QString, now);
        QFETCH(bool, on);
        const QStringList s = starts.split(QLatin1Char(':'));
        const QStringList e = ends.split(QLatin1Char(':'));
        const auto result = fixedSurchargeOn(at(now), s[0], s[1], e[0], e[1]);
        QVERIFY(result.has_value());
        QCOMPARE(*result, on);
    }

    void windowMovesAcrossMonthEnd()
    {
        // At 01:00 on 1 July, the 09:00–02:00 window with the flag set starts on the previous day,
        // 30 June. Its start date therefore moves back across the month end while the end stays on
        // 1 July.
        const QDateTime now(QDate(2024, 7, 1), QTime(1, 0));
        const auto window = placeWindow(now, "09", "00", "02", "00", true);
        QVERIFY(window);
        QCOMPARE(window->start, QDateTime(QDate(2024, 6, 30), QTime(9, 0)));
        QCOMPARE(window->end, QDateTime(QDate(2024, 7, 1), QTime(2, 0)));
    }
};

QTEST_GUILESS_MAIN(TestTimeWindow)
#include "test_time_window.moc"
