// Acceptance gate, call quota, charge, agency load state and surcharges of
// the store main window, against the real middleware and a web server stub.
#include "store_seams.h"
#include "store_fixture.h"


#include "core/session.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qx::store;

namespace {

// Expected load-state colours, compared by exact RGB: Green for the smooth state, Blue for
// delayed, Red for overloaded, and Gray for the dimmed half of a blink, as blink() and the
// loadState rows use them.
const QColor Green(0x00, 0x80, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Gray(0x80, 0x80, 0x80);

// Builds a time on the same day the fixture's clock starts on, so rows made with it count as
// today's orders and stay within the current month; the minute defaults to 0.
QDateTime onJune15(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, 15), QTime(hour, minute));
}

} // namespace

// Each test function, and each data row, gets a fresh fixture and a fresh set of gates from
// init(), so database rows, session fields, recorded sounds and shown boxes never carry over from
// one row to the next.
class TestBusinessChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    // Built only after logIn(), because RecordedGates reads the context's session user, token,
    // user settings and deployment settings when it is constructed.
    std::unique_ptr<RecordedGates> gates;

    // Processes pending events before reading the recording, so a sound that reaches the player
    // through the event loop after the last check is included in the list.
    QList<int> playedSounds()
    {
        QCoreApplication::processEvents();
        return gates->player.played;
    }

private slots:
    // The order matters: start the fixture (the macro skips or fails and returns), log in so the
    // session is filled, build the gates from that logged-in context, and only then clear the
    // boxes so a test sees only the boxes its own calls show.
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QX_START_STORE_FIXTURE(*fixture);
        QVERIFY(fixture->logIn());
        gates = std::make_unique<RecordedGates>(fixture->context);
        // Drops any boxes shown while starting and logging in.
        fixture->boxes.shown.clear();
    }
    // The gates are built from the fixture's context, so they are destroyed first, the reverse of
    // the order init() made them in.
    void cleanup()
    {
        gates.reset();
        fixture.reset();
    }

    // The seeded agency's first range runs from 09 to 02 and the second is 00 to 00. The range
    // wraps past midnight, so 01:00 is open; 02:00 is closed, so the end hour itself is excluded;
    // 08:59 is closed because opening is at 09.
    void operatingHours_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("open");
        QTest::newRow("01:00, after midnight") << onJune15(1) << true;
        QTest::newRow("02:00, closing") << onJune15(2) << false;
        QTest::newRow("08:59, before opening") << onJune15(8, 59) << false;
        QTest::newRow("12:00") << onJune15(12) << true;
    }
    // Besides the open/closed answer, this checks the four hour fields the check writes into the
    // session user, so the hours are known to come from the agency row.
    void operatingHours()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, open);
        fixture->clock.set(now);
        QCOMPARE(gates->checks.func_OperatingHour(), open);
        QCOMPARE(fixture->context.session.user.AgencyOperatingSHour, QStringLiteral("09"));
        QCOMPARE(fixture->context.session.user.AgencyOperatingEHour, QStringLiteral("02"));
        QCOMPARE(fixture->context.session.user.AgencyOperatingSHour2, QStringLiteral("00"));
        QCOMPARE(fixture->context.session.user.AgencyOperatingEHour2, QStringLiteral("00"));
    }

    // addAgency rewrites the agency row with all four hour columns empty. The test expects the
    // check to read the empty columns back as "00" and to answer closed.
    void emptyOperatingHoursCountAsClosed()
    {
        QVERIFY(fixture->addAgency({{"OPERATING_HOUR", ""}, {"OPERATING_EHOUR", ""}, {"OPERATING_HOUR2", ""},
                                    {"OPERATING_EHOUR2", ""}}));
        QVERIFY(!gates->checks.func_OperatingHour());
        QCOMPARE(fixture->context.session.user.AgencyOperatingSHour, QStringLiteral("00"));
        QCOMPARE(fixture->context.session.user.AgencyOperatingEHour2, QStringLiteral("00"));
    }

    // The store's quota is 100. Live and archived orders both count, and the gauge reads "used /
    // quota". The limit is inclusive: 60 + 40 = 100 still allows calls (1), while 61 + 40 = 101
    // refuses them (0).
    void callQuota_data()
    {
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("archived");
        QTest::addColumn<int>("callOk");
        QTest::addColumn<QString>("gauge");
        QTest::newRow("below the quota") << 3 << 0 << 1 << "3 / 100";
        QTest::newRow("equal to the quota") << 60 << 40 << 1 << "100 / 100";
        QTest::newRow("over the quota") << 61 << 40 << 0 << "101 / 100";
    }
    // func_Callcount returns the same value it stores in CallOK; it also fills CallCount,
    // CallUseCount and the call-count gauge text.
    void callQuota()
    {
        QFETCH(int, live);
        QFETCH(int, archived);
        QFETCH(int, callOk);
        QFETCH(QString, gauge);
        // State-4 orders created today go into the live table, and state-8 orders from earlier in
        // the month go into the archive; both fall inside the counting window.
        QVERIFY(fixture->addOrders(live, 4, onJune15(10)));
        QVERIFY(fixture->addOrders(archived, 8, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), true));
        QCOMPARE(gates->checks.func_Callcount(StoreFixture::Store), callOk);
        QCOMPARE(fixture->context.session.user.CallCount, 100);
        QCOMPARE(fixture->context.session.user.CallUseCount, live + archived);
        QCOMPARE(fixture->context.session.user.CallOK, callOk);
        QCOMPARE(gates->checks.gauges().lb_CallCount.text, gauge);
    }

    // Only this month's orders that are not cancelled count. The 2 state-4 orders count. The 5
    // state-9 orders are excluded, and so are the 7 live and 1 archived orders from the last hour
    // of the previous month. That leaves 2.
    void callQuotaCountsThisMonthWithoutCancelled()
    {
        QVERIFY(fixture->addOrders(2, 4, onJune15(10)));
        QVERIFY(fixture->addOrders(5, 9, onJune15(10)));                                   // cancelled
        QVERIFY(fixture->addOrders(7, 8, QDateTime(QDate(2024, 5, 31), QTime(23, 0))));   // last month
        QVERIFY(fixture->addOrders(1, 8, QDateTime(QDate(2024, 5, 31), QTime(23, 0)), true));
        gates->checks.func_Callcount(StoreFixture::Store);
        QCOMPARE(fixture->context.session.user.CallUseCount, 2);
    }

    // With SDATECHK set to "1", counting starts at the store's SDATE instead of the month start.
    // The 2 live orders from today and the 3 archived orders one minute after SDATE begins count,
    // giving 5. The 4 orders one minute before it do not.
    void callQuotaCountsFromContractStart()
    {
        QVERIFY(fixture->addStore({{"SDATECHK", "1"}, {"SDATE", "2024-05-20"}}));
        QVERIFY(fixture->addOrders(2, 4, onJune15(10)));
        QVERIFY(fixture->addOrders(3, 8, QDateTime(QDate(2024, 5, 20), QTime(0, 1)), true));
        QVERIFY(fixture->addOrders(4, 8, QDateTime(QDate(2024, 5, 19), QTime(23, 59))));
        gates->checks.func_Callcount(StoreFixture::Store);
        QCOMPARE(fixture->context.session.user.CallUseCount, 5);
    }

    // The session is signed in as a store id the database does not have. The check then answers 0,
    // leaves quota and use at 0, and the gauge reads "0 / 0".
    void unknownStoreHasNoCalls()
    {
        fixture->live->signIn(false, QStringLiteral("nobody")); // the session of a store the database lacks
        QCOMPARE(gates->checks.func_Callcount(QStringLiteral("nobody")), 0);
        QCOMPARE(fixture->context.session.user.CallCount, 0);
        QCOMPARE(fixture->context.session.user.CallUseCount, 0);
        QCOMPARE(gates->checks.gauges().lb_CallCount.text, QStringLiteral("0 / 0"));
    }

    // The store's PRICE becomes RemainPrice as a double. The cash gauge groups thousands: 1234567
    // shows as "1,234,567".
    void remainingCharge()
    {
        QVERIFY(fixture->addStore({{"PRICE", 1234567}}));
        gates->checks.proc_RemainPay();
        QCOMPARE(fixture->context.session.user.RemainPrice, 1234567.0);
        QCOMPARE(gates->checks.gauges().lb_CompanyCash.text, QStringLiteral("1,234,567"));
    }

    // The warning appears only while the charge is below ten calls' worth, and it shows the whole
    // calls left. 30000 / 3000 is exactly ten, so no warning. 29999 / 3000 = 9.99 shows 9, 4000 /
    // 3000 shows 1, and 0 shows 0. A fee of 0 gives no warning at all.
    void lowChargeWarnsWithTheCallsLeft_data()
    {
        QTest::addColumn<double>("charge");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("callsLeft"); // empty: no warning
        QTest::newRow("ten calls' worth") << 30000.0 << 3000.0 << "";
        QTest::newRow("just under ten calls") << 29999.0 << 3000.0 << "9콜 남음";
        QTest::newRow("under the gate") << 4000.0 << 3000.0 << "1콜 남음";
        QTest::newRow("nothing left") << 0.0 << 3000.0 << "0콜 남음";
        QTest::newRow("no fee known") << 100.0 << 0.0 << "";
    }
    // Whether the calls-left label is visible follows from whether a text is expected: an empty
    // expected text means hidden.
    void lowChargeWarnsWithTheCallsLeft()
    {
        QFETCH(double, charge);
        QFETCH(double, fee);
        QFETCH(QString, callsLeft);
        QVERIFY(fixture->addStore({{"PRICE", charge}}));
        // The fee is set on the session after the store row is written and before the check runs,
        // so this value is the one the row's expectation was worked out with.
        fixture->context.session.user.DeliveryFee = fee;
        gates->checks.proc_RemainPay();
        const StoreGauges &gauges = gates->checks.gauges();
        QCOMPARE(gauges.lb_CallsLeft.visible, !callsLeft.isEmpty());
        QCOMPARE(gauges.lb_CallsLeft.text, callsLeft);
        QCOMPARE(gauges.lb_CompanyCash.color == QColor(0xFF, 0x00, 0x00), callsLeft.isEmpty());
    }

    // Each row breaks exactly one condition, so the refusal shows which check caught it. 03:00
    // falls outside 09 to 02. 101 orders exceed the quota of 100. A charge of 4999 is one under
    // 5000, which passes. An address of only spaces counts as blank.
    void gate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("charge");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("address");
        QTest::addColumn<GateRefusal>("refusal");
        QTest::newRow("passes") << onJune15(12) << 5000 << 0 << "역삼동 1" << GateRefusal::None;
        QTest::newRow("closed") << onJune15(3) << 5000 << 0 << "역삼동 1" << GateRefusal::Closed;
        QTest::newRow("quota used up") << onJune15(12) << 5000 << 101 << "역삼동 1" << GateRefusal::NoCallsLeft;
        QTest::newRow("charge 4999") << onJune15(12) << 4999 << 0 << "역삼동 1" << GateRefusal::NoCharge;
        QTest::newRow("blank address") << onJune15(12) << 5000 << 0 << "   " << GateRefusal::NoAddress;
    }
    // The clock is moved before the rows are written so the orders land on the row's day. Then
    // checkAcceptance returns the first refusal it finds, or None.
    void gate()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, charge);
        QFETCH(int, orders);
        QFETCH(QString, address);
        QFETCH(GateRefusal, refusal);
        fixture->clock.set(now);
        QVERIFY(fixture->addStore({{"PRICE", charge}}));
        QVERIFY(fixture->addOrders(orders, 4, onJune15(10)));
        QCOMPARE(gates->checks.checkAcceptance(address), refusal);
    }

    // With the server gone nothing is known but a blank address.
    void gateWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<GateRefusal>("refusal");
        QTest::newRow("address") << "역삼동 1" << GateRefusal::Unanswered;
        QTest::newRow("blank address") << "   " << GateRefusal::NoAddress;
    }
    // The first call, made while the middleware runs, answers None, which proves the setup passes.
    // After stop() a real address gets Unanswered, while a blank address still gets NoAddress, so
    // the blank check is made without the server.
    void gateWithoutAnAnswer()
    {
        QFETCH(QString, address);
        QFETCH(GateRefusal, refusal);
        fixture->clock.set(onJune15(12));
        QCOMPARE(gates->checks.checkAcceptance(QStringLiteral("역삼동 1")), GateRefusal::None);
        fixture->live->stop();
        QCOMPARE(gates->checks.checkAcceptance(address), refusal);
    }

    // At 03:00 the gate refuses as Closed. The static refusalMessage builds its text from the
    // session user's hours, shown as 09:00 and 02:00, and gives an empty string for None.
    void refusalMessages()
    {
        fixture->clock.set(onJune15(3));
        QCOMPARE(gates->checks.checkAcceptance(QStringLiteral("x")), GateRefusal::Closed);
        QCOMPARE(BusinessChecks::refusalMessage(GateRefusal::Closed, fixture->context.session.user),
                 QStringLiteral("배달가능 시간이 종료되었습니다.\n영업시간안내 : 09:00 부터 02:00까지 입니다."));
        QCOMPARE(BusinessChecks::refusalMessage(GateRefusal::None, fixture->context.session.user), QString());
    }

    // Each row is the raw body the web stub answers. "1", "2" and "3" pick the three states, and a
    // body that is not one of them, here "abc", is shown like "1". Only the delayed and overloaded
    // states blink, and each plays its own single sound: 7 for delayed, 6 for overloaded.
    void loadState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("blinking");
        QTest::addColumn<QList<int>>("sounds");
        QTest::newRow("1 smooth") << QByteArray("1") << "원활" << Green << false << QList<int>{};
        QTest::newRow("2 delayed") << QByteArray("2") << "지연" << Blue << true << QList<int>{7};
        QTest::newRow("3 overloaded") << QByteArray("3") << "폭주" << Red << true << QList<int>{6};
        QTest::newRow("abc reads as smooth") << QByteArray("abc") << "원활" << Green << false << QList<int>{};
    }
    // Besides the gauge, this checks the request itself: exactly one form POST per check, to a
    // path that carries the agency id of the seeded agency ("agency01"), with an empty body.
    // gStr_DelayCheck keeps the raw body text, even the unreadable "abc".
    void loadState()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, blinking);
        QFETCH(QList<int>, sounds);
        fixture->web.body = body;
        gates->checks.proc_DelayChk();
        const GaugeLabel &status = gates->checks.gauges().lbDelayStatus;
        QCOMPARE(status.text, text);
        QCOMPARE(status.color, color);
        QCOMPARE(gates->checks.Timer1().isActive(), blinking);
        QCOMPARE(playedSounds(), sounds);
        QCOMPARE(gates->checks.gStr_DelayCheck, QString::fromUtf8(body));

        QCOMPARE(fixture->web.requests.size(), 1);
        const HttpStub::Request &request = fixture->web.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/delayData/delaychk_agency01.html"));
        QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(request.body.isEmpty());
    }

    // A sound plays only when the state changes. 1 → 3 plays 6, a second 3 plays nothing, and 3 →
    // 2 plays 7, so the recording grows from {6} to {6, 7}.
    void overloadSoundPlaysOnceOnChange()
    {
        fixture->web.body = "1";
        gates->checks.proc_DelayChk();
        fixture->web.body = "3";
        gates->checks.proc_DelayChk();
        gates->checks.proc_DelayChk();
        QCOMPARE(playedSounds(), QList<int>{6});
        fixture->web.body = "2";
        gates->checks.proc_DelayChk();
        QCOMPARE(playedSounds(), (QList<int>{6, 7}));
    }

    // After an overloaded state, the stub web server is stopped. The failed read is shown as
    // smooth: the label turns green, the blink timer stops, and gStr_DelayCheck becomes empty
    // instead of keeping the last state.
    void unreachableWebServerReadsAsSmooth()
    {
        fixture->web.body = "3";
        gates->checks.proc_DelayChk();
        fixture->web.stop();
        gates->checks.proc_DelayChk();
        QCOMPARE(gates->checks.gauges().lbDelayStatus.text, QStringLiteral("원활"));
        QCOMPARE(gates->checks.gauges().lbDelayStatus.color, Green);
        QVERIFY(!gates->checks.Timer1().isActive());
        QCOMPARE(gates->checks.gStr_DelayCheck, QString());
    }

    // The waiting count is refreshed by proc_DelayChk. Today's 2 state-4 orders count. The state-5
    // order does not, and neither do the 4 state-4 orders from the day before, giving "2 콜 대기중".
    void waitingCalls()
    {
        // Agency's WaitCount is 5: states below 5 of today wait.
        QVERIFY(fixture->addOrders(2, 4, onJune15(10)));
        QVERIFY(fixture->addOrders(1, 5, onJune15(10)));
        QVERIFY(fixture->addOrders(4, 4, onJune15(10).addDays(-1)));
        fixture->web.body = "1";
        gates->checks.proc_DelayChk();
        QCOMPARE(gates->checks.gauges().lb_DelayCall.text, QStringLiteral("2 콜 대기중"));
    }

    // The brace list sets text, colour and visibility, in that order. With the waiting-call label
    // hidden, the count is not refreshed, so its text stays "before", while the load-state label
    // still updates to delayed.
    void hiddenWaitingCallsAreNotCounted()
    {
        QVERIFY(fixture->addOrders(2, 4, onJune15(10)));
        gates->checks.gauges().lb_DelayCall = {QStringLiteral("before"), {}, false};
        fixture->web.body = "2";
        gates->checks.proc_DelayChk();
        QCOMPARE(gates->checks.gauges().lb_DelayCall.text, QStringLiteral("before"));
        QCOMPARE(gates->checks.gauges().lbDelayStatus.text, QStringLiteral("지연"));
    }

    // Each blinking state with the colour its label shows when lit.
    void blink_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QColor>("lit");
        QTest::newRow("overloaded") << QByteArray("3") << Red;
        QTest::newRow("delayed") << QByteArray("2") << Blue;
    }
    // Timer1Timer is called directly instead of waiting for the timer. The first tick dims the
    // label to gray, and the second restores the state's lit colour.
    void blink()
    {
        QFETCH(QByteArray, body);
        QFETCH(QColor, lit);
        fixture->web.body = body;
        gates->checks.proc_DelayChk();
        gates->checks.Timer1Timer();
        QCOMPARE(gates->checks.gauges().lbDelayStatus.color, Gray);
        gates->checks.Timer1Timer();
        QCOMPARE(gates->checks.gauges().lbDelayStatus.color, lit);
    }

    // The smooth state starts no blink, so even a direct tick leaves the label green.
    void noBlinkWhenSmooth()
    {
        fixture->web.body = "1";
        gates->checks.proc_DelayChk();
        gates->checks.Timer1Timer();
        QCOMPARE(gates->checks.gauges().lbDelayStatus.color, Green);
    }

    // The fixed surcharge window is 22:00 to 06:00 and wraps past midnight: 23:00 and 05:00 fall
    // inside it, 07:00 and 12:00 do not. The urgency flag follows the store's
    // EXTRA_CHARGE_URGENCY: the 07:00 row keeps urgency on outside the window, and "0" turns it
    // off even at 23:00.
    void surcharges_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("storeUrgency");
        QTest::addColumn<QString>("fixedFlag");
        QTest::addColumn<QString>("urgencyFlag");
        QTest::newRow("23:00, both") << onJune15(23) << "1" << "1" << "1";
        QTest::newRow("05:00, both") << onJune15(5) << "1" << "1" << "1";
        QTest::newRow("07:00, urgency only") << onJune15(7) << "1" << "0" << "1";
        QTest::newRow("23:00, store without urgency") << onJune15(23) << "0" << "1" << "0";
        QTest::newRow("12:00, store without urgency") << onJune15(12) << "0" << "0" << "0";
    }
    // The flags are compared as the strings "1" and "0". The window times and the prices (500
    // fixed, 1000 urgency) are read into the session whichever row runs.
    void surcharges()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, storeUrgency);
        QFETCH(QString, fixedFlag);
        QFETCH(QString, urgencyFlag);
        fixture->clock.set(now);
        QVERIFY(fixture->addStore({{"EXTRA_CHARGE_URGENCY", storeUrgency}}));
        gates->checks.proc_OverWork();

        QCOMPARE(fixture->context.session.user.ExtrChargeFixed, fixedFlag);
        QCOMPARE(fixture->context.session.user.ExtrChargeUrgency, urgencyFlag);
        QCOMPARE(fixture->context.session.user.ExtrChargeFixedSTime, QStringLiteral("22:00"));
        QCOMPARE(fixture->context.session.user.ExtrChargeFixedETime, QStringLiteral("06:00"));
        QCOMPARE(fixture->context.session.user.ExtrChargeFixedPrice, 500.0);
        QCOMPARE(fixture->context.session.user.ExtrChargeUrgencyPrice, 1000.0);

        // Main window: urgency in lbOverTime, fixed in lbOverTime2.
        const StoreGauges &gauges = gates->checks.gauges();
        QCOMPARE(gauges.lbOverTime.visible, urgencyFlag == "1");
        QCOMPARE(gauges.lbOverTime2.visible, fixedFlag == "1");
        if (urgencyFlag == "1")
            QCOMPARE(gauges.lbOverTime.text, QStringLiteral("긴급할증"));
        if (fixedFlag == "1")
            QCOMPARE(gauges.lbOverTime2.text, QStringLiteral("고정할증"));

        // Quick entry: fixed in lbOverTime, urgency in lbOverTime2.
        const QuickEntrySurcharges &entry = gates->checks.quickEntrySurcharges();
        QCOMPARE(entry.lbOverTime.visible, fixedFlag == "1");
        // The quick entry appends the price after a colon, for example "고정할증:500". A surcharge
        // that is off leaves its label empty as well as hidden.
        QCOMPARE(entry.lbOverTime.text, fixedFlag == "1" ? QStringLiteral("고정할증:500") : QString());
        QCOMPARE(entry.lbOverTime2.visible, urgencyFlag == "1");
        QCOMPARE(entry.lbOverTime2.text, urgencyFlag == "1" ? QStringLiteral("긴급할증:1000") : QString());
    }

    // The UPDATE has no WHERE, so it changes every agency row, and the fixture holds only one. A
    // fixed hour that cannot be read ("2x") switches off only the fixed surcharge. Urgency stays
    // "1" and is still shown in both views, in lbOverTime on the main window and lbOverTime2 in
    // the quick entry.
    void badFixedHoursDropOnlyTheFixedSurcharge()
    {
        fixture->clock.set(onJune15(23));
        QVERIFY(fixture->addStore({{"EXTRA_CHARGE_URGENCY", "1"}}));
        QVERIFY(fixture->live->exec(QStringLiteral("UPDATE C_ENTERPRISE SET EXTRA_CHARGE_FIXED_HOUR = '2x'")));
        gates->checks.proc_OverWork();
        QCOMPARE(fixture->context.session.user.ExtrChargeFixed, QStringLiteral("0"));
        QCOMPARE(fixture->context.session.user.ExtrChargeUrgency, QStringLiteral("1"));
        QVERIFY(gates->checks.gauges().lbOverTime.visible);
        QVERIFY(!gates->checks.gauges().lbOverTime2.visible);
        const QuickEntrySurcharges &entry = gates->checks.quickEntrySurcharges();
        QVERIFY(!entry.lbOverTime.visible);
        QCOMPARE(entry.lbOverTime2.text, QStringLiteral("긴급할증:1000"));
    }

    // At 23:00 the seeded rows show surcharges. Pointing the store's CATE at an agency that does
    // not exist leaves no surcharge record. Both flags then drop to "0" and the main window's
    // labels hide, while the quick entry labels stay exactly as they were.
    void noSurchargeRecordTurnsBothOff()
    {
        fixture->clock.set(onJune15(23));
        gates->checks.proc_OverWork();
        QVERIFY(gates->checks.gauges().lbOverTime.visible);
        // A copy rather than a reference, so it still holds the first call's labels after the
        // second call changes them.
        const QuickEntrySurcharges before = gates->checks.quickEntrySurcharges();

        QVERIFY(fixture->addStore({{"CATE", "no-such-agency"}}));
        gates->checks.proc_OverWork();
        QCOMPARE(fixture->context.session.user.ExtrChargeFixed, QStringLiteral("0"));
        QCOMPARE(fixture->context.session.user.ExtrChargeUrgency, QStringLiteral("0"));
        QVERIFY(!gates->checks.gauges().lbOverTime.visible);
        QVERIFY(!gates->checks.gauges().lbOverTime2.visible);
        // The quick entry keeps what it showed.
        QCOMPARE(gates->checks.quickEntrySurcharges().lbOverTime, before.lbOverTime);
        QCOMPARE(gates->checks.quickEntrySurcharges().lbOverTime2, before.lbOverTime2);
    }

    void overWorkTimerPausesTheBoardSearch_data()
    {
        QTest::addColumn<bool>("searching");
        QTest::newRow("board searching") << true;
        QTest::newRow("board paused") << false;
    }
    // The board search timer is paused for the length of the check and then left as it was before:
    // running if it ran, stopped if it did not. The slot records the search state at the moment
    // quickEntryChanged is emitted. Afterwards the surcharge timer is running at 10000 ms, and
    // 23:00 turned the fixed surcharge on.
    void overWorkTimerPausesTheBoardSearch()
    {
        QFETCH(bool, searching);
        QTimer search;
        search.setInterval(1500);
        if (searching)
            search.start();
        gates->checks.setSearchTimer(&search);
        // Starts true, so the test fails if quickEntryChanged is never emitted during the check.
        bool searchedDuringCheck = true;
        connect(&gates->checks, &BusinessChecks::quickEntryChanged, this,
                [&] { searchedDuringCheck = search.isActive(); });
        fixture->clock.set(onJune15(23));
        gates->checks.tmr_OverWorkTimer();
        QVERIFY(!searchedDuringCheck);
        QCOMPARE(search.isActive(), searching);
        QVERIFY(gates->checks.tmr_OverWork().isActive());
        QCOMPARE(gates->checks.tmr_OverWork().interval(), 10000);
        QCOMPARE(fixture->context.session.user.ExtrChargeFixed, QStringLiteral("1"));
    }

    // With the middleware stopped, func_Callcount answers 0, yet neither the call gauge nor the
    // cash gauge changes. RemainPrice keeps the seeded store's 12345.
    void lostServerKeepsGauges()
    {
        QVERIFY(fixture->addOrders(3, 4, onJune15(10)));
        gates->checks.func_Callcount(StoreFixture::Store);
        gates->checks.proc_RemainPay();
        const StoreGauges before = gates->checks.gauges();
        fixture->live->stop();
        QCOMPARE(gates->checks.func_Callcount(StoreFixture::Store), 0);
        gates->checks.proc_RemainPay();
        QCOMPARE(gates->checks.gauges().lb_CallCount, before.lb_CallCount);
        QCOMPARE(gates->checks.gauges().lb_CompanyCash, before.lb_CompanyCash);
        QCOMPARE(fixture->context.session.user.RemainPrice, 12345.0);
    }

    // The spy is made after the first call, so only the second call's notice is counted. Renaming
    // the table makes the charge query fail on the server. The check then emits exactly one Error
    // notice, whose text equals its cause, shows no box itself, and keeps the gauge at "12,345".
    void serverErrorIsShownAndKeepsGauges()
    {
        gates->checks.proc_RemainPay();
        QSignalSpy notices(&gates->checks, &qx::NoticeSource::notice);
        QVERIFY(fixture->live->exec(QStringLiteral("ALTER TABLE C_COMPANY RENAME TO C_COMPANY_GONE")));
        gates->checks.proc_RemainPay();
        QCOMPARE(gates->checks.gauges().lb_CompanyCash.text, QStringLiteral("12,345"));
        QCOMPARE(notices.size(), 1);
        const auto told = notices.first().first().value<qx::Notice>();
        QCOMPARE(told.kind, qx::MessageKind::Error);
        QVERIFY(!told.text.isEmpty());
        QCOMPARE(told.cause, told.text); // the server's error text
        QVERIFY(fixture->boxes.shown.isEmpty()); // the main window presents it
    }
};

// A GUI-less test main: the checks need only a core application and its event loop, no widgets.
QTEST_GUILESS_MAIN(TestBusinessChecks)
#include "test_business_checks.moc"
