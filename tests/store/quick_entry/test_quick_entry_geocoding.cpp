// The address search tab's geocoding against the real management web server
// on loopback, over a central database holding a few addresses.
#include "tests/store/quick_entry/desk_outbox.h"
#include "recording_presenter.h"
#include "tests/store/store_seams.h"

#include "db_test_support.h"
#include "servers/db/schema.h"
#include "servers/web/web_server.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"
#include "core/requests.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace qx;
using namespace qx::store;

namespace {
// One key serves both sides. initTestCase gives it to the server as geoApiKey, and init writes it
// into the client's Geo settings, so lookups are accepted. refusedKeyIsALoadError swaps in a
// different key on the client side only.
const QString ApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
}

// The database and web server are built once for the whole case in initTestCase. The settings
// file, session, lists and controller are rebuilt before every test in init.
class TestQuickEntryGeocoding : public QObject {
    Q_OBJECT

    std::unique_ptr<db::test::TestDatabase> database;
    // The server listens on port 0, so the port is only known after start(); useGeoService reads
    // it, so it must run after initTestCase has started the server.
    std::unique_ptr<web::WebServer> server;
    // Holds both the settings file and the server's update folder, so nothing a run writes
    // outlives the test object.
    QTemporaryDir dir;
    // Set as the message presenter in init; tests read shown to see which boxes a lookup raised.
    RecordingPresenter boxes;
    orderdesk::NetworkHttpGetter http;
    ScriptedGate gate;
    // Members are built in declaration order, so gate and context must stay above outbox, whose
    // initialiser takes references to both.
    qx::ProgramContext context{qx::ProgramPaths{}};
    DeskOutbox outbox{gate, context};
    BoxConfirmer confirmer;
    // Made fresh in init and destroyed in cleanup, so no lookup result carries from one test to
    // the next.
    std::unique_ptr<QuickEntryController> entry;

    // Inserts one ZIPCODE row with a fixed postcode, city and district. The five arguments fill
    // the ADDR09, ADDR11, ADDR12, ADDR13 and GPS placeholders in that order. GPS is a "lat,long"
    // text. It returns exec()'s result so callers can QVERIFY it.
    bool addAddress(const QString &neighbourhood, const QString &road, const QString &building, const QString &lot,
                    const QString &gps)
    {
        // Writes through the direct connection, not through the web server that the controller
        // queries.
        QSqlQuery query(database->direct());
        query.prepare(QStringLiteral("INSERT INTO ZIPCODE (ZIPNO, ADDR02, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, "
                                     "ADDR13, GPS) VALUES ('06236', 'SEOUL', '서울특별시', '강남구', ?, ?, ?, ?, ?)"));
        // Positional binding: the order of this list must match the order of the ? placeholders
        // above.
        for (const QString &value : {neighbourhood, road, building, lot, gps})
            query.addBindValue(value);
        return query.exec();
    }
    // Points the client's Geo group at the loopback server, using its live port, with the given
    // key. The values go to whichever settings file is set at the time, so init sets the file name
    // first.
    void useGeoService(const QString &key)
    {
        context.settings.writeValues(QStringLiteral("Geo"),
                               {{QStringLiteral("Host"), QStringLiteral("http://127.0.0.1:%1").arg(server->port())},
                                {QStringLiteral("ApiKey"), key}});
    }

private slots:
    // Any failure here stops the whole case. With no usable backend, it is skipped rather than
    // failed.
    void initTestCase()
    {
        QString skip;
        // On an unavailable backend, create returns null and explains why in skip. QSKIP in
        // initTestCase then skips every test.
        database = db::test::TestDatabase::create(db::test::backendUnderTest(), &skip);
        if (!database)
            QSKIP(qPrintable(skip));
        QString error;
        QVERIFY2(db::createSchema(database->direct(), database->backend(), &error), qPrintable(error));
        // A complete road address; chosenAddressIsLocated expects exactly these coordinates back.
        QVERIFY(addAddress(QStringLiteral("역삼동"), QStringLiteral("테헤란로"), QStringLiteral("152"),
                           QStringLiteral("737"), QStringLiteral("37.5006,127.0364")));
        // A land-lot address without a road name.
        QVERIFY(addAddress(QStringLiteral("개포동"), QString(), QString(), QStringLiteral("12-3"),
                           QStringLiteral("37.48,127.05")));

        // Port 0 lets the system pick a free port. The server reads the same database the rows
        // were seeded into and accepts only ApiKey.
        web::WebConfig config;
        config.port = 0;
        config.database = database->config();
        config.geoApiKey = ApiKey;
        config.threads = 2;
        config.updateFolder = dir.filePath(QStringLiteral("update"));
        // The second argument is a callback taking a string; an empty one is passed.
        server = std::make_unique<web::WebServer>(config, [](const QString &) {});
        QVERIFY2(server->start(&error), qPrintable(error));
    }
    // server stays null when initTestCase skipped or failed before creating it, hence the check.
    void cleanupTestCase()
    {
        if (server)
            server->stop();
    }
    // Session and lists are cleared first so one test's state cannot leak into the next. The
    // settings file is then named before useGeoService writes into it.
    void init()
    {
        context.session = {};
        context.lists = {};
        context.settings.setFileName(dir.filePath(QStringLiteral("QX_env.ini")));
        useGeoService(ApiKey);
        setMessagePresenter(&boxes);
        boxes.shown.clear();
        // The store's own position. Distance is measured from here: the first address is 0.0064°
        // of longitude (about 0.56 km at this latitude) and 0.0006° of latitude away, about 0.57
        // km in all.
        context.session.user.MapX = QStringLiteral("37.5");
        context.session.user.MapY = QStringLiteral("127.03");
        // Each row is a from-distance, a to-distance and a fee. The 0.57 km address falls in the
        // 0–1 row, so chosenAddressIsLocated expects a fee of 3500.
        context.lists.charge = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3500")},
                                {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("4500")}};
        // The controller keeps references to these context members, http, gate, outbox.sender and
        // confirmer, so all of them must outlive it. cleanup destroys entry first.
        entry = std::make_unique<QuickEntryController>(context.session, context.userSet, context.settings, context.lists, context.requests, http, gate, outbox.sender, confirmer);
        // The clerk reads what the board window would show.
        connect(entry.get(), &QuickEntryController::notice, this, &presentNotice);
    }
    void cleanup()
    {
        // The controller goes before the presenter is unset, so nothing it does on teardown can
        // reach a cleared presenter.
        entry.reset();
        setMessagePresenter(nullptr);
    }

    // The page title carries an "addr" prefix. The text before the comma is matched as the address
    // and becomes addr1, and the text after it becomes addr3. The row's GPS is split into mapX and
    // mapY.
    void chosenAddressIsLocated()
    {
        entry->addressPageTitleChanged(QStringLiteral("addr서울특별시 강남구 테헤란로 152,5층 501호"));
        // On failure, the message shows the first box's text.
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown.first().text));
        const QuickEntryFields &f = entry->fields();
        QCOMPARE(f.mapX.toDouble(), 37.5006);
        QCOMPARE(f.mapY.toDouble(), 127.0364);
        QCOMPARE(f.addr1, QStringLiteral("서울특별시 강남구 테헤란로 152"));
        QCOMPARE(f.addr3, QStringLiteral("5층 501호"));
        // About 0.57 km east of the store: the first band.
        QVERIFY2(f.distance.toDouble() > 0.5 && f.distance.toDouble() < 0.65, qPrintable(f.distance));
        QCOMPARE(f.deliveryFee, qint64(3500));
    }

    // The second seeded row has no road name. Looking it up by neighbourhood and lot gives the
    // imprecise-address box, no coordinates and no fee.
    void landLotOnlyAddressIsNotPrecise()
    {
        entry->addressPageTitleChanged(QStringLiteral("addr서울특별시 강남구 개포동 12-3"));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("주소가 정확하지 않습니다."));
        QVERIFY(entry->fields().mapX.isEmpty());
        QCOMPARE(entry->fields().deliveryFee, qint64(0));
    }

    // No row matches this address, so the same box appears and addr1 stays empty.
    void unknownAddressIsNotPrecise()
    {
        entry->addressPageTitleChanged(QStringLiteral("addr부산광역시 없는로 1"));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("주소가 정확하지 않습니다."));
        QVERIFY(entry->fields().addr1.isEmpty());
    }

    // The server was configured with ApiKey, so a request with any other key is refused. The
    // controller turns the refusal into one error notice: the load-error prefix followed by the
    // server's reason.
    void refusedKeyIsALoadError()
    {
        useGeoService(QStringLiteral("ffffffffffffffffffffffffffffffff"));
        // The spy must exist before the call, because the notice is emitted synchronously inside
        // addressPageTitleChanged.
        QSignalSpy notices(entry.get(), &QuickEntryController::notice);
        entry->addressPageTitleChanged(QStringLiteral("addr서울특별시 강남구 테헤란로 152"));
        // The notice carries the service's reason as its cause.
        QCOMPARE(notices.size(), 1);
        // The notice's first signal argument arrives as a QVariant holding a Notice.
        const auto notice = notices.first().first().value<Notice>();
        QVERIFY(!notice.cause.isEmpty());
        QCOMPARE(notice.text, QStringLiteral("XML Load error:") + notice.cause);
        // presentNotice, connected in init, also routes the same notice to the box presenter, as
        // an error.
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.startsWith(QStringLiteral("XML Load error:")),
                 qPrintable(boxes.shown.first().text));
        QCOMPARE(boxes.shown.first().kind, MessageKind::Error);
        QVERIFY(entry->fields().mapX.isEmpty());
    }
};

// Only non-widget Qt objects are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestQuickEntryGeocoding)
#include "test_quick_entry_geocoding.moc"
