#pragma once
// The point of sale's settings without widgets: menu categories and items,
// the table layout of both floors, and the attached devices with the three
// options. `TfrmPosSet` is a thin view over it.
#include "core/session.h"
#include "pos/menu_store.h"
#include "pos/pos_notice.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace qx::pos {

class TmsDB;

QString setMenuText(int code);      // "지정 안함", "세트대분류", "세트중분류", "세트소분류"
QString serviceText(bool service);  // "서비스메뉴" or "-"
QString couponText(bool coupon);    // "쿠폰메뉴" or "-"
QString taxText(bool taxable);      // "과세" or "비과세"

// The price entry help: typing one price copies it into the prices that follow it.
enum class PriceField { Store, TakeAway, Delivery, StoreLarge, TakeAwayLarge, DeliveryLarge };
void typePrice(TProduct &item, PriceField field, qint64 value);

// `store_set`: the devices and options of the store.
struct StoreSet {
    struct Device {
        bool used = false;
        QString port; // number, e.g. "3"
        QString rate; // e.g. "9600"
    };
    Device device[3]; // card terminal, serial caller ID, kitchen printer
    bool callPrint = false;
    bool autoSms = false;
    bool dualMonitor = false;
};

// Top-left corners of table i when `across` tables stand in a row.
QList<QPoint> autoArrangePositions(int count, int across, QSize tableSize);

class PosSetController : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int FloorCount = 2;
    static constexpr QSize TableSize{193, 137};
    static constexpr int TableGap = 5;

    PosSetController(const TUSER_INFO &session, TmsDB &db, PosConfirmer &confirmer, QObject *parent = nullptr);

    // FormShow: categories, the table limits from the session and both floors.
    void FormShow();

    // ---- categories
    const QList<TCategory> &categories() const { return m_categories; }
    int selectedCategoryRow() const { return m_selectedCategoryRow; }
    void selectCategoryRow(int row);
    void loadCategories();
    // "OK": a new category after the store's highest code; refused after "99".
    void addCategory(const QString &name);
    void moveCategory(int step); // -1 "위로", +1 "아래로"
    void confirmCategorySort();  // "확인"
    // "선택 삭제": the category and, after a question, its items.
    void deleteCategory();

    // ---- items
    // The drop-down list's choice: an lcode, or empty for "분류선택".
    void chooseCategory(const QString &lcode);
    const QString &chosenCategory() const { return m_chosenCategory; }
    const QList<TProduct> &items() const { return m_items; }
    int selectedItemRow() const { return m_selectedItemRow; }
    void selectItemRow(int row);
    void loadItems();
    // The item being edited (a new one while editingUid() is 0).
    TProduct &editor() { return m_editor; }
    qint64 editingUid() const { return m_editor.nUID; }
    void newItem();
    // "저장".
    void saveItem();
    void moveItem(int step);
    void confirmItemSort();
    void deleteItem();

    // ---- tables
    int tableLimit(int floor) const;
    const QList<QPoint> &tablePositions(int floor) const;
    void addTable(int floor);
    void removeTable(int floor);
    void placeTable(int floor, int index, QPoint topLeft);
    void autoArrange(int floor, int across);
    // "설정 저장" of a floor; rows of removed positions are deleted.
    void saveTables(int floor);
    QString tableInfoText() const;

    // ---- other settings
    // Read from the database each time the tab opens.
    void loadStoreSet();
    const StoreSet &storeSet() const { return m_storeSet; }
    void setStoreSet(const StoreSet &set) { m_storeSet = set; }
    void saveStoreSet();

signals:
    void categoriesChanged();
    void itemsChanged();
    void editorChanged();
    void tablesChanged(int floor);
    void storeSetChanged();

private:
    void loadTables(int floor);
    template<typename Row>
    void swapRows(QList<Row> &rows, int &selected, int step);

    const TUSER_INFO &m_session;
    TmsDB &m_db;
    PosConfirmer &m_confirmer;
    MenuStore m_menu;
    QList<TCategory> m_categories;
    int m_selectedCategoryRow = 0;
    QString m_chosenCategory;
    QList<TProduct> m_items;
    int m_selectedItemRow = 0;
    TProduct m_editor;
    QList<QPoint> m_positions[FloorCount];
    StoreSet m_storeSet;
};

} // namespace qx::pos
