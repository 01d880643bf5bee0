// `TfrmPOSMain` offscreen: frames where the rows put them, presses that
// select, the sticky move button and the delivery strip.
#include "pos_room_fixture.h"

#include "pos/room/ui/pos_main_window.h"
#include "pos/room/ui/table_frames.h"
#include "pos/order/ui/order_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>

using namespace qx::pos;

// Each test opens a fresh TfrmPOSMain over tables at (0,0) and (150,300) on floor 1 and (20,40) on
// floor 2, with a dining line at 1/1 and at 2/0 and one delivery numbered 6.
class TestPosMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesShowTheRoom();
    void moveButtonIsReleasedWhenTheStateResets();
    void deliveryTileShowsItsTextsWhole_data();
    void deliveryTileShowsItsTextsWhole();
    void customerDisplaysNeedASecondScreen();

private:
    QPushButton *button(const QString &caption) const;

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<TfrmPOSMain> m_window;
};

void TestPosMainWindow::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    // Here an unreachable backend fails the test instead of skipping it.
    QVERIFY2(m_database, qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_pos->addTable(1, 0, 0, 0);
    m_pos->addTable(1, 1, 150, 300);
    m_pos->addTable(2, 0, 20, 40);
    m_pos->addLine(1, 1, QStringLiteral("갈비탕"), 13000);
    m_pos->addLine(2, 0, QStringLiteral("냉면"), 10000);
    m_pos->addLine(1, 6, QStringLiteral("짜장면"), 7000, {{"delivery_yn", 1}, {"delivery_idx", 6}, {"member_tel", "0101"}});
    m_window = std::make_unique<TfrmPOSMain>(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    m_window->show();
    // Waiting for exposure means the frames are laid out before any grab or click.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPosMainWindow::cleanup()
{
    m_window.reset();
    m_pos.reset();
    m_database.reset();
}

QPushButton *TestPosMainWindow::button(const QString &caption) const
{
    // Returns the first push button whose caption matches exactly.
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TestPosMainWindow::framesShowTheRoom()
{
    TframeTable *frame = m_window->tableFrame(1, 1);
    QVERIFY(frame);
    // The row's left 300 becomes x and its top 150 becomes y.
    QCOMPARE(frame->pos(), QPoint(300, 150));
    QCOMPARE(int(frame->lines().size()), 1);
    QCOMPARE(frame->lines().first().price, QStringLiteral("13,000"));
    QCOMPARE(m_window->deliveryFrames().size(), 1);

    QSignalSpy opened(&m_window->controller(), &PosMainController::orderViewRequested);
    // One click both opens the order and selects the frame.
    QTest::mouseClick(frame, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QVERIFY(frame->selected());
    // The pixel at (4,40) inside a frame shows the selection colour, while the unselected table 0
    // keeps the frame colour.
    QCOMPARE(frame->grab().toImage().pixelColor(4, 40), QColor(SelectedColour));
    QCOMPARE(m_window->tableFrame(1, 0)->grab().toImage().pixelColor(4, 40), QColor(FrameColour));
    // A click on the delivery tile emits a second request, this one for a delivery.
    QTest::mouseClick(m_window->deliveryFrames().first(), Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.last().first().value<OrderTarget>().delivery);

    // Tab index 1 is floor 2; switching tabs moves the controller's current floor and shows that
    // floor's frames at their rows' positions.
    m_window->findChild<QTabWidget *>()->setCurrentIndex(1);
    QCOMPARE(m_window->controller().currentFloor(), 2);
    QCOMPARE(m_window->tableFrame(2, 0)->pos(), QPoint(40, 20));
    QCOMPARE(int(m_window->tableFrame(2, 0)->lines().size()), 1);
}

void TestPosMainWindow::moveButtonIsReleasedWhenTheStateResets()
{
    QPushButton *move = button(QStringLiteral("자리이동"));
    QPushButton *merge = button(QStringLiteral("합석"));
    // Move and merge are checkable and exclusive, so checking one unchecks the other.
    QTest::mouseClick(move, Qt::LeftButton);
    QVERIFY(move->isChecked());
    QTest::mouseClick(merge, Qt::LeftButton); // pressing one releases the other
    QVERIFY(merge->isChecked());
    QVERIFY(!move->isChecked());
    QTest::mouseClick(move, Qt::LeftButton);
    // The move from 1/1 to the empty 1/0 succeeds, and the reset to Select mode unchecks the move
    // button without another click.
    QTest::mouseClick(m_window->tableFrame(1, 1), Qt::LeftButton);
    QTest::mouseClick(m_window->tableFrame(1, 0), Qt::LeftButton);
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("처리되었습니다.")});
    QVERIFY(!move->isChecked());
    QCOMPARE(int(m_window->tableFrame(1, 0)->lines().size()), 1);
    QCOMPARE(int(m_window->tableFrame(1, 1)->lines().size()), 0);
}

void TestPosMainWindow::deliveryTileShowsItsTextsWhole_data()
{
    QTest::addColumn<QString>("addr1");
    QTest::addColumn<QString>("addr2");
    QTest::addColumn<bool>("elided");
    // The short address fits two lines unchanged; the long one must be cut and end in the ellipsis
    // character U+2026.
    QTest::newRow("two lines") << "서울 강남구 테헤란로 152" << "12층" << false;
    QTest::newRow("longer") << "서울특별시 강남구 테헤란로 152 강남파이낸스센터" << "12층 1203호 인사팀" << true;
}

// Every text of a delivery tile fits its line: nothing is clipped by the
// tile's fixed size; an address too long for two lines ends in "…".
void TestPosMainWindow::deliveryTileShowsItsTextsWhole()
{
    QFETCH(QString, addr1);
    QFETCH(QString, addr2);
    QFETCH(bool, elided);
    DeliveryFrame delivery;
    delivery.customer.tel = QStringLiteral("01055550101");
    delivery.customer.addr1 = addr1;
    delivery.customer.addr2 = addr2;
    delivery.total = 25000;
    delivery.dateText = QStringLiteral("2026-12-15 03:28");
    // The tile is built and shown on its own, with number 0 and no database behind it.
    TframeDTable tile(0, delivery);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    for (QLabel *label : tile.findChildren<QLabel *>()) {
        // Labels that wrap need heightForWidth at their current width; the others need their size
        // hint's height, and also its width.
        const int needed = label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(label->text()));
        QVERIFY2(label->width() >= (label->wordWrap() ? 0 : label->sizeHint().width()), qPrintable(label->text()));
        QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
        QVERIFY2(tile.rect().contains(label->geometry()), qPrintable(label->text()));
    }
    auto *address = tile.findChild<QLabel *>(QStringLiteral("lbAddr"));
    QVERIFY(address);
    // The tooltip keeps the full address joined by one space, and the text has at most two lines.
    // When nothing was cut, joining those lines with a space gives the tooltip back.
    QCOMPARE(address->toolTip(), addr1 + QLatin1Char(' ') + addr2);
    QVERIFY(address->text().count(QLatin1Char('\n')) <= 1);
    QCOMPARE(address->text().endsWith(QChar(0x2026)), elided);
    if (!elided)
        QCOMPARE(QString(address->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), address->toolTip());
}

// With "dual_monitor" set and the counter's one screen, no customer
// display covers it.
void TestPosMainWindow::customerDisplaysNeedASecondScreen()
{
    // This check makes the test fail, rather than prove nothing, on a machine with more than one
    // screen.
    QCOMPARE(QGuiApplication::screens().size(), 1);
    // The setting is written before the window is built.
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into store_set (shop_id, dual_monitor) values ('S1', 1)")));
    TfrmPOSMain room(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    QVERIFY(!room.customerGreeting());
    QTest::mouseClick(room.tableFrame(1, 0), Qt::LeftButton);
    QVERIFY(room.orderWindow() && room.orderWindow()->isVisible());
    QVERIFY(!room.customerOrderDisplay());
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || qobject_cast<TfrmPOSMain *>(window) || window == room.orderWindow(),
                 qPrintable(window->windowTitle()));
    room.orderWindow()->close();
}

QTEST_MAIN(TestPosMainWindow)
#include "test_pos_main_window.moc"
