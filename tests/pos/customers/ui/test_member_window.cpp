// The customer windows offscreen: typing and saving a customer, choosing a
// row into the fields, deleting it; the picker closes on a pressed row.
#include "pos_room_fixture.h"

#include "pos/customers/ui/member_list_window.h"
#include "pos/customers/ui/member_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qx::pos;

// QtTest runs init before and cleanup after every test slot, so each slot gets its own freshly
// created database and fixture.
class TestMemberWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typeSaveChooseAndDelete();
    void pickerAnswersThePressedCustomer();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
};

void TestMemberWindow::init()
{
    QString reason;
    // create reports why it failed through reason; QVERIFY2 stops the test with that text when no
    // database comes back, before any fixture is built on it.
    m_database = PosTestDatabase::create(&reason);
    QVERIFY2(m_database, qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
}

void TestMemberWindow::cleanup()
{
    // Released in reverse of the order init made them, since the fixture was built from the
    // database's settings.
    m_pos.reset();
    m_database.reset();
}

namespace {

// Returns the first push button whose text equals caption exactly, or nullptr when none does.
QPushButton *button(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

void TestMemberWindow::typeSaveChooseAndDelete()
{
    // One customer exists before the window opens, so the grid starts with one row.
    m_pos->addMember("01011112222", "김하나", "서울 a", "1층", "37.5", "127.0", 500);
    TfrmMember window(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *grid = window.grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    // The grid accepts no in-place edits; customers are typed into the line edits instead.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Relies on findChildren returning the telephone edit first and the name edit second.
    const QList<QLineEdit *> edits = window.findChildren<QLineEdit *>();
    QLineEdit *tel = edits.at(0);
    QLineEdit *name = edits.at(1);
    QTest::keyClicks(tel, QStringLiteral("01033334444"));
    name->setText(QStringLiteral("박둘")); // committed by the input method
    button(&window, QStringLiteral("저장"))->click();
    // After saving, the new customer sits in row 0, ahead of the one added before the window
    // opened.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, MemberModel::Name).data().toString(), QStringLiteral("박둘"));

    // Clicking the centre of row 1's telephone cell chooses the earlier customer and copies its
    // values into the fields.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, MemberModel::Tel)).center());
    QCOMPARE(tel->text(), QStringLiteral("01011112222"));
    QCOMPARE(name->text(), QStringLiteral("김하나"));
    button(&window, QStringLiteral("선택 삭제"))->click();
    // Deleting the chosen row leaves only the saved customer and empties the telephone field.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(tel->text(), QString());
    // Only one message was recorded across save, choose and delete.
    QCOMPARE(m_pos->messages(), QStringList{"입력되었습니다."});
}

void TestMemberWindow::pickerAnswersThePressedCustomer()
{
    m_pos->addMember("01011112222", "김하나", "서울 a", "1층", "37.5", "127.0");
    m_pos->addMember("01033334444", "박둘", "서울 c", "2층", "37.6", "127.1");
    TfrmMemberList picker(m_pos->session, m_pos->db);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTableView *grid = picker.grid();
    QVERIFY(grid->isColumnHidden(MemberModel::Lat));
    QVERIFY(!grid->isColumnHidden(MemberModel::Addr2));
    // Pressing row 0 picks the customer added second, whose telephone the last check expects.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, MemberModel::Tel)).center());
    // One press both accepts and hides the dialog, and chosen() then gives the pressed customer.
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.picker().chosen()->tel, QStringLiteral("01033334444"));
}

QTEST_MAIN(TestMemberWindow)
#include "test_member_window.moc"
