// `TfrmOrderList` offscreen: today's payments on showing, the "취소" button
// in a "1차 결제" cell, the check box and the footers.
#include "../sales_fixture.h"

#include "pos/sales/ui/order_list_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qx::pos;

// Runs the real window offscreen on a fresh database, with no devices.
class TestOrderListWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTodayAndCancelsFromTheCell();

private:
    // Returns the first push button whose text equals the caption exactly, or nullptr, which the
    // caller clicks without checking.
    QPushButton *button(const QString &caption) const;

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<TfrmOrderList> m_window;
};

void TestOrderListWindow::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    // Unlike the controller tests, a missing database fails this test instead of skipping it.
    QVERIFY2(m_database, qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_window = std::make_unique<TfrmOrderList>(m_pos->session, m_pos->db, nullptr);
}

void TestOrderListWindow::cleanup()
{
    m_window.reset();
    m_pos.reset();
    m_database.reset();
}

QPushButton *TestOrderListWindow::button(const QString &caption) const
{
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TestOrderListWindow::showsTodayAndCancelsFromTheCell()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 cash = addSale(*m_pos, {today + QStringLiteral(" 12:00:00"), 2, 15000});
    addSale(*m_pos, {today + QStringLiteral(" 13:00:00"), 2, 9000});
    // Yesterday's payment must not be shown when the window opens.
    addSale(*m_pos, {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 13:00:00")), 2, 7000});
    m_window->show();
    // The view needs real geometry before visualRect and mouse clicks can work.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->findChild<QDateEdit *>()->date(), QDate::currentDate());
    QTableView *sales = m_window->saleGrid();
    QCOMPARE(sales->model()->rowCount(), 2);
    QVERIFY(sales->isColumnHidden(SaleListModel::Uid));
    QVERIFY(sales->isColumnHidden(SaleListModel::Second));
    QVERIFY(!sales->isColumnHidden(SaleListModel::Closed));
    const auto footers = m_window->findChildren<QLabel *>();
    // Returns the text of the first label that starts with the word, or an empty string. "합계"
    // starts with "합", so the "계" check later cannot match it.
    const auto footerWith = [&](const QString &word) {
        for (QLabel *label : footers)
            if (label->text().startsWith(word))
                return label->text();
        return QString();
    };
    // 15,000 + 9,000 = 24,000, both in the total and in the first-part column.
    QCOMPARE(footerWith(QStringLiteral("합계")), QStringLiteral("합계    총결제금 24,000    1차 결제 24,000"));

    // The older payment (row 1) is cancelled by the button in its cell,
    // once the question is answered; the outcome is told.
    const QRect cell = sales->visualRect(sales->model()->index(1, SaleListModel::First));
    const QString question = today + QStringLiteral(" 12:00:00 현금 결제 15,000원을 취소하시겠습니까?");
    // The first click is answered Cancel and leaves cancel_yn at 0; the second click finds no
    // queued answer and cancels.
    m_pos->presenter.answers << qx::mrCancel;
    QTest::mouseClick(sales->viewport(), Qt::LeftButton, {}, TfrmOrderList::cancelButtonRect(cell).center());
    QCOMPARE(m_pos->messages(), QStringList{question});
    QCOMPARE(m_pos->count(QStringLiteral("select cancel_yn from order_sale where uid=:uid"), {{"uid", cash}}), 0);
    QTest::mouseClick(sales->viewport(), Qt::LeftButton, {}, TfrmOrderList::cancelButtonRect(cell).center());
    QCOMPARE(m_pos->messages(), (QStringList{question, question, QStringLiteral("15,000원이 취소되었습니다.")}));
    QCOMPARE(m_pos->count(QStringLiteral("select cancel_yn from order_sale where uid=:uid"), {{"uid", cash}}), 1);
    QCOMPARE(sales->model()->rowCount(), 1); // "취소 목록 제외" is checked
    // Only the 9,000 payment is left, and the footer follows the shorter list.
    QCOMPARE(footerWith(QStringLiteral("합계")), QStringLiteral("합계    총결제금 9,000    1차 결제 9,000"));

    // Unchecking the box takes effect only after the search button is clicked, and then both of
    // today's payments are listed again.
    m_window->findChild<QCheckBox *>()->setChecked(false);
    button(QStringLiteral("검색"))->click();
    QCOMPARE(sales->model()->rowCount(), 2);
    QCOMPARE(sales->model()->index(1, SaleListModel::Cancelled).data().toString(), QStringLiteral("취소"));

    // A click elsewhere in a row shows its lines.
    QTest::mouseClick(sales->viewport(), Qt::LeftButton, {},
                      sales->visualRect(sales->model()->index(0, SaleListModel::PayDate)).center());
    QCOMPARE(m_window->lineGrid()->model()->rowCount(), 2);
    QCOMPARE(footerWith(QStringLiteral("계")), QStringLiteral("계    수량 2    금액 9,000"));
    // A short wait lets the window paint before grab() is checked.
    QTest::qWait(20);
    QVERIFY(!m_window->grab().isNull());
}

QTEST_MAIN(TestOrderListWindow)
#include "test_order_list_window.moc"
