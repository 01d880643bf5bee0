// The management pages, the postcode and map pages and the geocoding
// service against a seeded central database: real rows in Korean tables,
// every value escaped, unknown callers refused.
#include "live_web_server.h"
#include "servers/web/management_pages.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

std::string encoded(const QString &value)
{
    // Encodes the UTF-8 bytes of the value, escaping everything except unreserved characters: a
    // space becomes %20, and each Korean syllable becomes three %XX groups.
    return QUrl::toPercentEncoding(value).toStdString();
}

// The text children of every /channel/item, in order.
QList<QHash<QString, QString>> channelItems(const QString &xml, bool *wellFormed)
{
    // path holds the names of the open elements from the root down. Items are collected only when
    // the root is channel. readElementText consumes a field's end tag, so path is shortened by
    // hand right after each field is read.
    QList<QHash<QString, QString>> items;
    QXmlStreamReader r(xml);
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            if (path == QStringList{QStringLiteral("channel"), QStringLiteral("item")})
                items << QHash<QString, QString>();
            else if (path.size() == 3 && path[1] == QLatin1String("item"))
                items.last().insert(path[2], r.readElementText()), path.removeLast();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    *wellFormed = !r.hasError();
    return items;
}

} // namespace

// All tests share one server and its seeded database. Rows added by one test stay in place for the
// tests that follow. init runs before every test function and every data row, resetting the token
// to the admin01 agency so that a token set by one test never carries into the next.
class TestWebPages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LiveWebServer> web;

    void exec(const QString &sql)
    {
        // A failure prints the database error together with the statement. The QVERIFY2 returns
        // only from this helper, not from the calling test.
        const auto r = web->run(sql);
        QVERIFY2(r.ok, qPrintable(r.errorMessage + QLatin1Char('\n') + sql));
    }

    // A store of admin01 with orders given as "state, delivery fee, goods price, payment".
    void addStoreWithOrders(const QString &store, const QList<const char *> &orders)
    {
        // CATE admin01 ties the store to that agency, and the store's id doubles as its name.
        exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, CATE, COMNAME, CSTATE) VALUES ('%1', 'admin01', N'%1', '0403')").arg(store));
        // Each order string is pasted as the values for ORDER_STATE, DELIVERY_FEE, PRODUCT_FEE and
        // ORDER_BUY_TYPE. For example, "8, 3000, 10000, 1" is state 8, a fee of 3000, goods worth
        // 10000, and payment type 1.
        for (const char *values : orders)
            exec(QStringLiteral("INSERT INTO ORDERS (STORE_ID, AGENCY_ID, ORDER_STATE, DELIVERY_FEE, PRODUCT_FEE, "
                                "ORDER_BUY_TYPE) VALUES ('%1', 'admin01', %2)")
                     .arg(store, QLatin1String(values)));
    }

private slots:
    void initTestCase()
    {
        QX_START_LIVE_WEB_SERVER(web);
        // One address of our own, far from the demo's, with road and lot forms.
        exec(QStringLiteral("INSERT INTO ZIPCODE (ZIPNO, ADDR02, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, ADDR13, GPS) "
                            "VALUES ('03000', 'SEOUL', N'서울특별시', N'종로구', N'시험동', N'시험로', '12', '77-7', "
                            "'37.5800000,126.9700000')"));
    }
    void cleanupTestCase() { web.reset(); }
    void init() { web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin01"))); }

    // Personal data and management pages open only to the desk's session,
    // and only for what that desk reaches.
    void pagesNeedTheDesksSession_data()
    {
        using qx::mw::SessionRole;
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        // Tokens for two agencies and two stores. demo01 belongs to admin01, as the "its agency"
        // and "a store of the agency" rows show.
        const QString admin01 = LiveWebServer::tokenFor(SessionRole::Agency, QStringLiteral("admin01"));
        const QString admin02 = LiveWebServer::tokenFor(SessionRole::Agency, QStringLiteral("admin02"));
        const QString demo01 = LiveWebServer::tokenFor(SessionRole::Store, QStringLiteral("demo01"));
        const QString demo02 = LiveWebServer::tokenFor(SessionRole::Store, QStringLiteral("demo02"));
        const QString riders = QStringLiteral("/c_driver_list.php?adm_id=admin01&adm_ctype=3");
        const QString settlement = QStringLiteral("/calculate_company.php?adm_id=demo01&adm_ctype=7");
        // No token answers 401, and a token belonging to the wrong owner answers 403. Settlement
        // opens to the store itself and to its own agency. The postcode page also opens with the
        // geocoding key in the query and no token at all.
        QTest::newRow("riders, no token") << riders << QString() << 401;
        QTest::newRow("riders, own agency") << riders << admin01 << 200;
        QTest::newRow("riders, another agency") << riders << admin02 << 403;
        QTest::newRow("riders, a store of the agency") << riders << demo01 << 403;
        QTest::newRow("store settlement, the store") << settlement << demo01 << 200;
        QTest::newRow("store settlement, its agency") << settlement << admin01 << 200;
        QTest::newRow("store settlement, another store") << settlement << demo02 << 403;
        QTest::newRow("store settlement, another agency") << settlement << admin02 << 403;
        QTest::newRow("notices, a store of the agency") << QStringLiteral("/notice_list2.php?adm_id=admin01&store_id=demo01")
                                                        << demo01 << 200;
        QTest::newRow("sales, another store") << QStringLiteral("/asp/?store_id=demo01&comnumber=1") << demo02 << 403;
        QTest::newRow("postcode, no token nor key") << QStringLiteral("/pos/daumzipcode.php?q=x") << QString() << 401;
        QTest::newRow("postcode, the geocoding key")
            << QStringLiteral("/pos/daumzipcode.php?q=x&apikey=") + QLatin1String(LiveWebServer::kGeoKey) << QString() << 200;
        QTest::newRow("postcode, a store") << QStringLiteral("/pos/daumzipcode_delivery.php?schAddr=x") << demo01 << 200;
        QTest::newRow("map, no token nor key") << QStringLiteral("/map/map_app.html?gps=37.5801,126.9701") << QString() << 401;
    }
    void pagesNeedTheDesksSession()
    {
        QFETCH(QString, page);
        QFETCH(QString, token);
        QFETCH(int, status);
        web->setSessionToken(token);
        const auto answer = web->get(page.toStdString());
        QCOMPARE(answer.status, status);
        // A refused page must not carry a table, so no rows leak out alongside the error status.
        if (status != 200)
            QVERIFY(!answer.body.contains(QLatin1String("<table")));
    }

    // Peers outside the allowed networks are refused; every log line names the peer.
    void peersOutsideTheAllowedNetworksAreRefused()
    {
        std::unique_ptr<LiveWebServer> guarded;
        QString skip;
        guarded = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            QString error;
            config.allowedNetworks = *qx::servers::parseNetworks(QStringLiteral("10.0.0.0/8"), &error);
        });
        QVERIFY2(guarded, qPrintable(skip));
        const auto answer = guarded->get("/c_driver_list.php?adm_id=admin01&adm_ctype=3");
        QCOMPARE(answer.status, 403);
        QVERIFY(!answer.body.contains(QLatin1String("<table")));
        // The shared server, on its default networks, still serves the same page. This shows the
        // refusal comes from the network setting and not from the session.
        QCOMPARE(web->get("/c_driver_list.php?adm_id=admin01&adm_ctype=3").status, 200);
        // The server logs a request once its answer is out, so the line may trail the answer a little.
        QTRY_VERIFY2(!guarded->logLines().filter(QStringLiteral(" 127.0.0.1 GET /c_driver_list.php 403 ")).isEmpty(),
                     qPrintable(guarded->logLines().join(QLatin1Char('\n'))));
    }

    void pagesShowTheOwnersRows_data()
    {
        // shown must appear on the page and notShown must not; an empty notShown skips the second
        // check. The notShown values are rows of another owner, or the sole agency's own name as a
        // table cell, which must not be listed among its agencies. "3,000" checks that fees are
        // printed with a thousands separator.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("stores of the agency") << QByteArray("/c_company_list.php?adm_id=admin01&adm_ctype=3")
                                              << "역삼 짜장명가" << "서초 손칼국수";
        QTest::newRow("riders") << QByteArray("/c_driver_list.php?adm_id=admin01&adm_ctype=3") << "김민수" << "";
        QTest::newRow("agencies of the sole agency") << QByteArray("/c_enterprise_list.php?adm_id=qxsole&adm_ctype=2")
                                                     << "서초대리점" << "<td>큐엑스총판</td>";
        QTest::newRow("allied agencies") << QByteArray("/c_enterprise2_list.php?adm_id=admin01&adm_ctype=3")
                                         << "서초대리점" << "큐엑스총판";
        QTest::newRow("fee bands") << QByteArray("/sys_tariff.php?adm_id=admin01&adm_ctype=3") << "3,000"
                                   << "서초 손칼국수";
        QTest::newRow("destinations") << QByteArray("/c_area_addr.php?adm_id=admin01&adm_ctype=3") << "래미안아파트"
                                      << "방배 바삭치킨";
        QTest::newRow("store settlement") << QByteArray("/calculate_company.php?adm_id=demo01&adm_ctype=7") << "합계"
                                          << "";
        QTest::newRow("store sales (ASP)") << QByteArray("/asp/?store_id=demo01&comnumber=1234567890") << "결제방식별 매출"
                                           << "";
        QTest::newRow("rider settlement") << QByteArray("/calculate_driver_list.php?adm_id=admin01&adm_ctype=3")
                                          << "김민수" << "";
    }
    void pagesShowTheOwnersRows()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        // The sole agency's own administrator opens its page.
        if (page.contains("adm_id=qxsole"))
            web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("qxsole")));
        const auto answer = web->get(page.toStdString());
        QCOMPARE(answer.status, 200);
        QVERIFY2(answer.body.contains(shown), qPrintable(shown));
        if (!notShown.isEmpty())
            QVERIFY2(!answer.body.contains(notShown), qPrintable(notShown));
    }

    void unknownOwnersSeeNothing()
    {
        // Every management page is called with the unknown owner "nobody" while the admin01 token
        // from init is still set. Each must answer 404 and show no table.
        for (const QString &path : qx::web::managementPagePaths()) {
            const auto answer = web->get(path.toStdString() + "?adm_id=nobody&adm_ctype=7");
            QVERIFY2(answer.status == 404, qPrintable(path));
            QVERIFY2(!answer.body.contains(QLatin1String("<table")), qPrintable(path));
        }
    }

    void valuesAreEscaped()
    {
        // The name contains markup, a single quote (doubled for SQL), an ampersand and a double
        // quote. The store evil01 remains in the list for the tests that follow.
        exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, CATE, COMNAME, CSTATE) "
                            "VALUES ('evil01', 'admin01', N'<script>alert(''x'')</script> & \"q\"', '0403')"));
        const auto answer = web->get("/c_company_list.php?adm_id=admin01&adm_ctype=3");
        QCOMPARE(answer.status, 200);
        // The five characters < > ' & " must appear as &lt; &gt; &#39; &amp; &quot;.
        QVERIFY(answer.body.contains(
            QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;")));
        QVERIFY(!answer.body.contains(QStringLiteral("<script>alert")));
        // The search text is echoed inside a value attribute, so the quote and the angle brackets
        // must be escaped there as well.
        const auto echoed = web->get("/pos/daumzipcode.php?q=" + encoded(QStringLiteral("\"><b>")));
        QVERIFY(echoed.body.contains(QStringLiteral("value=\"&quot;&gt;&lt;b&gt;\"")));
    }

    void settlementAddsTheArchive()
    {
        // Two state-8 orders and one state-9 order in ORDERS, plus one state-8 order in
        // ORDERS_OLD.
        addStoreWithOrders(QStringLiteral("sum01"), {"8, 3000, 10000, 1", "8, 4000, 20000, 1", "9, 9000, 90000, 1"});
        exec(QStringLiteral("INSERT INTO ORDERS_OLD (UID, STORE_ID, AGENCY_ID, ORDER_STATE, DELIVERY_FEE, PRODUCT_FEE) "
                            "VALUES (900001, 'sum01', 'admin01', 8, 5000, 30000)"));

        const auto answer = web->get("/calculate_company.php?adm_id=sum01&adm_ctype=7");

        QCOMPARE(answer.status, 200);
        // The total row reads 4 orders, 3 in state 8 and 1 in state 9. The sums cover state 8
        // only, archive included: fees 3000 + 4000 + 5000 = 12,000 and goods 10000 + 20000 + 30000
        // = 60,000. The state-9 order's 9000 and 90000 are left out.
        const QString total = QStringLiteral("<td>합계</td><td class=\"num\">4</td><td class=\"num\">3</td>"
                                             "<td class=\"num\">1</td><td class=\"num\">12,000</td>"
                                             "<td class=\"num\">60,000</td>");
        QVERIFY2(answer.body.contains(total), qPrintable(answer.body));
    }

    void salesPageSumsTheStoresMonthByPayment()
    {
        addStoreWithOrders(QStringLiteral("asp01"), {"8, 3000, 10000, 1", "8, 4000, 20000, 2", "8, 4000, 25000, 2"});

        const auto answer = web->get("/asp/?store_id=asp01&comnumber=1");
        QCOMPARE(answer.status, 200);
        // The two type-2 orders form this row: 2 orders, 2 in state 8 and 0 in state 9, fees 4000
        // + 4000 = 8,000, and goods 20000 + 25000 = 45,000. The type-1 order is counted in its own
        // row.
        const QString card = QStringLiteral("<td>카드</td><td class=\"num\">2</td><td class=\"num\">2</td>"
                                            "<td class=\"num\">0</td><td class=\"num\">8,000</td>"
                                            "<td class=\"num\">45,000</td>");
        QVERIFY2(answer.body.contains(card), qPrintable(answer.body));
        // The form carries the store id back so that the next query stays on this store. An
        // unknown store answers 404.
        QVERIFY(answer.body.contains(QStringLiteral("name=\"store_id\" value=\"asp01\"")));
        QCOMPARE(web->get("/asp/?store_id=nobody").status, 404);
    }

    void noticeIsWrittenAndShownToTheStores()
    {
        // A successful post answers 303. The store page must then show the title, and show the
        // content with its angle brackets escaped.
        const auto written = web->post("/notice_list.php", "adm_id=admin01&adm_ctype=3&title=" + encoded(QStringLiteral("휴무 안내"))
                                                               + "&content=" + encoded(QStringLiteral("설날 <휴무>")));
        QCOMPARE(written.status, 303);
        const auto storeView = web->get("/notice_list2.php?adm_id=admin01&store_id=demo01");
        QVERIFY(storeView.body.contains(QStringLiteral("휴무 안내")));
        QVERIFY(storeView.body.contains(QStringLiteral("설날 &lt;휴무&gt;")));
        // A store of admin02 must not see admin01's notice.
        QVERIFY(!web->get("/notice_list2.php?adm_id=admin02&store_id=demo05").body.contains(QStringLiteral("휴무 안내")));
    }

    void refusedFormsWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        // A blank title (%20 is a single space), an amount that is not a number, and an amount of
        // zero each answer 400. An unknown owner answers 404, and so does posting to a list page
        // that takes no form.
        QTest::newRow("notice of an unknown agency") << QByteArray("/notice_list.php")
                                                     << QByteArray("adm_id=nobody&title=x") << 404;
        QTest::newRow("notice without a title") << QByteArray("/notice_list.php") << QByteArray("adm_id=admin01&title=%20")
                                                << 400;
        QTest::newRow("request without an amount") << QByteArray("/money_request_list.php")
                                                   << QByteArray("adm_id=demo01&adm_ctype=7&amount=abc") << 400;
        QTest::newRow("request of nothing") << QByteArray("/money_request_list.php")
                                            << QByteArray("adm_id=demo01&adm_ctype=7&amount=0") << 400;
        QTest::newRow("request of an unknown store") << QByteArray("/money_request_list.php")
                                                     << QByteArray("adm_id=nobody&adm_ctype=7&amount=100") << 404;
        QTest::newRow("no form on a list page") << QByteArray("/c_company_list.php")
                                                << QByteArray("adm_id=admin01&title=x") << 404;
    }
    void refusedFormsWriteNothing()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        // One number covering both tables, so a refused post that wrote to either table changes
        // it.
        const QString count = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM WEB_NOTICE) + (SELECT COUNT(*) FROM WEB_MONEY_REQUEST)");
        const QString before = web->value(count);
        QCOMPARE(web->post(path.toStdString(), form.toStdString()).status, status);
        QCOMPARE(web->value(count), before);
    }

    void chargeRequestOfAStoreReachesItsAgency()
    {
        // demo02 asks for 50000 with a memo. Its own view shows the amount as "50,000" together
        // with the memo.
        QCOMPARE(web->post("/money_request_list.php",
                           "adm_id=demo02&adm_ctype=7&amount=50000&memo=" + encoded(QStringLiteral("월관리비")))
                     .status,
                 303);
        const auto storeView = web->get("/money_request_list.php?adm_id=demo02&adm_ctype=7");
        QVERIFY(storeView.body.contains(QStringLiteral("50,000")));
        QVERIFY(storeView.body.contains(QStringLiteral("월관리비")));
        const auto agencyView = web->get("/money_request2_list.php?adm_id=admin01&adm_ctype=3");
        // admin01, the agency of demo02, sees the request under the store's name. admin02 does not
        // see the memo.
        QVERIFY(agencyView.body.contains(QStringLiteral("논현 원조찜닭")));
        QVERIFY(agencyView.body.contains(QStringLiteral("50,000")));
        QVERIFY(!web->get("/money_request2_list.php?adm_id=admin02&adm_ctype=3").body.contains(QStringLiteral("월관리비")));
    }

    void geocoding_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("items");
        // The road and lot forms both match, the province may be left out, and extra spaces are
        // collapsed. A different building number or district finds nothing, a quote is matched as
        // plain text, and an empty query answers 200 with no items.
        QTest::newRow("road address") << "서울특별시 종로구 시험로 12" << 1;
        QTest::newRow("lot address") << "서울특별시 종로구 시험동 77-7" << 1;
        QTest::newRow("without the province") << "종로구 시험로 12" << 1;
        QTest::newRow("extra spaces") << "  서울특별시  종로구 시험로   12 " << 1;
        QTest::newRow("other building number") << "서울특별시 종로구 시험로 13" << 0;
        QTest::newRow("other district") << "서울특별시 강남구 시험로 12" << 0;
        QTest::newRow("quote in the query") << "시험로' OR '1'='1 12" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void geocoding()
    {
        QFETCH(QString, query);
        QFETCH(int, items);
        const auto answer = web->get("/local/geo/addr2coord?apikey=" + std::string(LiveWebServer::kGeoKey)
                                     + "&output=xml&q=" + encoded(query));
        QCOMPARE(answer.status, 200);
        bool wellFormed = false;
        const auto found = channelItems(answer.body, &wellFormed);
        // Even an answer with no items must be well-formed XML.
        QVERIFY(wellFormed);
        QCOMPARE(found.size(), items);
        if (items == 0)
            return;
        QCOMPARE(found.last().value(QStringLiteral("newAddress")), QStringLiteral("서울특별시 종로구 시험로 12"));
        QCOMPARE(found.last().value(QStringLiteral("mainAddress")), QStringLiteral("서울특별시 종로구 시험동 77-7"));
        // lat and lng come from the GPS text "37.5800000,126.9700000". QCOMPARE compares doubles
        // fuzzily.
        QCOMPARE(found.last().value(QStringLiteral("lat")).toDouble(), 37.58);
        QCOMPARE(found.last().value(QStringLiteral("lng")).toDouble(), 126.97);
    }

    void geocodingChecksItsCaller_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        // "demo" is not the server's geocoding key, so it is refused like a missing key. With the
        // right key, any output other than xml answers 400.
        QTest::newRow("wrong key") << QByteArray("apikey=demo&output=xml&q=x") << 401;
        QTest::newRow("no key") << QByteArray("output=xml&q=x") << 401;
        QTest::newRow("not xml") << QByteArray("apikey=") + LiveWebServer::kGeoKey + "&output=json&q=x" << 400;
    }
    void geocodingChecksItsCaller()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QCOMPARE(web->get("/local/geo/addr2coord?" + query.toStdString()).status, status);
    }

    void postcodePagesOfferTheAddress_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("search") << QByteArray("/pos/daumzipcode.php?q=") + encoded(QStringLiteral("시험로 12")).c_str();
        QTest::newRow("delivery area") << QByteArray("/pos/daumzipcode_delivery.php?schAddr=")
                + encoded(QStringLiteral("시험동")).c_str();
    }
    void postcodePagesOfferTheAddress()
    {
        QFETCH(QByteArray, page);
        const auto answer = web->get(page.toStdString());
        QCOMPARE(answer.status, 200);
        // The road address is the value handed back when the row is picked, and the lot address is
        // shown alongside it. The demo data's road name must be absent, because only the seeded
        // row matches.
        QVERIFY(answer.body.contains(QStringLiteral("data-pick=\"서울특별시 종로구 시험로 12\"")));
        QVERIFY(answer.body.contains(QStringLiteral("서울특별시 종로구 시험동 77-7")));
        QVERIFY(!answer.body.contains(QStringLiteral("테헤란로")));
    }

    void searchListsBuildingNumbersInOrder()
    {
        // A second row on the same road with building number 9. It stays in the database for the
        // tests that follow.
        exec(QStringLiteral("INSERT INTO ZIPCODE (ZIPNO, ADDR02, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, ADDR13, GPS) "
                            "VALUES ('03001', 'SEOUL', N'서울특별시', N'종로구', N'시험동', N'시험로', '9', '77-1', "
                            "'37.5801000,126.9701000')"));
        const QString body = web->get("/pos/daumzipcode.php?q=" + encoded(QStringLiteral("시험로"))).body;
        const qsizetype nine = body.indexOf(QStringLiteral(">서울특별시 종로구 시험로 9<"));
        const qsizetype twelve = body.indexOf(QStringLiteral(">서울특별시 종로구 시험로 12<"));
        QVERIFY(nine >= 0 && twelve >= 0);
        // Building numbers are ordered numerically, so 9 comes before 12; a text order would put
        // "12" first.
        QVERIFY(nine < twelve);
    }

    void mapOffersTheAddressesAround()
    {
        const auto answer = web->get("/map/map_app.html?gps=37.5801,126.9701");
        QCOMPARE(answer.status, 200);
        // The value picked from the map is "lat|lng@road address@lot address", drawn inside an
        // SVG.
        QVERIFY(answer.body.contains(
            QStringLiteral("data-pick=\"37.5800000|126.9700000@서울특별시 종로구 시험로 12@서울특별시 종로구 시험동 77-7\"")));
        QVERIFY(answer.body.contains(QStringLiteral("<svg")));
        QVERIFY(!answer.body.contains(QStringLiteral("테헤란로"))); // the demo's addresses lie 8 km away
        // A gps value that is not a pair of numbers answers 400.
        QCOMPARE(web->get("/map/map_app.html?gps=north").status, 400);
    }
};

QTEST_GUILESS_MAIN(TestWebPages)
#include "test_web_pages.moc"
