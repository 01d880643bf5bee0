// The settings window and the main window together, offscreen: a table
// dragged and saved in the settings stands at its new place in the room.
#include "pos_room_fixture.h"

#include "pos/room/ui/pos_main_window.h"
#include "pos/room/ui/table_frames.h"
#include "pos/settings/ui/pos_set_window.h"
#include "pos/settings/ui/table_layout_view.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qx::pos;

namespace {

// Returns the first visible push button with this caption, or nullptr when there is none. Hidden
// buttons, such as ones on tab pages not shown, are skipped even when their caption matches.
QPushButton *button(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

class TestPosSetWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void draggedTableStandsThereInTheRoom();
    void otherSettingsTabShowsTheStoredRow();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
};

// Unlike the controller tests, a missing test database fails this test through QVERIFY2 instead of
// skipping it.
void TestPosSetWindow::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    QVERIFY2(m_database, qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
}

void TestPosSetWindow::cleanup()
{
    m_pos.reset();
    m_database.reset();
}

void TestPosSetWindow::draggedTableStandsThereInTheRoom()
{
    TfrmPosSet settings(m_pos->session, m_pos->db);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    // Page 1 holds the table buttons clicked next.
    settings.pages()->setCurrentIndex(1);
    QPushButton *add = button(&settings, QStringLiteral("테이블 추가"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    // After two adds, auto arrangement puts the second panel one column over, at (198, 0).
    QTest::mouseClick(button(&settings, QStringLiteral("자동배치")), Qt::LeftButton);
    QList<TablePanel *> panels = settings.floorView(1)->panels();
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels[1]->pos(), QPoint(198, 0));

    TablePanel *panel = panels[1];
    // The press at (20,20) inside the panel and a move of (150,260) drag the panel from (198,0) to
    // (348,260).
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(panel, QPoint(20 + 150, 20 + 260));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(panel->pos(), QPoint(348, 260));
    QTest::mouseClick(button(&settings, QStringLiteral("설정 저장")), Qt::LeftButton);
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("설정되었습니다.")});

    // The main window, opened after the save, reads table places from the same database. The
    // dragged table stands at (348,260), the untouched one at (0,0), and floor 2 has no frame.
    TfrmPOSMain room(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    QVERIFY(room.tableFrame(1, 1));
    QCOMPARE(room.tableFrame(1, 1)->pos(), QPoint(348, 260));
    QCOMPARE(room.tableFrame(1, 0)->pos(), QPoint(0, 0));
    QVERIFY(!room.tableFrame(2, 0));
}

// Shown before the room was ever opened: the stored row, not blank boxes.
void TestPosSetWindow::otherSettingsTabShowsTheStoredRow()
{
    // This stored S1 row turns on call star and dual monitor and gives comport2 a port and speed.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, use_call_star, comport2, comport2_rate, dual_monitor)"
                                            " values ('S1', 1, '7', '19200', 1)")));
    TfrmPosSet settings(m_pos->session, m_pos->db);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    settings.pages()->setCurrentIndex(TfrmPosSet::OtherSettingsTab);
    // Finds a check box by its caption, with nullptr when no box has it.
    const auto box = [&](const QString &caption) {
        for (QCheckBox *b : settings.findChildren<QCheckBox *>())
            if (b->text() == caption)
                return b;
        return static_cast<QCheckBox *>(nullptr);
    };
    QVERIFY(box(QStringLiteral("콜스타CID 사용"))->isChecked());
    // The row sets no value for this box, so it stays unchecked.
    QVERIFY(!box(QStringLiteral("단말기 결제 사용"))->isChecked());
    QVERIFY(box(QStringLiteral("듀얼 모니터 사용"))->isChecked());
    // Saving the unchanged tab must write the loaded port, speed and dual monitor flag back as
    // they were stored.
    QTest::mouseClick(button(&settings, QStringLiteral("설정 저장")), Qt::LeftButton);
    const auto rows = m_pos->db.select(QStringLiteral("select comport2, comport2_rate, dual_monitor from store_set where shop_id='S1'"));
    QCOMPARE(rows->first().value(0).toString(), QStringLiteral("7"));
    QCOMPARE(rows->first().value(1).toString(), QStringLiteral("19200"));
    QCOMPARE(rows->first().value(2).toInt(), 1);
}

// Needs a full GUI application because the windows are shown.
QTEST_MAIN(TestPosSetWindow)
#include "test_pos_set_window.moc"
