// The dining room and deliveries of the point of sale, on a real database.
#include "pos_room_fixture.h"

#include "pos/room/pos_main_controller.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace qx::pos;

// Lets TableMode be held in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(qx::pos::TableMode)

namespace {

// Keeps the frame's line order, so comparisons check the order as well as the names.
QStringList menuNames(const DiningTable &table)
{
    QStringList names;
    for (const TableLine &line : table.lines)
        names << line.menuName;
    return names;
}

} // namespace

// init builds a fresh database, fixture and controller for every slot and cleanup destroys them,
// so rows written by one test never reach the next.
class TestPosMainController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void floorWithoutTablesShowsNone();
    void framesShowTheirOpenDiningLinesOnly();
    void switchingFloorsReloadsTotals();
    void moveAndMerge_data();
    void moveAndMerge();
    void refusedTargetKeepsTheSource();
    void moveLeavesDeliveryLinesAlone();
    void pressingATableOpensItsOrder();
    void deliveryStripOneFramePerCombination();
    void deliveryNumbers_data();
    void deliveryNumbers();
    void callerLookup_data();
    void callerLookup();
    void memberSave_data();
    void memberSave();
    void addressPickIsLocated_data();
    void addressPickIsLocated();
    void dayClosing_data();
    void dayClosing();
    void failedReadKeepsTheDriversReason();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<PosMainController> m_room;
};

void TestPosMainController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    // An unreachable backend skips the test, with the reason given by create.
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    qx::DeploymentSettings settings;
    // The host is under the reserved .invalid domain and requests go through the canned getter, so
    // no real lookup is made.
    settings.geoHost = QStringLiteral("http://geo.invalid");
    m_room = std::make_unique<PosMainController>(m_pos->session, m_pos->db, m_pos->http, settings, m_pos->notices);
    // Listening starts before any test step, so notices raised by FormShow are recorded as well.
    m_pos->notices.listen(*m_room);
}

void TestPosMainController::cleanup()
{
    // The controller goes first because it holds the fixture's session, database, getter and
    // recorder; the database object goes last, after everything built from its settings.
    m_room.reset();
    m_pos.reset();
    m_database.reset();
}

void TestPosMainController::floorWithoutTablesShowsNone()
{
    // Tables are indexed by position, so tables(1)[1] is the one placed at top 10, left 220.
    m_pos->addTable(1, 0, 10, 20);
    m_pos->addTable(1, 1, 10, 220);
    // Store S2's table must not reach S1's room, which leaves floor 2 empty.
    m_pos->addTable(2, 0, 0, 0, QStringLiteral("S2")); // another store's floor 2
    m_room->FormShow();
    QCOMPARE(m_room->tables(1).size(), 2);
    QCOMPARE(m_room->tables(1)[1].left, 220);
    QCOMPARE(m_room->tables(1)[1].top, 10);
    QVERIFY(m_room->tables(2).isEmpty());
    QVERIFY(m_pos->presenter.shown.isEmpty());
}

// Of the five lines at table 0 on floor 1, only the two unpaid dining lines of store S1 are shown.
// The paid line (order_status 1) is dropped, the delivery goes to the strip and the S2 line is
// ignored. The total is 12000 + 1000 = 13000, prices are shown with thousands separators, and
// dateText comes from the wdate given to the first line.
void TestPosMainController::framesShowTheirOpenDiningLinesOnly()
{
    m_pos->addTable(1, 0);
    m_pos->addTable(1, 1);
    m_pos->addLine(1, 0, QStringLiteral("김치찌개"), 12000, {{"wdate", "2026-12-13 11:58:00"}});
    m_pos->addLine(1, 0, QStringLiteral("공기밥"), 1000);
    m_pos->addLine(1, 0, QStringLiteral("paid"), 5000, {{"order_status", 1}});
    // A delivery numbered 0 on this floor, and another store's table 0.
    m_pos->addLine(1, 0, QStringLiteral("delivery"), 9000, {{"delivery_yn", 1}, {"member_tel", "0101"}});
    m_pos->addLine(1, 0, QStringLiteral("other store"), 7000, {{"cid", "S2"}});
    m_room->FormShow();
    const DiningTable &table = m_room->tables(1)[0];
    QCOMPARE(menuNames(table), (QStringList{QStringLiteral("김치찌개"), QStringLiteral("공기밥")}));
    QCOMPARE(table.lines[0].price, QStringLiteral("12,000"));
    QCOMPARE(table.total, 13000);
    QCOMPARE(table.dateText, QStringLiteral("2026-12-13 11:58:00"));
    QVERIFY(m_room->tables(1)[1].lines.isEmpty());
    QCOMPARE(m_room->deliveries().size(), 1);
}

void TestPosMainController::switchingFloorsReloadsTotals()
{
    m_pos->addTable(2, 0);
    m_room->FormShow();
    // The line is written after FormShow, so the 15000 can only appear if setCurrentFloor reloads
    // from the database.
    m_pos->addLine(2, 0, QStringLiteral("불고기"), 15000);
    QSignalSpy changed(m_room.get(), &PosMainController::tablesChanged);
    m_room->setCurrentFloor(2);
    QCOMPARE(changed.size(), 1);
    // tablesChanged fires exactly once and carries the new floor number.
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(m_room->tables(2)[0].total, 15000);
}

// Floor 1: table 0 and 1 occupied, 2 empty; floor 2: table 0 empty.
void TestPosMainController::moveAndMerge_data()
{
    // sourceLines is what table 0 still holds if nothing moved, and targetLines is what the target
    // holds afterwards.
    QTest::addColumn<TableMode>("mode");
    QTest::addColumn<int>("targetFloor");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("sourceLines");
    QTest::addColumn<int>("targetLines");
    QTest::addColumn<TableMode>("modeAfter");
    // The success text. A move carries both lines of table 0 to the empty target.
    QTest::newRow("move to an empty table") << TableMode::Move << 1 << 2 << "처리되었습니다." << 2 << 2 << TableMode::Select;
    QTest::newRow("move to another floor") << TableMode::Move << 2 << 0 << "처리되었습니다." << 2 << 2 << TableMode::Select;
    // Refused: the occupied target keeps its single line, and the mode stays Move so another
    // target can still be pressed.
    QTest::newRow("move onto an occupied table") << TableMode::Move << 1 << 1 << "자리이동은 비어있는 테이블로만 가능합니다."
                                                 << 2 << 1 << TableMode::Move;
    // A merge adds the source's 2 lines to the target's 1, giving 3.
    QTest::newRow("merge onto an occupied table") << TableMode::Merge << 1 << 1 << "처리되었습니다." << 2 << 3 << TableMode::Select;
    // Merging onto an empty table is refused, and the mode stays Merge.
    QTest::newRow("merge onto an empty table")
        << TableMode::Merge << 1 << 2 << " 합석은 비어있는 테이블로 할 수 없습니다.\r\n자리이동을 해주시기 바랍니다." << 2 << 0
        << TableMode::Merge;
    // Pressing the source twice is refused in either mode, but the mode returns to Select.
    QTest::newRow("move onto the same table") << TableMode::Move << 1 << 0 << "같은 자리로 합석 및 자리이동은 되지 않습니다."
                                              << 2 << 2 << TableMode::Select;
    QTest::newRow("merge onto the same table") << TableMode::Merge << 1 << 0 << "같은 자리로 합석 및 자리이동은 되지 않습니다."
                                               << 2 << 2 << TableMode::Select;
}

void TestPosMainController::moveAndMerge()
{
    QFETCH(TableMode, mode);
    QFETCH(int, targetFloor);
    QFETCH(int, target);
    QFETCH(QString, message);
    QFETCH(int, sourceLines);
    QFETCH(int, targetLines);
    QFETCH(TableMode, modeAfter);
    for (int position : {0, 1, 2})
        m_pos->addTable(1, position);
    m_pos->addTable(2, 0);
    m_pos->addLine(1, 0, QStringLiteral("비빔밥"), 9000);
    m_pos->addLine(1, 0, QStringLiteral("된장찌개"), 8000);
    m_pos->addLine(1, 1, QStringLiteral("냉면"), 10000);
    m_room->FormShow();
    // Floor 2 is shown before the presses when the target is there.
    if (targetFloor == 2)
        m_room->setCurrentFloor(2);

    m_room->setMode(mode);
    // The first press picks the source, the second the target.
    m_room->pressTable(1, 0);
    m_room->pressTable(targetFloor, target);

    QCOMPARE(m_pos->messages(), QStringList{message});
    QCOMPARE(m_room->mode(), modeAfter);
    // Counts come from the rows themselves, for store S1 only, with floor and table bound by name.
    const int linesAtSource = m_pos->count(QStringLiteral("select count(*) from order_list where cid='S1' and floor_no=1 and table_no=0"));
    const int linesAtTarget = m_pos->count(QStringLiteral("select count(*) from order_list where cid='S1' and floor_no=:f and table_no=:t"),
                                           {{"f", targetFloor}, {"t", target}});
    // Only the success text means the lines left table 0; otherwise it still holds sourceLines,
    // that is 2.
    const bool moved = message == QStringLiteral("처리되었습니다.");
    QCOMPARE(linesAtSource, moved ? 0 : sourceLines);
    QCOMPARE(linesAtTarget, targetLines);
    // The frames show what the database holds.
    QCOMPARE(int(m_room->tables(targetFloor)[target].lines.size()), targetLines);
    // The source frame is empty exactly when the move went through.
    QCOMPARE(m_room->tables(1)[0].lines.isEmpty(), moved);
}

void TestPosMainController::refusedTargetKeepsTheSource()
{
    for (int position : {0, 1, 2})
        m_pos->addTable(1, position);
    m_pos->addLine(1, 0, QStringLiteral("비빔밥"), 9000);
    m_pos->addLine(1, 1, QStringLiteral("냉면"), 10000);
    m_room->FormShow();
    m_room->setMode(TableMode::Move);
    m_room->pressTable(1, 0);
    // A refused target does not clear the chosen source, so the next press finishes the move from
    // table 0.
    m_room->pressTable(1, 1); // refused: occupied
    m_room->pressTable(1, 2); // the remembered source moves here
    QCOMPARE(menuNames(m_room->tables(1)[2]), QStringList{QStringLiteral("비빔밥")});
    QVERIFY(m_room->tables(1)[0].lines.isEmpty());
}

// A delivery numbered like a dining table's position on the same floor keeps its lines.
void TestPosMainController::moveLeavesDeliveryLinesAlone()
{
    // The delivery line has floor 1 and table_no 0, like dining table 0, yet the move must not
    // carry it along.
    for (int position : {0, 1})
        m_pos->addTable(1, position);
    m_pos->addLine(1, 0, QStringLiteral("비빔밥"), 9000);
    m_pos->addLine(1, 0, QStringLiteral("짜장면"), 7000, {{"delivery_yn", 1}, {"delivery_idx", 0}, {"member_tel", "0101"}});
    m_room->FormShow();
    m_room->setMode(TableMode::Move);
    m_room->pressTable(1, 0);
    m_room->pressTable(1, 1);
    // After table 0 moves to 1, the delivery row still has table_no 0 and the strip still shows
    // its 7000.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where delivery_yn=1 and table_no=0")), 1);
    QCOMPARE(m_room->deliveries().size(), 1);
    QCOMPARE(m_room->deliveries()[0].total, 7000);
}

// The delivery line sits on floor 1 with number 4, while the dining tables are on floor 2.
void TestPosMainController::pressingATableOpensItsOrder()
{
    m_pos->addTable(2, 0);
    m_pos->addTable(2, 1);
    m_pos->addLine(1, 4, QStringLiteral("짬뽕"), 8000, {{"delivery_yn", 1}, {"delivery_idx", 4}, {"member_tel", "0109"}});
    m_pos->addMember("0109", QStringLiteral("이손님"), QStringLiteral("서울 중구 세종대로 110"), QStringLiteral("3층"), "37.5665", "126.9780");
    m_room->FormShow();
    QSignalSpy opened(m_room.get(), &PosMainController::orderViewRequested);
    // One press emits one orderViewRequested for a dining target and makes table 1 current.
    m_room->pressTable(2, 1);
    QCOMPARE(opened.size(), 1);
    auto target = opened.takeFirst().first().value<OrderTarget>();
    QCOMPARE(target.floor, 2);
    QCOMPARE(target.table, 1);
    QVERIFY(!target.delivery);
    QCOMPARE(m_room->currentTable(), 1);

    // The argument indexes the strip, whose only frame is delivery 4.
    m_room->pressDelivery(0);
    target = opened.takeFirst().first().value<OrderTarget>();
    QVERIFY(target.delivery);
    QCOMPARE(target.table, 4);
    // The target carries floor 2, the floor shown, not the line's floor 1.
    QCOMPARE(target.floor, 2); // the floor shown stays
    // Customer fields come from the member row found by the line's member_tel, 0109.
    QCOMPARE(target.customer.addr2, QStringLiteral("3층"));
    QCOMPARE(target.customer.lat, QStringLiteral("37.5665"));
}

// The strip has one frame per delivery number and bowl state. 짜장면 and 탕수육 are unpaid with no bowl,
// giving 7000 + 18000 = 25000; the paid 짬뽕 with bowl_yn 1 forms a second frame of 8000 with bowl
// set. The number 2 line has its dishes back (bowl_return_chk 1) and shows nothing, and S2's line
// shows nothing.
void TestPosMainController::deliveryStripOneFramePerCombination()
{
    const QVariantMap delivery{{"delivery_yn", 1}, {"delivery_idx", 3}, {"member_tel", "0101"}};
    m_pos->addMember("0101", QStringLiteral("박손님"), QStringLiteral("서울 종로구 1"), QStringLiteral("101호"), "37.1", "127.1");
    m_pos->addLine(1, 3, QStringLiteral("짜장면"), 7000, delivery);
    m_pos->addLine(1, 3, QStringLiteral("탕수육"), 18000, delivery);
    QVariantMap withBowl = delivery;
    // Inserting a map overwrites keys already copied, so "collected" changes delivery_idx from 3
    // to 2.
    withBowl.insert({{"bowl_yn", 1}, {"order_status", 1}}); // paid, dishes still out
    m_pos->addLine(1, 3, QStringLiteral("짬뽕"), 8000, withBowl);
    QVariantMap collected = withBowl;
    collected.insert({{"bowl_return_chk", 1}, {"delivery_idx", 2}});
    m_pos->addLine(1, 2, QStringLiteral("collected"), 8000, collected);
    m_pos->addLine(1, 5, QStringLiteral("other store"), 8000, {{"cid", "S2"}, {"delivery_yn", 1}, {"delivery_idx", 5}});
    m_room->FormShow();
    const QList<DeliveryFrame> &strip = m_room->deliveries();
    QCOMPARE(strip.size(), 2);
    QCOMPARE(strip[0].deliveryNo, 3);
    QCOMPARE(strip[1].deliveryNo, 3);
    // The test does not fix the order of the two frames, so it picks them by their bowl flag.
    const DeliveryFrame &open = strip[0].bowl ? strip[1] : strip[0];
    const DeliveryFrame &bowl = strip[0].bowl ? strip[0] : strip[1];
    QCOMPARE(open.total, 25000);
    QCOMPARE(bowl.total, 8000);
    QVERIFY(bowl.bowl);
    QCOMPARE(open.customer.addr1, QStringLiteral("서울 종로구 1"));
    QCOMPARE(open.customer.tel, QStringLiteral("0101"));
}

void TestPosMainController::deliveryNumbers_data()
{
    QTest::addColumn<QList<int>>("existing"); // delivery numbers already used
    QTest::addColumn<int>("first");
    // With no delivery line at all, numbering starts at 0; with 2 and 7 in use it continues after
    // the highest, at 8, without filling 3 to 6.
    QTest::newRow("store without any line") << QList<int>{} << 0;
    QTest::newRow("after the highest number") << QList<int>{2, 7} << 8;
}

void TestPosMainController::deliveryNumbers()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, first);
    // Every existing line is paid, so none shows a frame, yet they still count for numbering.
    for (int number : existing)
        m_pos->addLine(1, number, QStringLiteral("짜장면"), 7000,
                       {{"delivery_yn", 1}, {"delivery_idx", number}, {"order_status", 1}, {"member_tel", "0101"}});
    m_room->FormShow();
    QVERIFY(m_room->deliveries().isEmpty()); // all paid: no open frame
    // The telephone comes first; the other five fields stay empty.
    m_room->setMemberForm(MemberForm{QStringLiteral("01011112222"), {}, {}, {}, {}, {}});
    m_room->addDelivery();
    // The second number must follow the first even though neither frame has a line in the database
    // yet: 8 then 9, or 0 then 1.
    m_room->addDelivery(); // before either has a line
    QCOMPARE(m_room->deliveries().size(), 2);
    QCOMPARE(m_room->deliveries()[0].deliveryNo, first);
    QCOMPARE(m_room->deliveries()[1].deliveryNo, first + 1);
    QCOMPARE(m_room->deliveries()[0].customer.tel, QStringLiteral("01011112222"));
    // addDelivery copies the form's telephone into the new frame and then clears the form, so the
    // second frame has none.
    QVERIFY(m_room->deliveries()[1].customer.tel.isEmpty()); // the form was cleared
    QCOMPARE(m_room->deliveries()[0].total, 0);
}

void TestPosMainController::callerLookup_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QStringList>("handedOver");
    QTest::newRow("unknown caller") << "01099998888" << QStringList{};
    // A known caller hands over one text: telephone, both address lines, "lat,lon" and a last
    // field, joined by '|'.
    QTest::newRow("known caller") << "01012345678"
                                  << QStringList{QStringLiteral("01012345678|서울 중구 세종대로 110|3층|37.5665,126.9780|0")};
}

void TestPosMainController::callerLookup()
{
    QFETCH(QString, tel);
    QFETCH(QStringList, handedOver);
    m_pos->addMember("01012345678", QStringLiteral("김손님"), QStringLiteral("서울 중구 세종대로 110"), QStringLiteral("3층"),
                     "37.5665", "126.9780");
    QSignalSpy requests(m_room.get(), &PosMainController::deliveryRequested);
    // An unknown caller emits nothing, but the form still keeps the telephone; a name is filled in
    // only for a known member.
    m_room->MemberDataLoad(tel);
    QStringList texts;
    for (const QList<QVariant> &call : requests)
        texts << call.first().toString();
    QCOMPARE(texts, handedOver);
    QCOMPARE(m_room->memberForm().tel, tel);
    QCOMPARE(m_room->memberForm().name.isEmpty(), handedOver.isEmpty());
}

void TestPosMainController::memberSave_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("storedName");
    // Each row starts with one member (300 points). Without a telephone or a latitude nothing is
    // written and the count stays 1. The spaced telephone is trimmed into a new row, giving 2. The
    // known telephone is updated in place and keeps its count of 1.
    QTest::newRow("no telephone") << "" << "37.5" << 1 << "";
    QTest::newRow("no coordinates") << "01055556666" << "" << 1 << "";
    QTest::newRow("new customer") << " 01055556666 " << "37.5" << 2 << "새손님";
    QTest::newRow("known telephone updates") << "01012345678" << "37.5" << 1 << "새손님";
}

void TestPosMainController::memberSave()
{
    QFETCH(QString, tel);
    QFETCH(QString, lat);
    QFETCH(int, members);
    QFETCH(QString, storedName);
    m_pos->addMember("01012345678", QStringLiteral("옛손님"), QStringLiteral("옛주소"), QString(), "37.0", "127.0", 300);
    m_room->setMemberForm(MemberForm{tel, QStringLiteral("새손님"), QStringLiteral("서울 강남구 테헤란로 1"), QStringLiteral("2층"), lat,
                                     QStringLiteral("127.03")});
    m_room->saveMember();
    // Every row expects this registration text, including the two that store nothing.
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("회원정보가 등록되었습니다.")});
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from member where cid='S1'")), members);
    // The form is cleared after each save.
    QVERIFY(m_room->memberForm().tel.isEmpty());
    if (storedName.isEmpty())
        return;
    // The lookup uses the trimmed telephone, so the spaced row finds what was stored.
    const auto rows = m_pos->db.select(QStringLiteral("select * from member where cid='S1' and tel=:tel"), {{"tel", tel.trimmed()}});
    QCOMPARE(rows->size(), 1);
    const QSqlRecord &row = rows->first();
    QCOMPARE(row.value("names").toString(), storedName);
    QCOMPARE(row.value("zip2").toString(), QStringLiteral("2층"));
    QCOMPARE(row.value("gps_lat").toString(), QStringLiteral("37.5"));
    // An update leaves the existing 300 points; a new member starts at 0.
    QCOMPARE(row.value("point").toInt(), tel == QLatin1String("01012345678") ? 300 : 0); // points are kept
}

void TestPosMainController::addressPickIsLocated_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("message");
    // The found answer repeats the address, and its latitude 37.56 goes into the form without a
    // box. An answer with an empty address leaves the latitude empty and shows a message.
    QTest::newRow("found") << geocodeAnswer(QStringLiteral("서울 중구 세종대로 110"), "37.56", "126.97") << "37.56" << "";
    QTest::newRow("not exact") << geocodeAnswer(QString(), "1", "2") << "" << "주소가 정확하지 않습니다.";
}

void TestPosMainController::addressPickIsLocated()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, lat);
    QFETCH(QString, message);
    // The canned body is returned for any URL, and each requested URL is recorded.
    m_pos->http.body = answer;
    m_room->addressPicked(qx::orderdesk::AddressPick{QStringLiteral("서울 중구 세종대로 110"), QStringLiteral("시청")});
    // Both address lines come from the pick, whatever the geocoding answer.
    QCOMPARE(m_room->memberForm().addr1, QStringLiteral("서울 중구 세종대로 110"));
    QCOMPARE(m_room->memberForm().addr2, QStringLiteral("시청"));
    QCOMPARE(m_room->memberForm().lat, lat);
    QCOMPARE(m_pos->messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(m_pos->http.urls.size(), 1);
    // Exactly one request is made, to the address-to-coordinate path.
    QVERIFY(m_pos->http.urls.first().path().endsWith(QLatin1String("/local/geo/addr2coord")));
}

void TestPosMainController::dayClosing_data()
{
    QTest::addColumn<QVariantMap>("line"); // an order line left, if any
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("closed");
    const QString refused = QStringLiteral("아직 정산되지 않거나 그릇 회수가 되지 않는 주문이 남아 있습니다.");
    const QString question = QStringLiteral("정말로 마감처리를 하시겠습니까?");
    // An unpaid line, or a paid line whose dishes are still out, refuses before any question is
    // asked. Dishes of a cancelled sale (order_status 2) do not block the closing.
    QTest::newRow("open line") << QVariantMap{{"order_status", 0}} << qx::mrOk << QStringList{refused} << 0;
    QTest::newRow("dishes not collected") << QVariantMap{{"order_status", 1}, {"bowl_yn", 1}} << qx::mrOk << QStringList{refused} << 0;
    QTest::newRow("dishes of a cancelled sale") << QVariantMap{{"order_status", 2}, {"bowl_yn", 1}} << qx::mrOk
                                                << QStringList{question, QStringLiteral("마감처리 되었습니다.")} << 2;
    // With no line left, the question is asked; answering Cancel closes nothing, while answering
    // OK closes both of S1's sales.
    QTest::newRow("answered no") << QVariantMap{} << qx::mrCancel << QStringList{question} << 0;
    QTest::newRow("closed") << QVariantMap{} << qx::mrOk << QStringList{question, QStringLiteral("마감처리 되었습니다.")} << 2;
}

void TestPosMainController::dayClosing()
{
    QFETCH(QVariantMap, line);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, closed);
    if (!line.isEmpty())
        m_pos->addLine(1, 0, QStringLiteral("비빔밥"), 9000, line);
    // Two S1 rows and one S2 row, so a count of 2 shows that only the session's store is closed.
    for (const char *store : {"S1", "S1", "S2"})
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into order_sale (cid, tot_price, work_finish_chk) values (:cid, 100, 0)"),
                                 {{"cid", store}}));
    // The answer is queued before closeDay, so the confirm box is answered from the script.
    m_pos->presenter.answers << answer;
    m_room->closeDay();
    QCOMPARE(m_pos->messages(), messages);
    // A sale counts as closed only if it has both the flag and a non-empty work_finish_date.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_sale where work_finish_chk=1 and work_finish_date <> ''")), closed);
}

// The person reads a sentence; the driver's own reason travels with it.
void TestPosMainController::failedReadKeepsTheDriversReason()
{
    QVERIFY(m_pos->db.DBConnect());
    QSqlQuery drop(m_pos->db.connection());
    // Dropping the table over the fixture's own connection makes the read in FormShow fail on
    // either backend.
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE set_table")));
    m_room->FormShow();
    QCOMPARE(m_pos->messages().first(), ReadFailedText);
    const qx::pos::PosNotice &first = m_pos->notices.notices.first();
    QCOMPARE(first.kind, qx::MessageKind::Error);
    QVERIFY(!first.cause.isEmpty());
    // The cause keeps the driver's text, which names the missing table; the match ignores case.
    QVERIFY(first.cause.contains(QLatin1String("set_table"), Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(TestPosMainController)
#include "test_pos_main_controller.moc"
