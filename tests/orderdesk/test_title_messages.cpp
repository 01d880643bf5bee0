// The title messages of the map and postcode pages, and the pages' addresses.
#include "orderdesk/web_pages.h"

#include <QTest>

using namespace qx::orderdesk;

class TestTitleMessages : public QObject {
    Q_OBJECT

private slots:
    void mapTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QStringList>("parts"); // latitude, longitude, road, lot
        QTest::addColumn<QString>("address");

        // The title reads latitude|longitude@road@lot. address() prefers the road address and
        // falls back to the lot address when the road part is empty.
        QTest::newRow("full") << "37.5|127.03@서울 강남구 테헤란로 1@서울 강남구 역삼동 1" << true
                              << QStringList{"37.5", "127.03", "서울 강남구 테헤란로 1", "서울 강남구 역삼동 1"}
                              << "서울 강남구 테헤란로 1";
        QTest::newRow("no road-name address") << "37.5|127.03@@서울 강남구 역삼동 1" << true
                                              << QStringList{"37.5", "127.03", "", "서울 강남구 역삼동 1"}
                                              << "서울 강남구 역삼동 1";
        // A missing lot part still counts as a pick, with an empty lot address.
        QTest::newRow("lot part missing") << "37.5|127.03@테헤란로 1" << true
                                          << QStringList{"37.5", "127.03", "테헤란로 1", ""} << "테헤란로 1";
        // An empty longitude is accepted, whereas an empty latitude further down is rejected.
        QTest::newRow("longitude missing") << "37.5|@테헤란로 1@역삼동 1" << true
                                           << QStringList{"37.5", "", "테헤란로 1", "역삼동 1"} << "테헤란로 1";
        // Extra parts are dropped in both groups: the third coordinate 9 and the fourth @-part c.
        QTest::newRow("extra parts dropped") << "37.5|127.03|9@a@b@c" << true
                                             << QStringList{"37.5", "127.03", "a", "b"} << "a";
        // Titles without a bar between the coordinates, or with an empty latitude, give no pick.
        // That way the page's own title is never read as an address.
        QTest::newRow("page's own title") << "지도 검색" << false << QStringList{} << "";
        QTest::newRow("empty") << "" << false << QStringList{} << "";
        QTest::newRow("coordinates without bar") << "37.5,127.03@a@b" << false << QStringList{} << "";
        QTest::newRow("empty latitude") << "|127.03@a@b" << false << QStringList{} << "";
        QTest::newRow("only delimiters") << "@@" << false << QStringList{} << "";
    }
    void mapTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, picked);
        QFETCH(QStringList, parts);
        QFETCH(QString, address);
        const std::optional<MapPick> pick = parseMapTitle(title);
        QCOMPARE(pick.has_value(), picked);
        if (!pick)
            return;
        // The braced list is wrapped in parentheses because its commas would otherwise split the
        // QCOMPARE macro arguments.
        QCOMPARE((QStringList{pick->latitude, pick->longitude, pick->roadAddress, pick->lotAddress}), parts);
        QCOMPARE(pick->address(), address);
    }

    void addressTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hasDetail");
        QTest::addColumn<QString>("detail");

        // The lower-case mark addr must open the title. Text after the first comma is the detail
        // and later parts are dropped. A trailing comma still yields a present but empty detail,
        // and the bare mark gives an empty address with no detail.
        QTest::newRow("address only") << "addr서울 종로구 시험로 12" << true << "서울 종로구 시험로 12" << false << "";
        QTest::newRow("with detail") << "addr서울 종로구 시험로 12,101동 1203호" << true << "서울 종로구 시험로 12"
                                     << true << "101동 1203호";
        QTest::newRow("more parts dropped") << "addr서울 종로구 시험로 12,2층,뒷문" << true << "서울 종로구 시험로 12"
                                            << true << "2층";
        QTest::newRow("empty detail") << "addr서울 종로구 시험로 12," << true << "서울 종로구 시험로 12" << true << "";
        QTest::newRow("mark only") << "addr" << true << "" << false << "";
        QTest::newRow("other title") << "우편번호 검색" << false << "" << false << "";
        QTest::newRow("mark not in front") << "우편 addr서울" << false << "" << false << "";
        QTest::newRow("upper case mark") << "ADDR서울" << false << "" << false << "";
        QTest::newRow("empty") << "" << false << "" << false << "";
    }
    void addressTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, picked);
        QFETCH(QString, address);
        QFETCH(bool, hasDetail);
        QFETCH(QString, detail);
        const std::optional<AddressPick> pick = parseAddressTitle(title);
        QCOMPARE(pick.has_value(), picked);
        if (!pick)
            return;
        QCOMPARE(pick->address, address);
        QCOMPARE(pick->detail.has_value(), hasDetail);
        // value_or makes a missing detail compare as empty, so hasDetail is what tells absent from
        // empty.
        QCOMPARE(pick->detail.value_or(QString()), detail);
    }

    void pageAddresses()
    {
        qx::DeploymentSettings settings;
        settings.webHost = QStringLiteral("web.example");
        settings.webPort = 8088;
        // Both pages are built from webHost and webPort. The map page adds its coordinates as
        // gps=latitude,longitude.
        QCOMPARE(mapPageUrl(settings, QStringLiteral("37.5012"), QStringLiteral("127.0396")).toString(),
                 QStringLiteral("http://web.example:8088/map/map_app.html?gps=37.5012,127.0396"));
        QCOMPARE(postcodePageUrl(settings).toString(), QStringLiteral("http://web.example:8088/pos/daumzipcode.php"));
    }
};

// Only parsing and URL building run here, so no application object is created.
QTEST_APPLESS_MAIN(TestTitleMessages)
#include "test_title_messages.moc"
