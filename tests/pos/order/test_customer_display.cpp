// The customer display follows the order window: after every change its
// total equals the window's amount footer, line for line.
#include "pos_room_fixture.h"

#include "pos/order/customer_display.h"

#include <QGuiApplication>
#include <QTest>

using namespace qx::pos;

// Each test builds a real OrderController on a fresh database and a CustomerDisplay that watches
// it.
class TestCustomerDisplay : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void totalEqualsFooter_data();
    void totalEqualsFooter();
    void oneScreenLeavesAPlacedWindow();

private:
    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
};

// When no test database can be made, the test is skipped with the driver's reason instead of
// failing.
void TestCustomerDisplay::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    QVERIFY(m_pos->db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values ('S1', '01', '식사', 1)")));
    // Both items share one price for every kind, and their large portion is 1,500 more, so 짜장면
    // large is 7,500.
    for (const auto &[code, name, price] : {std::tuple{"0000000001", "짜장면", 6000}, std::tuple{"0000000002", "짬뽕", 8000}})
        QVERIFY(m_pos->db.insert(QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d,"
                                                " price_s2, price_p2, price_d2, sort) values ('S1', '01', :n, :c, :p, :p, :p,"
                                                " :p2, :p2, :p2, 1)"),
                                 {{"n", name}, {"c", code}, {"p", price}, {"p2", price + 1500}}));
}

void TestCustomerDisplay::cleanup()
{
    // The fixture goes first because it was built on the database's settings.
    m_pos.reset();
    m_database.reset();
}

// Steps: "t<n>" presses tile n, "s<row>" makes a row a service line,
// "l<row>" a large portion, "c<row>" cancels it, "p" packing, "k" no price kind.
void TestCustomerDisplay::totalEqualsFooter_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("total");
    QTest::newRow("empty order") << "" << QStringLiteral("0원");
    // 6,000 + 6,000 + 8,000; the same item twice stays one line.
    QTest::newRow("items added") << "t0 t0 t1" << QStringLiteral("20,000원");
    // Row 1 is 짬뽕, now free, so only 짜장면's 6,000 is left.
    QTest::newRow("service line") << "t0 t1 s1" << QStringLiteral("6,000원");
    // Row 0 becomes large at 7,500, and 7,500 + 8,000 = 15,500.
    QTest::newRow("large portion") << "t0 t1 l0" << QStringLiteral("15,500원");
    QTest::newRow("line cancelled") << "t0 t1 c0" << QStringLiteral("8,000원");
    // Packing leaves 6,000 unchanged because packed equals store here. Pressing the kind that is
    // down raises it, so 짬뽕 is added at no price.
    QTest::newRow("packing and price kind raised") << "t0 p k t1" << QStringLiteral("6,000원");
}

void TestCustomerDisplay::totalEqualsFooter()
{
    QFETCH(QString, steps);
    QFETCH(QString, total);
    // No terminal devices and no member picker are given; only lines and footer are used.
    OrderController order(m_pos->session, m_pos->db, nullptr, nullptr, m_pos->notices);
    CustomerDisplay display(order);
    order.open(OrderTarget{1, 0, false, {}});
    // Line count is compared as well as the total, so a display that matches the sum but misses a
    // line still fails.
    const auto same = [&] {
        QCOMPARE(display.total(), order.footer().amount);
        QCOMPARE(display.lines().size(), order.lines().size());
    };
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The row or tile number follows the letter; for "p" and "k" it reads as 0 and is not
        // used.
        const int n = step.mid(1).toInt();
        switch (step.at(0).unicode()) {
        case 't': order.pressItem(n); break;
        case 's': order.selectLine(n); order.setService(); break;
        case 'l': order.selectLine(n); order.setLarge(); break;
        case 'c': order.selectLine(n); order.cancelLine(); break;
        case 'p': order.togglePacking(); break;
        case 'k': order.pressPriceKind(order.priceKind()); break;
        }
        same();
    }
    // One more check for the empty-order row, whose loop never runs.
    same();
    QCOMPARE(display.totalText(), total);
}

// With a single screen there is no customer screen: the display is a
// normal window the owner places.
void TestCustomerDisplay::oneScreenLeavesAPlacedWindow()
{
    QObject main;
    QScreen *const first = reinterpret_cast<QScreen *>(&main); // only compared, never used
    QScreen *const second = reinterpret_cast<QScreen *>(&m_pos);
    // With one screen there is none left for customers; with two, the one that is not main is
    // chosen, whichever is first.
    QCOMPARE(customerScreen({first}, first), nullptr);
    QCOMPARE(customerScreen({first, second}, first), second);
    QCOMPARE(customerScreen({first, second}, second), first);
}

QTEST_GUILESS_MAIN(TestCustomerDisplay)
#include "test_customer_display.moc"
