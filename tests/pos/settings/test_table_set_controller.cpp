// The table tab of the point-of-sale settings, on a real database.
#include "pos_room_fixture.h"

#include "pos/settings/table_set_controller.h"

#include <QTest>

using namespace qx::pos;

// Repeats the table checks above on TableSetController alone. It is built without notices and
// filled by loadTables instead of FormShow.
class TestTableSetController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableLimits();
    void autoArrangePositions_data();
    void autoArrangePositions();
    void savingTablesDropsRemovedPositions();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<TableSetController> m_set;
};

// A missing test database skips the test instead of failing it.
void TestTableSetController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_set = std::make_unique<TableSetController>(m_pos->session, m_pos->db);
    m_pos->notices.listen(*m_set);
}

// Resets in reverse of construction, the controller before the fixture it was built from.
void TestTableSetController::cleanup()
{
    m_set.reset();
    m_pos.reset();
    m_database.reset();
}

// Floor 1 is capped at 10 tables, so the last two of twelve adds are refused. Floor 2 starts with
// no table, so a removal there is refused.
void TestTableSetController::tableLimits()
{
    m_set->loadTables();
    QCOMPARE(m_set->tableInfoText(), QStringLiteral("1층 : 10, 2층 : 5개의 테이블로 설정되어 있습니다."));
    for (int i = 0; i < 12; ++i)
        m_set->addTable(1);
    QCOMPARE(m_set->tablePositions(1).size(), 10);
    QCOMPARE(m_pos->messages(), (QStringList{QStringLiteral("더이상 테이블을 추가하실 수 없습니다."),
                                             QStringLiteral("더이상 테이블을 추가하실 수 없습니다.")}));
    m_pos->presenter.shown.clear();
    m_set->removeTable(2);
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("더이상 테이블을 삭제하실 수 없습니다.")});
    QCOMPARE(m_set->tablePositions(1).size(), 10);
    QVERIFY(m_set->tablePositions(2).isEmpty());
}

void TestTableSetController::autoArrangePositions_data()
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

// Arranging an empty floor places nothing. Once tables exist, the grid is 198 wide and 142 high
// per cell, e.g. index 1 of five across lands at (198, 0).
void TestTableSetController::autoArrangePositions()
{
    QFETCH(int, count);
    QFETCH(int, across);
    QFETCH(int, index);
    QFETCH(QPoint, topLeft);
    m_set->loadTables();
    m_set->autoArrange(1, across); // no table: nothing to place
    QVERIFY(m_set->tablePositions(1).isEmpty());
    for (int i = 0; i < count; ++i)
        m_set->addTable(1);
    m_set->autoArrange(1, across);
    QCOMPARE(m_set->tablePositions(1).at(index), topLeft);
}

// Four tables two across are saved, then two are removed, and the second save must drop their
// rows; the second table keeps its arranged place at (198, 0).
void TestTableSetController::savingTablesDropsRemovedPositions()
{
    m_pos->addTable(1, 7, 0, 0, QStringLiteral("S2"));
    m_set->loadTables();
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

    // A fresh controller reads the positions back from the database alone.
    TableSetController reopened(m_pos->session, m_pos->db);
    m_pos->notices.listen(reopened);
    reopened.loadTables();
    QCOMPARE(reopened.tablePositions(1), (QList<QPoint>{QPoint(50, 60), QPoint(198, 0)}));
    // The S2 table written before the saves is still the only S2 row.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from set_table where cid='S2'")), 1);
}

QTEST_GUILESS_MAIN(TestTableSetController)
#include "test_table_set_controller.moc"
