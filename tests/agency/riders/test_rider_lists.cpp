// The dispatch overview and the rider search against the real middleware.
#include "agency_fixture.h"

#include "agency/agency_main.h"
#include "agency/riders/rider_find.h"
#include "agency/riders/rider_overview.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QTest>

using namespace qx::agency;

namespace {
// Lets AgencyMain make its sounds without playing anything.
class SilentPlayer : public qx::SoundPlayer {
public:
    void play(int) override {}
};

// Rider ids in panel order.
QStringList ids(const QList<RiderPanel> &panels)
{
    QStringList list;
    for (const RiderPanel &p : panels)
        list << p.riderId;
    return list;
}
} // namespace

class TestRiderLists : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;

    // Adds a rider of ag01; the phone is left empty unless given.
    void addRider(const QString &id, const QString &name, const QString &tel = {})
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE, D_TEL) VALUES ('%1', '%2', 'ag01', '%3')")
                            .arg(id, name, tel)));
    }
    // A GOTOWORK row at the server's own time.
    void clock(const QString &id, const QString &type)
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('%1', 'ag01', '%2')").arg(id, type)));
    }
    // Returns an empty panel when the rider is not shown.
    RiderPanel panelOf(const QList<RiderPanel> &panels, const QString &id)
    {
        for (const RiderPanel &p : panels)
            if (p.riderId == id)
                return p;
        return {};
    }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
    }
    void cleanup() { f.reset(); }

    void panelsSitFourToARow_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("geometry");
        // Panels are 281 by 241 and sit on a grid 285 wide and 250 high. Index 3 sits at x 855 (3
        // × 285), index 4 opens row two at y 250, and index 8 opens row three at y 500.
        QTest::newRow("first") << 0 << QRect(0, 0, 281, 241);
        QTest::newRow("fourth") << 3 << QRect(855, 0, 281, 241);
        QTest::newRow("fifth starts row two") << 4 << QRect(0, 250, 281, 241);
        QTest::newRow("ninth alone on row three") << 8 << QRect(0, 500, 281, 241);
    }
    void panelsSitFourToARow()
    {
        QFETCH(int, index);
        QFETCH(QRect, geometry);
        QCOMPARE(RiderOverview::panelGeometry(index), geometry);
    }

    void overviewListsEveryRiderNewestFirst()
    {
        // n3 to n9 are seven riders. With r1 that makes eight ag01 panels, the last added first
        // and r1 last.
        for (int i = 3; i <= 9; ++i)
            addRider(QStringLiteral("n%1").arg(i), QStringLiteral("기사%1").arg(i));
        RiderOverview overview(f->session(), f->context.requests);
        const QList<RiderPanel> panels = overview.load(f->now.date(), f->now.date());
        QCOMPARE(panels.size(), 8); // r1 and seven more of ag01; r2 belongs to ag02
        QCOMPARE(ids(panels).first(), QStringLiteral("n9"));
        QCOMPARE(ids(panels).last(), QStringLiteral("r1"));
    }

    void panelShowsHeaderStateAndTheDaysOrders()
    {
        addRider(QStringLiteral("r5"), QStringLiteral("최기사"), QStringLiteral("01055556666"));
        clock(QStringLiteral("r5"), QStringLiteral("1"));
        // Three orders for r5: a finished order in state 8, an order in state 6, and an order in
        // state 5 whose store has no row.
        f->addOrder(8, 40, QStringLiteral("RIDER_ID = 'r5', START_CUSTOM_ADDR = '역삼로 1', START_CUSTOM_ADDR2 = '1층', "
                                          "ARRIVE_CUSTOM_ADDR2 = '101호', OPERATE_TIME = '2026-12-13 11:21:00', "
                                          "FINISH_TIME = '2026-12-13 11:50:00'"));
        f->addOrder(6, 10, QStringLiteral("RIDER_ID = 'r5', OPERATE_TIME = '2026-12-13 11:52:00', "
                                          "FINISH_TIME = '2026-12-13 11:59:00'"));
        f->addOrder(5, 5, QStringLiteral("RIDER_ID = 'r5', STORE_ID = 'gone'")); // no store row: not listed
        RiderOverview overview(f->session(), f->context.requests);
        const RiderPanel panel = panelOf(overview.load(f->now.date(), f->now.date()), QStringLiteral("r5"));
        QCOMPARE(panel.info, QStringLiteral("01055556666/최기사"));
        QCOMPARE(panel.state, QStringLiteral("출근"));
        // The count is 1 even though two orders are listed below it.
        QCOMPARE(panel.orderCount, QStringLiteral("1"));
        QCOMPARE(panel.orders.size(), 2);
        // The newer order comes first and shows its dispatch time. The finished order shows its
        // finish time, and each address is joined to its second line with a space.
        QCOMPARE(panel.orders[0].state, QStringLiteral("진행"));
        QCOMPARE(panel.orders[0].time, QStringLiteral("11:52")); // dispatch time below state 8
        QCOMPARE(panel.orders[1].state, QStringLiteral("종료"));
        QCOMPARE(panel.orders[1].time, QStringLiteral("11:50")); // finish time from state 8
        QCOMPARE(panel.orders[1].start, QStringLiteral("역삼로 1 1층"));
        QCOMPARE(panel.orders[1].arrive, QStringLiteral("서울 강남구 역삼동 12 101호"));
    }

    void riderWithoutAttendanceHasNoStateAndNoMenuEntry()
    {
        addRider(QStringLiteral("r6"), QStringLiteral("정기사"));
        // Only r1 clocks in. r6 has no attendance, so its state is empty, and its info starts with
        // "/" because its phone is empty.
        clock(QStringLiteral("r1"), QStringLiteral("1"));
        RiderOverview overview(f->session(), f->context.requests);
        const QList<RiderPanel> panels = overview.load(f->now.date(), f->now.date());
        QCOMPARE(panelOf(panels, QStringLiteral("r6")).state, QString());
        QCOMPARE(panelOf(panels, QStringLiteral("r6")).info, QStringLiteral("/정기사"));
        QCOMPARE(panelOf(panels, QStringLiteral("r1")).state, QStringLiteral("출근"));

        SilentPlayer player;
        qx::ProgramSounds sounds(player, f->context.userSet);
        qx::NoClockSetter clockSetter;
        // AgencyMain is built with the same seams as in the desk window. Its on-duty list holds
        // only r1.
        AgencyMain main(f->session(), f->context.requests, f->web, clockSetter, sounds, f->settings(), f->confirmer);
        QStringList menu;
        for (const DutyRider &rider : main.ridersOnDuty())
            menu << rider.id;
        QCOMPARE(menu, QStringList{QStringLiteral("r1")});
    }

    void clockedOutRiderShowsOffDuty()
    {
        clock(QStringLiteral("r1"), QStringLiteral("1"));
        // A clock-in and then a clock-out on the same day shows the rider as off duty.
        clock(QStringLiteral("r1"), QStringLiteral("2"));
        RiderOverview overview(f->session(), f->context.requests);
        QCOMPARE(panelOf(overview.load(f->now.date(), f->now.date()), QStringLiteral("r1")).state, QStringLiteral("퇴근"));
    }

    void stateNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Codes 1 to 10 have names. 0, 11 and text that is not a number give an empty name.
        QTest::newRow("1") << "1" << "대기";
        QTest::newRow("5") << "5" << "배차";
        QTest::newRow("8 ends") << "8" << "종료";
        QTest::newRow("10") << "10" << "문의";
        QTest::newRow("0") << "0" << "";
        QTest::newRow("11") << "11" << "";
        QTest::newRow("text") << "x" << "";
    }
    void stateNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(RiderOverview::stateName(code), name);
    }

    void searchMatchesExactly_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        // Searching covers ag01 riders only and matches the id, the whole name or the phone
        // exactly. The keyword with a quote matches nothing, because it is compared as plain text.
        QTest::newRow("empty lists every rider") << "" << QStringList{"r1", "r7"};
        QTest::newRow("by id") << "r7" << QStringList{"r7"};
        QTest::newRow("by whole name") << "한지민" << QStringList{"r7"};
        QTest::newRow("part of a name finds nothing") << "한지" << QStringList{};
        QTest::newRow("by phone") << "01077778888" << QStringList{"r7"};
        QTest::newRow("other agency's rider") << "r2" << QStringList{};
        QTest::newRow("a quote is only text") << "r7' OR '1'='1" << QStringList{};
    }
    void searchMatchesExactly()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        addRider(QStringLiteral("r7"), QStringLiteral("한지민"), QStringLiteral("01077778888"));
        RiderFind finder(f->session(), f->context.requests);
        QStringList result;
        for (const FoundRider &rider : finder.search(keyword))
            result << rider.id;
        QCOMPARE(result, found);
    }

    void searchRowCarriesAgencyAndFormattedPhoneAndIsChosen()
    {
        addRider(QStringLiteral("r7"), QStringLiteral("한지민"), QStringLiteral("01077778888"));
        RiderFind finder(f->session(), f->context.requests);
        const QList<FoundRider> rows = finder.search(QStringLiteral("r7"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].company, QStringLiteral("강남대리점"));
        // The company is the agency's name and the phone is split with dashes. choose copies the
        // rider's id and name into the finder.
        QCOMPARE(rows[0].tel, QStringLiteral("010-7777-8888"));
        finder.choose(rows[0]);
        QCOMPARE(finder.id(), QStringLiteral("r7"));
        QCOMPARE(finder.name(), QStringLiteral("한지민"));
    }
};

QTEST_GUILESS_MAIN(TestRiderLists)
#include "test_rider_lists.moc"
