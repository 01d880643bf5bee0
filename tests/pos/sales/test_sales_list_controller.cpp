// The sales list over a real database: which payments a search shows, their
// lines and totals, cancelling without the terminal, the closing that stops
// a cancellation until it is released, and a terminal's cancellation report.
#include "sales_fixture.h"

#include "pos/room/pos_main_controller.h"
#include "pos/sales/sales_list_controller.h"

#include "core/clock.h"

#include <QAbstractItemModelTester>
#include <QSqlRecord>
#include <QTest>

using namespace qx::pos;

// Each slot runs on its own database, fixture and controller, built in init and dropped in
// cleanup, so no test sees another's rows, answers or messages.
class TestSalesListController : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so each case starts from
    // empty tables and a fresh controller.
    void init();
    void cleanup();
    void searchShowsTheRangeOfTheStore_data();
    void searchShowsTheRangeOfTheStore();
    void cancelledSaleListing_data();
    void cancelledSaleListing();
    void rowShowsWordsLinesAndTotals();
    void cancelWithoutTerminal_data();
    void cancelWithoutTerminal();
    void closedSaleCannotBeCancelledUntilReleased();
    void cancelledSaleSettlesItsDishes();
    void closingMadeAfterTheSearchStillStopsTheCancel();
    void terminalPaymentWithoutTerminalChangesNothing();
    void terminalCancellationIsRecordedByCardAndApproval_data();
    void terminalCancellationIsRecordedByCardAndApproval();

private:
    // Counts order_list rows of one sale that have the given order_status; the uid > 0 condition
    // leaves out rows with a non-positive uid.
    int lineStatusCount(qint64 saleUid, int status);
    // Gives an empty record when the select fails or finds nothing, so value() is invalid and
    // toInt() reads 0, the same as "not cancelled".
    QSqlRecord saleRecord(qint64 uid);

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<SalesListController> m_list;
    // Lives as long as the test object and starts invalid; init sets the time and installs it as
    // the global clock, and cleanup uninstalls it.
    qx::ManualClock m_clock{QDateTime()};
};

void TestSalesListController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    // A missing test database skips these tests instead of failing them.
    if (!m_database)
        QSKIP(qPrintable(reason));
    // Every cancel_date and cancel_*_date checked below must equal this fixed time, 21:00:05.
    m_clock.set(QDateTime(QDate(2026, 12, 13), QTime(21, 0, 5)));
    qx::setClock(&m_clock);
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    // A null device set means no card terminal, so card payments can only be refused.
    m_list = std::make_unique<SalesListController>(m_pos->session, m_pos->db, nullptr, m_pos->notices);
    // Hooks the controller to the fixture so the messages it raises show up in m_pos->messages()
    // and its questions take the answers queued in m_pos->presenter.answers.
    m_pos->notices.listen(*m_list);
    // Both testers are children of the controller and go with it; they turn any broken model
    // signal or index during a reset into a QtTest failure.
    new QAbstractItemModelTester(&m_list->sales(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_list.get());
    new QAbstractItemModelTester(&m_list->lines(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_list.get());
}

void TestSalesListController::cleanup()
{
    // Resets run in reverse order of construction: the controller is built from the fixture's
    // session and db, and the fixture from the database's settings.
    m_list.reset();
    m_pos.reset();
    m_database.reset();
    // Puts the global clock back so a later test cannot read the manual one.
    qx::setClock(nullptr);
}

int TestSalesListController::lineStatusCount(qint64 saleUid, int status)
{
    return m_pos->count(QStringLiteral("select count(*) from order_list where uid > 0 and order_sale_uid=:s and order_status=:st"),
                        {{"s", saleUid}, {"st", status}});
}

QSqlRecord TestSalesListController::saleRecord(qint64 uid)
{
    const auto rows = m_pos->db.select(QStringLiteral("select * from order_sale where uid=:uid"), {{"uid", uid}});
    // The first matching row, or an empty record when the select fails or matches nothing.
    return rows && !rows->isEmpty() ? rows->first() : QSqlRecord();
}

// Payments on the edges of the day and of another store around one listed day.
void TestSalesListController::searchShowsTheRangeOfTheStore_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("listed"); // payment times, newest first

    const QDate day(2026, 12, 13);
    // The whole day is included, from 00:00:00 to 23:59:59; the payments at 23:59:59 the day
    // before and 00:00:00 the day after fall outside it.
    QTest::newRow("one day") << day << day << QStringList{"2026-12-13 23:59:59", "2026-12-13 00:00:00"};
    QTest::newRow("three days") << day.addDays(-1) << day.addDays(1)
                                << QStringList{"2026-12-14 00:00:00", "2026-12-13 23:59:59", "2026-12-13 00:00:00",
                                               "2026-12-12 23:59:59"};
    // A range whose end is before its start lists nothing; it is not swapped.
    QTest::newRow("end before start") << day << day.addDays(-1) << QStringList{};
}

void TestSalesListController::searchShowsTheRangeOfTheStore()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, listed);
    // Four payments at the day edges of this store, each with the default cash method and 15,000
    // amount.
    for (const char *time : {"2026-12-12 23:59:59", "2026-12-13 00:00:00", "2026-12-13 23:59:59", "2026-12-14 00:00:00"})
        addSale(*m_pos, {QLatin1String(time)});
    // Another store's payment, timed inside the listed day, that no row may ever show.
    m_pos->insertRow(QStringLiteral("order_sale"), {{"cid", "S2"}, {"wdate", "2026-12-13 12:00:00"}, {"tot_price", 9000}});

    // loadSales reads the range set just before it; the list is compared against payment times
    // alone.
    m_list->setRange(start, end);
    m_list->loadSales();
    QStringList shown;
    for (const SaleRow &sale : m_list->sales().rows())
        shown << sale.wdate;
    QCOMPARE(shown, listed);
}

void TestSalesListController::cancelledSaleListing_data()
{
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QStringList>("cancelColumn"); // "취소여부" of the rows, newest first
    // With the exclusion on, only the payment that is not cancelled is listed, and its cancel cell
    // is empty.
    QTest::newRow("취소 목록 제외") << true << QStringList{""};
    QTest::newRow("all") << false << QStringList{"", "취소"};
}

void TestSalesListController::cancelledSaleListing()
{
    QFETCH(bool, exclude);
    QFETCH(QStringList, cancelColumn);
    SaleSpec cancelled;
    cancelled.cancelled = true;
    addSale(*m_pos, cancelled);
    addSale(*m_pos, {});
    // FormShow sets up the defaults, and the box for leaving out cancelled payments starts
    // checked; the setter then changes it for the reload below.
    m_list->FormShow();
    QVERIFY(m_list->excludeCancelled()); // checked at first
    m_list->setExcludeCancelled(exclude);
    m_list->loadSales();
    QStringList shown;
    for (int row = 0; row < m_list->sales().rowCount(); ++row)
        shown << m_list->sales().index(row, SaleListModel::Cancelled).data().toString();
    QCOMPARE(shown, cancelColumn);
}

void TestSalesListController::rowShowsWordsLinesAndTotals()
{
    SaleSpec card;
    card.method = 1;
    card.amount = 21000;
    card.closed = true;
    card.approvalNumber = QStringLiteral("30000007");
    const qint64 cardUid = addSale(*m_pos, card);
    // Filled in the order of SaleSpec's fields (time, method 3, 9,000). Being newer, it becomes
    // row 0, and the card payment becomes row 1.
    addSale(*m_pos, {QStringLiteral("2026-12-13 13:00:00"), 3, 9000});
    m_list->FormShow();
    QCOMPARE(m_list->sales().rowCount(), 2);
    const auto cell = [this](int row, int column) { return m_list->sales().index(row, column).data().toString(); };
    QCOMPARE(cell(0, SaleListModel::FirstMethod), QStringLiteral("현금영수증"));
    QCOMPARE(cell(1, SaleListModel::FirstMethod), QStringLiteral("카드"));
    // Amounts are shown with thousands separators.
    QCOMPARE(cell(1, SaleListModel::Total), QStringLiteral("21,000"));
    QCOMPARE(cell(1, SaleListModel::Closed), QStringLiteral("마감"));
    QCOMPARE(cell(0, SaleListModel::Closed), QString());
    QCOMPARE(cell(1, SaleListModel::ApprovalNumber), QStringLiteral("30000007"));
    QCOMPARE(paymentMethodName(5), QStringLiteral("단말기결제"));
    // A method number outside the known ones gives an empty name, not an error.
    QCOMPARE(paymentMethodName(6), QString());

    // Row 1 is the card payment. Choosing it loads its two lines: 6,000, then 21,000 − 6,000 =
    // 15,000 at line row 1.
    m_list->selectSale(1);
    QCOMPARE(m_list->selectedSale()->uid, cardUid);
    QCOMPARE(m_list->lines().rowCount(), 2);
    QCOMPARE(m_list->lines().index(1, SaleLineModel::MenuName).data().toString(), QStringLiteral("탕수육"));
    QCOMPARE(m_list->lines().index(1, SaleLineModel::Amount).data().toString(), QStringLiteral("15,000"));
    const SalesTotals totals = m_list->totals();
    // total and first add up every listed payment (21,000 + 9,000 = 30,000). lineCount and
    // lineAmount cover only the chosen payment's lines (6,000 + 15,000 = 21,000).
    QCOMPARE(totals.total, 30000);
    QCOMPARE(totals.first, 30000);
    QCOMPARE(totals.lineCount, 2);
    QCOMPARE(totals.lineAmount, 21000);

    // A new search keeps the chosen payment and its lines.
    m_list->loadSales();
    QCOMPARE(m_list->selectedSale()->uid, cardUid);
    QCOMPARE(m_list->lines().rowCount(), 2);
}

// Payments not made on the terminal are cancelled at once: the payment
// carries the cancel marks, its lines become status 2, other payments stay.
void TestSalesListController::cancelWithoutTerminal_data()
{
    QTest::addColumn<int>("method");
    // 1 cancels the first part and 2 the second. addSale writes no second-part price, so the
    // second part is cancelled for 0.
    QTest::addColumn<int>("seq");
    QTest::newRow("현금") << 2 << 1;
    QTest::newRow("단말기결제") << 5 << 1;
    QTest::newRow("미결") << 0 << 1;
    QTest::newRow("현금, second part") << 2 << 2;
}

void TestSalesListController::cancelWithoutTerminal()
{
    QFETCH(int, method);
    QFETCH(int, seq);
    // A second payment, at 11:00, that must keep its marks and its line status through the
    // cancellation.
    const qint64 other = addSale(*m_pos, {QStringLiteral("2026-12-13 11:00:00")});
    SaleSpec spec;
    spec.method = method;
    const qint64 uid = addSale(*m_pos, spec);
    // Cancelled payments stay listed, so the "취소" cell can be read afterwards.
    m_list->setExcludeCancelled(false);
    m_list->FormShow();
    // rowOf finds the row by uid, since the row depends on the order of the times.
    m_list->selectSale(m_list->sales().rowOf(uid));
    // Asked first: one click on "취소" cancels nothing.
    const QString question = QStringLiteral("2026-12-13 12:30:00 %1 결제 %2원을 취소하시겠습니까?")
                                 .arg(paymentMethodName(method), seq == 1 ? QStringLiteral("15,000") : QStringLiteral("0"));
    // Only the first question is answered Cancel. The second call finds no queued answer and goes
    // ahead.
    m_pos->presenter.answers << qx::mrCancel;
    m_list->cancelSelected(seq);
    QCOMPARE(m_pos->messages(), QStringList{question});
    QCOMPARE(saleRecord(uid).value("cancel_yn").toInt(), 0);
    QCOMPARE(lineStatusCount(uid, 1), 2);

    m_list->cancelSelected(seq);
    // messages() piles up, so mid(1) skips the first question; the clear right after means the
    // next check sees only new messages.
    QCOMPARE(m_pos->messages().mid(1), (QStringList{question, QStringLiteral("%1원이 취소되었습니다.")
                                                                    .arg(seq == 1 ? QStringLiteral("15,000") : QStringLiteral("0"))}));
    m_pos->presenter.shown.clear();
    const QSqlRecord sale = saleRecord(uid);
    QCOMPARE(sale.value("cancel_yn").toInt(), 1);
    QCOMPARE(dateTimeText(sale.value("cancel_date")), QStringLiteral("2026-12-13 21:00:05"));
    const QString part = seq == 1 ? QStringLiteral("1st") : QStringLiteral("2nd");
    // The part decides the columns: cancel_1st_price/date for 1 and cancel_2nd_price/date for 2.
    // The price recorded is 15,000 or 0.
    QCOMPARE(sale.value("cancel_" + part + "_price").toLongLong(), seq == 1 ? 15000 : 0);
    QCOMPARE(dateTimeText(sale.value("cancel_" + part + "_date")), QStringLiteral("2026-12-13 21:00:05"));
    QCOMPARE(lineStatusCount(uid, 2), 2);
    QCOMPARE(lineStatusCount(other, 1), 2);
    QCOMPARE(saleRecord(other).value("cancel_yn").toInt(), 0);
    const int row = m_list->sales().rowOf(uid);
    QCOMPARE(m_list->sales().index(row, SaleListModel::Cancelled).data().toString(), QStringLiteral("취소"));

    // A second press does not write the cancellation over again.
    m_clock.advanceMs(60000);
    m_list->cancelSelected(seq);
    // A payment that is already cancelled is refused at once, without the question.
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("이미 취소된 매출입니다.")});
    QCOMPARE(dateTimeText(saleRecord(uid).value("cancel_date")), QStringLiteral("2026-12-13 21:00:05"));
}

// A delivery in the store's dishes, cancelled before they came back: its
// dishes are settled with it, and the day can be closed.
void TestSalesListController::cancelledSaleSettlesItsDishes()
{
    const qint64 uid = addSale(*m_pos, {});
    // Both lines of the payment become delivered lines whose dishes are still out.
    QVERIFY(m_pos->db.execute(QStringLiteral("update order_list set bowl_yn = 1, delivery_yn = 1 where order_sale_uid = :uid"),
                              {{"uid", uid}}));
    // A room controller on the same session, database and notices, so it sees what the sales list
    // writes.
    PosMainController room(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{}, m_pos->notices);
    m_pos->notices.listen(room);
    room.loadDeliveries();
    QCOMPARE(room.deliveries().size(), 1); // the dishes are out
    m_list->setExcludeCancelled(false);
    m_list->FormShow();
    m_list->selectSale(m_list->sales().rowOf(uid));
    m_list->cancelSelected();
    // Cancelling sets status 2 and bowl_return_chk 1 on both lines together.
    QCOMPARE(m_pos->count(QStringLiteral("select count(*) from order_list where order_sale_uid = :uid"
                                         " and order_status = 2 and bowl_return_chk = 1"),
                          {{"uid", uid}}),
             2);
    room.loadDeliveries();
    QVERIFY(room.deliveries().isEmpty());
    // Closing the day asks first; this Ok lets it go ahead, which it can now that no dishes are
    // out.
    m_pos->presenter.answers << qx::mrOk;
    room.closeDay();
    QCOMPARE(m_pos->messages().last(), QStringLiteral("마감처리 되었습니다."));
}

void TestSalesListController::closedSaleCannotBeCancelledUntilReleased()
{
    SaleSpec closed;
    closed.closed = true;
    const qint64 uid = addSale(*m_pos, closed);
    m_list->FormShow();
    m_list->selectSale(0);
    m_list->cancelSelected();
    // A closed payment is refused with a single message and no question, and nothing is written.
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("마감된 매출 정보는 취소되지 않습니다.")});
    QCOMPARE(saleRecord(uid).value("cancel_yn").toInt(), 0);
    QCOMPARE(lineStatusCount(uid, 1), 2);

    // Clears work_finish_chk and work_finish_date in the table, and the list's Closed cell follows
    // without a new search.
    m_list->releaseSelected();
    QCOMPARE(saleRecord(uid).value("work_finish_chk").toInt(), 0);
    QCOMPARE(saleRecord(uid).value("work_finish_date").toString(), QString());
    QCOMPARE(m_list->sales().index(0, SaleListModel::Closed).data().toString(), QString());
    m_list->cancelSelected();
    // The refusal, then the question, then the outcome: three messages in all.
    QCOMPARE(m_pos->messages().size(), 3); // asked, then cancelled
    QCOMPARE(saleRecord(uid).value("cancel_yn").toInt(), 1);
    QCOMPARE(lineStatusCount(uid, 2), 2);
    // "취소 목록 제외" is checked: the cancelled payment has left the list.
    QCOMPARE(m_list->sales().rowCount(), 0);
    // The reload after cancelling drops the payment, so the selection and its lines are emptied,
    // not left pointing at a row that is gone.
    QVERIFY(!m_list->selectedSale());
    QCOMPARE(m_list->lines().rowCount(), 0);
}

void TestSalesListController::closingMadeAfterTheSearchStillStopsTheCancel()
{
    const qint64 uid = addSale(*m_pos, {});
    m_list->FormShow();
    m_list->selectSale(0);
    // The closing mark is written after the list was loaded. The refusal that follows shows that
    // the cancel checks the table, not the loaded row.
    QVERIFY(m_pos->db.execute(QStringLiteral("update order_sale set work_finish_chk = 1 where uid = :uid"), {{"uid", uid}}));
    m_list->cancelSelected();
    QCOMPARE(m_pos->messages(), QStringList{QStringLiteral("마감된 매출 정보는 취소되지 않습니다.")});
    QCOMPARE(saleRecord(uid).value("cancel_yn").toInt(), 0);
}

void TestSalesListController::terminalPaymentWithoutTerminalChangesNothing()
{
    SaleSpec card;
    card.method = 1;
    // Method 1 needs the terminal, and init gave the controller none.
    const qint64 uid = addSale(*m_pos, card);
    m_list->FormShow();
    m_list->selectSale(0);
    m_list->cancelSelected();
    // last() is used because other messages may come before this one.
    QCOMPARE(m_pos->messages().last(), QStringLiteral("카드 단말기가 연결되어 있지 않습니다."));
    QCOMPARE(saleRecord(uid).value("cancel_yn").toInt(), 0);
    QCOMPARE(lineStatusCount(uid, 1), 2);
}

void TestSalesListController::terminalCancellationIsRecordedByCardAndApproval_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("approval");
    QTest::addColumn<bool>("recorded");
    // A cancellation is recorded only when both the card number and the approval number match a
    // listed payment.
    QTest::newRow("both match") << "4518-42**-****-1234" << "30000002" << true;
    QTest::newRow("other approval") << "4518-42**-****-1234" << "30000009" << false;
    QTest::newRow("other card") << "9999-42**-****-1234" << "30000002" << false;
}

void TestSalesListController::terminalCancellationIsRecordedByCardAndApproval()
{
    QFETCH(QString, card);
    QFETCH(QString, approval);
    QFETCH(bool, recorded);
    SaleSpec spec;
    spec.method = 1;
    spec.cardNumber = QStringLiteral("4518-42**-****-1234");
    spec.approvalNumber = QStringLiteral("30000001");
    // Two payments on the same card, told apart only by their approval numbers; the first must
    // never be touched.
    const qint64 first = addSale(*m_pos, spec);
    spec.approvalNumber = QStringLiteral("30000002");
    const qint64 second = addSale(*m_pos, spec);
    m_list->setExcludeCancelled(false);
    m_list->FormShow();

    TerminalResult result;
    result.cardNumber = card;
    result.approvalNumber = approval;
    // The terminal reports the amount as digits in a string, and it is stored as the 15,000
    // first-part cancellation.
    result.amount = QStringLiteral("15000");
    m_list->recordTerminalCancel(result);
    QCOMPARE(saleRecord(second).value("cancel_yn").toInt(), recorded ? 1 : 0);
    QCOMPARE(lineStatusCount(second, 2), recorded ? 2 : 0);
    QCOMPARE(saleRecord(second).value("cancel_1st_price").toLongLong(), recorded ? 15000 : 0);
    QCOMPARE(saleRecord(first).value("cancel_yn").toInt(), 0);
    QCOMPARE(m_list->sales().index(m_list->sales().rowOf(second), SaleListModel::Cancelled).data().toString(),
             recorded ? QStringLiteral("취소") : QString());
}

QTEST_MAIN(TestSalesListController)
#include "test_sales_list_controller.moc"
