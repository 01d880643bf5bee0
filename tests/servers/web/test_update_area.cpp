// The update area: the manifest built from the update folder, the files with
// GET and HEAD, and requests that try to leave the folder.
#include "live_web_server.h"
#include "servers/web/update_area.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The names of the children are not kept, so the tests check each value by its position within the
// entry.
struct Entry {
    QStringList children; // texts in document order
};

struct Manifest {
    // Holds the filecnt attribute of the root element as text; it stays empty when the attribute
    // is absent.
    QString fileCount;
    QList<Entry> entries;
};

// Tracks element depth: depth 1 is the root, which gives filecnt; each depth-2 element starts an
// Entry; each depth-3 element's text is appended to the last Entry. readElementText consumes the
// element through its end tag, so the loop never sees that end, and depth is lowered by hand at
// 167 to keep the count right.
Manifest parseManifest(const QString &xml)
{
    Manifest m;
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 1)
                m.fileCount = r.attributes().value(QStringLiteral("filecnt")).toString();
            else if (depth == 2)
                m.entries << Entry();
            else if (depth == 3) {
                m.entries.last().children << r.readElementText();
                --depth;
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    return m;
}

void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    // Parent folders are created first so that paths like lib/Comp.DLL can be written. A failing
    // QVERIFY here returns only from this helper; the failure is still recorded, but the caller
    // keeps running.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // setFileTime works only on an open file. The file is reopened after the content has been
    // written and closed, so no later write can move the time that was just set.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

QString sha256(const QByteArray &content)
{
    // Lower-case hexadecimal of the SHA-256 digest, the form the manifest entries are compared
    // against.
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestUpdateArea : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LiveWebServer> web;
    // A temporary folder away from the update folder. It holds the target of the escape.txt
    // symbolic link and is removed together with the test object.
    QTemporaryDir outside;
    // 20000 bytes, so the Content-Length and full-body checks cover a multi-kilobyte file.
    const QByteArray program = QByteArray(20000, 'P');
    const QByteArray library = QByteArrayLiteral("component");
    // 2024-03-01 05:10:07 in Korea.
    const QDateTime programTime = QDateTime(QDate(2024, 2, 29), QTime(20, 10, 7), Qt::UTC);

private slots:
    void initTestCase()
    {
        QX_START_LIVE_WEB_SERVER(web);
        const QString folder = web->updateFolder();
        // The update folder gets two files to offer (one in a subfolder), a hidden file and a
        // symbolic link pointing outside. The DLL's time is 60 seconds later, which appears as
        // 05:11:07 in the manifest.
        writeFile(folder + QStringLiteral("/QX_ADM.exe"), program, programTime);
        writeFile(folder + QStringLiteral("/lib/Comp.DLL"), library, programTime.addSecs(60));
        writeFile(folder + QStringLiteral("/.hidden"), "secret", programTime);
        writeFile(outside.filePath(QStringLiteral("secret.txt")), "secret", programTime);
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/escape.txt")));
    }
    void cleanupTestCase() { web.reset(); }

    void manifestListsTheFolder()
    {
        const auto answer = web->get("/app/Updater/ADM/QXADM.xml");
        QCOMPARE(answer.status, 200);
        const Manifest m = parseManifest(answer.body);
        // The hidden file and the link leading outside are not offered.
        QCOMPARE(m.fileCount, QStringLiteral("2"));
        QCOMPARE(m.entries.size(), 2);
        // Each entry holds, in order: the relative path twice, the modification time in Korean
        // time, and the SHA-256 of the content.
        QCOMPARE(m.entries[0].children,
                 (QStringList{QStringLiteral("QX_ADM.exe"), QStringLiteral("QX_ADM.exe"),
                              QStringLiteral("2024-03-01 05:10:07"), sha256(program)}));
        QCOMPARE(m.entries[1].children,
                 (QStringList{QStringLiteral("lib/Comp.DLL"), QStringLiteral("lib/Comp.DLL"),
                              QStringLiteral("2024-03-01 05:11:07"), sha256(library)}));
    }

    void filesAnswerGetAndHead()
    {
        auto client = web->client();
        // HEAD must report the full 20000-byte length while sending no body.
        const auto head = client.Head("/app/Updater/ADM/QX_ADM.exe");
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->get_header_value("Content-Length"), std::to_string(program.size()));
        QVERIFY(head->body.empty());

        const auto get = web->client().Get("/app/Updater/ADM/lib/Comp.DLL");
        QVERIFY(get);
        QCOMPARE(get->status, 200);
        QCOMPARE(QByteArray::fromStdString(get->body), library);
        // A plain GET of the larger file must deliver all 20000 bytes.
        QCOMPARE(web->client().Get("/app/Updater/ADM/QX_ADM.exe")->body.size(), size_t(program.size()));
    }

    void requestsStayInTheFolder_data()
    {
        // Each 403 row tries to get outside the folder or at an unoffered file: a literal "..",
        // percent-encoded dots, ".." after a real subfolder, encoded backslashes, the outward
        // symbolic link, and the hidden file. A missing file and a directory both answer 404.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("dot-dot") << QByteArray("/app/Updater/ADM/../../etc/passwd") << 403;
        QTest::newRow("encoded dot-dot") << QByteArray("/app/Updater/ADM/%2e%2e/%2e%2e/etc/passwd") << 403;
        QTest::newRow("dot-dot inside") << QByteArray("/app/Updater/ADM/lib/../../x") << 403;
        QTest::newRow("backslash") << QByteArray("/app/Updater/ADM/..%5C..%5Cx") << 403;
        QTest::newRow("link leading outside") << QByteArray("/app/Updater/ADM/escape.txt") << 403;
        QTest::newRow("hidden file") << QByteArray("/app/Updater/ADM/.hidden") << 403;
        QTest::newRow("missing file") << QByteArray("/app/Updater/ADM/none.exe") << 404;
        QTest::newRow("the folder itself") << QByteArray("/app/Updater/ADM/lib") << 404;
    }
    void requestsStayInTheFolder()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        const auto answer = web->get(path.toStdString());
        QCOMPARE(answer.status, status);
        // Whatever the status, the body must contain neither the outside file's text nor the
        // "root:" line of /etc/passwd.
        QVERIFY(!answer.body.contains(QStringLiteral("secret")));
        QVERIFY(!answer.body.contains(QStringLiteral("root:")));
    }

    void manifestTimeIsKoreanTime_data()
    {
        // Korean time is UTC+9. 15:30 UTC becomes 00:30 on the next day. 12:00 at UTC-5 is 17:00
        // UTC and so 02:00 on the next day, which shows the instant is converted rather than its
        // wall-clock reading reused.
        QTest::addColumn<QDateTime>("fileTime");
        QTest::addColumn<QString>("text");
        QTest::newRow("evening UTC is next morning") << QDateTime(QDate(2023, 12, 31), QTime(15, 30, 0), Qt::UTC)
                                                     << "2024-01-01 00:30:00";
        QTest::newRow("zone of the host ignored") << QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0), QTimeZone(-5 * 3600))
                                                  << "2024-06-02 02:00:00";
    }
    void manifestTimeIsKoreanTime()
    {
        QFETCH(QDateTime, fileTime);
        QFETCH(QString, text);
        QCOMPARE(qx::web::manifestTime(fileTime), text);
    }
};

QTEST_GUILESS_MAIN(TestUpdateArea)
#include "test_update_area.moc"
