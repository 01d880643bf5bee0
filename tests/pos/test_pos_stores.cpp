// The point of sale's stores answer a failed statement with the driver's
// reason, on SQLite and (as the _pg suite) on PostgreSQL: each read and
// write of each store against its table taken away.
#include "pos_test_database.h"

#include "pos/customer_store.h"
#include "pos/device_settings_store.h"
#include "pos/devices/terminal_messages.h"
#include "pos/menu_store.h"
#include "pos/order_store.h"
#include "pos/table_store.h"

#include <QTest>

#include <functional>

using namespace qx::pos;

namespace {

// The driver's reason of a failed answer; empty when the statement ran.
template <typename T>
QString causeOf(const PosResult<T> &result)
{
    // PosResult converts to true on success, so the empty string doubles as the success value the
    // tests compare against.
    return result ? QString() : result.cause();
}

// Builds all five stores on one connection and one store id, so one object reaches every table the
// operations touch.
struct Stores {
    Stores(TmsDB &db, const QString &storeId)
        : menu(db, storeId)
        , orders(db, storeId)
        , customers(db, storeId)
        , tables(db, storeId)
        , devices(db, storeId)
    {
    }
    MenuStore menu;
    OrderStore orders;
    CustomerStore customers;
    TableStore tables;
    DeviceSettingsStore devices;
};

using Operation = std::function<QString(Stores &)>;

// Maps each row name of failureCarriesTheDriversReason_data to one read or write. Each lambda
// reduces the result to causeOf, so a success yields an empty string. The function-local static is
// built on the first call.
const QHash<QString, Operation> &operations()
{
    // Arguments are default-constructed records and small fixed numbers; each call only needs to
    // reach its table.
    static const QHash<QString, Operation> all = {
        {"menu categories", [](Stores &s) { return causeOf(s.menu.categories()); }},
        {"menu add category", [](Stores &s) { return causeOf(s.menu.addCategory(QStringLiteral("면류"))); }},
        {"menu save item", [](Stores &s) { return causeOf(s.menu.saveProduct(TProduct{}, QStringLiteral("01"))); }},
        {"open lines", [](Stores &s) { return causeOf(s.orders.openLines(OrderTarget{1, 2, false, {}})); }},
        {"add line", [](Stores &s) { return causeOf(s.orders.addLine(OrderTarget{1, 2, false, {}}, "짜장면", "0000000001", 7000, {})); }},
        {"add sale", [](Stores &s) { return causeOf(s.orders.addSale(OrderTarget{}, 2, 7000, TerminalResult{})); }},
        {"sale of an approval", [](Stores &s) { return causeOf(s.orders.saleOfApproval("1234", "5678")); }},
        {"sales of a day", [](Stores &s) { return causeOf(s.orders.sales(QDate(2026, 1, 1), QDate(2026, 1, 1), false)); }},
        {"customers", [](Stores &s) { return causeOf(s.customers.members()); }},
        {"add customer", [](Stores &s) { return causeOf(s.customers.add(MemberRecord{})); }},
        {"customer points", [](Stores &s) { return causeOf(s.customers.addPoints(1, 100)); }},
        {"table places", [](Stores &s) { return causeOf(s.tables.places(1)); }},
        {"save table places", [](Stores &s) { return causeOf(s.tables.savePlaces(1, {QPoint(0, 0)})); }},
        {"device settings", [](Stores &s) { return causeOf(s.devices.load()); }},
        {"save device settings", [](Stores &s) { return causeOf(s.devices.save(StoreDeviceSettings{})); }},
    };
    return all;
}

} // namespace

class TestPosStores : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failureCarriesTheDriversReason_data();
    void failureCarriesTheDriversReason();

private:
    std::unique_ptr<PosTestDatabase> m_database;
};

void TestPosStores::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    if (!m_database)
        QSKIP(qPrintable(reason));
}

void TestPosStores::cleanup()
{
    m_database.reset();
}

void TestPosStores::failureCarriesTheDriversReason_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    // Pairs each operation name with the table it uses. Every name must be a key of operations():
    // value() on an unknown key returns an empty std::function, and calling an empty std::function
    // throws std::bad_function_call.
    const QString tableOf[][2] = {
        {"menu categories", "category"}, {"menu add category", "category"}, {"menu save item", "product_item"},
        {"open lines", "order_list"},    {"add line", "order_list"},        {"add sale", "order_sale"},
        {"sale of an approval", "order_sale"},   {"sales of a day", "order_sale"},  {"customers", "member"},
        {"add customer", "member"},      {"customer points", "member"},     {"table places", "set_table"},
        {"save table places", "set_table"}, {"device settings", "store_set"}, {"save device settings", "store_set"},
    };
    for (const auto &[operation, table] : tableOf)
        QTest::newRow(qPrintable(operation)) << operation << table;
}

// Runs the operation on the intact schema and requires success, so the later failure can only come
// from the dropped table. It then drops that table and requires the cause to name it, in any
// letter case.
void TestPosStores::failureCarriesTheDriversReason()
{
    QFETCH(QString, operation);
    QFETCH(QString, table);
    TmsDB db(m_database->settings());
    QVERIFY2(db.DBConnect(), qPrintable(db.lastError()));
    const QString store = QStringLiteral("S1");
    Stores stores(db, store);
    // Success here also shows that the row's table really belongs to this operation.
    QCOMPARE(operations().value(operation)(stores), QString()); // runs while the table is there

    QVERIFY(execRaw(db, QStringLiteral("DROP TABLE %1").arg(table)));
    const QString cause = operations().value(operation)(stores);
    QVERIFY2(cause.contains(table, Qt::CaseInsensitive), qPrintable(cause));
}

QTEST_GUILESS_MAIN(TestPosStores)
#include "test_pos_stores.moc"
