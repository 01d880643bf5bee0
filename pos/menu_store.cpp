/*
 * Reads and writes the store's menu categories and items. Every statement filters by the store id,
 * which is held by reference, so each call uses the session's current store. Rows become TCategory
 * and TProduct through the helpers in the anonymous namespace. Reads return PosResult lists and
 * writes return PosWrite, so a failed statement comes back to the caller with its cause. New rows
 * get their code and sort place computed inside the insert statement itself.
 */
#include "pos/menu_store.h"

#include "pos/pos_database.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

// The bind name used by every statement's store filter.
const QString Cid = QStringLiteral("cid");

// Yes/no columns are written as "1" or "0". productFrom reads them back by comparing the number
// with 1, so any other stored value reads as false.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Copies every product_item column into TProduct. set_menu, point_rate and sort are narrowed to
// int, and wdate goes through dateTimeText.
TProduct productFrom(const QSqlRecord &row)
{
    TProduct p;
    p.nUID = number(row, "uid");
    p.nCATEGORY = text(row, "category");
    p.nP_NAME = text(row, "p_name");
    p.nP_CODE = text(row, "p_code");
    p.nPRICE_S = number(row, "price_s");
    p.nPRICE_P = number(row, "price_p");
    p.nPRICE_D = number(row, "price_d");
    p.nPRICE_S2 = number(row, "price_s2");
    p.nPRICE_P2 = number(row, "price_p2");
    p.nPRICE_D2 = number(row, "price_d2");
    p.nSET_MENU = int(number(row, "set_menu"));
    p.nSERVICE_MENU = number(row, "service_menu") == 1;
    p.nCOUPON_MENU = number(row, "coupon_menu") == 1;
    p.nTAX_YN = number(row, "tax_yn") == 1;
    p.nPOINT_RATE = int(number(row, "point_rate"));
    p.nWDATE = dateTimeText(row.value(QStringLiteral("wdate")));
    p.nSORT = int(number(row, "sort"));
    return p;
}

// Values are given in TCategory's field order: uid, code, sort, name.
TCategory categoryFrom(const QSqlRecord &row)
{
    return TCategory{number(row, "uid"), text(row, "lcode"), int(number(row, "sort")), text(row, "lname")};
}

} // namespace

// Each kind has a normal and a large-portion column; for example, Packing with largePortion reads
// nPRICE_P2. PriceKind::None leaves the switch and prices at 0.
qint64 TProduct::price(PriceKind kind, bool largePortion) const
{
    switch (kind) {
    case PriceKind::Store:
        return largePortion ? nPRICE_S2 : nPRICE_S;
    case PriceKind::Packing:
        return largePortion ? nPRICE_P2 : nPRICE_P;
    case PriceKind::Delivery:
        return largePortion ? nPRICE_D2 : nPRICE_D;
    case PriceKind::None:
        break;
    }
    return 0;
}

// Only a reference to storeId is stored, so the caller's string must outlive this object, and any
// change to it applies to the next statement.
MenuStore::MenuStore(TmsDB &db, const QString &storeId)
    : m_db(db)
    , m_storeId(storeId)
{
}

PosResult<QList<TCategory>> MenuStore::categories()
{
    return rowsOf(m_db.select(QStringLiteral("select * from category where uid > 0"
                                             " and cid=:cid"
                                             " order by sort asc"),
                              {{Cid, m_storeId}}),
                  &categoryFrom);
}

PosResult<QList<TProduct>> MenuStore::products()
{
    // Ordered by category, then sort, so the items of one category come together.
    return rowsOf(m_db.select(QStringLiteral("select * from product_item where uid > 0"
                                                   " and cid=:cid"
                                                   " order by category asc, sort asc"),
                                    {{Cid, m_storeId}}),
                  &productFrom);
}

PosResult<QList<TProduct>> MenuStore::products(const QString &category)
{
    return rowsOf(m_db.select(QStringLiteral("select * from product_item where uid > 0"
                                                   " and cid=:cid"
                                                   " and category=:category"
                                                   " order by sort asc"),
                                    {{Cid, m_storeId}, {QStringLiteral("category"), category}}),
                  &productFrom);
}

PosResult<QString> MenuStore::highestCategoryCode()
{
    // A failed select is returned as this call's failure. When no row comes back, the code is
    // empty.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select MAX(lcode) as lcode from category where uid > 0"
                                                                   " and cid=:cid"),
                                                    {{Cid, m_storeId}});
    if (!rows)
        return rows;
    return rows->isEmpty() ? QString() : text(rows->first(), "lcode");
}

PosWrite MenuStore::addCategory(const QString &name)
{
    // The insert computes the code and the place itself. The code is MAX(lcode)+1 (1 when the
    // store has none), padded with zeros and cut to two characters; for example, highest "07"
    // gives "08". The sort is one past the store's highest.
    return written(m_db.insert(QStringLiteral("insert into category(cid, lname, lcode, sort) "
                                      "values(:cid"
                                      ", :lname"
                                      ", (SELECT RIGHT('00' + CAST(COALESCE(MAX(lcode) + 1, 1) as varchar), 2) FROM category where cid=:cid)"
                                      ", (select COALESCE(MAX(sort), 0) + 1 from category where cid=:cid)) "),
                       {{Cid, m_storeId}, {QStringLiteral("lname"), name}}));
}

PosWrite MenuStore::deleteCategory(const TCategory &category)
{
    // Items go first, matched by the category's code. The category row is deleted only if that
    // succeeded, so a failed item delete leaves the category in place.
    const PosWrite items = m_db.execute(QStringLiteral("delete from product_item where cid=:cid and category=:category"),
                                        {{Cid, m_storeId}, {QStringLiteral("category"), category.nLCODE}});
    if (!items)
        return items;
    return m_db.execute(QStringLiteral("delete from category where uid=:uid and cid=:cid"),
                        {{QStringLiteral("uid"), category.nUID}, {Cid, m_storeId}});
}

PosWrite MenuStore::sortCategories(const QList<qint64> &uids)
{
    return sort("category", uids);
}

PosWrite MenuStore::sortProducts(const QList<qint64> &uids)
{
    return sort("product_item", uids);
}

// Every place is written even after a failure, so one bad row costs only itself.
PosWrite MenuStore::sort(const char *table, const QList<qint64> &uids)
{
    // The table name is put into the text because it cannot be bound. Only the fixed names passed
    // by sortCategories and sortProducts reach it.
    const QString statement = QStringLiteral("update %1 set sort=:sort where uid=:uid and cid=:cid").arg(QLatin1String(table));
    PosWrite all = Done{};
    for (int i = 0; i < uids.size(); ++i) {
        // Places start at 1: uids {12, 5, 9} get sort 1, 2 and 3 in that order.
        const PosWrite one = m_db.execute(statement, {{QStringLiteral("sort"), i + 1}, {QStringLiteral("uid"), uids[i]}, {Cid, m_storeId}});
        // Only the first failure is kept; later failures do not replace it, and the loop still
        // runs to the end.
        if (!one && all)
            all = one;
    }
    return all;
}

PosWrite MenuStore::saveProduct(const TProduct &e, const QString &category)
{
    // Both the insert and the update bind from this one map, and the name is trimmed before it is
    // stored.
    QVariantMap values{{QStringLiteral("category"), category},
                       {QStringLiteral("p_name"), e.nP_NAME.trimmed()},
                       {QStringLiteral("price_s"), e.nPRICE_S},
                       {QStringLiteral("price_p"), e.nPRICE_P},
                       {QStringLiteral("price_d"), e.nPRICE_D},
                       {QStringLiteral("price_s2"), e.nPRICE_S2},
                       {QStringLiteral("price_p2"), e.nPRICE_P2},
                       {QStringLiteral("price_d2"), e.nPRICE_D2},
                       {QStringLiteral("set_menu"), e.nSET_MENU},
                       {QStringLiteral("service_menu"), flag(e.nSERVICE_MENU)},
                       {QStringLiteral("coupon_menu"), flag(e.nCOUPON_MENU)},
                       {QStringLiteral("tax_yn"), flag(e.nTAX_YN)},
                       {QStringLiteral("point_rate"), e.nPOINT_RATE},
                       {Cid, m_storeId}};
    // uid 0 marks an item not yet stored. Only this branch sets wdate and computes p_code and
    // sort.
    if (e.nUID == 0) {
        values.insert(QStringLiteral("wdate"), nowText());
        // p_code is the store's MAX(p_code)+1, padded with zeros to ten characters; for example,
        // highest "0000000041" gives "0000000042". sort is one past the store's highest, taken
        // across all categories.
        return written(m_db.insert(QStringLiteral(
                               " insert into product_item ( "
                               " cid, category, p_name, price_s, price_p, price_d, price_s2, price_p2, price_d2,"
                               " set_menu, service_menu, coupon_menu, tax_yn, point_rate, wdate, p_code, sort"
                               " ) VALUES ( "
                               " :cid, :category, :p_name, :price_s, :price_p, :price_d, :price_s2, :price_p2, :price_d2,"
                               " :set_menu, :service_menu, :coupon_menu, :tax_yn, :point_rate, :wdate"
                               "   ,(SELECT RIGHT('0000000000' + CAST(COALESCE(MAX(p_code) + 1, 1) as varchar), 10) FROM product_item where cid=:cid)"
                               "   ,(select COALESCE(MAX(sort), 0) + 1 from product_item where cid=:cid) "
                               " ) "),
                           values));
    }
    // The update leaves p_code, sort and wdate untouched, so an edited item keeps its code, place
    // and creation time.
    values.insert(QStringLiteral("uid"), e.nUID);
    return m_db.execute(QStringLiteral(" update product_item SET "
                                       "    category = :category "
                                       "   ,p_name = :p_name "
                                       "   ,price_s = :price_s "
                                       "   ,price_p = :price_p "
                                       "   ,price_d = :price_d "
                                       "   ,price_s2 = :price_s2 "
                                       "   ,price_p2 = :price_p2 "
                                       "   ,price_d2 = :price_d2 "
                                       "   ,set_menu = :set_menu "
                                       "   ,service_menu = :service_menu "
                                       "   ,coupon_menu = :coupon_menu "
                                       "   ,tax_yn = :tax_yn "
                                       "   ,point_rate = :point_rate "
                                       " WHERE uid = :uid and cid = :cid "),
                        values);
}

// Because of the cid filter, a uid that belongs to another store matches no row.
PosWrite MenuStore::deleteProduct(qint64 uid)
{
    return m_db.execute(QStringLiteral("delete from product_item where uid=:uid and cid=:cid"),
                        {{QStringLiteral("uid"), uid}, {Cid, m_storeId}});
}

} // namespace qx::pos
