// Start-up loads of both programs against the real middleware, with two
// records per answer page so that every list arrives over several pages.
#include "core/message_box.h"
#include "core/program_context.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>

using qx::ChargeBand;
using qx::DeliveryArea;
using qx::Program;
using qx::StoreMapEntry;

namespace {

// One favourite destination seeded for store1: the short address, its kind, and the distance in
// kilometres stored as GPS_LENGTH.
struct Favourite {
    const char *addr;
    const char *type;
    double km;
};

// One field of every row, in list order.
template <typename Row>
QStringList column(const QList<Row> &rows, QString Row::*field)
{
    QStringList values;
    // The pointer to member lets one helper read any QString field of any row type. Each
    // expectation below can then be a plain list in the order the load left the rows.
    for (const Row &row : rows)
        values << row.*field;
    return values;
}

// Drops the leading placeholder, which callers check on its own. It then sorts the rest, so the
// comparison does not depend on the order in which the server grouped the values. The list must
// hold at least one entry.
QStringList sortedTail(QStringList list)
{
    list.removeFirst();
    list.sort();
    return list;
}

QStringList boxTexts(const RecordingPresenter &boxes)
{
    QStringList out;
    for (const auto &box : boxes.shown)
        out << box.text;
    return out;
}

} // namespace

// All tests share one middleware, one presenter and one program context. init clears the session
// and lists between tests, while the seeded rows stay for the whole run.
class TestStartupLoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    std::optional<qx::Notice> m_failure; // of the last load
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;

    // The load as the start-up window runs it: its lists become the context's.
    bool load(Program program, const qx::StartupLoadHooks &hooks = {})
    {
        // The lists replace the context's even when the load stopped early, so a test can see
        // which lists were filled before the failure.
        qx::StartupLoad loaded = qx::loadStartupLists(program, m_context.requests, m_context.session.user, hooks);
        m_context.lists = std::move(loaded.lists);
        m_failure = loaded.failure;
        return loaded.completed;
    }

    void seed();
    // The ID is set before the middleware sign-in, and the rate and area fields after it; the load
    // then reads all four from the session user. This helper passes false to signIn, while the
    // agency test passes true.
    void logInAs(const QString &id, double disRate, const QString &areaCode, const QString &area2)
    {
        m_context.session.user.ID = id;
        m_live->signIn(false, id);
        m_context.session.user.DisRate = disRate;
        m_context.session.user.AreaCode2 = areaCode;
        m_context.session.user.Area2 = area2;
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void storeLoadsEveryListInOrder();
    void distancesFollowTheDistanceFactor_data();
    void distancesFollowTheDistanceFactor();
    void addressStepsAreSkippedWithoutProvinceOrDistrict_data();
    void addressStepsAreSkippedWithoutProvinceOrDistrict();
    void errorAnswerEndsTheLoadKeepingEarlierLists();
    void loadsWithoutAnswerLeaveListsEmptyAndGoOn();
    void storeValuesCannotChangeTheStatements();
    void agencyLoadsSectionCodes();
    void abnormalEndMessages();
};

void TestStartupLoad::initTestCase()
{
    QVERIFY(m_home.isValid());
    logInto(m_home.path());
    qx::setMessagePresenter(&m_boxes);
    LiveMiddleware::Options options;
    // With two rows per page, the five grouped favourites arrive as pages of 2, 2 and 1. This is
    // why storeLoadsEveryListInOrder expects three page notices.
    options.pageSize = 2;
    // Sessions of a province the programs do not know.
    options.probes = {QStringLiteral("SELECT ADDR04 FROM VW_ZIPCODE_ATLANTIS GROUP BY ADDR04")};
    QX_START_LIVE_MIDDLEWARE(m_live, options);
    m_live->attachClient(m_context);
    seed();
}

void TestStartupLoad::seed()
{
    QString error;
    const auto insert = [&](const char *table, const QVariantMap &row) {
        // Any failed insert ends the whole run, since every test compares against exactly these
        // rows.
        if (!m_live->insert(table, row, &error))
            qFatal("seed %s: %s", table, qPrintable(error));
    };
    // Five favourites (one saved twice, grouped into one) over three pages.
    const Favourite favourites[] = {{"역삼동 래미안", "아파트", 2.5}, {"삼성동 센트럴", "오피스텔", 1.0},
                                    {"대치동 은마", "아파트", 3.2},   {"논현동 빌라", "빌라", 0.8},
                                    {"도곡동 타워팰리스", "아파트", 1.7}, {"역삼동 래미안", "아파트", 2.5}};
    for (const Favourite &f : favourites)
        insert("C_COMPANY_ADDR", {{"STORE_ID", "store1"}, {"AREA_ADDR", f.addr}, {"AREA_TYPE", f.type},
                                  {"AREA_SADDR", QStringLiteral("서울특별시 강남구 ") + f.addr},
                                  {"GPS", "37.5,127.0"}, {"PRICE", 3000}, {"GPS_LENGTH", f.km}});
    // This row belongs to another store and must not show up among store1's five favourites.
    insert("C_COMPANY_ADDR", {{"STORE_ID", "other"}, {"AREA_ADDR", "남의 목적지"}, {"GPS_LENGTH", 1.0}});

    // The bands go in as 2–4, 0–2 and 4–9, while the test expects starts of 0, 2 and 4. The
    // ascending order therefore comes from the load.
    for (const auto &[from, to, price] : {std::tuple{2.0, 4.0, 4000}, {0.0, 2.0, 3000}, {4.0, 9.0, 5000}})
        insert("C_COMPANY_DELIVERY", {{"COMID", "store1"}, {"DISTANCE_S", from}, {"DISTANCE_E", to}, {"PRICE", price}});

    // Three streets in one district become three delivery areas. They are expected back sorted as
    // 대치동, 삼성동, 역삼동, not in insertion order.
    for (const char *street : {"역삼동", "삼성동", "대치동"})
        insert("C_COMPANY_AREA", {{"COMID", "store1"}, {"ADDR02", "SEOUL"}, {"ADDR02_NM", "서울특별시"},
                                  {"ADDR04", "강남구"}, {"ADDR18", street}});

    // SEOUL has three wards: 강남구, 서초구 and 마포구. In 강남구, 역삼동 appears twice, so the street list holds
    // it once, next to 삼성동. BUSAN has the single ward 해운대구.
    const char *const zipcodes[][3] = {{"SEOUL", "강남구", "역삼동"}, {"SEOUL", "강남구", "삼성동"},
                                       {"SEOUL", "강남구", "역삼동"}, {"SEOUL", "서초구", "서초동"},
                                       {"SEOUL", "마포구", "합정동"}, {"BUSAN", "해운대구", "우동"}};
    for (const auto &z : zipcodes)
        insert("ZIPCODE", {{"ADDR02", z[0]}, {"ADDR04", z[1]}, {"ADDR09", z[2]}});

    // Only type 05 is expected in the agency load, ordered by code: 01 음식, 02 꽃, 03 퀵. The 04 row
    // must be left out.
    const char *const codes[][3] = {{"05", "03", "퀵"}, {"05", "01", "음식"}, {"05", "02", "꽃"}, {"04", "01", "기타"}};
    for (const auto &c : codes)
        insert("COMMONCODE", {{"SYSTYPE", c[0]}, {"SYSCODE", c[1]}, {"SYSNAME", c[2]}});
}

void TestStartupLoad::init()
{
    m_context.session = {};
    m_context.lists = {};
    m_boxes.shown.clear();
    // The channel is reconnected each time because loadsWithoutAnswerLeaveListsEmptyAndGoOn leaves
    // it disconnected.
    QVERIFY(m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS));
}

void TestStartupLoad::cleanupTestCase()
{
    m_live.reset();
    qx::setMessagePresenter(nullptr);
}

void TestStartupLoad::storeLoadsEveryListInOrder()
{
    logInAs("store1", 1, "SEOUL", "강남구");
    QStringList steps;
    int delayChecks = 0;
    // Pages of the favourites' answer, counted from the channel's page notices.
    QStringList favouritePages;
    const QMetaObject::Connection pages =
        QObject::connect(&m_context.channel, &qx::Tdm::pageReceived, [&](const QString &page, const QString &) {
            // Pages are counted only while exactly one step has been reported, that is during the
            // first step, which is the favourites load.
            if (steps.size() == 1)
                favouritePages << page;
        });

    const bool normal = load(
        Program::Store, {[&](const QString &step) { steps << step; }, [&] { ++delayChecks; }});

    // Disconnected before any check, because a failed QVERIFY returns early and the lambda holds
    // references to this function's locals.
    QObject::disconnect(pages);
    QVERIFY(normal);
    QCOMPARE(favouritePages.size(), 3);

    QVERIFY(m_boxes.shown.isEmpty());
    QCOMPARE(steps.size(), 5);
    QCOMPARE(delayChecks, 1);
    const QList<StoreMapEntry> &stMap = m_context.lists.stMap;
    // Six rows of store1 come back as five, ordered by address, with the duplicate 역삼동 래미안 grouped
    // away.
    QCOMPARE(column(stMap, &StoreMapEntry::addr),
             QStringList({"논현동 빌라", "대치동 은마", "도곡동 타워팰리스", "삼성동 센트럴", "역삼동 래미안"}));
    QCOMPARE(column(stMap, &StoreMapEntry::type), QStringList({"빌라", "아파트", "아파트", "오피스텔", "아파트"}));
    QCOMPARE(stMap.last().sAddr, "서울특별시 강남구 역삼동 래미안");
    QCOMPARE(stMap.first().gps, "37.5,127.0");
    QCOMPARE(stMap.first().price, "3000");
    // With factor 1 each distance comes back as stored; the 1.0 inserted for 삼성동 reads as 1.
    QCOMPARE(column(stMap, &StoreMapEntry::gpsLen), QStringList({"0.8", "3.2", "1.7", "1", "2.5"}));
    QVERIFY(!column(stMap, &StoreMapEntry::uid).contains(QString()));
    QCOMPARE(column(m_context.lists.charge, &ChargeBand::dis_s), QStringList({"0", "2", "4"}));
    QCOMPARE(column(m_context.lists.charge, &ChargeBand::dis_e), QStringList({"2", "4", "9"}));
    QCOMPARE(column(m_context.lists.charge, &ChargeBand::price), QStringList({"3000", "4000", "5000"}));
    const QList<DeliveryArea> &userMap = m_context.lists.userMap;
    QCOMPARE(column(userMap, &DeliveryArea::sidoNm), QStringList(3, "서울특별시"));
    QCOMPARE(column(userMap, &DeliveryArea::sido), QStringList(3, "SEOUL"));
    QCOMPARE(column(userMap, &DeliveryArea::ward), QStringList(3, "강남구"));
    QCOMPARE(qx::streetsOf(userMap), QStringList({"대치동", "삼성동", "역삼동"}));
    // The ward list opens with the placeholder 선택하세요 and the street list with 전체. sortedTail
    // removes both before the comparisons.
    QCOMPARE(m_context.lists.userAddr.slWard.first(), "선택하세요");
    QCOMPARE(sortedTail(m_context.lists.userAddr.slWard), QStringList({"강남구", "마포구", "서초구"}));
    QCOMPARE(m_context.lists.userAddr.slStreet.first(), "전체");
    QCOMPARE(sortedTail(m_context.lists.userAddr.slStreet), QStringList({"삼성동", "역삼동"}));
}

void TestStartupLoad::distancesFollowTheDistanceFactor_data()
{
    QTest::addColumn<double>("disRate");
    QTest::addColumn<QStringList>("expected");
    // Each distance is multiplied by the rate, in address order 논현, 대치, 도곡, 삼성, 역삼. For example,
    // 1.7 × 1.2 = 2.04, 2.5 × 1.2 gives 3 with no trailing zero, and 1.7 × 0.5 = 0.85.
    QTest::newRow("factor 1 keeps the server's text") << 1.0 << QStringList({"0.8", "3.2", "1.7", "1", "2.5"});
    QTest::newRow("factor 1.2") << 1.2 << QStringList({"0.96", "3.84", "2.04", "1.2", "3"});
    QTest::newRow("factor 0.5") << 0.5 << QStringList({"0.4", "1.6", "0.85", "0.5", "1.25"});
}

void TestStartupLoad::distancesFollowTheDistanceFactor()
{
    QFETCH(double, disRate);
    QFETCH(QStringList, expected);
    // An empty province code and district skip both address steps, so only the favourites matter
    // here.
    logInAs("store1", disRate, {}, {});

    QVERIFY(load(Program::Store));

    QCOMPARE(column(m_context.lists.stMap, &StoreMapEntry::gpsLen), expected);
}

void TestStartupLoad::addressStepsAreSkippedWithoutProvinceOrDistrict_data()
{
    QTest::addColumn<QString>("areaCode");
    QTest::addColumn<QString>("area2");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("wards");
    // A full session reports five steps. Without a province code both address steps drop out, even
    // with a district set, giving 3. With a province but no district only the street step drops
    // out, giving 4.
    QTest::newRow("no province code") << "" << "강남구" << 3 << QStringList();
    QTest::newRow("province without district") << "BUSAN" << "" << 4 << QStringList({"선택하세요", "해운대구"});
}

void TestStartupLoad::addressStepsAreSkippedWithoutProvinceOrDistrict()
{
    QFETCH(QString, areaCode);
    QFETCH(QString, area2);
    QFETCH(int, steps);
    QFETCH(QStringList, wards);
    logInAs("store1", 1, areaCode, area2);
    int reported = 0;
    int delayChecks = 0;

    QVERIFY(load(Program::Store, {[&](const QString &) { ++reported; }, [&] { ++delayChecks; }}));

    QCOMPARE(reported, steps);
    QCOMPARE(delayChecks, 1);
    QCOMPARE(m_context.lists.userAddr.slWard, wards);
    QVERIFY(m_context.lists.userAddr.slStreet.isEmpty());
    QCOMPARE(m_context.lists.stMap.size(), 5);
}

void TestStartupLoad::errorAnswerEndsTheLoadKeepingEarlierLists()
{
    // A province whose address view does not exist: the server answers the
    // district load with an error.
    logInAs("store1", 1, "ATLANTIS", "강남구");
    int delayChecks = 0;

    QVERIFY(!load(Program::Store, {{}, [&] { ++delayChecks; }}));

    // The delay check is never reached here, so it comes after the ward step. Lists loaded before
    // that step keep their sizes, and the street step never runs.
    QCOMPARE(delayChecks, 0);
    QVERIFY(m_failure);
    QCOMPARE(m_failure->kind, qx::MessageKind::Error);
    QVERIFY(!m_failure->text.startsWith("0000"));
    QCOMPARE(m_failure->cause, m_failure->text); // the server's error text
    QVERIFY(m_boxes.shown.isEmpty()); // the window presents it
    QCOMPARE(m_context.lists.stMap.size(), 5);
    QCOMPARE(m_context.lists.charge.size(), 3);
    QCOMPARE(m_context.lists.userMap.size(), 3);
    QVERIFY(m_context.lists.userAddr.slStreet.isEmpty());
}

void TestStartupLoad::loadsWithoutAnswerLeaveListsEmptyAndGoOn()
{
    QString skip;
    // A second middleware is started and stopped at once, to get a port on which nothing answers.
    auto gone = LiveMiddleware::start({}, &skip);
    QVERIFY2(gone, qPrintable(skip));
    gone->stop();
    m_context.channel.setServer("127.0.0.1", QString::number(gone->port()));
    m_context.channel.SockDisconnect();
    logInAs("store1", 1.2, {}, {});
    int delayChecks = 0;

    const bool normal = load(Program::Store, {{}, [&] { ++delayChecks; }});

    // The address is restored before the checks, so an early return cannot leave later tests on
    // the dead port; init reconnects the channel.
    m_context.channel.setServer("127.0.0.1", QString::number(m_live->port()));
    // Without answers the load still counts as completed and runs its delay check once, leaving
    // every list empty.
    QVERIFY(normal);
    QCOMPARE(delayChecks, 1);
    QVERIFY(m_context.lists.stMap.isEmpty());
    QVERIFY(m_context.lists.charge.isEmpty());
    QVERIFY(m_context.lists.userMap.isEmpty());
}

void TestStartupLoad::storeValuesCannotChangeTheStatements()
{
    // The ID and district hold quote characters and an always-true condition. The load must still
    // end with no failure and no box, and no favourites or charges may match this ID.
    logInAs("x' OR '1'='1", 1, "SEOUL", "x' OR '1'='1");

    QVERIFY(load(Program::Store));

    QVERIFY2(!m_failure, qPrintable(m_failure.value_or(qx::Notice{}).text));
    QVERIFY2(m_boxes.shown.isEmpty(), qPrintable(boxTexts(m_boxes).join('|')));
    QVERIFY(m_context.lists.stMap.isEmpty());
    QVERIFY(m_context.lists.charge.isEmpty());
    // The street step still ran with province SEOUL and found no street for that district, so only
    // the 전체 placeholder is left.
    QCOMPARE(m_context.lists.userAddr.slStreet, QStringList{"전체"});
}

void TestStartupLoad::agencyLoadsSectionCodes()
{
    m_context.session.user.ID = "AG001";
    // Signed in with true and loaded as the agency program, which reports one step and fills the
    // section codes but not the store favourites.
    m_live->signIn(true, m_context.session.user.ID);
    QStringList steps;

    QVERIFY(load(Program::Agency, {[&](const QString &step) { steps << step; }, {}}));

    QCOMPARE(steps.size(), 1);
    QCOMPARE(column(m_context.lists.sections, &qx::SectionCode::code), QStringList({"01", "02", "03"}));
    QCOMPARE(column(m_context.lists.sections, &qx::SectionCode::name), QStringList({"음식", "꽃", "퀵"}));
    QVERIFY(m_context.lists.stMap.isEmpty());
}

void TestStartupLoad::abnormalEndMessages()
{
    QCOMPARE(qx::abnormalEndMessage(Program::Store), "비정상 적으로 처리 되었습니다\r\n재실행 해주세요");
    // Each program has its own wording. The texts are compared exactly, including the CR LF
    // between the two lines.
    QCOMPARE(qx::abnormalEndMessage(Program::Agency), "비정상 적으로 처리 되었습니다\r\n재 실행바람니다");
}

QTEST_GUILESS_MAIN(TestStartupLoad)
#include "test_startup_load.moc"
