#pragma once
// The store's menu in the point of sale's database: the categories and
// their items (`category`, `product_item`). The one place that writes their
// SQL; the settings and the order window both read the menu through it.
#include "pos/pos_result.h"

#include <QList>
#include <QString>

namespace qx::pos {

class TmsDB;

// `TCategory`.
struct TCategory {
    qint64 nUID = 0;
    QString nLCODE;
    int nSORT = 0;
    QString nLNAME;
};

// Which of an item's prices applies: eaten in the store, packed, delivered.
enum class PriceKind { None, Store, Packing, Delivery };

// `TProduct`: one menu item; the words the grid shows follow from the codes.
struct TProduct {
    qint64 nUID = 0;
    QString nCATEGORY;
    QString nP_NAME;
    QString nP_CODE;
    qint64 nPRICE_S = 0, nPRICE_P = 0, nPRICE_D = 0;
    qint64 nPRICE_S2 = 0, nPRICE_P2 = 0, nPRICE_D2 = 0;
    int nSET_MENU = 0; // 0 "지정 안함" .. 3 "세트소분류"
    bool nSERVICE_MENU = false;
    bool nCOUPON_MENU = false;
    bool nTAX_YN = true;
    int nPOINT_RATE = 0;
    QString nWDATE;
    int nSORT = 0;

    // Unit price of a kind (the large portion's with `largePortion`); 0 with no kind chosen.
    qint64 price(PriceKind kind, bool largePortion) const;
};

// Each answer carries the driver's reason when its statement failed.
class MenuStore {
public:
    // `storeId` is kept by reference: the session's store at each statement.
    MenuStore(TmsDB &db, const QString &storeId);

    // Sorted as the screens show them.
    PosResult<QList<TCategory>> categories();
    // Every item of the store, by category, then sorted.
    PosResult<QList<TProduct>> products();
    PosResult<QList<TProduct>> products(const QString &category);

    // The highest code given so far; empty with no category.
    PosResult<QString> highestCategoryCode();
    // A category after the highest code and the last place.
    PosWrite addCategory(const QString &name);
    // The category and its items.
    PosWrite deleteCategory(const TCategory &category);
    // Places 1, 2, ... in the order of `uids`.
    PosWrite sortCategories(const QList<qint64> &uids);

    // A new item (uid 0) gets the next code and the last place; a stored one is updated.
    PosWrite saveProduct(const TProduct &product, const QString &category);
    PosWrite deleteProduct(qint64 uid);
    PosWrite sortProducts(const QList<qint64> &uids);

private:
    PosWrite sort(const char *table, const QList<qint64> &uids);

    TmsDB &m_db;
    const QString &m_storeId;
};

} // namespace qx::pos
