// Menu, tables and devices of the point-of-sale settings, on a real database.
#include "pos_room_fixture.h"

#include "pos/settings/pos_set_controller.h"

#include <QSqlRecord>
#include <QTest>

using namespace qx::pos;

// Each slot runs on a fresh database made in init, so rows added by one test never reach the next.
// Several tests also plant rows for store S2 to show that the controller reads and writes only the
// session's store S1.
class TestPosSetController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void categoryCodes_data();
    void categoryCodes();
    void categoryAfter99IsRefused();
    void itemCodes_data();
    void itemCodes();
    void categorySortFollowsTheGrid();
    void rowsStopAtTheEnds();
    void deletingACategoryDeletesItsItems_data();
    void deletingACategoryDeletesItsItems();
    void firstItemRowCountsAsSelected();
    void itemWords_data();
    void itemWords();
    void priceEntryHelp_data();
    void priceEntryHelp();
    void editedItemKeepsTheChosenCategory();
    void tableLimits();
    void autoArrangePositions_data();
    void autoArrangePositions();
    void savingTablesDropsRemovedPositions();
    void otherSettingsRoundTrip_data();
    void otherSettingsRoundTrip();

private:
    // Both insert helpers write straight to the tables, beneath the controller, and default to
    // store S1, the store that the tests' count queries check.
    void addCategoryRow(const QString &lcode, const QString &name, int sort, const QString &store = QStringLiteral("S1"));
    void addItemRow(const QString &category, const QString &code, const QString &name, const QString &store = QStringLiteral("S1"));
    // Reads the names in the controller's current order, which is how the tests see a row move
    // before and after it is confirmed.
    QStringList categoryNames() const;

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<PosSetController> m_set;
};

// The fixture is built on the database's settings, and the controller on the fixture's session, db
// and notices, in that order. When no test database can be made, the test is skipped rather than
// failed.
void TestPosSetController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_set = std::make_unique<PosSetController>(m_pos->session, m_pos->db, m_pos->notices);
    m_pos->notices.listen(*m_set);
}

// Teardown runs in reverse of construction: first the controller built from the fixture's members,
// then the fixture, then the database under it.
void TestPosSetController::cleanup()
{
    m_set.reset();
    m_pos.reset();
    m_database.reset();
}

void TestPosSetController::addCategoryRow(const QString &lcode, const QString &name, int sort, const QString &store)
{
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values (:cid, :lcode, :lname, :sort)"),
                             {{"cid", store}, {"lcode", lcode}, {"lname", name}, {"sort", sort}}));
}

void TestPosSetController::addItemRow(const QString &category, const QString &code, const QString &name, const QString &store)
{
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into product_item (cid, category, p_code, p_name, sort) values (:cid, :c, :p, :n, 1)"),
                             {{"cid", store}, {"c", category}, {"p", code}, {"n", name}}));
}

QStringList TestPosSetController::categoryNames() const
{
    QStringList names;
    for (const TCategory &c : m_set->categories())
        names << c.nLNAME;
    return names;
}

// A new category gets a two-character, zero-padded code one above the store's highest code: none
// gives "01", "09" gives "10", "98" gives "99".
void TestPosSetController::categoryCodes_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("code");
    QTest::newRow("first category") << QStringList{} << "01";
    QTest::newRow("after 01 and 02") << QStringList{"01", "02"} << "03";
    QTest::newRow("after 09") << QStringList{"09"} << "10";
    QTest::newRow("after 98") << QStringList{"98"} << "99";
}

void TestPosSetController::categoryCodes()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, code);
    // This store S2 row holds the higher code 42, and it must not raise the next S1 code.
    addCategoryRow(QStringLiteral("42"), QStringLiteral("other store"), 1, QStringLiteral("S2"));
    for (int i = 0; i < existing.size(); ++i)
        addCategoryRow(existing[i], QStringLiteral("분류%1").arg(i), i + 1);
    // The spaces around the name are trimmed before the row is stored, and a successful add shows
    // the user nothing.
    m_set->addCategory(QStringLiteral("  찌개류 "));
    QVERIFY(m_pos->presenter.shown.isEmpty());
    const QList<TCategory> &categories = m_set->categories();
    QCOMPARE(categories.size(), existing.size() + 1);
    QCOMPARE(categories.last().nLNAME, QStringLiteral("찌개류"));
    QCOMPARE(categories.last().nLCODE, code);
    // The new category goes last, with a sort one above the row count before it; after "01" and
    // "02" that is 3.
    QCOMPARE(categories.last().nSORT, int(existing.size()) + 1);
}

// The two-character code would wrap to "00" and merge two categories' items.
void TestPosSetController::categoryAfter99IsRefused()
{
    addCategoryRow(QStringLiteral("99"), QStringLiteral("마지막"), 1);
    m_set->addCategory(QStringLiteral("하나 더"));
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("더이상 상품 분류를 추가하실 수 없습니다. (최대 99개)")});
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from category where cid='S1'")), 1);
}

// Item codes are ten digits, one above the store's highest: after 0000000009 and 0000000041 comes
// 0000000042.
void TestPosSetController::itemCodes_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("code");
    QTest::newRow("first item") << QStringList{} << "0000000001";
    QTest::newRow("after 0000000041") << QStringList{"0000000009", "0000000041"} << "0000000042";
}

void TestPosSetController::itemCodes()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, code);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    // This S2 item's code 0000000100 is higher than any S1 code and must not affect the next S1
    // code.
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000100"), QStringLiteral("other store"), QStringLiteral("S2"));
    for (const QString &existingCode : existing)
        addItemRow(QStringLiteral("01"), existingCode, existingCode);
    m_set->FormShow();
    m_set->chooseCategory(QStringLiteral("01"));
    m_set->editor().nP_NAME = QStringLiteral("제육덮밥");
    // A store price typed into the editor fills all six prices, as priceEntryHelp shows, so the
    // large delivery price checked below is also 8000.
    typePrice(m_set->editor(), PriceField::Store, 8000);
    m_set->saveItem();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("입력 되었습니다.")});
    QCOMPARE(m_set->items().size(), existing.size() + 1);
    const TProduct &saved = m_set->items().last();
    QCOMPARE(saved.nP_NAME, QStringLiteral("제육덮밥"));
    QCOMPARE(saved.nP_CODE, code);
    QCOMPARE(saved.nPRICE_D2, 8000);
    QCOMPARE(m_set->editingUid(), 0); // the next save creates a new item
}

// The other store's category 01 must stay out of the list. moveCategory swaps the selected row
// with its neighbour and the selection moves with it.
void TestPosSetController::categorySortFollowsTheGrid()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("A"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("B"), 2);
    addCategoryRow(QStringLiteral("03"), QStringLiteral("C"), 3);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("other store"), 1, QStringLiteral("S2"));
    m_set->FormShow();
    QCOMPARE(categoryNames(), (QStringList{"A", "B", "C"}));
    QCOMPARE(m_set->selectedCategoryRow(), 0); // the first row until another is clicked
    m_set->moveCategory(+1);
    QCOMPARE(categoryNames(), (QStringList{"B", "A", "C"}));
    // A has moved down to row 1 and is still the selected row.
    QCOMPARE(m_set->selectedCategoryRow(), 1);
    // Confirming stores the order shown on screen, renumbering sort as 1, 2, 3 down the grid.
    m_set->confirmCategorySort();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("모두 변경 되었습니다.")});
    QCOMPARE(categoryNames(), (QStringList{"B", "A", "C"}));
    QList<int> sorts;
    for (const TCategory &c : m_set->categories())
        sorts << c.nSORT;
    QCOMPARE(sorts, (QList<int>{1, 2, 3}));
}

// A row at either end can't move past it. Each refused move shows one message and leaves the order
// unchanged.
void TestPosSetController::rowsStopAtTheEnds()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("A"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("B"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("x"));
    m_set->FormShow();
    // Row 0 (A) is already at the top.
    m_set->moveCategory(-1);
    m_set->selectCategoryRow(1);
    // Row 1 (B) is the last category, so it can't go down.
    m_set->moveCategory(+1);
    m_set->chooseCategory(QStringLiteral("01"));
    // The only item in category 01 is also its last row.
    m_set->moveItem(+1);
    QCOMPARE(m_pos->messages(), (QStringList{QStringLiteral("더이상 위로 올릴 수 없습니다."), QStringLiteral("더이상 아래로 내릴 수 없습니다."),
                                             QStringLiteral("더이상 아래로 내릴 수 없습니다.")}));
    QCOMPARE(categoryNames(), (QStringList{"A", "B"}));
}

// The queued answer decides the delete question. With mrOk, category 01 and both of its items go,
// taking 2 categories and 3 items down to 1 and 1. With mrCancel, every row stays.
void TestPosSetController::deletingACategoryDeletesItsItems_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("categoriesLeft");
    QTest::addColumn<int>("itemsLeft");
    QTest::newRow("confirmed") << qx::mrOk << 1 << 1;
    QTest::newRow("declined") << qx::mrCancel << 2 << 3;
}

void TestPosSetController::deletingACategoryDeletesItsItems()
{
    QFETCH(int, answer);
    QFETCH(int, categoriesLeft);
    QFETCH(int, itemsLeft);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("찌개"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("음료"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("김치찌개"));
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000002"), QStringLiteral("된장찌개"));
    addItemRow(QStringLiteral("02"), QStringLiteral("0000000003"), QStringLiteral("콜라"));
    // This S2 item shares category 01 and code 0000000001 with an S1 item, and it must survive the
    // delete.
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("other store"), QStringLiteral("S2"));
    m_set->FormShow();
    // The answer has to be queued before the call that asks the question.
    m_pos->presenter.answers << answer;
    m_set->deleteCategory(); // the first row counts as selected
    QCOMPARE(m_pos->presenter.shown.first().kind, qx::MessageKind::Question);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from category where cid='S1'")), categoriesLeft);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), itemsLeft);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S2'")), 1);
    QCOMPARE(m_set->categories().size(), categoriesLeft);
}

// Until a row is clicked, the first item row counts as selected. deleteItem therefore removes the
// first item, and the second one becomes row 0.
void TestPosSetController::firstItemRowCountsAsSelected()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("첫째"));
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000002"), QStringLiteral("둘째"));
    m_set->FormShow();
    m_set->chooseCategory(QStringLiteral("01"));
    QCOMPARE(m_set->selectedItemRow(), 0);
    m_set->deleteItem();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("삭제 되었습니다.")});
    QCOMPARE(m_set->items().size(), 1);
    QCOMPARE(m_set->items().first().nP_NAME, QStringLiteral("둘째"));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), 1);
}

// setMenu values 0 to 3 pick the set kind word. The single flag picks the service, coupon and tax
// words together.
void TestPosSetController::itemWords_data()
{
    QTest::addColumn<int>("setMenu");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("words"); // set kind, service, coupon, tax
    QTest::newRow("none") << 0 << false << QStringList{"지정 안함", "-", "-", "비과세"};
    QTest::newRow("large set, all flags") << 1 << true << QStringList{"세트대분류", "서비스메뉴", "쿠폰메뉴", "과세"};
    QTest::newRow("middle set") << 2 << true << QStringList{"세트중분류", "서비스메뉴", "쿠폰메뉴", "과세"};
    QTest::newRow("small set") << 3 << false << QStringList{"세트소분류", "-", "-", "비과세"};
}

void TestPosSetController::itemWords()
{
    QFETCH(int, setMenu);
    QFETCH(bool, flag);
    QFETCH(QStringList, words);
    QCOMPARE((QStringList{setMenuText(setMenu), serviceText(flag), couponText(flag), taxText(flag)}), words);
}

// Each row first sets all six prices to 1 through the store field, then types 9 into one field.
// That 9 is copied: Store fills all six, TakeAway fills P and P2, Delivery fills D and D2,
// StoreLarge fills S2, P2 and D2, and DeliveryLarge fills only D2.
void TestPosSetController::priceEntryHelp_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<qint64>>("prices"); // s, p, d, s2, p2, d2 after typing 9 over all-1 prices
    QTest::newRow("store") << int(PriceField::Store) << QList<qint64>{9, 9, 9, 9, 9, 9};
    QTest::newRow("take-away") << int(PriceField::TakeAway) << QList<qint64>{1, 9, 1, 1, 9, 1};
    QTest::newRow("delivery") << int(PriceField::Delivery) << QList<qint64>{1, 1, 9, 1, 1, 9};
    QTest::newRow("store large") << int(PriceField::StoreLarge) << QList<qint64>{1, 1, 1, 9, 9, 9};
    QTest::newRow("delivery large") << int(PriceField::DeliveryLarge) << QList<qint64>{1, 1, 1, 1, 1, 9};
}

void TestPosSetController::priceEntryHelp()
{
    QFETCH(int, field);
    QFETCH(QList<qint64>, prices);
    TProduct item;
    typePrice(item, PriceField::Store, 1);
    typePrice(item, PriceField(field), 9);
    QCOMPARE((QList<qint64>{item.nPRICE_S, item.nPRICE_P, item.nPRICE_D, item.nPRICE_S2, item.nPRICE_P2, item.nPRICE_D2}), prices);
}

// Selecting a row loads that item into the editor. Choosing another category before saving moves
// the item there as an update, not as a new row.
void TestPosSetController::editedItemKeepsTheChosenCategory()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("면류"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("냉면"));
    m_set->FormShow();
    m_set->chooseCategory(QStringLiteral("01"));
    m_set->selectItemRow(0);
    QCOMPARE(m_set->editor().nP_NAME, QStringLiteral("냉면"));
    m_set->editor().nPRICE_S = 11000;
    m_set->chooseCategory(QStringLiteral("02"));
    m_set->saveItem();
    // items() now lists category 02, which holds the moved item.
    QCOMPARE(m_set->items().size(), 1);
    QCOMPARE(m_set->items().first().nCATEGORY, QStringLiteral("02"));
    QCOMPARE(m_set->items().first().nPRICE_S, 11000);
    // The single stored row shows that the save updated the item rather than adding one.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), 1);
}

// The info text reports 10 tables on floor 1 and 5 on floor 2. Twelve adds on floor 1 stop at 10
// and give two refusal messages. Removing from the still-empty floor 2 is also refused.
void TestPosSetController::tableLimits()
{
    m_set->FormShow();
    QCOMPARE(m_set->tableInfoText(), QStringLiteral("1층 : 10, 2층 : 5개의 테이블로 설정되어 있습니다."));
    for (int i = 0; i < 12; ++i)
        m_set->addTable(1);
    QCOMPARE(m_set->tablePositions(1).size(), 10);
    QCOMPARE(m_pos->messages(), (QStringList{QStringLiteral("더이상 테이블을 추가하실 수 없습니다."),
                                             QStringLiteral("더이상 테이블을 추가하실 수 없습니다.")}));
    // Cleared so that the next check sees only the removal's message.
    m_pos->presenter.shown.clear();
    m_set->removeTable(2);
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("더이상 테이블을 삭제하실 수 없습니다.")});
    QCOMPARE(m_set->tablePositions(1).size(), 10);
    QVERIFY(m_set->tablePositions(2).isEmpty());
}

// Tables are placed left to right, `across` to a row, 198 apart in a row and 142 apart down. With
// 5 across, index 5 is row 1, column 0, at (0, 142). With 0 across, each table gets its own row,
// so index 2 is at (0, 284).
void TestPosSetController::autoArrangePositions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("first table") << 7 << 5 << 0 << QPoint(0, 0);
    QTest::newRow("second in the row") << 7 << 5 << 1 << QPoint(198, 0);
    QTest::newRow("sixth starts the second row") << 7 << 5 << 5 << QPoint(0, 142);
    QTest::newRow("zero across counts as one") << 3 << 0 << 2 << QPoint(0, 284);
}

void TestPosSetController::autoArrangePositions()
{
    QFETCH(int, count);
    QFETCH(int, across);
    QFETCH(int, index);
    QFETCH(QPoint, topLeft);
    m_set->FormShow();
    m_set->autoArrange(1, across); // no table: nothing to place
    QVERIFY(m_set->tablePositions(1).isEmpty());
    for (int i = 0; i < count; ++i)
        m_set->addTable(1);
    m_set->autoArrange(1, across);
    QCOMPARE(m_set->tablePositions(1).at(index), topLeft);
}

// Four tables arranged two across stand at (0,0), (198,0), (0,142) and (198,142); table 3 is then
// moved to (400,300) and saved. Two removals leave the first two tables, and table 0 moves to
// (50,60). The second save must drop the stored rows of the removed tables, because the reopened
// controller reads back only two positions.
void TestPosSetController::savingTablesDropsRemovedPositions()
{
    // This S2 table must be left alone by the S1 saves, which the final count checks.
    m_pos->addTable(1, 7, 0, 0, QStringLiteral("S2"));
    m_set->FormShow();
    for (int i = 0; i < 4; ++i)
        m_set->addTable(1);
    m_set->autoArrange(1, 2);
    m_set->placeTable(1, 3, QPoint(400, 300));
    m_set->saveTables(1);
    m_set->removeTable(1);
    m_set->removeTable(1);
    m_set->placeTable(1, 0, QPoint(50, 60));
    m_set->saveTables(1);
    QCOMPARE(m_pos->messages(), (QStringList{QStringLiteral("설정되었습니다."), QStringLiteral("설정되었습니다.")}));

    // A second controller on the same db sees only what was saved, not the first controller's
    // in-memory state.
    PosSetController reopened(m_pos->session, m_pos->db, m_pos->notices);
    m_pos->notices.listen(reopened);
    reopened.FormShow();
    QCOMPARE(reopened.tablePositions(1), (QList<QPoint>{QPoint(50, 60), QPoint(198, 0)}));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from set_table where cid='S2'")), 1);
}

// The test runs once without an S1 store_set row and once with one, so the save has to insert or
// update and still leave one row.
void TestPosSetController::otherSettingsRoundTrip_data()
{
    QTest::addColumn<bool>("existingRow");
    QTest::newRow("first save inserts") << false;
    QTest::newRow("later save updates") << true;
}

// The tab shows the stored row as soon as it opens, and an unchecked device
// is stored with empty port and speed.
void TestPosSetController::otherSettingsRoundTrip()
{
    QFETCH(bool, existingRow);
    if (existingRow)
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, use_kitchen_print, comport3, comport3_rate, auto_sms)"
                                                " values ('S1', 1, '4', '19200', 1)")));
    // This S2 row would switch on device[0] only if the load ignored the store.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, use_check, comport1) values ('S2', 1, '9')")));
    m_set->loadStoreSet();
    // The S1 row's use_kitchen_print and comport3 columns load into device[2].
    QCOMPARE(m_set->storeSet().device[2].used, existingRow);
    QCOMPARE(m_set->storeSet().device[2].port, existingRow ? QStringLiteral("4") : QString());
    QCOMPARE(m_set->storeSet().autoSms, existingRow);
    QVERIFY(!m_set->storeSet().device[0].used); // another store's row is not seen

    // A new StoreSet replaces every setting. device[2] and autoSms are saved off even when the
    // earlier row had them on.
    StoreSet set;
    set.device[0] = {true, QStringLiteral("3"), QStringLiteral("9600")};
    set.device[1] = {false, QStringLiteral("5"), QStringLiteral("9600")}; // port chosen, box unchecked
    set.dualMonitor = true;
    m_set->setStoreSet(set);
    m_set->saveStoreSet();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("설정이 적용되었습니다.\r\n적용을 위해서 프로그램을 재시작 하여 주시기 바랍니다.")});

    PosSetController reopened(m_pos->session, m_pos->db, m_pos->notices);
    m_pos->notices.listen(reopened);
    reopened.loadStoreSet();
    const StoreSet &stored = reopened.storeSet();
    QVERIFY(stored.device[0].used);
    QCOMPARE(stored.device[0].port, QStringLiteral("3"));
    QCOMPARE(stored.device[0].rate, QStringLiteral("9600"));
    QVERIFY(!stored.device[1].used);
    QVERIFY(stored.device[1].port.isEmpty());
    QVERIFY(stored.device[1].rate.isEmpty());
    QVERIFY(!stored.device[2].used);
    QVERIFY(stored.dualMonitor);
    QVERIFY(!stored.autoSms);
    // Exactly one S1 row remains in both cases.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from store_set where shop_id='S1'")), 1);
}

// Runs the test without a GUI application, since no widget is shown.
QTEST_GUILESS_MAIN(TestPosSetController)
#include "test_pos_set_controller.moc"
