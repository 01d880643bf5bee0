// The server log cannot be forged or flooded by what peers send: control
// characters and line breaks are escaped, long texts cut, repeats counted,
// and the file is rotated by size.
#include "servers/middleware/server_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::mw;

namespace {

// Reads the file as UTF-8 and splits it at newlines, dropping empty pieces so that a trailing
// newline adds no line. A file that cannot be opened gives an empty list.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestServerLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each slot, so every test starts at Info level with a fresh mw.log whose size
        // limit is 4000, the bound the rotation test checks.
        setLogLevel(LogLevel::Info);
        QVERIFY(setLogFile(m_dir.filePath(QStringLiteral("mw.log")), 4000));
    }
    void cleanup()
    {
        // The log file is set to an empty path before every file in the directory is deleted, so
        // no rotated copy carries over into the next test.
        setLogFile(QString());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void peerTextStaysOnOneLine()
    {
        logLine(LogLevel::Warning, QStringLiteral("login demo01\n2026-01-01 [error] forged\r\x1b[31m"));
        const QStringList lines = linesOf(m_dir.filePath(QStringLiteral("mw.log")));
        QCOMPARE(lines.size(), 1);
        // Each control character becomes a backslash, x and two hex digits, so text that would
        // have started a forged second line stays inside the first.
        QVERIFY2(lines.first().endsWith(QLatin1String("login demo01\\x0a2026-01-01 [error] forged\\x0d\\x1b[31m")),
                 qPrintable(lines.first()));
    }

    void longTextIsCut()
    {
        logLine(LogLevel::Warning, QString(100000, QLatin1Char('x')));
        const QStringList lines = linesOf(m_dir.filePath(QStringLiteral("mw.log")));
        QCOMPARE(lines.size(), 1);
        // The 100000 characters must shrink to under 2200 including the line prefix, and the cut
        // line ends by stating the original length.
        QVERIFY(lines.first().size() < 2200);
        QVERIFY(lines.first().endsWith(QLatin1String("...(100000 characters)")));
    }

    void repeatsAreCounted()
    {
        for (int i = 0; i < 50; ++i)
            logLine(LogLevel::Warning, QStringLiteral("refused statement 0123"));
        logLine(LogLevel::Warning, QStringLiteral("something else"));
        const QStringList lines = linesOf(m_dir.filePath(QStringLiteral("mw.log")));
        // 50 identical lines give one written line plus one summary of the other 49, then the
        // different line: three lines in all.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].endsWith(QLatin1String("(last line repeated 49 more times)")));
    }

    void fileIsRotatedBySize()
    {
        for (int i = 0; i < 120; ++i)
            logLine(LogLevel::Warning, QStringLiteral("line %1 of a busy day").arg(i));
        const QString path = m_dir.filePath(QStringLiteral("mw.log"));
        QVERIFY(QFile::exists(path + QStringLiteral(".1")));
        QVERIFY(QFile(path).size() <= 4000);
        // After 120 lines the current file is within the limit, a .1 copy exists and no .4 does,
        // and the newest line is still in the current file.
        QVERIFY(!QFile::exists(path + QStringLiteral(".4")));
        QVERIFY(linesOf(path).last().endsWith(QLatin1String("line 119 of a busy day")));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestServerLog)
#include "test_server_log.moc"
