/*
 * Backs the menu settings. The category and product lists are kept in memory, reordered there, and
 * written through the menu store keyed by the store ID. Selections are indexes into m_categories
 * or m_items. A move only swaps rows in memory; nothing is stored until confirmCategorySort or
 * confirmItemSort writes the current order as a list of uids. The chosen category decides what
 * loadItems reads and where saveItem stores the editor. Failures go through failed with the
 * operation's name and a read or write text.
 */
#include "pos/settings/menu_set_controller.h"

#include <algorithm>

namespace qx::pos {

QString setMenuText(int code)
{
    static const QStringList kNames = {QStringLiteral("지정 안함"), QStringLiteral("세트대분류"),
                                       QStringLiteral("세트중분류"), QStringLiteral("세트소분류")};
    // An out-of-range code, such as -1 or 7, shows the first name.
    return kNames.value(code, kNames.first());
}

QString serviceText(bool service)
{
    return service ? QStringLiteral("서비스메뉴") : QStringLiteral("-");
}

QString couponText(bool coupon)
{
    return coupon ? QStringLiteral("쿠폰메뉴") : QStringLiteral("-");
}

QString taxText(bool taxable)
{
    return taxable ? QStringLiteral("과세") : QStringLiteral("비과세");
}

void typePrice(TProduct &item, PriceField field, qint64 value)
{
    // A price fills every field it covers. Store sets all six fields, StoreLarge sets the three
    // ...2 fields, TakeAway and Delivery set their plain field and its ...2 field, and the last
    // two cases set only their ...2 field. For example, Store 5000 followed by TakeAwayLarge 6000
    // leaves every field at 5000 except nPRICE_P2, which becomes 6000. Entered in the other order,
    // Store would overwrite the 6000.
    switch (field) {
    case PriceField::Store:
        item.nPRICE_S = item.nPRICE_P = item.nPRICE_D = value;
        item.nPRICE_S2 = item.nPRICE_P2 = item.nPRICE_D2 = value;
        break;
    case PriceField::TakeAway:
        item.nPRICE_P = item.nPRICE_P2 = value;
        break;
    case PriceField::Delivery:
        item.nPRICE_D = item.nPRICE_D2 = value;
        break;
    case PriceField::StoreLarge:
        item.nPRICE_S2 = item.nPRICE_P2 = item.nPRICE_D2 = value;
        break;
    case PriceField::TakeAwayLarge:
        item.nPRICE_P2 = value;
        break;
    case PriceField::DeliveryLarge:
        item.nPRICE_D2 = value;
        break;
    }
}

MenuSetController::MenuSetController(const TUSER_INFO &session, TmsDB &db, PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_confirmer(confirmer)
    , m_menu(db, session.StoreID)
{
}

void MenuSetController::loadCategories()
{
    PosResult<QList<TCategory>> categories = m_menu.categories();
    if (!categories) {
        failed(QStringLiteral("TfrmPosSet.loadCategories"), categories.cause(), ReadFailedText);
        return;
    }
    m_categories = std::move(*categories);
    // The selection returns to row 0 after every reload, even when the list is empty. Later uses
    // check the range before indexing.
    m_selectedCategoryRow = 0;
    emit categoriesChanged();
}

void MenuSetController::selectCategoryRow(int row)
{
    m_selectedCategoryRow = row;
}

void MenuSetController::addCategory(const QString &name)
{
    // A name made only of spaces is refused, and the name is stored trimmed.
    if (name.trimmed().isEmpty()) {
        tell(QStringLiteral("분류명을 입력하십시오."));
        return;
    }
    // Codes are two digits: after "99" the next would wrap to "00" and a
    // second category would share the first one's items.
    const PosResult<QString> highest = m_menu.highestCategoryCode();
    if (!highest) {
        failed(QStringLiteral("TfrmPosSet.addCategory"), highest.cause(), ReadFailedText);
        return;
    }
    if (*highest == QLatin1String("99")) {
        tell(QStringLiteral("더이상 상품 분류를 추가하실 수 없습니다. (최대 99개)"));
        return;
    }
    // After a failed add the list is still reloaded, so the view shows what is actually stored.
    if (const PosWrite added = m_menu.addCategory(name.trimmed()); !added)
        failed(QStringLiteral("TfrmPosSet.addCategory"), added.cause(), WriteFailedText);
    loadCategories();
}

template<typename Row>
void MenuSetController::swapRows(QList<Row> &rows, int &selected, int step)
{
    // The step is added to the selected index, and the selection follows the moved row. For
    // example, with selected 0 and step -1, other becomes -1, so the "위로" message is told and
    // nothing moves.
    if (selected < 0 || selected >= rows.size())
        return;
    const int other = selected + step;
    if (other < 0) {
        tell(QStringLiteral("더이상 위로 올릴 수 없습니다."));
        return;
    }
    if (other >= rows.size()) {
        tell(QStringLiteral("더이상 아래로 내릴 수 없습니다."));
        return;
    }
    rows.swapItemsAt(selected, other);
    selected = other;
}

void MenuSetController::moveCategory(int step)
{
    swapRows(m_categories, m_selectedCategoryRow, step);
    // The signal is sent even when nothing moved.
    emit categoriesChanged();
}

void MenuSetController::confirmCategorySort()
{
    QList<qint64> uids;
    for (const TCategory &c : std::as_const(m_categories))
        uids << c.nUID;
    const PosWrite written = m_menu.sortCategories(uids);
    // The list is reloaded whether or not the write succeeded, so after a failure it returns to
    // the stored order and the in-memory moves are dropped.
    loadCategories();
    sorted(written, "confirmCategorySort");
}

void MenuSetController::deleteCategory()
{
    if (m_selectedCategoryRow < 0 || m_selectedCategoryRow >= m_categories.size())
        return;
    const TCategory category = m_categories[m_selectedCategoryRow];
    // Its items would be left without a category nobody could choose again.
    if (!m_confirmer.confirm(MessageKind::Question, QStringLiteral("'%1' 분류를 삭제하면 이 분류의 메뉴도 모두 삭제됩니다.\r\n삭제하시겠습니까?").arg(category.nLNAME)))
        return;
    if (const PosWrite deleted = m_menu.deleteCategory(category); !deleted) {
        failed(QStringLiteral("TfrmPosSet.deleteCategory"), deleted.cause(), WriteFailedText);
        return;
    }
    // If the deleted category was the chosen one, it is cleared, which also empties the item list
    // through loadItems.
    if (m_chosenCategory == category.nLCODE)
        chooseCategory(QString());
    loadCategories();
    tell(QStringLiteral("삭제 되었습니다."));
}

void MenuSetController::chooseCategory(const QString &lcode)
{
    m_chosenCategory = lcode;
    loadItems();
}

void MenuSetController::loadItems()
{
    // The list is cleared first, so it stays empty when no category is chosen or when the read
    // fails.
    m_items.clear();
    m_selectedItemRow = 0;
    if (!m_chosenCategory.isEmpty()) {
        PosResult<QList<TProduct>> items = m_menu.products(m_chosenCategory);
        if (!items)
            failed(QStringLiteral("TfrmPosSet.loadItems"), items.cause(), ReadFailedText);
        else
            m_items = std::move(*items);
    }
    emit itemsChanged();
}

void MenuSetController::selectItemRow(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_selectedItemRow = row;
    // The editor gets a copy of the row, so edits leave m_items untouched until saveItem. The
    // chosen category follows the item's own category.
    m_editor = m_items[row];
    m_chosenCategory = m_editor.nCATEGORY;
    emit editorChanged();
}

void MenuSetController::newItem()
{
    // Only the editor is reset; the chosen category stays, so the next save still goes under it.
    m_editor = TProduct{};
    emit editorChanged();
}

void MenuSetController::saveItem()
{
    // An item without a category is shown by no list and could never be found again.
    if (m_chosenCategory.trimmed().isEmpty()) {
        tell(QStringLiteral("상품 분류를 선택하십시오."));
        return;
    }
    if (const PosWrite saved = m_menu.saveProduct(m_editor, m_chosenCategory.trimmed()); !saved) {
        failed(QStringLiteral("TfrmPosSet.saveItem"), saved.cause(), WriteFailedText);
        return;
    }
    // The editor is cleared and the list is reread, so the saved item appears and the selection is
    // back at row 0.
    newItem();
    loadItems();
    tell(QStringLiteral("입력 되었습니다."));
}

void MenuSetController::moveItem(int step)
{
    swapRows(m_items, m_selectedItemRow, step);
    emit itemsChanged();
}

void MenuSetController::confirmItemSort()
{
    QList<qint64> uids;
    for (const TProduct &p : std::as_const(m_items))
        uids << p.nUID;
    const PosWrite written = m_menu.sortProducts(uids);
    loadItems();
    sorted(written, "confirmItemSort");
}

void MenuSetController::deleteItem()
{
    if (m_selectedItemRow < 0 || m_selectedItemRow >= m_items.size())
        return;
    if (const PosWrite deleted = m_menu.deleteProduct(m_items[m_selectedItemRow].nUID); !deleted) {
        failed(QStringLiteral("TfrmPosSet.deleteItem"), deleted.cause(), WriteFailedText);
        return;
    }
    m_items.removeAt(m_selectedItemRow);
    // The row is removed locally rather than reloaded, so unsaved moves in m_items survive. For
    // example, deleting row 2 of 3 clamps the selection to 1, and deleting the last item leaves it
    // at 0.
    m_selectedItemRow = std::clamp(m_selectedItemRow, 0, std::max(0, int(m_items.size()) - 1));
    emit itemsChanged();
    tell(QStringLiteral("삭제 되었습니다."));
}

void MenuSetController::sorted(const PosWrite &written, const char *where)
{
    // This is shared by both sort confirmations; where names the operation in the failure's
    // source, such as "TfrmPosSet.confirmItemSort".
    if (!written)
        failed(QStringLiteral("TfrmPosSet.") + QLatin1String(where), written.cause(), WriteFailedText);
    else
        tell(QStringLiteral("모두 변경 되었습니다."));
}

} // namespace qx::pos
