// The rider map's controller against the real middleware: keyword rule,
// grid, marker feed, page built only when the feed changed, countdown.
#include "agency_fixture.h"

#include "agency/riders/rider_monitor.h"
#include "core/requests.h"

#include <QSignalSpy>
#include <QTest>

using namespace qx::agency;

class TestRiderMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;
    std::unique_ptr<RiderMonitor> m;

    // Inserts one rider of category ag01 with a fixed phone number and location text; the
    // arguments are placed into the SQL text as given, so the ids, names and coordinates passed in
    // here contain no quotes.
    void addRider(const QString &id, const QString &name, const QString &number, const QString &lat, const QString &lng)
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE, D_NUM, D_TEL, GPS_X, GPS_Y, GPS_APPR) "
                                       "VALUES ('%1', '%2', 'ag01', '%3', '0212345678', '%4', '%5', '역삼동 부근')")
                            .arg(id, name, number, lat, lng)));
    }
    // Adds a clock record for a rider; the tests use WTYPE 1 and 2, and a rider with 1 followed by
    // 2 is later reported as 퇴근.
    void clock(const QString &id, const QString &type)
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('%1', 'ag01', '%2')").arg(id, type)));
    }
    // Display names in the order the monitor returns them; a rider with a staff number shows it in
    // parentheses, as in 김민수(1234), and one with an empty D_NUM shows the bare name, as in 이영희.
    QStringList names() const
    {
        QStringList list;
        for (const MapRider &r : m->riders())
            list << r.name;
        return list;
    }

private slots:
    // Every test starts from three riders: m1 clocked in with a number and position, m2 clocked in
    // and then out, and m3 with neither position nor clock record, who appears in none of the
    // listings below.
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
        addRider(QStringLiteral("m1"), QStringLiteral("김민수"), QStringLiteral("1234"), QStringLiteral("37.501"),
                 QStringLiteral("127.031"));
        addRider(QStringLiteral("m2"), QStringLiteral("이영희"), QString(), QStringLiteral("37.502"),
                 QStringLiteral("127.032"));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('m3', '위치없음', 'ag01')")));
        clock(QStringLiteral("m1"), QStringLiteral("1"));
        clock(QStringLiteral("m2"), QStringLiteral("1"));
        clock(QStringLiteral("m2"), QStringLiteral("2"));
        // The monitor takes the fixture's session and requests, so it is created after the fixture
        // and destroyed before it in cleanup.
        m = std::make_unique<RiderMonitor>(f->session(), f->context.requests);
        // A template of 48 "page" lines, a "centre" line at index 48 and the feed placeholder as
        // its last line, so each test can tell where the centre and the feed land.
        m->setPageTemplate(QStringLiteral("page\n").repeated(48) + QStringLiteral("centre\n")
                           + RiderMonitor::FeedPlaceholder);
    }
    void cleanup()
    {
        m.reset();
        f.reset();
    }

    // The keyword is trimmed first, so whitespace alone adds no condition; a keyword of Latin
    // letters and digits searches D_NUM, while any Korean character, even mixed with Latin, makes
    // it a name search.
    void keywordRule_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("condition");
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("digits search the staff number") << "1234" << " AND D_NUM LIKE '%1234%'";
        QTest::newRow("latin letters too") << " ab1 " << " AND D_NUM LIKE '%ab1%'";
        QTest::newRow("a Korean part searches the name") << "민수" << " AND D_NAME LIKE '%민수%'";
        QTest::newRow("mixed is the name") << "김a" << " AND D_NAME LIKE '%김a%'";
        // The single quote is doubled so the keyword stays inside the SQL string literal.
        QTest::newRow("quote stays inside the text") << "a'b" << " AND D_NUM LIKE '%a''b%'";
    }
    void keywordRule()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, condition);
        QCOMPARE(RiderMonitor::keywordCondition(keyword), condition);
    }

    void keywordFindsRiders_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        // "23" matches inside m1's 1234; m2 has no staff number and cannot match a digit keyword.
        QTest::newRow("staff number part") << "23" << QStringList{"김민수(1234)"};
        QTest::newRow("name part") << "영희" << QStringList{"이영희"};
        QTest::newRow("nobody") << "9999" << QStringList{};
    }
    void keywordFindsRiders()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        // The on-duty filter is turned off so that m2, who went home, can be found by name.
        m->setOnDutyOnly(false);
        m->setKeyword(keyword);
        m->load();
        QCOMPARE(names(), found);
    }

    // With the default filter only m1 is listed; his phone 0212345678 comes back as 02-1234-5678
    // and his location is the GPS_APPR text.
    void onDutyOnlySkipsRidersWhoWentHome()
    {
        m->load();
        QCOMPARE(names(), QStringList{QStringLiteral("김민수(1234)")});
        QCOMPARE(m->riders()[0].tel, QStringLiteral("02-1234-5678"));
        QCOMPARE(m->riders()[0].location, QStringLiteral("역삼동 부근"));
        m->setOnDutyOnly(false);
        m->load();
        QCOMPARE(names(), (QStringList{QStringLiteral("김민수(1234)"), QStringLiteral("이영희")}));
        // m2's last clock record has WTYPE 2, so with the filter off he is listed second with the
        // 퇴근 duty.
        QCOMPARE(m->riders()[1].duty, QStringLiteral("퇴근"));
    }

    // One store and one rider: the whole statement, member by member.
    void feedHasTheExactShape()
    {
        // The store's gps holds "lat,lng" in one string and is split at the comma: "37.5,127.0"
        // gives latitude 37.5 and longitude 127.0. Its phone is formatted for the description,
        // while the rider's phone is used as given.
        AgencyStore store;
        store.name = QStringLiteral("김밥천국");
        store.tel = QStringLiteral("0212345678");
        store.gps = QStringLiteral("37.5,127.0");
        const MapRider rider{QStringLiteral("김민수(1234)"), QStringLiteral("출근"), {}, QStringLiteral("37.501"),
                             QStringLiteral("127.031"), QStringLiteral("010-1234-5678")};
        // Stores come before riders; a store has gubun 1 and an on-duty rider gubun 2, every
        // entry's title is "1", and only the last entry lacks a trailing comma.
        const QString expected = QStringLiteral(
            "var json = {\n\"version\": \"1.0\",\n\"encoding\": \"UTF-8\",\n\"feed\": {\n\"xmlns\": \"\",\n"
            "\"id\": {\"$t\": \"\"},\n\"entry\": [\n"
            "{\n\"id\": {\"$t\": \"\"},\n\"title\": {\"type\": \"text\", \"$t\": \"1\"},\n\"gsx$rank\": {\"$t\": \"1\"},\n"
            "\"gsx$title\": {\"$t\": \"김밥천국\"},\n\"gsx$latitude\": {\"$t\": \"37.5\"},\n"
            "\"gsx$longitude\": {\"$t\": \"127.0\"},\n\"gsx$gubun\": {\"$t\": \"1\"},\n"
            "\"gsx$description\": {\"$t\": \"김밥천국 TEL : 02-1234-5678\"}\n},\n"
            "{\n\"id\": {\"$t\": \"\"},\n\"title\": {\"type\": \"text\", \"$t\": \"1\"},\n\"gsx$rank\": {\"$t\": \"1\"},\n"
            "\"gsx$title\": {\"$t\": \"김민수(1234)\"},\n\"gsx$latitude\": {\"$t\": \"37.501\"},\n"
            "\"gsx$longitude\": {\"$t\": \"127.031\"},\n\"gsx$gubun\": {\"$t\": \"2\"},\n"
            "\"gsx$description\": {\"$t\": \"김민수(1234) TEL : 010-1234-5678\"}\n}\n]}};");
        QCOMPARE(RiderMonitor::markerFeed({store}, {rider}), expected);
    }

    // With stores A and B and riders on and off, the ranks run 1, 2 for the stores and 1, 2 again
    // for the riders, so rank 1 appears twice and rank 3 never; gubun is 1 for each store, 2 for
    // on and 3 for off.
    void feedTypesAndNumbering()
    {
        AgencyStore a, b;
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        MapRider on{QStringLiteral("on"), QStringLiteral("출근"), {}, {}, {}, {}};
        MapRider off{QStringLiteral("off"), QStringLiteral("퇴근"), {}, {}, {}, {}};
        const QString feed = RiderMonitor::markerFeed({a, b}, {on, off});
        QCOMPARE(feed.count(QStringLiteral("\"gsx$gubun\": {\"$t\": \"1\"}")), 2);
        QCOMPARE(feed.count(QStringLiteral("\"gsx$gubun\": {\"$t\": \"2\"}")), 1);
        QCOMPARE(feed.count(QStringLiteral("\"gsx$gubun\": {\"$t\": \"3\"}")), 1);
        // The first rider is numbered 1 again after the stores.
        QCOMPARE(feed.count(QStringLiteral("\"gsx$rank\": {\"$t\": \"1\"}")), 2);
        QCOMPARE(feed.count(QStringLiteral("\"gsx$rank\": {\"$t\": \"3\"}")), 0);
        QVERIFY(feed.endsWith(QStringLiteral("}\n]}};")));
    }

    void aQuoteInANameCannotEndTheStatement()
    {
        const MapRider rider{QStringLiteral("a\"b</script>"), QStringLiteral("출근"), {}, {}, {}, {}};
        const QString feed = RiderMonitor::markerFeed({}, {rider});
        QVERIFY(feed.contains(QStringLiteral("a\\\"b\\u003c/script>")));
        QVERIFY(!feed.contains(QStringLiteral("</script>")));
    }

    void pageTakesTheCentreOnLine48AndTheFeed()
    {
        QSignalSpy pages(m.get(), &RiderMonitor::pageReady);
        m->load();
        QCOMPARE(pages.size(), 1);
        const QStringList lines = pages[0][0].toString().split(QLatin1Char('\n'));
        QCOMPARE(lines[47], QStringLiteral("page"));
        QCOMPARE(lines[48], QStringLiteral("var myLatlng = new google.maps.LatLng(37.478172321668055, 126.89020837572707);"));
        QCOMPARE(lines[49], QStringLiteral("var json = {"));
        // The placeholder is the template's last line, so the page ends with the feed's closing
        // line.
        QCOMPARE(lines.last(), QStringLiteral("]}};"));
    }

    // With a map key the hosted page is used as written: the centre on its
    // line 48 and the feed in place of the placeholder.
    void hostedPageTakesTheKeyCentreAndFeed()
    {
        // The key is URL-encoded into the script address (k&y becomes k%26y) and the marker base
        // is written as a JavaScript string.
        const QString hosted = RiderMonitor::hostedPageTemplate(QStringLiteral("k&y"), QStringLiteral("https://img/"));
        QVERIFY(hosted.contains(QStringLiteral("maps/api/js?v=3&key=k%26y\"")));
        QVERIFY(hosted.contains(QStringLiteral("var MARKER_BASE = \"https://img/\";")));
        QVERIFY(hosted.contains(RiderMonitor::FeedPlaceholder));
        m->setPageTemplate(hosted);
        QSignalSpy pages(m.get(), &RiderMonitor::pageReady);
        m->load();
        QCOMPARE(pages.size(), 1);
        const QStringList lines = pages[0][0].toString().split(QLatin1Char('\n'));
        QCOMPARE(lines[47], QStringLiteral("function initialize() {"));
        QCOMPARE(lines[48], QStringLiteral("var myLatlng = new google.maps.LatLng(37.478172321668055, 126.89020837572707);"));
        QVERIFY(pages[0][0].toString().contains(QStringLiteral("\"gsx$title\": {\"$t\": \"김민수(1234)\"},")));
        QVERIFY(!pages[0][0].toString().contains(RiderMonitor::FeedPlaceholder));
    }

    // Each load compares the new feed with the last one and emits pageReady only when they differ:
    // the second load adds nothing, m1's move adds one page, the repeat adds none, and showing
    // stores with one store in the list changes the feed again.
    void pageIsBuiltOnlyWhenTheFeedChanged()
    {
        QSignalSpy pages(m.get(), &RiderMonitor::pageReady);
        m->load();
        m->load();
        QCOMPARE(pages.size(), 1); // unchanged positions load nothing
        QVERIFY(f->exec(QStringLiteral("UPDATE C_DRIVER SET GPS_X = '37.505' WHERE D_ID = 'm1'")));
        m->load();
        QCOMPARE(pages.size(), 2); // one rider moving loads once
        QVERIFY(m->lastFeed().contains(QStringLiteral("\"gsx$latitude\": {\"$t\": \"37.505\"},")));
        m->load();
        QCOMPARE(pages.size(), 2);
        m->setShowStores(true);
        AgencyStore store;
        store.name = QStringLiteral("김밥천국");
        store.gps = QStringLiteral("37.5,127.0");
        m->setStores({store});
        m->load();
        QCOMPARE(pages.size(), 3);
    }

    // Period 5 counts down 50 seconds and loads at once, giving the first page. After m1 moves, 49
    // ticks bring the countdown to 1초 without a reload; the 50th tick reloads, so the move shows
    // up, and restarts the count at 50초.
    void periodFiveCountsDownFiftySeconds()
    {
        QSignalSpy pages(m.get(), &RiderMonitor::pageReady);
        QSignalSpy countdown(m.get(), &RiderMonitor::countdownChanged);
        m->choosePeriod(5);
        QCOMPARE(m->countdownText(), QStringLiteral("50초"));
        QVERIFY(m->timer().isActive());
        QCOMPARE(pages.size(), 1);
        QVERIFY(f->exec(QStringLiteral("UPDATE C_DRIVER SET GPS_X = '37.509' WHERE D_ID = 'm1'")));
        for (int second = 0; second < 49; ++second)
            m->tick();
        QCOMPARE(m->countdownText(), QStringLiteral("1초"));
        QCOMPARE(pages.size(), 1);
        m->tick();
        QCOMPARE(pages.size(), 2); // reloaded at zero
        QCOMPARE(m->countdownText(), QStringLiteral("50초"));
        QVERIFY(m->timer().isActive());
        m->stop();
        QVERIFY(!m->timer().isActive());
    }

    // Periods 0 and 10 load nothing, and period() reads 10 after both calls.
    void periodButtonsOutsideOneToNineDoNothing()
    {
        QSignalSpy pages(m.get(), &RiderMonitor::pageReady);
        m->choosePeriod(0);
        m->choosePeriod(10);
        QVERIFY(pages.isEmpty());
        QCOMPARE(m->period(), 10);
    }
};

// Only the monitor's signals and timer are used, so no widget application is needed.
QTEST_GUILESS_MAIN(TestRiderMonitor)
#include "test_rider_monitor.moc"
