// The agency main window's controller against the real middleware: work
// day, operating hours, balance, store line and choice, riders on duty,
// server clock, timers' duties, pages and the password check.
#include "agency_fixture.h"
#include "tests/support/recording_seams.h"

#include "agency/agency_main.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace qx::agency;

// The clock setter and sound player below record what they are asked to do. Start-up and mute
// tests check their lists rather than the host.
class TestAgencyMain : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;
    RecordingClockSetter m_clockSetter;
    RecordingSoundPlayer m_player;
    // Built in init over the player and the fixture's user settings. cleanup resets it before the
    // fixture it refers to.
    std::unique_ptr<qx::ProgramSounds> m_sounds;

    // The controller and its board are both shown through the fixture, as the real window would
    // do.
    std::unique_ptr<AgencyMain> desk(AgencySession session)
    {
        auto main = std::make_unique<AgencyMain>(session, f->context.requests, f->web, m_clockSetter, *m_sounds,
                                                 f->settings(), f->confirmer);
        AgencyFixture::present(*main);
        AgencyFixture::present(main->board());
        return main;
    }
    std::unique_ptr<AgencyMain> desk() { return desk(f->session()); }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
        m_clockSetter.calls.clear();
        m_player.played.clear();
        m_sounds = std::make_unique<qx::ProgramSounds>(m_player, f->context.userSet);
        // Sound starts unmuted in every test, so only setMuted can silence the player.
        f->context.userSet.MuteSound = QStringLiteral("0");
    }
    void cleanup()
    {
        m_sounds.reset();
        f.reset();
    }

    // Each row gives the opening and closing hours, the current time, and the expected work-day
    // start, end and open flag. With 22 to 06 at 03:00 the day began yesterday and is still open.
    // With 09 to 21 at 08:00, the shop has not yet opened, so the work day is yesterday's and
    // closed.
    void workDayAcrossMidnight_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("open_");
        const QDate today(2026, 12, 13);
        QTest::newRow("22-06 at 03:00") << "22" << "06" << QDateTime(today, QTime(3, 0)) << today.addDays(-1) << today
                                        << true;
        QTest::newRow("22-06 at 12:00") << "22" << "06" << QDateTime(today, QTime(12, 0)) << today.addDays(-1)
                                        << today << false;
        QTest::newRow("09-02 at 12:00") << "09" << "02" << QDateTime(today, QTime(12, 0)) << today
                                        << today.addDays(1) << true;
        QTest::newRow("09-21 at 08:00") << "09" << "21" << QDateTime(today, QTime(8, 0)) << today.addDays(-1)
                                        << today.addDays(-1) << false;
    }
    void workDayAcrossMidnight()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QDateTime, now);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, open_);
        // The hours are stored for agency ag01, the fixture session's agency, before the desk is
        // built.
        QVERIFY(f->exec(QStringLiteral("UPDATE C_ENTERPRISE SET OPERATING_HOUR = '%1', OPERATING_EHOUR = '%2' "
                                       "WHERE COMID = 'ag01'").arg(open, close)));
        f->clock.set(now);
        auto m = desk();
        // The open flag is checked before proc_SetWorktime, so it must come from the hours and the
        // clock alone.
        QCOMPARE(m->func_OperatingHour(), open_);
        m->proc_SetWorktime();
        QCOMPARE(m->board().startDate(), start);
        QCOMPARE(m->board().endDate(), end);
        // The work date is the start date written as yyyy-MM-dd.
        QCOMPARE(m->board().workDate(), start.toString("yyyy-MM-dd"));
        QCOMPARE(m->openHour(), open);
        QCOMPARE(m->closeHour(), close);
    }

    void balanceOfTheAgency()
    {
        auto m = desk();
        m->loadBalance();
        // The balance is shown with thousands separators. An agency the database lacks reads as 0
        // rather than failing.
        QCOMPARE(m->balanceText(), "1,234,500");
        AgencySession stranger = f->session();
        stranger.loginId = QStringLiteral("nobody");
        f->live->signIn(true, stranger.loginId); // the session of an agency the database lacks
        auto other = desk(stranger);
        other->loadBalance();
        QCOMPARE(other->balanceText(), "0");
    }

    void storeLineCountsThisMonthsCalls()
    {
        f->addOrder(4, 5);
        f->addOrder(8, 5);
        // Of the three orders in ORDERS, the cancelled one is not counted. With the archived order
        // from this month, three calls are used, and the archived order from the month before is
        // left out.
        f->addOrder(9, 5); // cancelled calls do not count
        QVERIFY(f->exec("INSERT INTO ORDERS_OLD (UID, WDATE, STORE_ID, AGENCY_ID, ORDER_STATE) VALUES (500, "
                        "'2026-12-01 10:00:00', 'st01', 'ag01', 8)"));
        QVERIFY(f->exec("INSERT INTO ORDERS_OLD (UID, WDATE, STORE_ID, AGENCY_ID, ORDER_STATE) VALUES (501, "
                        "'2026-11-30 10:00:00', 'st01', 'ag01', 8)"));
        QVERIFY(f->exec("UPDATE C_COMPANY SET EDATE = '2027-06-30' WHERE COMID = 'st01'"));
        auto m = desk();
        QSignalSpy changed(m.get(), &AgencyMain::storeInfoChanged);
        m->StoreInfo(QStringLiteral("김밥천국"), QStringLiteral("st01"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m->storeInfoText(),
                 "[김밥천국] 종료일 : 2027-06-30, 선입금 잔액 : 50000, 계약콜수 : 300, 사용콜수 : 3, 남은콜수 : 297");
        // A store the database lacks is outside the agency's circle: the
        // middleware refuses it before it runs (its own tests cover that).
        m->StoreInfo(QStringLiteral("역삼 짜장명가"), QStringLiteral("st02"));
        QVERIFY(m->storeInfoText().startsWith(QStringLiteral("[역삼 짜장명가] 종료일 : ")));
        m->StoreInfo(QStringLiteral("x"), QString());
        // Only the first two calls emitted storeInfoChanged; the empty store ID emits nothing.
        QCOMPARE(changed.size(), 2); // an empty store ID does nothing
    }

    void storesAndRidersOnDuty()
    {
        QVERIFY(f->exec("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('r3', '박기사', 'ag01')"));
        // r1 has only a WTYPE 1 row. r3 also has a WTYPE 2 row, and only r1 is counted, so the
        // later type takes r3 off duty.
        QVERIFY(f->exec("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r1', 'ag01', '1')"));
        QVERIFY(f->exec("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r3', 'ag01', '1')"));
        QVERIFY(f->exec("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('r3', 'ag01', '2')"));
        auto m = desk();
        m->loadStores();
        QCOMPARE(m->stores().size(), 2);
        // Stores come sorted by name.
        QCOMPARE(m->stores().first().name, "김밥천국"); // by name
        QCOMPARE(m->stores().last().comId, "st02");
        m->countRidersOnDuty();
        QCOMPARE(m->ridersPane(), "출근기사수:1");
        const QList<DutyRider> riders = m->ridersOnDuty();
        QCOMPARE(riders.size(), 1);
        QCOMPARE(riders.first().name, "김기사");
        QCOMPARE(riders.first().id, "r1");
    }

    void startUpSetsTheClockAndLoadsTheBoard()
    {
        f->addOrder(4, 2);
        auto m = desk();
        // Initialization only starts a timer. The work happens when it fires, which the test
        // triggers directly.
        m->Proc_Initialization();
        QVERIFY(m->initializationTimer().isActive());
        m->tmr_InitializationTimer();
        // A single clock call, from the server's time, comes before the board load, the popup's
        // accept state and the balance.
        QCOMPARE(m_clockSetter.calls.size(), 1);
        QCOMPARE(m->board().rows().size(), 1);
        QCOMPARE(m->popup().acceptState(), 4); // ONLINE_ACCEPT of the session
        QCOMPARE(m->balanceText(), "1,234,500");
    }

    void unreadableServerTimeLeavesTheClockAndStillStarts()
    {
        auto m = desk();
        f->live->stop();
        QSignalSpy status(m.get(), &AgencyMain::statusMessage);
        // With the middleware stopped, the server time cannot be read. The clock is left alone,
        // one status message is emitted, and the board keeps its timer so it can try again.
        m->tmr_InitializationTimer();
        QVERIFY(m_clockSetter.calls.isEmpty());
        QCOMPARE(status.size(), 1);
        QCOMPARE(m->board().rows().size(), 0);
        QVERIFY(m->board().searchTimer().isActive()); // the board goes on ticking and retries
    }

    void refreshTicksReloadBalanceAndWorkDay()
    {
        auto m = desk();
        m->Proc_Initialization();
        QSignalSpy balance(m.get(), &AgencyMain::balanceChanged);
        QSignalSpy workDay(m.get(), &AgencyMain::workDayChanged);
        for (int tick = 1; tick <= 20; ++tick)
            m->tmr_SearchTimer();
        QCOMPARE(balance.size(), 2);
        QCOMPARE(workDay.size(), 1);
        QCOMPARE(m->tickCount(), 0);
    }

    void pastStartDateIsRefused()
    {
        auto m = desk();
        m->Proc_Initialization();
        m->board().setStartDate(f->now.date().addDays(-40));
        // A start date 40 days back is refused with a message and reset to today.
        m->startDateLeft();
        QCOMPARE(f->boxes.shown.last().text, "과거건은 과거내역에서 조회하세요");
        QCOMPARE(m->board().startDate(), f->now.date());
    }

    // Company management opens a different page for agency types 2 and 3, and no page at all for
    // type 1.
    void menuPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("agencyType");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("path");
        QTest::newRow("tariff") << int(MenuPage::Tariff) << "2" << "지역별 수수료 설정" << "/sys_tariff.php";
        QTest::newRow("drivers") << int(MenuPage::Drivers) << "2" << "기사관리" << "/c_driver_list.php";
        QTest::newRow("companies, type 2") << int(MenuPage::Companies) << "2" << "회사관리" << "/c_enterprise_list.php";
        QTest::newRow("companies, type 3") << int(MenuPage::Companies) << "3" << "회사관리" << "/c_enterprise2_list.php";
        QTest::newRow("companies, type 1") << int(MenuPage::Companies) << "1" << "회사관리" << "";
        QTest::newRow("store settlement") << int(MenuPage::StoreSettlement) << "2" << "업소정산"
                                          << "/calculate_company_list.php";
        QTest::newRow("call fee") << int(MenuPage::CallFeeRequest) << "2" << "충전금요청(본사)" << "/money_request_list.php";
        QTest::newRow("deposits") << int(MenuPage::StoreDeposit) << "2" << "충전금확인(상점입금)"
                                  << "/money_request2_list.php";
        QTest::newRow("destinations") << int(MenuPage::Destinations) << "2" << "자주사용하는 목적지 관리"
                                      << "/c_area_addr.php";
        QTest::newRow("all notice") << int(MenuPage::AllNotice) << "2" << "본사 공지사항" << "/notice_list3.php";
    }
    void menuPages()
    {
        QFETCH(int, page);
        QFETCH(QString, agencyType);
        QFETCH(QString, caption);
        QFETCH(QString, path);
        AgencySession session = f->session();
        session.agencyType = agencyType;
        // The login ID contains & and = so the test can check it is encoded as one adm_id value,
        // not split into an extra x item.
        session.loginId = QStringLiteral("ag01&x=1");
        auto m = desk(session);
        const PageWindow window = m->pageFor(MenuPage(page));
        QCOMPARE(window.caption, caption);
        if (path.isEmpty()) {
            QVERIFY(window.url.isEmpty());
            return;
        }
        QCOMPARE(window.url.host(), "web.test");
        QCOMPARE(window.url.path(), path);
        const QUrlQuery query(window.url);
        QCOMPARE(query.queryItemValue("adm_id", QUrl::FullyDecoded), "ag01&x=1");
        QCOMPARE(query.queryItemValue("adm_ctype"), agencyType);
        QVERIFY(!query.hasQueryItem("x"));
    }

    void lockedEntriesAndThePassword()
    {
        QList<QString> locked;
        for (const MenuEntry &entry : menuEntries())
            if (entry.locked)
                locked << QString::fromUtf8(entry.caption);
        // Exactly these three menu entries sit behind the password, in menu order.
        QCOMPARE(locked, (QList<QString>{"기사관리", "상점관리", "상점 충전금 확인"}));
        auto m = desk();
        QVERIFY(m->passwordMatches("pw01"));
        QVERIFY(!m->passwordMatches("pw0"));
    }

    void delayStatePost()
    {
        auto m = desk();
        // Delay state 2 is posted as delayType=3, with the agency's ID.
        m->postDelayState(2);
        QCOMPARE(f->web.posts.size(), 1);
        QCOMPARE(f->web.posts.first().url.path(), "/_delaychk.php");
        QCOMPARE(f->web.posts.first().form, QByteArray("delayType=3&adm_id=ag01"));
    }

    void muteSilencesTheBoard()
    {
        const int uid = f->addOrder(5, 2, "RIDER_ID = 'r1'");
        auto m = desk();
        m->Proc_Initialization();
        m->tmr_InitializationTimer();
        // The muted search tick still records the change to state 6. After unmuting, the change to
        // 8 arrives through pressAll's filter reload, which is silent, so only the new order 90
        // sounds.
        m->setMuted(true);
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 6 WHERE UID = %1").arg(uid)));
        m->tmr_SearchTimer();
        m->setMuted(false);
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 8 WHERE UID = %1").arg(uid)));
        m->board().pressAll();
        QVERIFY(f->exec(QStringLiteral("INSERT INTO ORDERS (UID, WDATE, STORE_ID, AGENCY_ID, ORDER_STATE) VALUES "
                                       "(90, '%1', 'st01', 'ag01', 4)").arg(f->at(0))));
        m->tmr_SearchTimer();
        // QTRY_COMPARE keeps processing events until the list matches or a timeout ends the wait,
        // so a sound played later through the event loop is still caught.
        QTRY_COMPARE(m_player.played, (QList<int>{8}));
    }
};

QTEST_GUILESS_MAIN(TestAgencyMain)
#include "test_agency_main.moc"
