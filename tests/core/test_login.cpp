// Login of both programs against the real middleware over a fresh central
// database (SQLite, or PostgreSQL for the _pg variant).
#include "core/clock.h"
#include "core/login.h"
#include "core/message_box.h"
#include "core/program_context.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>

using qx::MessageKind;
using qx::Program;

namespace {

// These are the exact texts the login tells for each refusal, and tests compare them whole, so a
// changed message must be changed here too.
const QString WrongUser = QStringLiteral("사용자 정보가 잘못되었습니다\n아이디와 비밀번호를 확인하세요");
const QString NoCharge = QStringLiteral("배달 대행 사용에 대한 충전금이 없어\n배달 대행은 사용 하실 수 없습니다.");
const QString Expired = QStringLiteral("배달 대행은 계약기간이 만료되어 사용하실 수 없습니다.");
const QString ConnectFailed = QStringLiteral("서버접속에 실패했습니다.");
// Quotes arranged so that, pasted unquoted into a WHERE condition, the condition would always
// hold; a login with it must be refused like any wrong user.
const QString Injection = QStringLiteral("x' OR '1'='1");
// The same written as XML entities, which travel inside the envelope.
const QString EntityInjection = QStringLiteral("x&apos; OR &apos;1&apos;=&apos;1");

// Today for every test: the contract gates compare against it.
const QDateTime Today(QDate(2024, 5, 10), QTime(10, 0));

// Builds an agency row of type 3 under SOLE1 with the active state, then lets each override
// replace or add a column; COMTEL ends with the ID's last four characters, so "AG001" gives
// "02-1000-G001".
QVariantMap agencyRow(const QString &id, const QString &name, const QVariantMap &overrides = {})
{
    QVariantMap row{{"COMID", id},        {"PASSWD", "1234"},   {"CTYPE", "3"},
                    {"CATE", "SOLE1"},     {"COMNAME", name},    {"COMTEL", "02-1000-" + id.right(4)},
                    {"COMADDR", "서울특별시 강남구 테헤란로 1"}, {"CSTATE", "0403"},
                    {"GPS", "37.501, 127.039"}, {"ONLINE_ACCEPT", "1"},
                    {"OPERATING_HOUR", "09"}, {"OPERATING_EHOUR", "23"},
                    {"COMPANY_ORDER_CALL", "0"}, {"BANK", "국민 123"}, {"MAPLINEYN", "y"},
                    {"WAITCOUNT", "5"},    {"PRICE", 50000}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Builds a store row belonging to agency AG001 whose contract ends 2024-12-31, after Today, then
// applies the overrides.
QVariantMap storeRow(const QString &id, const QString &password, const QVariantMap &overrides = {})
{
    QVariantMap row{{"COMID", id},
                    {"PASSWD", password},
                    {"CATE", "AG001"},
                    {"COMNAME", "역삼치킨"},
                    {"COMADDR", "서울특별시 강남구 역삼동 123-4"},
                    {"GPS", "37.5001,127.0362"},
                    {"COMTEL", "02-555-1234"},
                    {"COMNUMBER", "220-81-12345"},
                    {"EDATE", "2024-12-31"},
                    {"CSTATE", "0403"},
                    {"ADDRCHK", "1"},
                    {"POINTCARDY", "n"},
                    {"POS_MAIN_YN", "y"},
                    {"PRICE", 12345},
                    {"DELIVERY_POWER", 1.2},
                    {"DELIVERY_FEE", 500},
                    {"F1_TABLE_CNT", 12},
                    {"F2_TABLE_CNT", 8}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Collects one string field from every agency, chosen by a pointer to member, so the list's order
// can be compared.
QStringList agencyColumn(const QList<qx::Agency> &agencies, QString qx::Agency::*field)
{
    QStringList column;
    for (const qx::Agency &agency : agencies)
        column << agency.*field;
    return column;
}

// Keeps only the notices' texts, for comparing with the expected messages.
QStringList texts(const QList<qx::Notice> &notices)
{
    QStringList out;
    for (const qx::Notice &notice : notices)
        out << notice.text;
    return out;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    QList<qx::Notice> m_told; // what the controllers told, in order
    qx::ManualClock m_clock{Today};
    // Declared after m_home so the temporary directory exists when the context's paths are built
    // from it; moving this member above m_home would build them from an uninitialized directory.
    qx::ProgramContext m_context{qx::programPaths(m_home.path(), Today.date())};
    std::unique_ptr<LiveMiddleware> m_live;

    qx::TUSER_INFO &user() { return m_context.session.user; }

    void seed();
    // Connects with the program's own connect timeout.
    bool connect() { return m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS); }
    // Appends every notice the controller emits to m_told, in order.
    void hear(qx::LoginController &controller)
    {
        QObject::connect(&controller, &qx::NoticeSource::notice, [this](const qx::Notice &notice) { m_told << notice; });
    }
    // Puts the ID and password into the session user, where the login takes them from, then runs
    // func_login for the given program through the context's login interface.
    qx::LoginOutcome loginAs(Program program, const QString &id, const QString &password,
                             const qx::LoginHooks &hooks = {})
    {
        user().ID = id;
        user().PW = password;
        return qx::func_login(program, m_context.login(), hooks);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void storeLoginFillsTheSession();
    void storeLoginGates_data();
    void storeLoginGates();
    void storeLoginWithoutAnswerKeepsTheSessionAndRefuses();
    void storeEmptyFields_data();
    void storeEmptyFields();

    void agencyLoginFillsTheSessionAndAgencyList();
    void agencyAdministratorHasNoAgency();
    void agencyWithoutGpsGetsTheDefaultLocation();
    void agencyLoginRefusals_data();
    void agencyLoginRefusals();

    void connectFailureStaysInTheWindow();
    void commandLineLoginGoesOnWithoutWindow();
    void commandLineLoginFailureFallsBackToTheWindow_data();
    void commandLineLoginFailureFallsBackToTheWindow();
    void commandLineStoreWithoutChargeStartsWithDeliveryRefused();
    void windowExitEndsTheProgram();
    void reconnectingLoginGivesUpAfterRetries();

    void rememberedValuesRoundTrip_data();
    void rememberedValuesRoundTrip();
    void rememberedKeysPerProgram();
    void commandLineArgument_data();
    void commandLineArgument();
    void storeDerivedFields_data();
    void storeDerivedFields();
    void agencyPosition_data();
    void agencyPosition();
};

void TestLogin::initTestCase()
{
    QVERIFY(m_home.isValid());
    logInto(m_home.path());
    qx::setMessagePresenter(&m_boxes);
    qx::setClock(&m_clock);
    // Two records per page, so the agency list arrives over several pages.
    QX_START_LIVE_MIDDLEWARE(m_live, LiveMiddleware::Options{2});
    // The client context is attached to the live middleware and the rows are seeded once for the
    // whole test case.
    m_live->attachClient(m_context);
    seed();
}

void TestLogin::seed()
{
    QString error;
    const QList<QVariantMap> agencies{
        agencyRow("SOLE1", "본사", {{"CTYPE", "2"}, {"CATE", "admin"}}),
        agencyRow("AG001", "강남대리점"),
        agencyRow("AG002", "서초대리점"),
        agencyRow("AG003", "송파대리점", {{"GPS", ""}}),
        agencyRow("AG004", "마포대리점", {{"CSTATE", "0402"}}),
        agencyRow("AG005", "은평대리점", {{"PRICE", 0}}),
        agencyRow("ADM01", "관리본부", {{"CATE", "admin"}, {"COMTEL", "02-9999-0000"}}),
    };
    for (const QVariantMap &row : agencies)
        QVERIFY2(m_live->insert("C_ENTERPRISE", row, &error), qPrintable(error));
    // AG001 is grouped with AG002; AG003 belongs to another group.
    for (const auto &[agency, time] : {std::pair{"AG001", "2024-01-01 10:00:00"}, {"AG002", "2024-01-01 10:00:00"},
                                       {"AG003", "2024-02-01 10:00:00"}})
        QVERIFY2(m_live->insert("C_ENTERPRISE_GROUP", {{"G_USERID", agency}, {"G_TIME", time}}, &error),
                 qPrintable(error));

    const QList<QVariantMap> stores{
        storeRow("store1", "pw1"),
        storeRow("inactive", "pw1", {{"CSTATE", "0402"}}),
        storeRow("nocash", "pw1", {{"CATE", "AG005"}}),
        storeRow("yesterday", "pw1", {{"EDATE", "2024-05-09"}}),
        storeRow("today", "pw1", {{"EDATE", "2024-05-10"}}),
        storeRow("noedate", "pw1", {{"EDATE", ""}}),
    };
    for (const QVariantMap &row : stores)
        QVERIFY2(m_live->insert("C_COMPANY", row, &error), qPrintable(error));
}

void TestLogin::init()
{
    // Each test starts logged out, with nothing recorded and no connection, so it must connect
    // itself or leave that to the controller.
    m_context.session = {};
    m_boxes.shown.clear();
    m_told.clear();
    m_context.channel.SockDisconnect();
}

void TestLogin::cleanup()
{
    // The login tells; only a window or a main opens boxes.
    QVERIFY2(m_boxes.shown.isEmpty(), qPrintable(m_boxes.shown.value(0).text));
}

void TestLogin::cleanupTestCase()
{
    // The middleware is stopped before the clock and presenter are taken away.
    m_live.reset();
    qx::setClock(nullptr);
    qx::setMessagePresenter(nullptr);
}

void TestLogin::storeLoginFillsTheSession()
{
    QVERIFY(connect());
    int operatingStateLoads = 0;
    // The first hook counts loads of the operating state; a login that allows delivery requests
    // must run it exactly once.
    const qx::LoginOutcome outcome =
        loginAs(Program::Store, "store1", "pw1", {[&] { ++operatingStateLoads; }, {}});

    QVERIFY(outcome.result);
    QVERIFY(outcome.closeWindow);
    QVERIFY2(outcome.notices.isEmpty(), qPrintable(texts(outcome.notices).join('|')));
    QCOMPARE(operatingStateLoads, 1);
    QVERIFY(m_context.session.deliveryRequestsAllowed);
    QCOMPARE(user().StoreID, "store1");
    QCOMPARE(user().StoreName, "역삼치킨");
    QCOMPARE(user().AgencyID, "AG001");
    QCOMPARE(user().AgencyComName, "강남대리점");
    // ComID, OperatingHour, EnterpricePrice, MapLine and WaitCount come from the row of the
    // store's agency AG001, while RemainPrice, DisRate, DeliveryFee and the table counts come from
    // the store's own row.
    QCOMPARE(user().ComID, "SOLE1");
    QCOMPARE(user().EndDate, "2024-12-31");
    QCOMPARE(user().OperatingHour, "09");
    QCOMPARE(user().EnterpricePrice, "50000");
    QCOMPARE(user().RemainPrice, 12345.0);
    QCOMPARE(user().DisRate, 1.2);
    QCOMPARE(user().DeliveryFee, 500.0);
    QCOMPARE(user().F1TableCnt, 12);
    QCOMPARE(user().F2TableCnt, 8);
    // Dashes are dropped from the store phone: "02-555-1234" becomes "025551234".
    QCOMPARE(user().COMTEL, "025551234");
    QCOMPARE(user().POS_MAIN_YN, "y");
    QCOMPARE(user().MapLine, "y");
    QCOMPARE(user().WaitCount, "5");
    // The GPS text splits at its comma into MapX and MapY, and the address splits at spaces into
    // three areas, the province giving the area code.
    QCOMPARE(user().MapX, "37.5001");
    QCOMPARE(user().MapY, "127.0362");
    QCOMPARE(user().Area1, "서울특별시");
    QCOMPARE(user().Area2, "강남구");
    QCOMPARE(user().Area3, "역삼동");
    QCOMPARE(user().AreaCode2, "SEOUL");
    // aliance_agency lists every agency sharing AG001's group time, each followed by '^', in an
    // order the test does not rely on, hence the sort; AG003, grouped at another time, is absent.
    QStringList grouped = user().aliance_agency.split('^');
    QCOMPARE(grouped.takeLast(), QString()); // every ID is followed by "^"
    grouped.sort();
    QCOMPARE(grouped, QStringList({"AG001", "AG002"}));
}

void TestLogin::storeLoginGates_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("deliveryAllowed");

    // kind travels as an int; rows without a message leave it 0 and it is not checked.
    const int error = int(MessageKind::Error);
    const int info = int(MessageKind::Information);
    QTest::newRow("wrong password") << "store1" << "pw2" << WrongUser << error << false << false;
    QTest::newRow("unknown ID") << "nobody" << "pw1" << WrongUser << error << false << false;
    QTest::newRow("inactive store") << "inactive" << "pw1" << WrongUser << error << false << false;
    QTest::newRow("ID injection") << Injection << Injection << WrongUser << error << false << false;
    QTest::newRow("password injection") << "store1" << Injection << WrongUser << error << false << false;
    QTest::newRow("comment injection") << "store1' --" << "x" << WrongUser << error << false << false;
    QTest::newRow("entity injection") << EntityInjection << EntityInjection << WrongUser << error << false << false;
    // A gate past the user check still logs in with result true but refuses delivery requests and
    // tells an Information notice, whereas a failed user check is an Error with result false.
    QTest::newRow("agency without charge") << "nocash" << "pw1" << NoCharge << info << true << false;
    QTest::newRow("contract ended yesterday") << "yesterday" << "pw1" << Expired << info << true << false;
    // A missing end date is treated like an expired contract.
    QTest::newRow("no contract end") << "noedate" << "pw1" << Expired << info << true << false;
    // The contract's end date itself still counts as within the contract.
    QTest::newRow("contract ends today") << "today" << "pw1" << QString() << 0 << true << true;
}

void TestLogin::storeLoginGates()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(bool, result);
    QFETCH(bool, deliveryAllowed);

    QVERIFY(connect());
    int operatingStateLoads = 0;
    const qx::LoginOutcome outcome = loginAs(Program::Store, id, password, {[&] { ++operatingStateLoads; }, {}});

    QCOMPARE(outcome.result, result);
    // Only a login that lets delivery requests through closes the window.
    QCOMPARE(outcome.closeWindow, deliveryAllowed);
    QCOMPARE(operatingStateLoads, deliveryAllowed ? 1 : 0);
    QCOMPARE(m_context.session.deliveryRequestsAllowed, deliveryAllowed);
    if (message.isEmpty()) {
        QVERIFY(outcome.notices.isEmpty());
    } else {
        QCOMPARE(texts(outcome.notices), QStringList{message});
        QCOMPARE(int(outcome.notices.first().kind), kind);
    }
    // A refused user leaves no store in the session.
    if (!result)
        QVERIFY(user().StoreID.isEmpty());
}

void TestLogin::storeLoginWithoutAnswerKeepsTheSessionAndRefuses()
{
    QString skip;
    auto gone = LiveMiddleware::start({}, &skip);
    QVERIFY2(gone, qPrintable(skip));
    m_context.channel.setServer("127.0.0.1", QString::number(gone->port()));
    QVERIFY(connect());
    // Stopping the second middleware after connecting leaves an open channel with nothing
    // answering it.
    gone->stop();

    const qx::LoginOutcome outcome = loginAs(Program::Store, "store1", "pw1");

    // The session of the first attempt is empty: no charge money, so that
    // message is shown, and nobody is logged in.
    QVERIFY(!outcome.result);
    QVERIFY(!outcome.closeWindow);
    QVERIFY(texts(outcome.notices).contains(NoCharge));
    QVERIFY(!m_context.session.deliveryRequestsAllowed);
    QVERIFY(user().StoreID.isEmpty());

    // An earlier attempt that filled the session lets nobody in without an answer either.
    user().EnterpricePrice = "50000";
    user().EndDate = "2024-12-31";
    // By now nothing listens, so connecting fails; func_login must still refuse despite the price
    // and end date filled in.
    QVERIFY(!connect());
    const qx::LoginOutcome again = qx::func_login(Program::Store, m_context.login());
    QVERIFY(!again.result);
    QVERIFY(!again.closeWindow);

    // Restores the channel to the shared middleware for the tests that follow.
    m_context.channel.SockDisconnect();
    m_context.channel.setServer("127.0.0.1", QString::number(m_live->port()));
}

void TestLogin::storeEmptyFields_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty ID") << "  " << "pw1" << "아이디를 입력하세요";
    QTest::newRow("empty password") << "store1" << " " << "비밀번호를 입력하세요";
}

void TestLogin::storeEmptyFields()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // The controller checks the typed fields itself and tells through its notice signal;
    // whitespace-only fields count as empty.
    qx::LoginController controller(Program::Store, {}, m_context.settings, m_context.login());
    hear(controller);

    QVERIFY(!controller.storeFieldsFilled(id, password));

    QCOMPARE(texts(m_told), QStringList{message});
    QCOMPARE(m_told.first().kind, MessageKind::Information);
}

void TestLogin::agencyLoginFillsTheSessionAndAgencyList()
{
    QVERIFY(connect());
    QStringList statusTexts;
    // The second hook receives the status text naming the agency that logged in.
    const qx::LoginOutcome outcome =
        loginAs(Program::Agency, "AG001", "1234", {{}, [&](const QString &text) { statusTexts << text; }});

    QVERIFY(outcome.result);
    QVERIFY(outcome.closeWindow);
    QVERIFY(outcome.notices.isEmpty());
    QCOMPARE(statusTexts, QStringList{"대리점명 : 강남대리점"});
    // adminId keeps the ID that logged in.
    QCOMPARE(m_context.session.adminId, "AG001");
    QCOMPARE(user().SoleAgencyID, "SOLE1");
    // CATESOLENAME is looked up by the row's own COMID.
    QCOMPARE(user().SoleAgencyName, "강남대리점");
    QCOMPARE(user().AgencyID, "AG001");
    QCOMPARE(user().AgencyName, "강남대리점");
    QCOMPARE(user().AgencyTEL, "02-1000-G001");
    QCOMPARE(user().AgencyAddr, "서울특별시 강남구 테헤란로 1");
    QCOMPARE(user().AgencyGPS, "37.501, 127.039");
    QCOMPARE(user().Online_Acc, "1");
    QCOMPARE(user().CType, "3");
    QCOMPARE(user().AgencyGPSLAT, "37.501");
    QCOMPARE(user().AgencyGPSLON, "127.039");
    // Every agency (type 3) in name order, over several answer pages.
    const QList<qx::Agency> &agencies = m_context.session.agencies;
    // Six type-3 rows come back, the inactive AG004 among them, while SOLE1, of type 2, is left
    // out; at two records per page this spans three pages.
    QCOMPARE(agencyColumn(agencies, &qx::Agency::name),
             QStringList({"강남대리점", "관리본부", "마포대리점", "서초대리점", "송파대리점", "은평대리점"}));
    QCOMPARE(agencyColumn(agencies, &qx::Agency::id), QStringList({"AG001", "ADM01", "AG004", "AG002", "AG003", "AG005"}));
    QCOMPARE(agencies.at(1).tel, "02-9999-0000");
}

void TestLogin::agencyAdministratorHasNoAgency()
{
    QVERIFY(connect());
    QStringList statusTexts;
    const qx::LoginOutcome outcome =
        loginAs(Program::Agency, "ADM01", "1234", {{}, [&](const QString &text) { statusTexts << text; }});

    // An agency in the admin category is its own sole agency and gets no agency fields; the status
    // text still shows the label with an empty name.
    QVERIFY(outcome.closeWindow);
    QCOMPARE(user().SoleAgencyID, "ADM01");
    QCOMPARE(user().SoleAgencyName, "관리본부");
    QVERIFY(user().AgencyID.isEmpty());
    QVERIFY(user().AgencyName.isEmpty());
    QVERIFY(user().AgencyTEL.isEmpty()); // not taken from an administrator row
    QCOMPARE(statusTexts, QStringList{"대리점명 : "});
    QCOMPARE(m_context.session.adminId, "ADM01");
}

void TestLogin::agencyWithoutGpsGetsTheDefaultLocation()
{
    QVERIFY(connect());
    // AG003's empty GPS falls back to the default coordinates, the same ones deriveAgencyPosition
    // gives for an empty GPS.
    QVERIFY(loginAs(Program::Agency, "AG003", "1234").closeWindow);
    QCOMPARE(user().AgencyGPSLAT, "37.478172321668055");
    QCOMPARE(user().AgencyGPSLON, "126.89020837572707");
}

void TestLogin::agencyLoginRefusals_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "AG001" << "4321";
    QTest::newRow("unknown ID") << "AG999" << "1234";
    // AG004 is refused here although it appears in the agency list, and SOLE1 is refused because
    // it is not an agency.
    QTest::newRow("inactive agency") << "AG004" << "1234";
    QTest::newRow("sole agency is not an agency") << "SOLE1" << "1234";
    QTest::newRow("ID injection") << Injection << Injection;
    QTest::newRow("password injection") << "AG001" << Injection;
    QTest::newRow("entity injection") << "AG001" << EntityInjection;
}

void TestLogin::agencyLoginRefusals()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QVERIFY(connect());

    const qx::LoginOutcome outcome = loginAs(Program::Agency, id, password);

    QVERIFY(!outcome.result);
    QVERIFY(!outcome.closeWindow);
    QCOMPARE(texts(outcome.notices), QStringList{WrongUser});
    QCOMPARE(outcome.notices.first().kind, MessageKind::Error);
    // A refused agency login fills neither adminId nor the agency list.
    QVERIFY(m_context.session.adminId.isEmpty());
    QVERIFY(m_context.session.agencies.isEmpty());
}

void TestLogin::connectFailureStaysInTheWindow()
{
    QString skip;
    // Starting a middleware and stopping it at once gives a port that nothing listens on.
    auto gone = LiveMiddleware::start({}, &skip);
    QVERIFY2(gone, qPrintable(skip));
    gone->stop();
    m_context.channel.setServer("127.0.0.1", QString::number(gone->port()));
    qx::IniFile settings(m_home.filePath("down.ini"));
    qx::LoginController controller(Program::Agency, {}, settings, m_context.login());
    hear(controller);

    // logIn connects by itself; the failed connection is told as ConnectFailed and the login goes
    // no further.
    QVERIFY(!controller.logIn("AG001", "1234"));

    QCOMPARE(texts(m_told), QStringList{ConnectFailed});
    QCOMPARE(m_told.first().kind, MessageKind::Information);
    QVERIFY(m_context.session.adminId.isEmpty());
    // Restores the channel to the shared middleware.
    m_context.channel.setServer("127.0.0.1", QString::number(m_live->port()));
}

void TestLogin::commandLineLoginGoesOnWithoutWindow()
{
    // The argument presets the session's ID and password, which func_Login tries before any
    // window.
    QVERIFY(qx::presetLoginFromArgument("store1,pw1", user()));
    qx::LoginController controller(Program::Store, {}, m_context.settings, m_context.login());
    int windows = 0;

    // The callback stands for the login window; a preset login that succeeds never calls it, and
    // the program goes on.
    QVERIFY(controller.func_Login([&] { ++windows; }));

    QCOMPARE(windows, 0);
    // The successful preset login leaves LOGIN at "0".
    QCOMPARE(user().LOGIN, "0");
    QCOMPARE(user().StoreName, "역삼치킨");
    QVERIFY(m_context.session.deliveryRequestsAllowed);
}

void TestLogin::commandLineLoginFailureFallsBackToTheWindow_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << false << WrongUser;
    // The preset login was never checked, so it must not open the program.
    QTest::newRow("server down") << true << ConnectFailed;
}

void TestLogin::commandLineLoginFailureFallsBackToTheWindow()
{
    QFETCH(bool, serverDown);
    QFETCH(QString, message);
    // For the server-down row the channel points at a stopped middleware until the window switches
    // it back.
    std::unique_ptr<LiveMiddleware> gone;
    if (serverDown) {
        QString skip;
        gone = LiveMiddleware::start({}, &skip);
        QVERIFY2(gone, qPrintable(skip));
        gone->stop();
        m_context.channel.setServer("127.0.0.1", QString::number(gone->port()));
    }
    QVERIFY(qx::presetLoginFromArgument("AG001,wrong", user()));
    qx::IniFile settings(m_home.filePath("fallback.ini"));
    qx::LoginController controller(Program::Agency, {}, settings, m_context.login());
    hear(controller);
    QStringList idsWhenWindowOpened;

    // The window: the user types the right password.
    const bool goesOn = controller.func_Login([&] {
        // The preset ID has been cleared by the time the window opens.
        idsWhenWindowOpened << user().ID;
        m_context.channel.setServer("127.0.0.1", QString::number(m_live->port()));
        QVERIFY(controller.logIn("AG001", "1234"));
    });

    QVERIFY(goesOn);
    QCOMPARE(idsWhenWindowOpened, QStringList{QString()});
    // Only the preset failure is told; the login typed in the window succeeds without a notice.
    QCOMPARE(texts(m_told), QStringList{message});
    QCOMPARE(m_context.session.adminId, "AG001");
}

void TestLogin::commandLineStoreWithoutChargeStartsWithDeliveryRefused()
{
    QVERIFY(qx::presetLoginFromArgument("nocash,pw1", user()));
    qx::LoginController controller(Program::Store, {}, m_context.settings, m_context.login());
    hear(controller);
    int windows = 0;

    // The store goes on without a window, but the missing charge is told and delivery requests
    // stay refused.
    QVERIFY(controller.func_Login([&] { ++windows; }));

    QCOMPARE(windows, 0);
    QCOMPARE(texts(m_told), QStringList{NoCharge});
    QVERIFY(!m_context.session.deliveryRequestsAllowed);
}

void TestLogin::windowExitEndsTheProgram()
{
    qx::IniFile settings(m_home.filePath("exit.ini"));
    qx::LoginController controller(Program::Store, {}, settings, m_context.login());

    // A failed attempt leaves the typed ID in the session; exit still ends.
    const bool goesOn = controller.func_Login([&] {
        QVERIFY(!controller.logIn("store1", "wrong"));
        // requestExit inside the window makes func_Login return false.
        controller.requestExit();
    });

    QVERIFY(!goesOn);
    QCOMPARE(user().ID, "store1");
}

void TestLogin::reconnectingLoginGivesUpAfterRetries()
{
    QString skip;
    auto gone = LiveMiddleware::start({}, &skip);
    QVERIFY2(gone, qPrintable(skip));
    gone->stop();
    m_context.channel.setServer("127.0.0.1", QString::number(gone->port()));
    user().ID = "store1";
    user().PW = "pw1";
    qx::LoginController controller(Program::Store, {}, m_context.settings, m_context.login());
    hear(controller);
    int windows = 0;

    // With true, OnLogIn makes the reconnecting login; against the stopped server it gives up
    // after its retries, tells one Information notice, opens the window once and returns false.
    QVERIFY(!controller.OnLogIn(true, [&] { ++windows; }));

    QCOMPARE(texts(m_told), QStringList{"현재 서버에 접속할 수 없습니다. 관리자 확인 후 접속 하여 주세요."});
    QCOMPARE(m_told.first().kind, MessageKind::Information);
    QCOMPARE(windows, 1);
    m_context.channel.setServer("127.0.0.1", QString::number(m_live->port()));
}

void TestLogin::rememberedValuesRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The stored form matches Base64 of the UTF-8 bytes with '[' in place of each '=' pad: "ab" is
    // "YWI=" in Base64 and is stored as "YWI["; empty stays empty.
    QTest::newRow("no padding") << "abc" << "YWJj";
    QTest::newRow("one pad") << "ab" << "YWI[";
    QTest::newRow("two pads") << "a" << "YQ[[";
    QTest::newRow("hangul") << "가나" << "6rCA64KY";
    QTest::newRow("empty") << "" << "";
}

void TestLogin::rememberedValuesRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    QCOMPARE(qx::encodeRemembered(typed), stored);
    QCOMPARE(qx::decodeRemembered(stored), typed);

    qx::IniFile settings(m_home.filePath("round.ini"));
    qx::LoginController controller(Program::Store, {}, settings, m_context.login());
    // rememberTyped writes the ID and password to the settings in encoded form, and the remembered
    // values read back decoded.
    controller.rememberTyped(typed, typed + "!");
    QCOMPARE(settings.readString("LOGIN", "ID"), stored);
    QCOMPARE(controller.rememberedId(), typed);
    QCOMPARE(controller.rememberedPassword(), typed + "!");
}

void TestLogin::rememberedKeysPerProgram()
{
    qx::IniFile settings(m_home.filePath("keys.ini"));
    // Store and agency controllers share one file under different keys, ID and PW for the store
    // and ADMINID and ADMINPW for the agency, so neither overwrites the other.
    qx::LoginController(Program::Store, {}, settings, m_context.login()).rememberTyped("shop", "s");
    qx::LoginController(Program::Agency, {}, settings, m_context.login()).rememberTyped("office", "o");

    QCOMPARE(qx::decodeRemembered(settings.readString("LOGIN", "ID")), "shop");
    QCOMPARE(qx::decodeRemembered(settings.readString("LOGIN", "PW")), "s");
    QCOMPARE(qx::decodeRemembered(settings.readString("LOGIN", "ADMINID")), "office");
    QCOMPARE(qx::decodeRemembered(settings.readString("LOGIN", "ADMINPW")), "o");
}

void TestLogin::commandLineArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("preset");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    // Only an argument that, after trimming, splits at commas into exactly two parts presets the
    // login; otherwise the session keeps the empty ID and password that init left.
    QTest::newRow("two parts") << "store1,pw1" << true << "store1" << "pw1";
    QTest::newRow("trimmed") << "  store1,pw1 " << true << "store1" << "pw1";
    QTest::newRow("ID alone") << "store1" << false << "" << "";
    QTest::newRow("three parts") << "store1,pw1,x" << false << "" << "";
    QTest::newRow("empty") << "   " << false << "" << "";
}

void TestLogin::commandLineArgument()
{
    QFETCH(QString, argument);
    QFETCH(bool, preset);
    QFETCH(QString, id);
    QFETCH(QString, password);

    QCOMPARE(qx::presetLoginFromArgument(argument, user()), preset);
    QCOMPARE(user().ID, id);
    QCOMPARE(user().PW, password);
}

void TestLogin::storeDerivedFields_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QStringList>("expected"); // MapX, MapY, Area1, Area2, Area3, AreaCode2

    // GPS needs exactly two comma parts to fill MapX and MapY; the address gives up to three areas
    // split at spaces, and only a known province name yields an area code, so the short form in
    // the unknown-province row and the choose prompt get none.
    QTest::newRow("seoul address") << "서울특별시 강남구 역삼동 123-4" << "37.5,127.0"
                                   << QStringList{"37.5", "127.0", "서울특별시", "강남구", "역삼동", "SEOUL"};
    QTest::newRow("three gps parts") << "부산광역시 해운대구 우동" << "37.5,127.0,9"
                                     << QStringList{"", "", "부산광역시", "해운대구", "우동", "BUSAN"};
    QTest::newRow("gps without comma") << "제주특별자치도 제주시" << "37.5"
                                       << QStringList{"", "", "제주특별자치도", "제주시", "", "JEJU"};
    QTest::newRow("unknown province") << "서울 강남구 역삼동" << ""
                                      << QStringList{"", "", "서울", "강남구", "역삼동", ""};
    QTest::newRow("choose prompt never matches") << "선택하세요 강남구" << ""
                                                 << QStringList{"", "", "선택하세요", "강남구", "", ""};
    QTest::newRow("province alone") << "경기도" << "" << QStringList{"", "", "경기도", "", "", "GYEONGGI"};
}

void TestLogin::storeDerivedFields()
{
    QFETCH(QString, address);
    QFETCH(QString, gps);
    QFETCH(QStringList, expected);
    qx::TUSER_INFO user;
    user.StoreAddress = address;
    user.StorePosition = gps;
    // UsePointCard starts true, so the later check shows that deriveStoreFields sets it false.
    user.UsePointCard = true;

    qx::deriveStoreFields(user);

    QCOMPARE((QStringList{user.MapX, user.MapY, user.Area1, user.Area2, user.Area3, user.AreaCode2}), expected);
    QVERIFY(!user.UsePointCard);
}

void TestLogin::agencyPosition_data()
{
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    // Each part is trimmed, and an empty or comma-less GPS gives the default coordinates.
    QTest::newRow("two parts, trimmed") << " 37.1 , 127.2 " << "37.1" << "127.2";
    QTest::newRow("empty") << "" << "37.478172321668055" << "126.89020837572707";
    QTest::newRow("no comma") << "37.1" << "37.478172321668055" << "126.89020837572707";
}

void TestLogin::agencyPosition()
{
    QFETCH(QString, gps);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    qx::TUSER_INFO user;
    user.AgencyGPS = gps;

    qx::deriveAgencyPosition(user);

    QCOMPARE(user.AgencyGPSLAT, lat);
    QCOMPARE(user.AgencyGPSLON, lon);
}

QTEST_GUILESS_MAIN(TestLogin)
#include "test_login.moc"
