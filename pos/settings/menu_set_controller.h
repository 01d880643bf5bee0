#pragma once
// The settings' "메뉴 설정" tab without widgets: the menu's categories and
// their items, sorted and edited through the menu store.
#include "core/session.h"
#include "pos/menu_store.h"
#include "pos/pos_notice.h"

#include <QList>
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

class MenuSetController : public NoticeSource {
    Q_OBJECT
public:
    MenuSetController(const TUSER_INFO &session, TmsDB &db, PosConfirmer &confirmer, QObject *parent = nullptr);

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

signals:
    void categoriesChanged();
    void itemsChanged();
    void editorChanged();

private:
    template<typename Row>
    void swapRows(QList<Row> &rows, int &selected, int step);
    // A sort written: told as done, or as failed.
    void sorted(const PosWrite &written, const char *where);

    PosConfirmer &m_confirmer;
    MenuStore m_menu;
    QList<TCategory> m_categories;
    int m_selectedCategoryRow = 0;
    QString m_chosenCategory;
    QList<TProduct> m_items;
    int m_selectedItemRow = 0;
    TProduct m_editor;
};

} // namespace qx::pos
