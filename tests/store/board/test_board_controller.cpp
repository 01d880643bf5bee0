/*
 * Drives BoardController against a live middleware that init starts for each test, with a
 * ManualClock held at m_now so elapsed minutes and the operating day come out the same on every
 * run. A test seeds ORDERS through addOrder and builds a controller with board(). It then loads
 * through proc_ManualSearch or tick and checks the rows, status panes, the sound numbers gathered
 * in m_played, the boxes and notices caught by RecordingPresenter, and the stored state read back
 * by stateInDatabase. ScriptedRequests sits between the controller and the real channel when a
 * test must supply its own answers or count writes. The clock and presenter are global and are
 * installed in initTestCase, so every test sees the same ones.
 */
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/program_context.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/settings.h"
#include "fake_middleware.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "store/board/board_controller.h"
#include "core/ui/notice_boxes.h"
#include "store/board/board_model.h"
#include "core/sound_player.h"
#include "run_log.h"

#include <QAbstractItemModelTester>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::store;

// The real channel, with the requests a test picks answered by the test.
class ScriptedRequests : public qx::Requests {
public:
    // Keeps only a reference, so the wrapped channel must outlive this object; the tests use the
    // fixture's channel, which does.
    explicit ScriptedRequests(qx::Requests &channel) : m_channel(channel) {}
    // A hook that returns nullopt lets that query through to the real channel, so a test answers
    // only the statements it matches.
    std::function<std::optional<QString>(const QString &sql)> onSelect;
    std::function<std::optional<QStringList>(const QString &sql)> onPages;
    // Each statement passed to execute, in order, including those that reach the database; a test
    // counts them to tell whether a cancel wrote anything.
    QStringList executed;

    // The scripted answer wins only when a hook is set and returns a value; otherwise the real
    // channel answers with the caller's timeout and user.
    QString select(const QString &sql, int timeoutMs, const QString &userId) override
    {
        if (onSelect)
            if (const std::optional<QString> answer = onSelect(sql))
                return *answer;
        return m_channel.select(sql, timeoutMs, userId);
    }
    // Same rule as select for paged loads: an empty list returned by the hook replaces the whole
    // load, which is how a lost answer is staged.
    QStringList selectPages(const QString &sql, int timeoutMs) override
    {
        if (onPages)
            if (const std::optional<QStringList> answer = onPages(sql))
                return *answer;
        return m_channel.selectPages(sql, timeoutMs);
    }
    // Never scripted: the statement is recorded and then always sent on.
    QString execute(const QString &sql, const QString &clientKey) override
    {
        executed << sql;
        return m_channel.execute(sql, clientKey);
    }

private:
    qx::Requests &m_channel;
};

// The order board against the real middleware, with the clock held still.
class TestBoardController : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Records message boxes, their scripted answers and keyed notices instead of showing anything;
    // init clears it so each test counts only its own boxes.
    RecordingPresenter m_boxes;
    // attachClient in init joins this context's request channel to the live middleware, so the
    // controller and stateInDatabase both go through it.
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    qx::BoxConfirmer m_confirmer;
    std::unique_ptr<LiveMiddleware> m_live;
    // The half minute past the hour matters: the tests expect an order inserted n minutes before
    // this instant to show n + 1 as its elapsed label, because the minute already begun counts.
    const QDateTime m_now{QDate(2026, 12, 13), QTime(12, 0, 30)};
    qx::ManualClock m_clock{m_now};
    // UIDs follow insert order from 1 and are reset in init, so expectations such as the first row
    // being "7" hold only while each test inserts through addOrder.
    int m_nextUid = 1;
    QList<int> m_played;
    // Filled by board() and handed to the controller, which keeps reading and writing it
    // afterwards, as operatingDayFollowsTheSessionAndTheFilters shows, so it has to live as long
    // as the fixture.
    qx::TUSER_INFO m_session;

    // For example, at(3) gives the clock's date with time 11:57:30, which is the WDATE that
    // addOrder stores.
    QString at(int minutesAgo) const
    {
        return m_now.addSecs(-60 * minutesAgo).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }

    // extraColumns and extraValues are pasted in after ORDER_PRODUCT and must therefore start with
    // ", ", as in (", RIDER_ID", ", 'r1'") linking the rider seeded in init. Every order gets
    // delivery fee 3000 and product fee 15000. A failed insert only logs a warning, and the uid is
    // still returned and used up.
    int addOrder(int state, int minutesAgo, const QString &extraColumns = {}, const QString &extraValues = {})
    {
        const int uid = m_nextUid++;
        const QString sql = QStringLiteral(
            "INSERT INTO ORDERS (UID, WDATE, STORE_ID, AGENCY_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, EM_TEL, "
            "DELIVERY_FEE, PRODUCT_FEE, ORDER_BUY_TYPE, ORDER_BUY_TYPE_REAL, ORDER_BUY_CASH, ORDER_SPEED, ORDER_PRODUCT%1) "
            "VALUES (%2, '%3', 'st01', 'ag01', %4, '서울 강남구 역삼동 12', '01012345678', 3000, 15000, 1, 0, '0', 0, '면'%5)")
                                .arg(extraColumns, QString::number(uid), at(minutesAgo), QString::number(state), extraValues);
        QString error;
        if (!m_live->exec(sql, &error))
            qWarning() << error;
        return uid;
    }

    // assignments is a raw SET clause. A failing QVERIFY2 inside a helper returns from the helper
    // only, so the calling test goes on and is marked failed.
    void setOrder(int uid, const QString &assignments)
    {
        QString error;
        QVERIFY2(m_live->exec(QStringLiteral("UPDATE ORDERS SET %1 WHERE UID = %2").arg(assignments).arg(uid), &error),
                 qPrintable(error));
    }

    QString logText() const
    {
        return runLogText();
    }

    // Joins ORDER_STATE, ORDER_BUY_CASH and CANCEL_CTYPE with '/', so an untouched accepted order
    // reads "4/0/" (empty cancel type), a cancelled one "9/0/2", and a missing row gives an empty
    // string.
    QString stateInDatabase(int uid)
    {
        const qx::AnswerRecords answer =
            qx::readAnswer({m_context.requests.select(QStringLiteral("SELECT ORDER_STATE, ORDER_BUY_CASH, CANCEL_CTYPE FROM ORDERS WHERE UID = %1").arg(uid))});
        return answer.valueOr({}).isEmpty() ? QString() : answer.valueOr({}).first().join(QLatin1Char('/'));
    }

    std::unique_ptr<BoardController> board() { return board(m_context.requests); }
    // Each call resets the session. Hours 09 to 02 make the operating day cross midnight, so it
    // ends on the next calendar day.
    std::unique_ptr<BoardController> board(qx::Requests &requests)
    {
        m_session = {};
        m_session.StoreID = QStringLiteral("st01");
        m_session.StoreName = QStringLiteral("김밥천국 역삼점");
        m_session.AgencyOperatingSHour = QStringLiteral("09");
        m_session.AgencyOperatingEHour = QStringLiteral("02");
        auto controller = std::make_unique<BoardController>(m_session, requests, m_confirmer);
        // The clerk reads what the board window would show.
        connect(controller.get(), &BoardController::notice, this, &qx::presentNotice);
        // Sounds are only recorded here; mutedBoardPlaysNothing swaps this connection for a real
        // ProgramSounds.
        connect(controller.get(), &BoardController::soundRequested, this, [this](int wave) { m_played << wave; });
        return controller;
    }

    int rowOf(const BoardController &b, int uid) const
    {
        for (int i = 0; i < b.rows().size(); ++i)
            if (b.rows()[i].uid == QString::number(uid))
                return i;
        return -1;
    }

private slots:
    // Logging goes to the temporary home so logText can read what the controller wrote during the
    // run.
    void initTestCase()
    {
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
    }
    // The globals are unset before the fixture members they point at are destroyed.
    void cleanupTestCase()
    {
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }
    // Each test gets a new middleware with store st01 signed in and rider r1 on file, then the
    // recorders, uid counter and clock are reset.
    void init()
    {
        LiveMiddleware::Options options;
        // A page size of 2 makes seven orders arrive over four answers, which
        // pagedLoadSortsByUidAndCounts relies on.
        options.pageSize = 2; // boards page over several answers
        options.probes = {QStringLiteral("SELECT ORDER_STATE, ORDER_BUY_CASH, CANCEL_CTYPE FROM ORDERS WHERE UID = 1")};
        QX_START_LIVE_MIDDLEWARE(m_live, options);
        m_live->attachClient(m_context);
        QVERIFY(m_context.channel.SockConnect(3000));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, COMNAME, CATE) VALUES ('st01', '김밥천국', 'ag01')")));
        m_live->signIn(false, QStringLiteral("st01"));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_TEL) VALUES ('r1', '김기사', '01055556666')")));
        m_boxes.shown.clear();
        m_boxes.answers.clear();
        m_boxes.noticesShown.clear();
        m_played.clear();
        m_nextUid = 1;
        m_clock.set(m_now);
    }
    // Dropping the middleware after each test keeps one test's orders and renamed tables out of
    // the next.
    void cleanup()
    {
        m_live.reset();
    }

    // At 01:00 on the following day the clock is still before the 02 closing hour, so the
    // operating date stays the day the shift began.
    void operatingDayCoversTheNightShift()
    {
        auto b = board();
        QCOMPARE(b->startDate, m_now.date());
        QCOMPARE(b->endDate, m_now.date().addDays(1));
        QCOMPARE(b->startHour, 9);
        QCOMPARE(b->endHour, 2);
        QCOMPARE(b->osDate(), QStringLiteral("2026-12-13"));
        m_clock.set(QDateTime(QDate(2026, 12, 14), QTime(1, 0)));
        b->proc_SetWorktime();
        QCOMPARE(b->osDate(), QStringLiteral("2026-12-13"));
    }

    // Label 5 (four minutes ago) still takes CB_40, label 6 takes CB_41, and label 11 takes CB_42.
    void elapsedTimeAndColourSteps_data()
    {
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("colourKey");
        QTest::newRow("4 minutes") << 4 << "5" << "CB_40";
        QTest::newRow("5 minutes") << 5 << "6" << "CB_41";
        QTest::newRow("10 minutes") << 10 << "11" << "CB_42";
    }
    void elapsedTimeAndColourSteps()
    {
        QFETCH(int, minutesAgo);
        QFETCH(QString, elapsed);
        QFETCH(QString, colourKey);
        addOrder(4, minutesAgo);
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 1);
        QCOMPARE(b->rows().first().elapsedLabel, elapsed);
        const QColor marker(1, 2, 3);
        // The lookup returns the marker only for the expected key and an invalid colour for any
        // other, so the result equals the marker only if rowBackground chose that key.
        QCOMPARE(rowBackground(b->rows().first(), [&](const QString &key) { return key == colourKey ? marker : QColor(); }), marker);
    }

    // States 4,5,6,8,8,9,1 get uids 1 to 7 and arrive over four pages. The rows are expected
    // newest uid first, and the call-fee pane to read 6,000, which is the two finished state-8
    // orders at 3000 each. Only uid 7, in state 1, is waiting.
    void pagedLoadSortsByUidAndCounts()
    {
        for (int state : {4, 5, 6, 8, 8, 9, 1})
            addOrder(state, 3);
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 7);
        QCOMPARE(b->rows().first().uid, QStringLiteral("7"));
        QCOMPARE(b->rows().last().uid, QStringLiteral("1"));
        QStringList panes = b->statusPanes();
        QCOMPARE(panes.first(), QStringLiteral("전체:7"));
        QVERIFY(panes.contains(QStringLiteral("종료:2")));
        QCOMPARE(panes.last(), QStringLiteral("콜비:6,000원"));
        QCOMPARE(b->waitingOrders().size(), 1);
        QCOMPARE(b->waitingOrders().first().uid, QStringLiteral("7"));
    }

    // uid 2 (state 8) sorts above uid 1 (state 5), so rows[1] is the running order. Its label goes
    // from 3 to 4 only on the QuietStepsPerMinute-th tick, not one tick earlier.
    void quietTicksAdvanceTheMinutes()
    {
        addOrder(5, 2);
        addOrder(8, 2);
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows()[1].elapsedLabel, QStringLiteral("3"));
        for (int tick = 1; tick < BoardController::QuietStepsPerMinute; ++tick)
            b->tick();
        QCOMPARE(b->rows()[1].elapsedLabel, QStringLiteral("3"));
        b->tick();
        QCOMPARE(b->rows()[1].elapsedLabel, QStringLiteral("4"));
        QCOMPARE(b->rows()[0].elapsedLabel, QString()); // finished rows do not count
        QVERIFY(b->searchTimer().isActive());
    }

    // A state change picked up by tick sounds wave 0 once, and a second tick with no change adds
    // nothing. The same kind of change found by a manual search is expected to stay silent.
    void stateChangeSoundsOnlyOnTimerLoads()
    {
        const int uid = addOrder(5, 2, QStringLiteral(", RIDER_ID"), QStringLiteral(", 'r1'"));
        auto b = board();
        b->proc_ManualSearch();
        QVERIFY(m_played.isEmpty());
        setOrder(uid, QStringLiteral("ORDER_STATE = 6"));
        b->tick();
        QCOMPARE(m_played, QList<int>{0});
        b->tick();
        QCOMPARE(m_played, QList<int>{0});

        setOrder(uid, QStringLiteral("ORDER_STATE = 8"));
        b->proc_ManualSearch();
        QCOMPARE(m_played, QList<int>{0});
    }

    // An order with speed 10 and a wait time is expected to sound wave 30, add the arrival marker
    // to the rider text, colour the rider cell blue and show the wait time as hh:mm.
    void riderArrivalAnnouncement()
    {
        const int uid = addOrder(5, 2, QStringLiteral(", RIDER_ID"), QStringLiteral(", 'r1'"));
        auto b = board();
        b->proc_ManualSearch();
        setOrder(uid, QStringLiteral("ORDER_SPEED = 10, ORDER_WAIT_TIME = '2026-12-13 12:10:00'"));
        b->tick();
        QCOMPARE(m_played, QList<int>{30});
        const BoardRow &row = b->rows().first();
        QCOMPARE(row.rider, QStringLiteral("김기사 [10분도착]"));
        QCOMPARE(riderCellStyle(row)->background, QColor(Qt::blue));
        QCOMPARE(row.record[F_WAIT_TIME], QStringLiteral("12:10"));
    }

    // The local player appends to m_played, so the checks below see what ProgramSounds passed on.
    // Muting also stores "1" in MuteSound of the given settings.
    void mutedBoardPlaysNothing()
    {
        struct : qx::SoundPlayer {
            QList<int> *played;
            void play(int number) override { *played << number; }
        } player;
        player.played = &m_played;
        qx::TUSER_SET settings;
        qx::ProgramSounds sounds(player, settings);
        const int uid = addOrder(5, 2);
        auto b = board();
        disconnect(b.get(), &BoardController::soundRequested, this, nullptr);
        connect(b.get(), &BoardController::soundRequested, &sounds, &qx::ProgramSounds::proc_playsound);
        sounds.setMuted(true);
        b->proc_ManualSearch();
        setOrder(uid, QStringLiteral("ORDER_STATE = 6"));
        b->tick();
        QCoreApplication::processEvents();
        QVERIFY(m_played.isEmpty());
        QCOMPARE(settings.MuteSound, QStringLiteral("1"));

        sounds.setMuted(false); // the same flag lets the next change through
        setOrder(uid, QStringLiteral("ORDER_STATE = 8"));
        b->tick();
        QCoreApplication::processEvents();
        QCOMPARE(m_played, QList<int>{1});
    }

    // With no scripted answer the confirmation lets the cancel go on to the state check. An order
    // already given to a rider (state 5) then gets the refusal box, and the database is left as it
    // was.
    void cancelIsRefusedOnceARiderHasIt()
    {
        const int uid = addOrder(5, 2);
        auto b = board();
        b->proc_ManualSearch();
        b->selectOrder(QString::number(uid));
        QVERIFY(!b->cancelSelected());
        QCOMPARE(m_boxes.shown.size(), 2);
        QVERIFY(m_boxes.shown[0].text.endsWith(QStringLiteral("]\n오더를 취소하시겠습니까?")));
        QCOMPARE(m_boxes.shown[1].text, QStringLiteral("접수상태가 아닙니다."));
        QCOMPARE(stateInDatabase(uid), QStringLiteral("5/0/"));
    }

    // The first answer, mrCancel, declines and nothing is written. The second call has no scripted
    // answer left and cancels: state 9 with cancel type 2, wave 2, and the row renamed.
    void cancelOfAnAcceptedOrder()
    {
        const int uid = addOrder(4, 2);
        auto b = board();
        b->proc_ManualSearch();
        b->selectOrder(QString::number(uid));
        m_boxes.answers = {qx::mrCancel};
        QVERIFY(!b->cancelSelected());
        QCOMPARE(stateInDatabase(uid), QStringLiteral("4/0/"));
        QVERIFY(b->cancelSelected());
        QCOMPARE(stateInDatabase(uid), QStringLiteral("9/0/2"));
        QCOMPARE(m_played, QList<int>{2});
        QCOMPARE(b->rows().first().stateName, QStringLiteral("취소"));
    }

    // Settling row 0 asks the clerk, stores ORDER_BUY_CASH 2 and relabels the row. Once settled, a
    // second settle returns false.
    void cashSettlementWithTheRider()
    {
        const int uid = addOrder(8, 20);
        setOrder(uid, QStringLiteral("ORDER_BUY_TYPE_REAL = 2")); // cash ordered, card paid
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().first().settlement, QStringLiteral("결제금지급"));
        QVERIFY(b->settle(0));
        QCOMPARE(m_boxes.shown.last().text, QStringLiteral("기사에게서 결제금을 지급하셨습니까?"));
        QCOMPARE(b->rows().first().settlement, QStringLiteral("기사지급완료"));
        QCOMPARE(stateInDatabase(uid), QStringLiteral("8/2/"));
        QVERIFY(!b->settle(0)); // done: nothing more to confirm
    }

    // The limit is inclusive: 31 days back passes and 32 days back is refused with a box.
    void startDateMayNotLieBeyondThirtyOneDays()
    {
        auto b = board();
        QVERIFY(b->acceptStartDate(m_now.date().addDays(-31)));
        QVERIFY(!b->acceptStartDate(m_now.date().addDays(-32)));
        QCOMPARE(m_boxes.shown.last().text, QStringLiteral("과거건은 과거내역에서 조회하세요"));
        QCOMPARE(b->startDate, m_now.date());
    }

    // An order from a day and five minutes ago belongs to the previous operating day. Choosing
    // another period stops the timer and lists it, and going back to the automatic period lists
    // only today, which is empty.
    void anotherDayIsManual()
    {
        addOrder(4, 60 * 24 + 5);
        auto b = board();
        b->choosePeriod(true);
        QVERIFY(!b->automatic());
        QVERIFY(!b->searchTimer().isActive());
        QCOMPARE(b->rows().size(), 1);
        b->choosePeriod(false);
        QVERIFY(b->automatic());
        QCOMPARE(b->rows().size(), 0);
    }

    // The tester checks every model signal that reloads and minute steps emit. The selection stays
    // on uid 1 after uid 2 is put on top, so the cancel reaches the clicked order and not
    // whichever row is now first.
    void selectionIsKeptByUidAcrossReloads()
    {
        const int clicked = addOrder(4, 3);
        auto b = board();
        BoardModel model(b.get(), m_context.settings.fileName());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        b->proc_ManualSearch();
        b->selectOrder(QString::number(clicked));
        const int newest = addOrder(4, 1); // the reload puts a newer order on top
        b->tick();
        QCOMPARE(b->rows().first().uid, QString::number(newest));
        QVERIFY(b->cancelSelected());
        QCOMPARE(stateInDatabase(clicked), QStringLiteral("9/0/2"));
        QCOMPARE(stateInDatabase(newest), QStringLiteral("4/0/"));
        for (int tick = 0; tick < BoardController::QuietStepsPerMinute; ++tick)
            b->tick(); // the minute advance runs under the tester too
    }

    // Once the selected order is filtered out of the list, the cancel stops before any box and
    // only writes a log line naming the uid. An empty selection is refused too.
    void cancelOfAnOrderNoLongerListedIsRefused()
    {
        const int uid = addOrder(4, 3);
        auto b = board();
        b->proc_ManualSearch();
        b->selectOrder(QString::number(uid));
        b->setStateToggle(4, false);
        b->proc_ManualSearch();
        QVERIFY(b->rows().isEmpty());
        QVERIFY(!b->cancelSelected());
        QVERIFY(m_boxes.shown.isEmpty()); // not even asked
        QVERIFY(logText().contains(QStringLiteral("func_Order_Cancel[JON]:Uid:%1").arg(uid)));
        QCOMPARE(stateInDatabase(uid), QStringLiteral("4/0/"));
        b->selectOrder({});
        QVERIFY(!b->cancelSelected());
    }

    // A server error page with code 9002 and a malformed answer both stop the cancel, while a
    // completely empty answer is expected to let it through.
    void cancelStopsWhenTheStateCheckFails_data()
    {
        QTest::addColumn<QString>("stateAnswer");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("server error") << QString::fromUtf8(FakeMiddleware::page("Count=\"0\"", {}, "9002")) << false;
        QTest::newRow("unreadable") << QStringLiteral("<zemk><broken") << false;
        QTest::newRow("no answer at all") << QString() << true;
    }
    void cancelStopsWhenTheStateCheckFails()
    {
        QFETCH(QString, stateAnswer);
        QFETCH(bool, cancelled);
        const int uid = addOrder(4, 3);
        ScriptedRequests requests(m_context.requests);
        // Only the state check before the cancel is scripted; the board's own loads and
        // stateInDatabase still reach the database.
        requests.onSelect = [&](const QString &sql) -> std::optional<QString> {
            if (sql.startsWith(QStringLiteral("SELECT ORDER_STATE FROM ORDERS")))
                return stateAnswer;
            return std::nullopt;
        };
        auto b = board(requests);
        b->proc_ManualSearch();
        b->selectOrder(QString::number(uid));
        QCOMPARE(b->cancelSelected(), cancelled);
        QCOMPARE(requests.executed.size(), cancelled ? 1 : 0);
        QCOMPARE(stateInDatabase(uid), cancelled ? QStringLiteral("9/0/2") : QStringLiteral("4/0/"));
    }

    // The first paged load comes back empty. The next tick loads again although the counters have
    // not changed, and once a whole load has arrived ticks stay quiet. No LOG/sList.xml is
    // expected to be written along the way.
    void failedLoadIsAskedAgainAtTheNextTick()
    {
        addOrder(4, 3);
        ScriptedRequests requests(m_context.requests);
        int loads = 0;
        requests.onPages = [&](const QString &) -> std::optional<QStringList> {
            return ++loads == 1 ? std::optional<QStringList>(QStringList{}) : std::nullopt; // the first times out
        };
        auto b = board(requests);
        b->proc_ManualSearch();
        QVERIFY(b->rows().isEmpty());
        b->tick(); // counters unchanged, but the load did not arrive
        QCOMPARE(loads, 2);
        QCOMPARE(b->rows().size(), 1);
        b->tick();
        QCOMPARE(loads, 2); // whole now: quiet again
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("LOG/sList.xml"))));
    }

    // A server error that lasts shows one notice, not a box per tick, and the
    // notice goes once a tick loads again.
    void lastingServerErrorShowsOneNotice()
    {
        addOrder(4, 3);
        auto b = board();
        b->proc_ManualSearch();
        // The board's load joins the riders: without them it fails at the server.
        QVERIFY(m_live->exec(QStringLiteral("ALTER TABLE C_DRIVER RENAME TO C_DRIVER_GONE")));
        addOrder(4, 2);
        for (int tick = 0; tick < 3; ++tick)
            b->tick();
        QVERIFY(m_live->exec(QStringLiteral("ALTER TABLE C_DRIVER_GONE RENAME TO C_DRIVER")));
        QVERIFY(m_boxes.shown.isEmpty());
        QCOMPARE(m_boxes.noticesShown.size(), 1);
        QVERIFY(m_boxes.notices.contains(QStringLiteral("board")));
        QCOMPARE(b->messagePane(), qx::LoadFailedStatus);
        b->tick();
        QVERIFY(!m_boxes.notices.contains(QStringLiteral("board")));
        QCOMPARE(b->messagePane(), QString());
        QVERIFY(m_boxes.shown.isEmpty());
    }

    // Both pages carry the same row. The board loads once more, keeps the two rows as loaded, logs
    // the duplicate and keeps its timer running.
    void duplicateRowsReloadOnceOnly()
    {
        ScriptedRequests requests(m_context.requests);
        int loads = 0;
        const QByteArray row = "7│4│2026-12-13 11:58│1.2│26-12-13│11:58│3000│서울 강남구 역삼동 1│││면│0│││0│1│0│0│││││││││";
        requests.onPages = [&](const QString &) -> std::optional<QStringList> {
            ++loads;
            return QStringList{QString::fromUtf8(FakeMiddleware::page("Count=\"2\" CurPage=\"1/1\"", {row, row}))};
        };
        auto b = board(requests);
        b->proc_ManualSearch();
        QCOMPARE(loads, 2);
        QCOMPARE(b->rows().size(), 2); // left as loaded
        QVERIFY(logText().contains(QStringLiteral("duplicate rows")));
        QVERIFY(b->searchTimer().isActive());
    }

    // delayCheckDue is expected once in DelayCheckEveryTicks ticks, with the search timer stopped
    // while handlers run and started again afterwards.
    void ticksDoNotOverlapTheLoadStatePost()
    {
        auto b = board();
        b->proc_ManualSearch();
        QList<bool> timerRunningDuringCheck;
        connect(b.get(), &BoardController::delayCheckDue, this,
                [&] { timerRunningDuringCheck << b->searchTimer().isActive(); });
        for (int tick = 0; tick < BoardController::DelayCheckEveryTicks; ++tick)
            b->tick();
        QCOMPARE(timerRunningDuringCheck, QList<bool>{false});
        QVERIFY(b->searchTimer().isActive());
    }

    // The controller picks up the changed session hours on its worktime tick, emits periodChanged
    // once, writes OSDate back to the session and stays automatic.
    void operatingDayFollowsTheSessionAndTheFilters()
    {
        auto b = board();
        QSignalSpy moved(b.get(), &BoardController::periodChanged);
        m_session.AgencyOperatingSHour = QStringLiteral("11"); // the gates reloaded the hours
        for (int tick = 0; tick < BoardController::WorktimeEveryTicks; ++tick)
            b->tick();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(b->startHour, 11);
        QCOMPARE(m_session.OSDate, QStringLiteral("2026-12-13"));
        QVERIFY(b->automatic());
    }

    // No search is called before the first counts, so the toggle and progress setters reload by
    // themselves. Progress-only shows states 1 to 7 even with state 4 toggled off
    // (stateToggles[3]), and turning it off brings the saved toggles back.
    void progressOnlyRemembersTheToggles()
    {
        addOrder(8, 5);
        addOrder(4, 5);
        auto b = board();
        b->setStateToggle(4, false);
        b->setProgressOnly(true);
        QCOMPARE(b->rows().size(), 1); // only 1..7
        b->setProgressOnly(false);
        QVERIFY(!b->stateToggles[3]);
        QCOMPARE(b->rows().size(), 1); // back to "4 off"
        b->setAllStates(true);
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBoardController)
#include "test_board_controller.moc"
