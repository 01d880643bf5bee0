/*
 * Checks GetFileVersion, which reads a four-part version for a program path from a sidecar named
 * after it with ".version" appended, and which uses the application version for the running
 * executable; on any failure it returns false and leaves 0.0.0.0.
 */
#include "core/file_version.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

class TestFileVersion : public QObject {
    Q_OBJECT
private slots:
    void fileVersion_data()
    {
        QTest::addColumn<bool>("createProgram");
        QTest::addColumn<QString>("sidecar"); // empty: no sidecar file
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version");
        // A two-part version is padded with zero parts; five parts, a non-numeric part, no sidecar
        // or no program all fail.
        QTest::newRow("sidecar") << true << "1.2.3.4\n" << true << "1.2.3.4";
        QTest::newRow("short version") << true << "2.5" << true << "2.5.0.0";
        QTest::newRow("no sidecar") << true << "" << false << "0.0.0.0";
        QTest::newRow("garbage sidecar") << true << "1.x.3.4" << false << "0.0.0.0";
        QTest::newRow("too many parts") << true << "1.2.3.4.5" << false << "0.0.0.0";
        QTest::newRow("missing program") << false << "1.2.3.4" << false << "0.0.0.0";
    }

    void fileVersion()
    {
        QFETCH(bool, createProgram);
        QFETCH(QString, sidecar);
        QFETCH(bool, found);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QX_ADM"));
        // The program file only needs to exist; the missing-program row leaves it out while still
        // writing a sidecar.
        if (createProgram)
            writeFile(program, "ELF");
        if (!sidecar.isEmpty())
            writeFile(program + QStringLiteral(".version"), sidecar.toUtf8());
        FileVersion v{9, 9, 9, 9};
        QCOMPARE(GetFileVersion(program, v), found);
        QCOMPARE(v.toString(), version);
    }

    void runningProgramUsesApplicationVersion()
    {
        // For the running program the version comes from the application version set here, not
        // from a sidecar; it is cleared afterwards so it does not carry into other tests.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4.1"));
        FileVersion v;
        QVERIFY(GetFileVersion(QCoreApplication::applicationFilePath(), v));
        QCOMPARE(v.toString(), QStringLiteral("3.1.4.1"));
        QCoreApplication::setApplicationVersion({});
    }

private:
    // Writes the bytes to the path, recording a test failure when the file cannot be opened.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "test_file_version.moc"
