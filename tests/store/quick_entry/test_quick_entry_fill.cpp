// Filling the quick entry without the server: hand-over text, distance and
// fee, favourite areas, address search (geocoding through a stub), map pick,
// set phrases, option and memo settings, and the delivery-service refusal.
#include "tests/store/quick_entry/desk_outbox.h"
#include "recording_presenter.h"
#include "tests/store/store_seams.h"

#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"
#include "core/requests.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace qx;
using namespace qx::store;

namespace {

// Stands in for the geocoding HTTP client. It records each URL, then returns body, or, when error
// is set, reports that error and returns an empty body.
class StubGetter : public orderdesk::HttpGetter {
public:
    QByteArray body;
    QString error;
    QList<QUrl> urls;
    QByteArray get(const QUrl &url, QString *errorOut) override
    {
        urls << url;
        if (!error.isEmpty()) {
            *errorOut = error;
            return {};
        }
        return body;
    }
};

// One geocoder result item filled from the arguments; its title is fixed.
QByteArray geoItem(const QString &newAddress, const QString &mainAddress, const QString &lat, const QString &lng)
{
    return QStringLiteral("<item><title>x</title><lat>%3</lat><lng>%4</lng><newAddress>%1</newAddress>"
                          "<mainAddress>%2</mainAddress></item>")
        .arg(newAddress, mainAddress, lat, lng)
        .toUtf8();
}

// Wraps items in the channel document that the geocoder answers with.
QByteArray geoChannel(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><channel><title>t</title><result>1</result>" + items
        + "</channel>";
}

} // namespace

// Each test gets a fresh controller, built in init over a context reset to fixed store settings:
// the store position, DisRate 1, a fixed surcharge of 500 in force, and bands 0–1 at 3300 and 1–3
// at 4400. Every fee below is therefore a band price plus 500, or the default 3000 plus 500 past
// the bands.
class TestQuickEntryFill : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Collects every message box, so tests can read each box's text and kind.
    RecordingPresenter boxes;
    StubGetter http;
    ScriptedGate gate;
    qx::ProgramContext context{qx::ProgramPaths{}};
    // Built from gate and context, so it must be declared after them, because members are
    // initialised in declaration order.
    DeskOutbox outbox{gate, context};
    BoxConfirmer confirmer;
    // Rebuilt in init, so one test's fields never carry over to the next.
    std::unique_ptr<QuickEntryController> entry;

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &box : boxes.shown)
            texts << box.text;
        return texts;
    }
    // A preset entry that the cases below should keep or replace.
    void preset()
    {
        entry->setPhone(QStringLiteral("010-1111-2222"));
        entry->setAddress(QStringLiteral("기존 주소"));
        entry->setDetailAddress(QStringLiteral("기존 상세"));
        // The price 7000 is what the rows with a price of 0 or an empty price expect to keep.
        entry->setGoodsPrice(7000);
    }

private slots:
    void init()
    {
        // The context is reset and the settings file is removed, so each test starts with no
        // stored user settings except the Geo section written next.
        context.session = {};
        context.lists = {};
        context.userSet = {};
        context.settings.setFileName(dir.filePath(QStringLiteral("QX_env.ini")));
        QFile::remove(context.settings.fileName());
        // The host and key from which the address search builds its geocoder URL, as checked in
        // addressSearchGeocodes.
        context.settings.writeValues(QStringLiteral("Geo"), {{QStringLiteral("Host"), QStringLiteral("http://geo.test:81/")},
                                                       {QStringLiteral("ApiKey"), QStringLiteral("0123abcd")}});
        setMessagePresenter(&boxes);
        boxes.shown.clear();
        // Clears the stub's body, error and recorded URLs.
        http = {};

        context.session.user.MapX = QStringLiteral("37.5");
        context.session.user.MapY = QStringLiteral("127.0");
        context.session.user.DisRate = 1;
        context.session.user.ExtrChargeFixed = QStringLiteral("1");
        context.session.user.ExtrChargeFixedPrice = 500;
        context.lists.charge = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3300")},
                                {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4400")}};
        // Built after the context is filled in, so the controller sees these values.
        entry = std::make_unique<QuickEntryController>(context.session, context.userSet, context.settings, context.lists, context.requests, http, gate, outbox.sender, confirmer);
        // The clerk reads what the board window would show.
        connect(entry.get(), &QuickEntryController::notice, this, &presentNotice);
    }
    void cleanup()
    {
        entry.reset();
        setMessagePresenter(nullptr);
    }

    void deliveryRequest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("addr1");
        QTest::addColumn<QString>("addr3");
        QTest::addColumn<QString>("mapX");
        QTest::addColumn<QString>("mapY");
        QTest::addColumn<qint64>("goodsPrice");
        QTest::addColumn<qint64>("fee");
        // 37.51 is about 1.11 km north of the store: second band 4400 + 500.
        QTest::newRow("five fields, price 0 keeps the price")
            << "010-3333-4444|서울 강남구 역삼동 1|101호|37.51,127.0|0" << "010-3333-4444" << "서울 강남구 역삼동 1"
            << "101호" << "37.51" << "127.0" << qint64(7000) << qint64(4900);
        // A distance of 0 falls in the first band, giving 3300 + 500 = 3800; the price text
        // "12,000" reads as 12000.
        QTest::newRow("five fields with a price")
            << "0212345678|주소|상세|37.5,127.0|12,000" << "0212345678" << "주소" << "상세" << "37.5" << "127.0"
            << qint64(12000) << qint64(3800);
        QTest::newRow("five fields, empty price")
            << "0212345678|주소|상세|37.5,127.0|" << "0212345678" << "주소" << "상세" << "37.5" << "127.0"
            << qint64(7000) << qint64(3800);
        // A coordinates text without a comma leaves the preset entry as it was and sets no fee.
        QTest::newRow("coordinates without a comma change nothing")
            << "0212345678|주소|상세|37.5 127.0|0" << "010-1111-2222" << "기존 주소" << "기존 상세" << "" << ""
            << qint64(7000) << qint64(0);
        // Four or six fields are not accepted: phone and addresses come out empty while the price
        // stays 7000.
        QTest::newRow("four fields empty phone and addresses")
            << "0212345678|주소|상세|37.5,127.0" << "" << "" << "" << "" << "" << qint64(7000) << qint64(0);
        QTest::newRow("six fields empty phone and addresses")
            << "0212345678|주소|상세|37.5,127.0|0|x" << "" << "" << "" << "" << "" << qint64(7000) << qint64(0);
    }
    void deliveryRequest()
    {
        QFETCH(QString, text);
        preset();
        QSignalSpy focus(entry.get(), &QuickEntryController::focusRequested);
        entry->DeliveryRequest(text);
        const QuickEntryFields &f = entry->fields();
        QTEST(f.phone, "phone");
        QTEST(f.addr1, "addr1");
        QTEST(f.addr3, "addr3");
        QTEST(f.mapX, "mapX");
        QTEST(f.mapY, "mapY");
        QTEST(f.goodsPrice, "goodsPrice");
        QTEST(f.deliveryFee, "fee");
        // The distance is filled exactly when a position was taken, and then one focus request
        // moves the clerk to the detail address.
        const bool filled = !f.mapX.isEmpty();
        QCOMPARE(f.distance.isEmpty(), !filled);
        QCOMPARE(focus.size(), filled ? 1 : 0);
        if (filled)
            QCOMPARE(focus.first().first().value<QuickEntryField>(), QuickEntryField::DetailAddress);
    }

    void emptyingTheAddressClearsPositionAndFee()
    {
        entry->DeliveryRequest(QStringLiteral("02|주소|상세|37.51,127.0|0"));
        // Changing the address to another text keeps the position and the fee. Only an empty
        // address clears them, and the detail address stays either way.
        entry->setAddress(QStringLiteral("주소 고침"));
        QCOMPARE(entry->fields().mapX, QStringLiteral("37.51"));
        QVERIFY(entry->fields().deliveryFee > 0);
        entry->setAddress(QString());
        QVERIFY(entry->fields().mapX.isEmpty());
        QVERIFY(entry->fields().mapY.isEmpty());
        QVERIFY(entry->fields().distance.isEmpty());
        QCOMPARE(entry->fields().deliveryFee, qint64(0));
        QCOMPARE(entry->fields().addr3, QStringLiteral("상세"));
    }

    void leavingTheDistanceRecomputesTheFee()
    {
        // 2.5 km falls in the 1–3 band, giving 4400 + 500 = 4900. 7 km is past both bands, giving
        // the default 3000 + 500 = 3500.
        entry->distanceEdited(QStringLiteral("2.5"));
        QCOMPARE(entry->fields().deliveryFee, qint64(4900));
        entry->distanceEdited(QStringLiteral("7"));
        QCOMPARE(entry->fields().deliveryFee, qint64(3500));
        QCOMPARE(entry->fields().distance, QStringLiteral("7"));
    }

    void addressReadOnlyFollowsAddrChk()
    {
        // addrChk "0" makes the address read-only and "1" makes it editable. The controller reads
        // the session at call time, so it need not be rebuilt.
        context.session.user.addrChk = QStringLiteral("0");
        QVERIFY(entry->addressReadOnly());
        context.session.user.addrChk = QStringLiteral("1");
        QVERIFY(!entry->addressReadOnly());
    }

    void pickFavourite_data()
    {
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("mapX");
        QTest::addColumn<QString>("mapY");
        QTest::newRow("two parts") << "37.52,127.01" << "37.52" << "127.01";
        QTest::newRow("three parts leave no position") << "37.52,127.01,1" << "" << "";
    }
    void pickFavourite()
    {
        QFETCH(QString, gps);
        // The picked row's price and distance text are taken as they stand, not worked out again
        // from the position.
        context.lists.stMap = {
            {.addr = "강남역", .sAddr = "서울 강남구 강남대로 396", .gps = gps, .price = "4000", .gpsLen = "2.4"},
            {.addr = "논현동", .sAddr = "서울 강남구 논현동 1", .gps = "1,2", .price = "9000", .gpsLen = "9"}};
        context.session.user.ExtrChargeUrgency = QStringLiteral("1");
        context.session.user.ExtrChargeUrgencyPrice = 1000;
        QSignalSpy focus(entry.get(), &QuickEntryController::focusRequested);

        entry->pickFavourite(0);
        const QuickEntryFields &f = entry->fields();
        QTEST(f.mapX, "mapX");
        QTEST(f.mapY, "mapY");
        QCOMPARE(f.addr1, QStringLiteral("서울 강남구 강남대로 396"));
        QCOMPARE(f.distance, QStringLiteral("2.4"));
        // The row price of 4000 plus both surcharges in force: the fixed 500 and the urgency 1000
        // set above.
        QCOMPARE(f.deliveryFee, qint64(4000 + 500 + 1000));
        QCOMPARE(focus.size(), 1);
        // After a favourite is picked, focus goes to the address rather than to the detail address
        // as it does after a hand-over.
        QCOMPARE(focus.first().first().value<QuickEntryField>(), QuickEntryField::Address);
    }

    void favouriteRowsFollowTheButtons()
    {
        context.lists.stMap = {{.addr = "까치산"}, {.addr = "논현"}, {.addr = "강남"}};
        // The controller reads context.lists.stMap at call time and filters it by the same rules
        // as the free function favouriteRows.
        QCOMPARE(entry->favouriteRows(QStringLiteral("ㄱ")), (QList<int>{0, 2}));
    }

    void mapTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mapX");
        QTest::addColumn<QString>("addr1");
        // The title's form is latitude|longitude@road-name address@land-lot address.
        QTest::newRow("road-name address")
            << "37.51|127.0@서울 강남구 테헤란로 1@서울 강남구 역삼동 1" << "37.51" << "서울 강남구 테헤란로 1";
        QTest::newRow("land-lot address when no road name")
            << "37.51|127.0@@서울 강남구 역삼동 1" << "37.51" << "서울 강남구 역삼동 1";
        QTest::newRow("missing parts read as empty") << "37.51|127.0@" << "37.51" << "";
        // parseMapTitle returns nothing here, so placePicked is never called and the preset entry
        // stays.
        QTest::newRow("no @: caption only") << "지도 검색" << "" << "기존 주소";
        QTest::newRow("empty latitude changes nothing") << "|127.0@도로@지번" << "" << "기존 주소";
        QTest::newRow("coordinates without |") << "37.51@도로@지번" << "" << "기존 주소";
    }
    void mapTitle()
    {
        QFETCH(QString, title);
        preset();
        if (const std::optional<qx::orderdesk::MapPick> pick = qx::orderdesk::parseMapTitle(title))
            entry->placePicked(*pick);
        const QuickEntryFields &f = entry->fields();
        QTEST(f.mapX, "mapX");
        QTEST(f.addr1, "addr1");
        QCOMPARE(f.addr3, QStringLiteral("기존 상세"));
        if (!f.mapX.isEmpty()) {
            QCOMPARE(f.mapY, QStringLiteral("127.0"));
            // The position 37.51,127.0 is about 1.11 km away, giving 4400 + 500.
            QCOMPARE(f.deliveryFee, qint64(4900));
        } else {
            QCOMPARE(f.deliveryFee, qint64(0));
        }
    }

    void setPhrasesGoInFront()
    {
        entry->setDetailAddress(QStringLiteral("3층"));
        entry->prependPhrase(QStringLiteral("단골고객"));
        entry->prependPhrase(QStringLiteral("전화먼저"));
        // Each phrase is wrapped in ★ and put before the current text, so the phrase added last
        // ends up first.
        QCOMPARE(entry->fields().addr3, QStringLiteral("★전화먼저★★단골고객★3층"));
    }

    void optionsAreWrittenToTheUserSection()
    {
        entry->setGoodType(2);
        entry->setStockUse(true);
        entry->setGoodsAdd(true);
        entry->setQookStatus(true);
        entry->setStoreCard(true);
        entry->setReqTime(4);
        // Each setter writes to the settings file at once, and the file is read back here without
        // the controller; ReqTime also updates context.userSet.
        const TUSER_SET onDisk = readUserSet(context.settings);
        QCOMPARE(onDisk.GoodType, 2);
        QCOMPARE(onDisk.StockUse, QStringLiteral("1"));
        QCOMPARE(onDisk.GoodsAdd, QStringLiteral("1"));
        QCOMPARE(onDisk.QookStatus, QStringLiteral("1"));
        QCOMPARE(onDisk.StoreCard, QStringLiteral("1"));
        QCOMPARE(onDisk.ReqTime, 4);
        QCOMPARE(context.userSet.ReqTime, 4);

        entry->setStockUse(false);
        entry->setStoreCard(false);
        QCOMPARE(readUserSet(context.settings).StockUse, QStringLiteral("0"));
        QCOMPARE(context.settings.readString(QStringLiteral("User"), QStringLiteral("StoreCard")), QStringLiteral("0"));
    }

    void memoTextsAreSavedAndRead()
    {
        // The empty text in the middle keeps its slot, as the five texts map to Msg1 through Msg5
        // in order.
        const QStringList texts = {QStringLiteral("문앞"), QStringLiteral("벨X"), QString(), QStringLiteral("경비실"),
                                   QStringLiteral("카드 지참")};
        entry->saveMemoTexts(texts);
        const TUSER_SET onDisk = readUserSet(context.settings);
        QCOMPARE((QStringList{onDisk.Msg1, onDisk.Msg2, onDisk.Msg3, onDisk.Msg4, onDisk.Msg5}), texts);
        QCOMPARE(entry->memoTexts(), texts);
    }

    void addressSearchGeocodes()
    {
        http.body = geoChannel(geoItem(QStringLiteral("서울 강남구 다른로 9"), QStringLiteral("x"),
                                       QStringLiteral("1"), QStringLiteral("2"))
                               + geoItem(QStringLiteral("서울 강남구 테헤란로 152"),
                                         QStringLiteral("서울 강남구 역삼동 737"), QStringLiteral("37.51"),
                                         QStringLiteral("127.0")));
        QSignalSpy focus(entry.get(), &QuickEntryController::focusRequested);
        // The "addr" prefix on the page title marks an address search. The rest is split at commas
        // into the query, the detail address and a third part that is ignored.
        entry->addressPageTitleChanged(QStringLiteral("addr서울 강남구 테헤란로 152,3층,무시"));

        // Exactly one request goes to the configured host and port, and its query carries the key,
        // xml output and the address.
        QCOMPARE(http.urls.size(), 1);
        const QUrl url = http.urls.first();
        QCOMPARE(url.host(), QStringLiteral("geo.test"));
        QCOMPARE(url.port(), 81);
        QCOMPARE(url.path(), QStringLiteral("/local/geo/addr2coord"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("apikey")), QStringLiteral("0123abcd"));
        QCOMPARE(query.queryItemValue(QStringLiteral("output")), QStringLiteral("xml"));
        // The query may encode spaces as +, so they are turned back into spaces before comparing.
        QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
                 QStringLiteral("서울 강남구 테헤란로 152"));

        const QuickEntryFields &f = entry->fields();
        QCOMPARE(f.mapX, QStringLiteral("37.51")); // the last item wins
        QCOMPARE(f.mapY, QStringLiteral("127.0"));
        // The address is taken from the newAddress field of the chosen item.
        QCOMPARE(f.addr1, QStringLiteral("서울 강남구 테헤란로 152"));
        QCOMPARE(f.addr3, QStringLiteral("3층"));
        QCOMPARE(f.deliveryFee, qint64(4900));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.first().first().value<QuickEntryField>(), QuickEntryField::DetailAddress);
    }

    void addressSearchRefusals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        // A title without the prefix causes no request and no message.
        QTest::newRow("title not starting with addr") << "주소 검색" << QByteArray() << "" << 0 << "";
        QTest::newRow("empty newAddress")
            << "addr서울 강남구 역삼동 737"
            << geoChannel(geoItem(QString(), QStringLiteral("서울 강남구 역삼동 737"), QStringLiteral("37.51"),
                                  QStringLiteral("127.0")))
            << "" << 1 << "주소가 정확하지 않습니다.";
        QTest::newRow("no item") << "addr서울" << geoChannel({}) << "" << 1 << "주소가 정확하지 않습니다.";
        // Parse errors and transport errors start with the same prefix; a transport error's text
        // follows it.
        QTest::newRow("malformed") << "addr서울" << QByteArray("<channel><item>") << "" << 1 << "XML Load error:";
        QTest::newRow("no answer") << "addr서울" << QByteArray() << "Connection refused" << 1
                                   << "XML Load error:Connection refused";
    }
    void addressSearchRefusals()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, requests);
        QFETCH(QString, message);
        preset();
        const QuickEntryFields before = entry->fields();
        http.body = body;
        http.error = error;
        entry->addressPageTitleChanged(title);
        QCOMPARE(http.urls.size(), requests);
        // Every refusal leaves the fields exactly as preset.
        QCOMPARE(entry->fields(), before);
        if (message.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown.first().text.startsWith(message), qPrintable(boxes.shown.first().text));
        }
    }

    void notADeliveryUserIsRefusedWithoutReload()
    {
        // With delivery requests not allowed, send stops before the pause signal, the gate and the
        // reload signal, so calls stays empty and the fields are untouched.
        context.session.deliveryRequestsAllowed = false;
        QStringList calls;
        connect(entry.get(), &QuickEntryController::sendStarted, this, [&] { calls << "pause"; });
        connect(entry.get(), &QuickEntryController::sendFinished, this, [&] { calls << "reload"; });
        gate.answer = [&](const QString &) {
            calls << "gate";
            return GateRefusal::None;
        };
        preset();
        const QuickEntryFields before = entry->fields();
        QCOMPARE(entry->send(BuyType::Cash), SendOutcome::NotDeliveryUser);
        // One information box carries the refusal.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("배달대행 사용자가 아닙니다..")});
        QCOMPARE(boxes.shown.first().kind, MessageKind::Information);
        QVERIFY(calls.isEmpty());
        QCOMPARE(entry->fields(), before);
    }
};

QTEST_GUILESS_MAIN(TestQuickEntryFill)
#include "test_quick_entry_fill.moc"
