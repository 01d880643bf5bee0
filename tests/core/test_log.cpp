/*
 * Checks that qx::Log appends one UTF-8 line per call, stamped with the installed clock's time as
 * (yyyy-MM-dd hh:mm:ss:zzz) and ended by a lone line feed, and that it returns false instead of
 * throwing on a path it cannot write.
 */
#include "core/clock.h"
#include "core/log.h"

#include <QTemporaryDir>
#include <QTest>

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void appendsStampedLinesWithLineFeedOnly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.log"));
        qx::ManualClock fake(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
        // The manual clock fixes the stamps: advancing it by 1000 ms moves the second line from
        // 07:089 to 08:089, and setClock(nullptr) afterwards restores the real clock.
        qx::setClock(&fake);
        QVERIFY(qx::Log(QStringLiteral("첫 줄"), file));
        fake.advanceMs(1000);
        QVERIFY(qx::Log(QStringLiteral("second"), file));
        qx::setClock(nullptr);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("(2026-03-04 05:06:07:089) 첫 줄\n(2026-03-04 05:06:08:089) second\n"));
    }

    void unwritableFileIsReportedNotThrown()
    {
        QVERIFY(!qx::Log(QStringLiteral("x"), QStringLiteral("/nonexistent-dir/x/y.log")));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
