// The menu tab of the point-of-sale settings, on a real database.
#include "pos_room_fixture.h"

#include "pos/settings/menu_set_controller.h"

#include <QTest>

using namespace qx::pos;

// Runs the menu tab's category and item handling on a fresh database; each helper writes rows
// straight into the tables for the store.
class TestMenuSetController : public QObject {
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

private:
    void addCategoryRow(const QString &lcode, const QString &name, int sort, const QString &store = QStringLiteral("S1"));
    // Every item row is given sort 1, so item order does not come from sort here.
    void addItemRow(const QString &category, const QString &code, const QString &name, const QString &store = QStringLiteral("S1"));
    QStringList categoryNames() const;

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<MenuSetController> m_set;
};

void TestMenuSetController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_set = std::make_unique<MenuSetController>(m_pos->session, m_pos->db, m_pos->notices);
    m_pos->notices.listen(*m_set);
}

void TestMenuSetController::cleanup()
{
    m_set.reset();
    m_pos.reset();
    m_database.reset();
}

void TestMenuSetController::addCategoryRow(const QString &lcode, const QString &name, int sort, const QString &store)
{
    // A failed insert returns from this helper only, but Qt still records the failure for the
    // running test.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values (:cid, :lcode, :lname, :sort)"),
                             {{"cid", store}, {"lcode", lcode}, {"lname", name}, {"sort", sort}}));
}

void TestMenuSetController::addItemRow(const QString &category, const QString &code, const QString &name, const QString &store)
{
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into product_item (cid, category, p_code, p_name, sort) values (:cid, :c, :p, :n, 1)"),
                             {{"cid", store}, {"c", category}, {"p", code}, {"n", name}}));
}

QStringList TestMenuSetController::categoryNames() const
{
    QStringList names;
    for (const TCategory &c : m_set->categories())
        names << c.nLNAME;
    return names;
}

void TestMenuSetController::categoryCodes_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("code");
    QTest::newRow("first category") << QStringList{} << "01";
    QTest::newRow("after 01 and 02") << QStringList{"01", "02"} << "03";
    // Codes are the next number after the store's highest, padded to two digits: "09" is followed
    // by "10".
    QTest::newRow("after 09") << QStringList{"09"} << "10";
    QTest::newRow("after 98") << QStringList{"98"} << "99";
}

void TestMenuSetController::categoryCodes()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, code);
    // Another store's "42" must not raise this store's next code.
    addCategoryRow(QStringLiteral("42"), QStringLiteral("other store"), 1, QStringLiteral("S2"));
    for (int i = 0; i < existing.size(); ++i)
        addCategoryRow(existing[i], QStringLiteral("분류%1").arg(i), i + 1);
    // The name is trimmed before it is stored, and the new category's sort is one past the count.
    m_set->addCategory(QStringLiteral("  찌개류 "));
    QVERIFY(m_pos->presenter.shown.isEmpty());
    const QList<TCategory> &categories = m_set->categories();
    QCOMPARE(categories.size(), existing.size() + 1);
    QCOMPARE(categories.last().nLNAME, QStringLiteral("찌개류"));
    QCOMPARE(categories.last().nLCODE, code);
    QCOMPARE(categories.last().nSORT, int(existing.size()) + 1);
}

// The two-character code would wrap to "00" and merge two categories' items.
void TestMenuSetController::categoryAfter99IsRefused()
{
    addCategoryRow(QStringLiteral("99"), QStringLiteral("마지막"), 1);
    m_set->addCategory(QStringLiteral("하나 더"));
    // The store already has "99", so the add is refused with a message and no row is written.
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("더이상 상품 분류를 추가하실 수 없습니다. (최대 99개)")});
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from category where cid='S1'")), 1);
}

void TestMenuSetController::itemCodes_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("code");
    QTest::newRow("first item") << QStringList{} << "0000000001";
    // The next code comes from the highest existing one and not from the count: "0000000041" is
    // followed by "0000000042", and another store's "0000000100" is ignored.
    QTest::newRow("after 0000000041") << QStringList{"0000000009", "0000000041"} << "0000000042";
}

void TestMenuSetController::itemCodes()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, code);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000100"), QStringLiteral("other store"), QStringLiteral("S2"));
    for (const QString &existingCode : existing)
        addItemRow(QStringLiteral("01"), existingCode, existingCode);
    m_set->loadCategories();
    m_set->chooseCategory(QStringLiteral("01"));
    m_set->editor().nP_NAME = QStringLiteral("제육덮밥");
    // Typing the store price fills all six prices, which is why nPRICE_D2 comes out as 8,000.
    typePrice(m_set->editor(), PriceField::Store, 8000);
    m_set->saveItem();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("입력 되었습니다.")});
    QCOMPARE(m_set->items().size(), existing.size() + 1);
    const TProduct &saved = m_set->items().last();
    QCOMPARE(saved.nP_NAME, QStringLiteral("제육덮밥"));
    QCOMPARE(saved.nP_CODE, code);
    QCOMPARE(saved.nPRICE_D2, 8000);
    // Saving a new item leaves the editor unbound, so the next save inserts again.
    QCOMPARE(m_set->editingUid(), 0); // the next save creates a new item
}

void TestMenuSetController::categorySortFollowsTheGrid()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("A"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("B"), 2);
    addCategoryRow(QStringLiteral("03"), QStringLiteral("C"), 3);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("other store"), 1, QStringLiteral("S2"));
    m_set->loadCategories();
    QCOMPARE(categoryNames(), (QStringList{"A", "B", "C"}));
    QCOMPARE(m_set->selectedCategoryRow(), 0); // the first row until another is clicked
    // Moves the selected category one row down and the selection goes with it; nothing is stored
    // until confirmed.
    m_set->moveCategory(+1);
    QCOMPARE(categoryNames(), (QStringList{"B", "A", "C"}));
    QCOMPARE(m_set->selectedCategoryRow(), 1);
    m_set->confirmCategorySort();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("모두 변경 되었습니다.")});
    QCOMPARE(categoryNames(), (QStringList{"B", "A", "C"}));
    QList<int> sorts;
    for (const TCategory &c : m_set->categories())
        sorts << c.nSORT;
    // Confirming writes sorts 1, 2 and 3 in grid order, so the reload keeps B, A, C.
    QCOMPARE(sorts, (QList<int>{1, 2, 3}));
}

void TestMenuSetController::rowsStopAtTheEnds()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("A"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("B"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("x"));
    m_set->loadCategories();
    // Row 0 cannot go up, the last row cannot go down, and neither can a category's only item;
    // each refusal adds one message.
    m_set->moveCategory(-1);
    m_set->selectCategoryRow(1);
    m_set->moveCategory(+1);
    m_set->chooseCategory(QStringLiteral("01"));
    m_set->moveItem(+1);
    QCOMPARE(m_pos->messages(), (QStringList{QStringLiteral("더이상 위로 올릴 수 없습니다."), QStringLiteral("더이상 아래로 내릴 수 없습니다."),
                                             QStringLiteral("더이상 아래로 내릴 수 없습니다.")}));
    QCOMPARE(categoryNames(), (QStringList{"A", "B"}));
}

void TestMenuSetController::deletingACategoryDeletesItsItems_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("categoriesLeft");
    QTest::addColumn<int>("itemsLeft");
    // Confirming removes category 01 and its two items and leaves 02 with its drink; declining
    // keeps all of them. Either way the other store's item stays.
    QTest::newRow("confirmed") << qx::mrOk << 1 << 1;
    QTest::newRow("declined") << qx::mrCancel << 2 << 3;
}

void TestMenuSetController::deletingACategoryDeletesItsItems()
{
    QFETCH(int, answer);
    QFETCH(int, categoriesLeft);
    QFETCH(int, itemsLeft);
    addCategoryRow(QStringLiteral("01"), QStringLiteral("찌개"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("음료"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("김치찌개"));
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000002"), QStringLiteral("된장찌개"));
    addItemRow(QStringLiteral("02"), QStringLiteral("0000000003"), QStringLiteral("콜라"));
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("other store"), QStringLiteral("S2"));
    m_set->loadCategories();
    m_pos->presenter.answers << answer;
    m_set->deleteCategory(); // the first row counts as selected
    QCOMPARE(m_pos->presenter.shown.first().kind, qx::MessageKind::Question);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from category where cid='S1'")), categoriesLeft);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), itemsLeft);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S2'")), 1);
    QCOMPARE(m_set->categories().size(), categoriesLeft);
}

void TestMenuSetController::firstItemRowCountsAsSelected()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("첫째"));
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000002"), QStringLiteral("둘째"));
    m_set->loadCategories();
    m_set->chooseCategory(QStringLiteral("01"));
    // Right after the category is chosen, row 0 counts as selected, so deleteItem removes the
    // first item.
    QCOMPARE(m_set->selectedItemRow(), 0);
    m_set->deleteItem();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("삭제 되었습니다.")});
    QCOMPARE(m_set->items().size(), 1);
    QCOMPARE(m_set->items().first().nP_NAME, QStringLiteral("둘째"));
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), 1);
}

void TestMenuSetController::itemWords_data()
{
    QTest::addColumn<int>("setMenu");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("words"); // set kind, service, coupon, tax
    QTest::newRow("none") << 0 << false << QStringList{"지정 안함", "-", "-", "비과세"};
    QTest::newRow("large set, all flags") << 1 << true << QStringList{"세트대분류", "서비스메뉴", "쿠폰메뉴", "과세"};
    QTest::newRow("middle set") << 2 << true << QStringList{"세트중분류", "서비스메뉴", "쿠폰메뉴", "과세"};
    // Set kinds 0 to 3 map to the four words, and a flag off shows "-", or "비과세" for tax.
    QTest::newRow("small set") << 3 << false << QStringList{"세트소분류", "-", "-", "비과세"};
}

void TestMenuSetController::itemWords()
{
    QFETCH(int, setMenu);
    QFETCH(bool, flag);
    QFETCH(QStringList, words);
    QCOMPARE((QStringList{setMenuText(setMenu), serviceText(flag), couponText(flag), taxText(flag)}), words);
}

void TestMenuSetController::priceEntryHelp_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QList<qint64>>("prices"); // s, p, d, s2, p2, d2 after typing 9 over all-1 prices
    // Typing the store price fills all six. Take-away fills P and P2, delivery fills D and D2,
    // store large fills S2, P2 and D2, and delivery large fills only D2.
    QTest::newRow("store") << int(PriceField::Store) << QList<qint64>{9, 9, 9, 9, 9, 9};
    QTest::newRow("take-away") << int(PriceField::TakeAway) << QList<qint64>{1, 9, 1, 1, 9, 1};
    QTest::newRow("delivery") << int(PriceField::Delivery) << QList<qint64>{1, 1, 9, 1, 1, 9};
    QTest::newRow("store large") << int(PriceField::StoreLarge) << QList<qint64>{1, 1, 1, 9, 9, 9};
    QTest::newRow("delivery large") << int(PriceField::DeliveryLarge) << QList<qint64>{1, 1, 1, 1, 1, 9};
}

void TestMenuSetController::priceEntryHelp()
{
    QFETCH(int, field);
    QFETCH(QList<qint64>, prices);
    TProduct item;
    // Typing 1 as the store price sets all six prices to 1 before the field under test is typed.
    typePrice(item, PriceField::Store, 1);
    typePrice(item, PriceField(field), 9);
    QCOMPARE((QList<qint64>{item.nPRICE_S, item.nPRICE_P, item.nPRICE_D, item.nPRICE_S2, item.nPRICE_P2, item.nPRICE_D2}), prices);
}

void TestMenuSetController::editedItemKeepsTheChosenCategory()
{
    addCategoryRow(QStringLiteral("01"), QStringLiteral("식사"), 1);
    addCategoryRow(QStringLiteral("02"), QStringLiteral("면류"), 2);
    addItemRow(QStringLiteral("01"), QStringLiteral("0000000001"), QStringLiteral("냉면"));
    m_set->loadCategories();
    m_set->chooseCategory(QStringLiteral("01"));
    m_set->selectItemRow(0);
    QCOMPARE(m_set->editor().nP_NAME, QStringLiteral("냉면"));
    m_set->editor().nPRICE_S = 11000;
    // Choosing another category while an item is being edited moves that item there on save: it is
    // updated, not copied, so the store keeps one item, now listed under "02".
    m_set->chooseCategory(QStringLiteral("02"));
    m_set->saveItem();
    QCOMPARE(m_set->items().size(), 1);
    QCOMPARE(m_set->items().first().nCATEGORY, QStringLiteral("02"));
    QCOMPARE(m_set->items().first().nPRICE_S, 11000);
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from product_item where cid='S1'")), 1);
}

QTEST_GUILESS_MAIN(TestMenuSetController)
#include "test_menu_set_controller.moc"
