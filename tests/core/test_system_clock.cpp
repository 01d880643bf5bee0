// Aligning the computer's clock with the server's Korean time.
#include "core/system_clock_setter.h"

#include <QTest>

using namespace qx;

class TestSystemClock : public QObject {
    Q_OBJECT
private slots:
    // The server sends Korean time as yyyyMMddHHmmss. Its date, hour and minute minus nine hours
    // give the UTC result. So 10:30 on 15 June becomes 01:30, and 02:00 on 1 March 2024 becomes
    // 17:00 on 29 February.
    void alignedUtc_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("same day") << "20240615103045"
                                  << QDateTime(QDate(2024, 6, 15), QTime(1, 30, 56, 789), Qt::UTC);
        QTest::newRow("before 09:00 is the previous day")
            << "20240615083000" << QDateTime(QDate(2024, 6, 14), QTime(23, 30, 56, 789), Qt::UTC);
        QTest::newRow("across a year end")
            << "20240101000500" << QDateTime(QDate(2023, 12, 31), QTime(15, 5, 56, 789), Qt::UTC);
        QTest::newRow("across a leap day")
            << "20240301020000" << QDateTime(QDate(2024, 2, 29), QTime(17, 0, 56, 789), Qt::UTC);
    }
    void alignedUtc()
    {
        QFETCH(QString, server);
        QFETCH(QDateTime, expected);
        // Seconds and milliseconds stay those of the computer's clock.
        const QDateTime nowUtc(QDate(2024, 6, 15), QTime(12, 34, 56, 789), Qt::UTC);
        // The computer's time is passed in, so the result does not depend on when the test runs.
        const auto aligned = serverAlignedUtc(server, nowUtc);
        QVERIFY(aligned);
        QCOMPARE(*aligned, expected);
    }

    void notATime_data()
    {
        // Anything other than fourteen digits forming a real date and time gives no value. Twelve
        // digits are too short, and 31 February does not exist.
        QTest::addColumn<QString>("server");
        QTest::newRow("empty") << "";
        QTest::newRow("too short") << "202406151030";
        QTest::newRow("not digits") << "2024-06-15 10:";
        QTest::newRow("no such day") << "20240231103000";
    }
    void notATime()
    {
        QFETCH(QString, server);
        QVERIFY(!serverAlignedUtc(server, QDateTime::currentDateTimeUtc()));
    }
};

QTEST_GUILESS_MAIN(TestSystemClock)
#include "test_system_clock.moc"
