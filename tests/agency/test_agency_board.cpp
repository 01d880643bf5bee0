// The agency's order board against the real middleware, with the clock held still.
#include "agency_fixture.h"

#include "agency/agency_board.h"
#include "agency/board_model.h"
#include "core/requests.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace qx::agency;

namespace {

// The program's channel, with failures and duplicated answers on demand.
class ScriptedRequests : public qx::Requests {
public:
    // The wrapper keeps only a reference to the real channel, so that channel must outlive it.
    // Each test builds it on the stack next to the board that uses it.
    explicit ScriptedRequests(qx::Requests &channel) : m_channel(channel) {}
    // While positive, each board load returns an empty page list and lowers the count. So 1 makes
    // only the next load come back empty, and later loads reach the server.
    int failPages = 0;       // board loads that get no answer
    // When set, the answered page list is appended to itself, so a load that finds one order
    // yields that order's row twice.
    bool duplicate = false;  // every page of a board load is answered twice
    // Counts every paged load, failed ones included, so a test can tell whether the board asked
    // the server again.
    int pageRequests = 0;
    // Plain selects pass through untouched; only the board's paged loads are scripted.
    QString select(const QString &sql, int timeoutMs, const QString &userId) override
    {
        return m_channel.select(sql, timeoutMs, userId);
    }
    QStringList selectPages(const QString &sql, int timeoutMs) override
    {
        // The counter rises before the failure check, so a load that gets no answer still counts
        // as a request.
        ++pageRequests;
        if (failPages > 0) {
            --failPages;
            return {};
        }
        const QStringList pages = m_channel.selectPages(sql, timeoutMs);
        // The whole list is repeated rather than each page in place: two pages p1, p2 come back as
        // p1, p2, p1, p2.
        return duplicate ? pages + pages : pages;
    }
    QString execute(const QString &sql, const QString &clientKey) override
    {
        // Writes go straight to the real channel, so cancels and assignments still change the
        // database.
        return m_channel.execute(sql, clientKey);
    }

private:
    qx::Requests &m_channel;
};

} // namespace

// QtTest runs every slot on this one object. The fixture is rebuilt in init and dropped in
// cleanup, so orders added by one test never reach the next.
class TestAgencyBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;
    // Wave numbers the board asked to play, in order. The list is filled by the connection made in
    // board() and compared whole by the tests.
    QList<int> m_played;

    std::unique_ptr<AgencyBoard> board() { return board(f->context.requests); }
    // Builds a board over the given channel, shows it through the fixture, fixes its work day and
    // records its sounds. Tests that script failures or duplicates pass their own channel here.
    std::unique_ptr<AgencyBoard> board(qx::Requests &requests)
    {
        auto b = std::make_unique<AgencyBoard>(f->session(), requests, f->web, f->settings(), f->confirmer);
        AgencyFixture::present(*b);
        // The work day runs from the fixture's current date to the next day, with hours "09" and
        // "02". An order dated a full day back therefore falls outside it.
        b->setWorkDay(f->now.date(), f->now.date().addDays(1), QStringLiteral("09"), QStringLiteral("02"));
        // The connection uses this as its context, so it is dropped when either the board or the
        // test object goes away.
        connect(b.get(), &AgencyBoard::soundRequested, this, [this](int wave) { m_played << wave; });
        return b;
    }

    // Row uids in board order, so a test can check ordering and filtering in one comparison.
    static QStringList uids(const AgencyBoard &b)
    {
        QStringList list;
        for (const BoardRow &row : b.rows())
            list << row.uid;
        return list;
    }

    // Linear search comparing uids as text. Returns nullptr when the order is not on the board,
    // which tests use to assert that a row has left.
    static const BoardRow *rowOf(const AgencyBoard &b, int uid)
    {
        for (const BoardRow &row : b.rows())
            if (row.uid == QString::number(uid))
                return &row;
        return nullptr;
    }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
        // m_played lives on the shared test object, so it is emptied before each test.
        m_played.clear();
    }
    void cleanup() { f.reset(); }

    // The second argument to addOrder is how far back the order is dated, in minutes, as the
    // one-day case shows. Only the first two orders belong to this agency inside the work day.
    void loadsTheAgencysOrdersInRangeNewestFirst()
    {
        const int older = f->addOrder(4, 10);
        const int newer = f->addOrder(5, 2, "RIDER_ID = 'r1'");
        f->addOrder(4, 60 * 24); // yesterday: outside the work day
        f->addOrder(4, 1, "AGENCY_ID = 'ag09'"); // another agency's own order
        auto b = board();
        b->proc_ManualSearch();
        // The order dated 2 minutes back comes before the one dated 10 minutes back.
        QCOMPARE(uids(*b), (QStringList{QString::number(newer), QString::number(older)}));
        // State 4 is counted in the fourth pane and state 5 in the fifth. The two excluded orders
        // add nothing to the first, total pane.
        QCOMPARE(b->counterPanes(),
                 (QStringList{"전체:2", "보류:0", "예약:0", "접수:1", "배차:1", "진행:0", "픽업:0", "종료:0", "취소:0", "문의:0"}));
        QCOMPARE(rowOf(*b, newer)->values[C_Rider].toString(), "김기사");
        // The fee sum covers only the two rows on the board, not the excluded orders.
        QCOMPARE(b->counts().feeSum, qint64(6000));
        // A manual search never sounds, even though both orders are new to the board.
        QVERIFY(m_played.isEmpty());
    }

    void waitingWebOrderFeedsThePopupUntilTaken()
    {
        // A waiting state-1 order with an empty STORE_ID is treated as a web order. It is the only
        // kind that feeds waitingOrders.
        const int web = f->addOrder(1, 3, "STORE_ID = ''");
        f->addOrder(1, 3); // a store's waiting order is not the shopping mall's
        auto b = board();
        QSignalSpy waiting(b.get(), &AgencyBoard::waitingOrdersChanged);
        b->proc_ManualSearch();
        QVERIFY(rowOf(*b, web));
        QCOMPARE(b->waitingOrders().size(), 1);
        QCOMPARE(b->waitingOrders().first().uid, QString::number(web));
        // Stores how many signals the load emitted, so only the tick's emission is counted below.
        const qsizetype handedOver = waiting.size();

        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 2 WHERE UID = %1").arg(web)));
        // Once the order moves to state 2 it is no longer waiting, and the next tick empties the
        // list.
        b->tick();
        QVERIFY(b->waitingOrders().isEmpty());
        QCOMPARE(waiting.size(), handedOver + 1); // the popup is told there is none left
    }

    void keywordMatchesRiderIdOnly()
    {
        f->addOrder(5, 2, "RIDER_ID = 'r1'");
        f->addOrder(4, 2);
        auto b = board();
        // Both orders share this customer name, yet neither matches. The keyword is checked
        // against the rider ID only.
        b->setKeyword(QStringLiteral("홍길동")); // every order's customer
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 0);
        b->setKeyword(QStringLiteral("r1"));
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 1);
    }

    void allUpWithNoItemShowsStatesOneAndTwo()
    {
        // One order for each state from 1 to 10, all inside the work day.
        for (int state = 1; state <= 10; ++state)
            f->addOrder(state, 2);
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 8); // start-up: all but 종료 and 취소
        for (int item = 0; item < FilterItemCount; ++item)
            b->setItemTicked(item, false);
        QVERIFY(!b->allPressed());
        QSet<int> states;
        for (const BoardRow &row : b->rows())
            states << row.state;
        QCOMPARE(states, (QSet<int>{1, 2}));
        // pressAll shows all ten states, including the two hidden at start-up.
        b->pressAll();
        QCOMPARE(b->rows().size(), 10);
    }

    void newOrderSoundsOnlyOnAnAutomaticPass()
    {
        f->addOrder(4, 2);
        auto b = board();
        b->proc_ManualSearch(); // the user's reload plays nothing
        QVERIFY(m_played.isEmpty());
        // The tick after the manual load already knows the order, so it stays silent.
        b->tick();
        QVERIFY(m_played.isEmpty()); // and does not announce it later
        // An order dated zero minutes back is new to the board at the next automatic pass, which
        // plays wave 8.
        f->addOrder(4, 0);
        b->tick();
        QCOMPARE(m_played, (QList<int>{8}));
        f->addOrder(4, 0);
        // Ticking the finished item reloads the board and picks up the second new order without
        // sound, so the list still holds one 8.
        b->setItemTicked(I_Finished, true); // a filter change loads it silently
        QCOMPARE(m_played, (QList<int>{8}));
    }

    // Each row gives a state change and the waves that change should play. One change in the list
    // plays nothing at all.
    void stateChangesSound_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("played");
        QTest::newRow("5 to 6 plays 0 again") << 5 << 6 << QList<int>{0};
        QTest::newRow("6 to 7 plays nothing") << 6 << 7 << QList<int>{};
        QTest::newRow("7 to 8 plays 1") << 7 << 8 << QList<int>{1};
        QTest::newRow("5 to 9 plays 2") << 5 << 9 << QList<int>{2};
    }
    void stateChangesSound()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, played);
        const int uid = f->addOrder(from, 3, "RIDER_ID = 'r1'");
        auto b = board();
        // pressAll keeps states 8 and 9 on the board after the change. Without it, the order would
        // leave the default filter instead of changing state.
        b->pressAll();
        // This pass lets the board see the starting state, so the second pass sees only the change
        // from one state to the other.
        b->tick();
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = %1 WHERE UID = %2").arg(to).arg(uid)));
        b->tick();
        QCOMPARE(m_played, played);
    }

    // Moving from state 5 to 6 would play wave 0, per the data rows. A muted pass still records
    // state 6, so the unmuted pass after it finds nothing new to announce.
    void mutedBoardStillRecordsWhatItSaw()
    {
        const int uid = f->addOrder(5, 3, "RIDER_ID = 'r1'");
        auto b = board();
        b->proc_ManualSearch();
        b->setMuted(true);
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 6 WHERE UID = %1").arg(uid)));
        b->tick();
        b->setMuted(false);
        b->tick();
        QVERIFY(m_played.isEmpty());
    }

    void alliedOrdersArePrefixedAndLocked()
    {
        // Our own order, run by a rider of the other agency, ag02.
        const int ours = f->addOrder(6, 3, "RIDER_ID = 'r2', DRIVER_AGENCY_ID = 'ag02'");
        // Agency ag02's order, run by a rider working for the fixture's agency, ag01.
        const int theirs = f->addOrder(5, 3, "AGENCY_ID = 'ag02', RIDER_ID = 'r1', DRIVER_AGENCY_ID = 'ag01'");
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 2);
        const BoardRow *call = rowOf(*b, theirs);
        // The other agency's call gets a prefix and a yellow rider cell. Our order run by their
        // rider gets a different prefix plus that agency's name.
        QCOMPARE(call->values[C_Rider].toString(), "[연합콜]김기사");
        QCOMPARE(cellColours(*call, C_Rider).background, QColor(Qt::yellow));
        QCOMPARE(rowOf(*b, ours)->values[C_Rider].toString(), "[연합기사]이기사");
        QCOMPARE(rowOf(*b, ours)->values[C_AlliedName].toString(), "서초대리점");

        QVERIFY(b->selectRow(QString::number(theirs)));
        // Equal to a default PopupItems, so nothing can be done from the popup on the other
        // agency's call.
        QCOMPARE(b->popupItems(), PopupItems{});
        QVERIFY(b->selectRow(QString::number(ours)));
        // Our own allied order keeps every popup item but the first.
        QCOMPARE(b->popupItems(), (PopupItems{false, true, true, true, true}));
    }

    void cancellingAFinishedOrderGoesThroughTheWebPage()
    {
        const int finished = f->addOrder(8, 30, "RIDER_ID = 'r1'");
        auto b = board();
        b->pressAll();
        QVERIFY(b->selectRow(QString::number(finished)));
        b->cancelOrder();
        // The user is asked to confirm before anything is sent.
        QCOMPARE(f->boxes.shown.first().text, "정말로 취소하시겠습니까?\n취소된 정보는 복구되지 않습니다.");
        QCOMPARE(f->web.posts.size(), 1);
        QCOMPARE(f->web.posts.first().url.toString(), "http://web.test:9090/orders_query_cancel.php");
        // A finished order is not cancelled in the database; the board posts the cancel form to
        // the web page instead.
        QCOMPARE(f->web.posts.first().form, QByteArray("mode=cancel&uid=") + QByteArray::number(finished));
        // The stored row is unchanged: state 8 with both times empty, in the state/time/time form
        // that orderInDatabase returns.
        QCOMPARE(f->orderInDatabase(finished), "8//");
    }

    void cancellingSetsBothTimesToTheDesksClock()
    {
        const int accepted = f->addOrder(4, 3);
        auto b = board();
        b->proc_ManualSearch();
        QVERIFY(b->selectRow(QString::number(accepted)));
        // For an accepted order, popup items two and four are off.
        QCOMPARE(b->popupItems(), (PopupItems{true, false, true, false, true}));
        b->cancelOrder();
        // A state-4 cancel writes state 9 directly, and both times become the desk clock's current
        // time. No web post is made.
        QCOMPARE(f->orderInDatabase(accepted), "9/2026-12-13 12:00:30/2026-12-13 12:00:30");
        QVERIFY(f->web.posts.isEmpty());
        // The cancel reloads the board, and the cancelled state is not ticked, so the row is gone.
        QVERIFY(!rowOf(*b, accepted)); // reloaded: 취소 is not ticked
    }

    void completingPostsToTheOrdersPage()
    {
        const int picked = f->addOrder(7, 3, "RIDER_ID = 'r1'");
        auto b = board();
        b->proc_ManualSearch();
        QVERIFY(b->selectRow(QString::number(picked)));
        // The first confirmation is answered with cancel, so the first completeOrder posts
        // nothing. The second call goes ahead.
        f->boxes.answers = {qx::mrCancel};
        b->completeOrder();
        QVERIFY(f->web.posts.isEmpty());
        b->completeOrder();
        QCOMPARE(f->web.posts.size(), 1);
        QCOMPARE(f->web.posts.first().url.path(), "/orders_query.php");
        QCOMPARE(f->web.posts.first().form,
                 QByteArray("mode=app_call_ok&uid=") + QByteArray::number(picked) + "&call_process=8");
    }

    void cancellingTheAssignmentClearsTheRider()
    {
        const int assigned = f->addOrder(5, 3, "RIDER_ID = 'r1', OPERATE_TIME = '2026-12-13 11:58:00'");
        auto b = board();
        b->proc_ManualSearch();
        QVERIFY(b->selectRow(QString::number(assigned)));
        // After the confirmation, the board reloads the order back in state 4 with no rider ID.
        b->cancelAssignment();
        QCOMPARE(f->boxes.shown.first().text, "정말로 배정을 취소하시겠습니까?");
        QCOMPARE(rowOf(*b, assigned)->state, 4);
        QCOMPARE(rowOf(*b, assigned)->values[C_RiderId].toString(), "");
    }

    void archivedOrderCountsAsChanged()
    {
        auto b = board();
        // No order 999 exists on the board or in the database, so the change is refused and
        // returns false. The user is told to check the data first.
        QVERIFY(!b->OrderChangeState(QStringLiteral("999"), QStringLiteral("9"), QStringLiteral("5")));
        QCOMPARE(f->boxes.shown.size(), 1);
        QCOMPARE(f->boxes.shown.first().text, "상태가 변경되었습니다.\n데이터를 먼저 확인하세요");
    }

    void fortyQuietPassesAdvanceRunningOrders()
    {
        const int running = f->addOrder(5, 3, "RIDER_ID = 'r1'");
        const int done = f->addOrder(8, 3, "RIDER_ID = 'r1'");
        auto b = board();
        b->pressAll();
        QSignalSpy updated(b.get(), &AgencyBoard::elapsedAdvanced);
        // The order dated 3 minutes back shows 4 as its elapsed value right after loading.
        QCOMPARE(rowOf(*b, running)->elapsed, 4);
        // This loop stops one pass short of a minute, so elapsed must not move yet.
        for (int pass = 1; pass < AgencyBoard::QuietPassesPerMinute; ++pass)
            b->tick();
        QCOMPARE(rowOf(*b, running)->elapsed, 4);
        // The QuietPassesPerMinute-th pass adds one minute to running orders only. The finished
        // order stays at 0, and a single elapsedAdvanced covers the change.
        b->tick();
        QCOMPARE(rowOf(*b, running)->elapsed, 5);
        QCOMPARE(cellText(*rowOf(*b, running), C_Elapsed), "5");
        QCOMPARE(rowOf(*b, done)->elapsed, 0);
        QCOMPARE(updated.size(), 1);
    }

    void storeChoiceShowsThatStoreOnly()
    {
        f->addOrder(4, 3);
        const int other = f->addOrder(4, 3, "STORE_ID = 'st02'");
        auto b = board();
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 2);
        // Choosing a store reloads the board with that store's orders and presses the receive
        // filter.
        b->chooseStore(QStringLiteral("st02"));
        QCOMPARE(uids(*b), QStringList{QString::number(other)});
        QVERIFY(b->receivePressed());
        // The empty choice leaves the board as it is until the next explicit reload, here
        // pressAll.
        b->chooseStore(QString()); // the first entry does not reload
        QCOMPARE(b->rows().size(), 1);
        b->pressAll();
        QCOMPARE(b->rows().size(), 2);
    }

    void failedLoadIsRetriedAtTheNextTick()
    {
        f->addOrder(4, 3);
        ScriptedRequests requests(f->context.requests);
        auto b = board(requests);
        requests.failPages = 1;
        // The scripted failure makes this load return nothing, so the board stays empty.
        b->proc_ManualSearch();
        QCOMPARE(b->rows().size(), 0);
        b->tick(); // no change on the server, but the board had no answer
        QCOMPARE(b->rows().size(), 1);
        b->tick();
        // The failed load and its retry make two requests. The last pass, with nothing changed,
        // asks for no pages.
        QCOMPARE(requests.pageRequests, 2);
    }

    void duplicateUidsReloadOnce()
    {
        f->addOrder(4, 3);
        ScriptedRequests requests(f->context.requests);
        requests.duplicate = true;
        auto b = board(requests);
        b->proc_ManualSearch();
        // Duplicated uids trigger one reload. When the reload still has duplicates, the board
        // keeps both rows and stops asking.
        QCOMPARE(requests.pageRequests, 2); // the load and one reload, then left as loaded
        QCOMPARE(b->rows().size(), 2);
        b->tick();
        QCOMPARE(requests.pageRequests, 2);
    }

    void manualModeWhenTheStartDateIsNotTheWorkDay()
    {
        const int yesterday = f->addOrder(4, 60 * 24);
        auto b = board();
        // A start date other than the work day's start switches the board to manual mode. Its
        // search timer stays stopped, and the one-day-old order is loaded.
        b->setStartDate(f->now.date().addDays(-1));
        b->proc_ManualSearch();
        QVERIFY(!b->automatic());
        QVERIFY(!b->searchTimer().isActive());
        QVERIFY(rowOf(*b, yesterday));
    }

    void modelKeepsRowsAcrossReloadsOfTheSameOrders()
    {
        const int first = f->addOrder(5, 3, "RIDER_ID = 'r1'");
        auto b = board();
        BoardModel model(*b);
        // The tester checks the model's consistency through every signal below and fails the test
        // through QtTest on any breach.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        b->proc_ManualSearch();
        QCOMPARE(model.rowCount(), 1);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 6 WHERE UID = %1").arg(first)));
        // The same set of orders with a new state refreshes the row through one dataChanged, with
        // no reset.
        b->tick();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.data(model.index(0, C_State), Qt::DisplayRole).toString(), "진행");
        const int second = f->addOrder(4, 0);
        // A new order changes the set of rows, so the model resets once. The newest order takes
        // row 0, and the first order moves to row 1 with its green rider cell.
        b->tick();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowOf(QString::number(second)), 0);
        QCOMPARE(model.rowOf(QString::number(first)), 1);
        QCOMPARE(model.data(model.index(1, C_Rider), Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    }

    void minuteAdvanceReachesASortedView()
    {
        const int older = f->addOrder(5, 3, "RIDER_ID = 'r1'");
        const int newer = f->addOrder(6, 7, "RIDER_ID = 'r1'");
        auto b = board();
        b->pressAll();
        BoardModel model(*b);
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&model);
        sorted.setSortRole(BoardModel::SortRole);
        // The proxy sorts on SortRole by uid, descending, so the order added later comes first.
        sorted.sort(C_Uid, Qt::DescendingOrder);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        for (int pass = 0; pass < AgencyBoard::QuietPassesPerMinute; ++pass)
            b->tick();
        // One minute of quiet passes emits a single dataChanged for both rows. Its range spans
        // both elapsed columns, so the proxy gets the new values.
        QCOMPARE(changes.size(), 1);
        const auto topLeft = changes.first().at(0).value<QModelIndex>();
        const auto bottomRight = changes.first().at(1).value<QModelIndex>();
        QVERIFY(topLeft.column() <= C_Elapsed && bottomRight.column() >= C_ElapsedMinutes);
        QCOMPARE(bottomRight.row(), 1);
        QCOMPARE(sorted.index(0, C_Uid).data(BoardModel::UidRole).toString(), QString::number(newer));
        QCOMPARE(sorted.index(0, C_Elapsed).data().toString(), "9");
        QCOMPARE(sorted.index(1, C_Uid).data(BoardModel::UidRole).toString(), QString::number(older));
        QCOMPARE(sorted.index(1, C_Elapsed).data().toString(), "5");
    }
};

// A QCoreApplication is enough here; the board runs without widgets.
QTEST_GUILESS_MAIN(TestAgencyBoard)
#include "test_agency_board.moc"
