// qx_pos_seed <database file> <store id> [<terminal port> <kitchen port>]
// Gives a store's point of sale the demo's menu (twelve items in four
// categories), two floors of tables, a few occupied tables and one open
// delivery. A store that already has a menu is left as it is. With the two
// ports ("COM1", "COM3", ... as QX_env.ini's [Serial] maps them) the
// store's settings use the card terminal and the kitchen printer there.
#include "pos/pos_database.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTextStream>

#include <array>

using namespace qx::pos;

namespace {

// Name and base price of one dish; the price fills the three regular price columns and price+1000
// fills the three `*2` columns.
struct Item {
    const char *name;
    int price;
};

// Each category holds exactly three items.
struct Category {
    const char *name;
    std::array<Item, 3> items;
};

// Array order sets the category codes ("01".."04") and the running product codes.
const std::array<Category, 4> kMenu = {{
    {"면류", {{{"짜장면", 7000}, {"짬뽕", 8000}, {"간짜장", 8000}}}},
    {"밥류", {{{"볶음밥", 8500}, {"잡채밥", 9000}, {"짬뽕밥", 9000}}}},
    {"요리", {{{"탕수육", 18000}, {"깐풍기", 25000}, {"군만두", 6000}}}},
    {"음료", {{{"콜라", 2000}, {"사이다", 2000}, {"생수", 1000}}}},
}};

// One order line on an occupied table: floor counts from 1, table from 0 as `table_no` does in
// `set_table`.
struct Line {
    int floor;
    int table;
    const char *menu;
    int count;
};

// Menu names must match `kMenu` byte for byte, or `priceOf` yields 0 and the line is priced at 0.
const std::array<Line, 8> kOccupied = {{
    {1, 0, "짜장면", 2}, {1, 0, "탕수육", 1}, {1, 3, "짬뽕", 1}, {1, 3, "군만두", 1},
    {1, 5, "간짜장", 2}, {2, 1, "깐풍기", 1}, {2, 1, "짬뽕밥", 2}, {2, 1, "콜라", 2},
}};

constexpr int kTablesAcross = 4;
// Floor 1 gets 8 tables and floor 2 gets 4, indexed by floor-1.
constexpr int kTableCount[2] = {8, 4};

// Linear search through every category; an unknown name returns 0 instead of failing.
int priceOf(const char *menu)
{
    for (const Category &category : kMenu)
        for (const Item &item : category.items)
            if (qstrcmp(item.name, menu) == 0)
                return item.price;
    return 0;
}

// Stops at the first failed insert and returns false; rows already inserted remain.
bool seedMenu(TmsDB &db, const QString &store)
{
    // `sort` runs across all categories and feeds `p_code`, while each item's own `sort` column
    // restarts at 1 per category.
    int sort = 0;
    for (std::size_t c = 0; c < kMenu.size(); ++c) {
        // c=0 gives "01", and c=3 gives "04".
        const QString lcode = QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0'));
        if (!db.insert(QStringLiteral("insert into category (cid, lcode, lname, sort) values (:cid, :lcode, :lname, :sort)"),
                       {{"cid", store}, {"lcode", lcode}, {"lname", QString::fromUtf8(kMenu[c].name)}, {"sort", int(c) + 1}}))
            return false;
        for (std::size_t i = 0; i < kMenu[c].items.size(); ++i) {
            const Item &item = kMenu[c].items[i];
            ++sort;
            // The fifth item overall gets `p_code` "0000000005"; flags are 0 except `tax_yn` and
            // `point_rate`, which are 1.
            if (!db.insert(QStringLiteral("insert into product_item (cid, category, p_name, p_code, price_s, price_p, price_d,"
                                          " price_s2, price_p2, price_d2, set_menu, service_menu, coupon_menu, tax_yn, point_rate,"
                                          " wdate, sort) values (:cid, :category, :p_name, :p_code, :price, :price, :price,"
                                          " :large, :large, :large, 0, 0, 0, 1, 1, :wdate, :sort)"),
                           {{"cid", store}, {"category", lcode}, {"p_name", QString::fromUtf8(item.name)},
                            {"p_code", QStringLiteral("%1").arg(sort, 10, 10, QLatin1Char('0'))},
                            {"price", item.price}, {"large", item.price + 1000}, {"wdate", nowText()},
                            {"sort", int(i) + 1}}))
                return false;
        }
    }
    return true;
}

bool seedRoom(TmsDB &db, const QString &store)
{
    for (int floor = 1; floor <= 2; ++floor)
        for (int t = 0; t < kTableCount[floor - 1]; ++t)
            if (!db.insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left, t_width, t_height, room_yn)"
                                          " values (:cid, :sfloor, :table_no, :p_top, :p_left, 0, 0, 0)"),
                           {{"cid", store}, {"sfloor", floor}, {"table_no", t},
                            {"p_top", (t / kTablesAcross) * (137 + 5)}, {"p_left", (t % kTablesAcross) * (193 + 5)}}))
                return false;
    // All seeded order lines and the member share one timestamp.
    const QString now = nowText();
    // Used for both the table lines and the delivery lines; `menu_code` is empty and
    // `order_status` is 0.
    const QString insertLine = QStringLiteral(
        "insert into order_list (cid, floor_no, table_no, menu_name, menu_code, s_cnt, s_danga, s_price, add_price, wdate,"
        " order_status, service_yn, packing_yn, bowl_yn, bowl_return_chk, double_m, delivery_yn, delivery_idx, member_tel,"
        " order_sale_uid) values (:cid, :floor_no, :table_no, :menu_name, '', :s_cnt, :s_danga, :s_price, 0, :wdate,"
        " 0, 0, 0, :bowl_yn, 0, 0, :delivery_yn, :delivery_idx, :member_tel, 0)");
    // `s_price` is unit price × count; two of a 7000 dish give 14000.
    for (const Line &line : kOccupied) {
        const int price = priceOf(line.menu);
        if (!db.insert(insertLine, {{"cid", store}, {"floor_no", line.floor}, {"table_no", line.table},
                                    {"menu_name", QString::fromUtf8(line.menu)}, {"s_cnt", line.count}, {"s_danga", price},
                                    {"s_price", price * line.count}, {"wdate", now}, {"bowl_yn", 0}, {"delivery_yn", 0},
                                    {"delivery_idx", 0}, {"member_tel", "0"}}))
            return false;
    }
    // One delivery on the store's dishes, to a known customer.
    const QString tel = QStringLiteral("01055550101");
    // The member row is inserted before the delivery lines that refer to it by `tel`.
    if (!db.insert(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, zipcode, gps_lat, gps_lon, point, wdate)"
                                  " values (:cid, :tel, :names, :zip1, :zip2, '', :lat, :lon, 0, :wdate)"),
                   {{"cid", store}, {"tel", tel}, {"names", QStringLiteral("김단골")},
                    {"zip1", QStringLiteral("서울 강남구 테헤란로 152")}, {"zip2", QStringLiteral("12층")},
                    {"lat", "37.500622"}, {"lon", "127.036456"}, {"wdate", now}}))
        return false;
    // Delivery lines sit on floor 1, table 0, marked by `delivery_yn` = 1 and linked through
    // `member_tel`.
    for (const char *menu : {"짜장면", "탕수육"}) {
        const int price = priceOf(menu);
        if (!db.insert(insertLine, {{"cid", store}, {"floor_no", 1}, {"table_no", 0}, {"menu_name", QString::fromUtf8(menu)},
                                    {"s_cnt", 1}, {"s_danga", price}, {"s_price", price}, {"wdate", now}, {"bowl_yn", 1},
                                    {"delivery_yn", 1}, {"delivery_idx", 0}, {"member_tel", tel}}))
            return false;
    }
    return true;
}

// The card terminal (which also prints receipts and caller tickets) and the
// kitchen printer, at 9600 baud.
bool useDevices(TmsDB &db, const QString &store, const QString &terminalPort, const QString &kitchenPort)
{
    const QVariantMap values{{"cid", store}, {"terminal", terminalPort}, {"kitchen", kitchenPort}};
    // The old row is deleted first so the store keeps a single settings row; if the insert then
    // fails, the store has none.
    if (!db.execute(QStringLiteral("delete from store_set where shop_id = :cid"), {{"cid", store}}))
        return false;
    // The terminal goes to `comport1` and the kitchen printer to `comport3`, both at '9600';
    // `comport2` stays empty.
    return db.insert(QStringLiteral("insert into store_set (shop_id, use_check, use_call_star, use_kitchen_print, comport1,"
                                    " comport1_rate, comport2, comport2_rate, comport3, comport3_rate, call_print, auto_sms,"
                                    " dual_monitor) values (:cid, 1, 0, 1, :terminal, '9600', '', '', :kitchen, '9600', 0, 0, 0)"),
                     values)
        .ok();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // `arguments()` includes the program name, hence 3 or 5. A usage error exits with 2 and a
    // database error with 1.
    if (args.size() != 3 && args.size() != 5) {
        err << "usage: qx_pos_seed <database file> <store id> [<terminal port> <kitchen port>]\n";
        return 2;
    }
    PosDatabaseSettings settings;
    settings.database = args[1];
    const QString store = args[2];
    TmsDB db(settings);
    const auto existing = db.select(QStringLiteral("select count(*) from category where uid > 0 and cid=:cid"), {{"cid", store}});
    if (!existing) {
        err << "qx_pos_seed: " << db.lastError() << "\n";
        return 1;
    }
    // `count(*)` yields one row, so `first()` has a value to read.
    const bool seeded = existing->first().value(0).toInt() > 0;
    // Short-circuiting skips `seedRoom` when `seedMenu` fails and skips both for a store that
    // already has categories; the devices are written whenever two ports are given, seeded or not.
    if ((!seeded && (!seedMenu(db, store) || !seedRoom(db, store)))
        || (args.size() == 5 && !useDevices(db, store, args[3], args[4]))) {
        err << "qx_pos_seed: " << db.lastError() << "\n";
        return 1;
    }
    return 0;
}
