// The title protocol of the postcode and map pages in a real browser view:
// picking an entry sets the document title the programs read. The pages
// open only to a session, whose token the programs' browser sends.
#include "live_web_server.h"

#include "orderdesk/ui/session_header.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QtTest>

// Each test loads a page in a headless QWebEnginePage against the live server, clicks an entry
// through JavaScript and waits for the document title. initTestCase must first seed the address
// row and hand over the session token, because every test here opens a page that needs both.
class TestTitleProtocol : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LiveWebServer> web;
    QString m_sessionToken; // the desk's, sent by the browser windows

    // The host is always the loopback address with the live server's port. The single key and
    // value go into a QUrlQuery, so the Korean search text is carried in the query rather than
    // spliced into the path.
    QUrl pageUrl(const QString &path, const QString &key, const QString &value) const
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(web->port()), path));
        QUrlQuery query;
        query.addQueryItem(key, value);
        url.setQuery(query);
        return url;
    }

    void load(QWebEnginePage &page, const QUrl &url)
    {
        // The spy exists before load() so that a fast loadFinished is not missed. The 30-second
        // wait covers browser start-up, and the signal's first argument must be true, meaning the
        // load succeeded.
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(url);
        QVERIFY(loaded.wait(30000));
        QVERIFY(loaded.first().first().toBool());
    }

    void run(QWebEnginePage &page, const QString &script)
    {
        bool done = false;
        // runJavaScript returns at once and runs the script later. The callback ignores the
        // script's result and only flags completion, and QTRY_VERIFY spins the event loop until it
        // does, so the checks that follow see the script's effects.
        page.runJavaScript(script, [&done](const QVariant &) { done = true; });
        QTRY_VERIFY(done);
    }

private slots:
    void initTestCase()
    {
        QX_START_LIVE_WEB_SERVER(web);
        // One address row: road form with building number 12, lot form 77-7, and the GPS point.
        // The expected titles below are built from exactly these fields.
        QVERIFY(web->run(QStringLiteral("INSERT INTO ZIPCODE (ZIPNO, ADDR02, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, "
                                        "ADDR13, GPS) VALUES ('03000', 'SEOUL', N'서울특별시', N'종로구', N'시험동', "
                                        "N'시험로', '12', '77-7', '37.5800000,126.9700000')"))
                    .ok);
        // The token is for a Store-role session of demo01. It is handed over for this host and
        // port before any page is loaded.
        m_sessionToken = LiveWebServer::tokenFor(qx::mw::SessionRole::Store, QStringLiteral("demo01"));
        qx::orderdesk::sendSessionTokenTo(QStringLiteral("127.0.0.1"), web->port(), m_sessionToken);
    }
    void cleanupTestCase() { web.reset(); }

    void postcodePickSetsTheAddressTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("title");
        // The title is "addr" plus the road address, followed by "," and the detail when the
        // detail is not blank. The "without detail" row passes two spaces, so a blank detail must
        // be dropped entirely, comma included. The delivery page is searched by the lot area name
        // under schAddr, yet it still titles with the road address.
        const QString address = QStringLiteral("서울특별시 종로구 시험로 12");
        QTest::newRow("with detail") << "/pos/daumzipcode.php" << "q" << "시험로" << "101동 1203호"
                                     << QStringLiteral("addr") + address + QStringLiteral(",101동 1203호");
        QTest::newRow("without detail") << "/pos/daumzipcode.php" << "q" << "시험로" << "  "
                                        << QStringLiteral("addr") + address;
        QTest::newRow("delivery area") << "/pos/daumzipcode_delivery.php" << "schAddr" << "시험동" << "2층"
                                       << QStringLiteral("addr") + address + QStringLiteral(",2층");
    }
    void postcodePickSetsTheAddressTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, detail);
        QFETCH(QString, title);
        QWebEnginePage page;
        load(page, pageUrl(path, key, value));
        // Before any pick, the title must not already start with "addr". Otherwise the comparison
        // after the click could pass without the click having done anything.
        QVERIFY(!page.title().startsWith(QLatin1String("addr")));

        // The detail becomes a single-quoted JavaScript string literal; none of the data rows
        // contain a quote. querySelector returns the first tr.pick row, which is then clicked.
        run(page, QStringLiteral("document.getElementById('detail').value = %1;"
                                 "document.querySelector('tr.pick').click();")
                      .arg(QLatin1Char('\'') + detail + QLatin1Char('\'')));
        QTRY_COMPARE(page.title(), title);
    }

    // Picking the same entry twice must produce two titleChanged signals carrying the address
    // title. Only signals equal to that title are counted, so the page may pass through other
    // titles in between, but a second pick that leaves the title silently unchanged fails with a
    // count of 1.
    void pickingTheSameAddressAgainIsReportedAgain()
    {
        QWebEnginePage page;
        load(page, pageUrl(QStringLiteral("/pos/daumzipcode.php"), QStringLiteral("q"), QStringLiteral("시험로")));
        const QString title = QStringLiteral("addr서울특별시 종로구 시험로 12");
        // The spy is created after load() so that titles set while the page loads are not counted.
        QSignalSpy titles(&page, &QWebEnginePage::titleChanged);
        run(page, QStringLiteral("document.querySelector('tr.pick').click();"));
        QTRY_COMPARE(page.title(), title);
        run(page, QStringLiteral("document.querySelector('tr.pick').click();"));
        QTRY_COMPARE(std::count_if(titles.cbegin(), titles.cend(),
                                   [&](const QList<QVariant> &args) { return args.first().toString() == title; }),
                     2);
    }

    void mapPickSetsTheMapTitle()
    {
        QWebEnginePage page;
        // The gps point lies a few ten-thousandths of a degree from the seeded row at
        // 37.58,126.97, so that row is the one offered on the map.
        load(page, pageUrl(QStringLiteral("/map/map_app.html"), QStringLiteral("gps"), QStringLiteral("37.5801,126.9701")));
        QVERIFY(!page.title().contains(QLatin1Char('@')));

        // An SVG circle has no click() method, since click() belongs to HTMLElement. A MouseEvent
        // is therefore dispatched instead, with bubbles true so that listeners on ancestor
        // elements also receive it.
        run(page, QStringLiteral("document.querySelector('circle.addr')"
                                 ".dispatchEvent(new MouseEvent('click', {bubbles: true}));"));
        // Expected title: the row's GPS as "lat|lng", then "@" and the road address, then "@" and
        // the lot address.
        QTRY_COMPARE(page.title(),
                     QStringLiteral("37.5800000|126.9700000@서울특별시 종로구 시험로 12@서울특별시 종로구 시험동 77-7"));
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine needs this attribute set before the application object is constructed. A
    // QGuiApplication is also required, which is why QTEST_GUILESS_MAIN is not used here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TestTitleProtocol test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_title_protocol.moc"
