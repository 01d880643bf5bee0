/*
 * Implements the point of sale's settings controller, which holds three separate editors: menu
 * categories and items edited through the menu store, table positions for each floor kept in
 * memory and written to `set_table`, and the store's devices and options read from and written to
 * `store_set`. Categories and items share `m_chosenCategory`: the drop-down choice, the row picked
 * for editing and the category a saved item goes to are all that one value. List edits such as
 * moves, added or removed tables and dragged positions stay in memory until the matching confirm
 * or save call writes them. Results go to the view through the change signals, and messages and
 * database failures go through `tell` and `failed`.
 */
#include "pos/settings/pos_set_controller.h"

#include "pos/pos_database.h"


#include <QSqlRecord>

#include <algorithm>

namespace qx::pos {

namespace {

// Bind name shared by the `set_table` queries; it is always filled with the session's store id, so
// reads, writes and deletes touch only this store's rows.
const QString Cid = QStringLiteral("cid");

// Column names for each device in the order used flag, port, rate; row i matches
// `StoreSet::device[i]`, so loading and saving read and write the same columns, e.g. device 1 uses
// use_call_star, comport2 and comport2_rate.
const char *const DeviceColumns[3][3] = {
    {"use_check", "comport1", "comport1_rate"},
    {"use_call_star", "comport2", "comport2_rate"},
    {"use_kitchen_print", "comport3", "comport3_rate"},
};

} // namespace

QString setMenuText(int code)
{
    static const QStringList kNames = {QStringLiteral("지정 안함"), QStringLiteral("세트대분류"),
                                       QStringLiteral("세트중분류"), QStringLiteral("세트소분류")};
    // `QStringList::value` returns the fallback for an index outside 0..3, so an unknown code such
    // as 7 or -1 shows as the first name.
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
    // A price copies into the prices after it on the same channel: Store fills all six, a regular
    // take-away or delivery price also fills its large price, and a large price copies only across
    // the large row. E.g. Store 5000 sets all six to 5000; TakeAway 4500 then sets nPRICE_P and
    // nPRICE_P2 to 4500 and leaves the rest at 5000.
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

// Places tables row by row: column i % across, row i / across, each step one table plus TableGap.
// E.g. across 5 with a 193x137 table: table 7 is in column 2, row 1, so it lands at (396, 142). A
// count of 0 gives an empty list.
QList<QPoint> autoArrangePositions(int count, int across, QSize tableSize)
{
    QList<QPoint> positions;
    // At least one per row, so an across of 0 never divides by zero.
    across = std::max(across, 1);
    for (int i = 0; i < count; ++i)
        positions << QPoint((i % across) * (tableSize.width() + PosSetController::TableGap),
                            (i / across) * (tableSize.height() + PosSetController::TableGap));
    return positions;
}

// The session and the database are kept by reference and must outlive the controller; the menu
// store gets the store id once, here.
PosSetController::PosSetController(const TUSER_INFO &session, TmsDB &db, PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_db(db)
    , m_confirmer(confirmer)
    , m_menu(db, session.StoreID)
{
}

// Loads categories and both floors; items stay empty until a category is chosen, and store_set is
// loaded on its own by loadStoreSet.
void PosSetController::FormShow()
{
    loadCategories();
    for (int floor = 1; floor <= FloorCount; ++floor)
        loadTables(floor);
}

// ---- categories ------------------------------------------------------------

void PosSetController::loadCategories()
{
    std::optional<QList<TCategory>> categories = m_menu.categories();
    if (!categories) {
        // On a failed read the previous list and selection stay as they were, and no signal is
        // sent.
        failed(m_db, QStringLiteral("TfrmPosSet.loadCategories"), ReadFailedText);
        return;
    }
    m_categories = std::move(*categories);
    // Every load puts the selection back on the first row, including the reload after a confirmed
    // sort or a delete.
    m_selectedCategoryRow = 0;
    emit categoriesChanged();
}

void PosSetController::selectCategoryRow(int row)
{
    // Kept without a range check; the methods that use the row check it themselves.
    m_selectedCategoryRow = row;
}

void PosSetController::addCategory(const QString &name)
{
    // A blank or all-space name is refused, and the stored name is the trimmed one.
    if (name.trimmed().isEmpty()) {
        tell(QStringLiteral("분류명을 입력하십시오."));
        return;
    }
    // Codes are two digits: after "99" the next would wrap to "00" and a
    // second category would share the first one's items.
    const std::optional<QString> highest = m_menu.highestCategoryCode();
    // When the highest code cannot be read, nothing is added, since the limit cannot be checked.
    if (!highest) {
        failed(m_db, QStringLiteral("TfrmPosSet.addCategory"), ReadFailedText);
        return;
    }
    if (*highest == QLatin1String("99")) {
        tell(QStringLiteral("더이상 상품 분류를 추가하실 수 없습니다. (최대 99개)"));
        return;
    }
    // The list is reloaded even after a failed add, so the view always shows what the store holds.
    if (!m_menu.addCategory(name.trimmed()))
        failed(m_db, QStringLiteral("TfrmPosSet.addCategory"), QStringLiteral("db error"));
    loadCategories();
}

// Shared by categories and items: step -1 moves the selected row up and +1 moves it down, only in
// memory. A selection outside the list does nothing. A move past either end gives a message and
// leaves the list as it is, e.g. with 3 rows and row 2 selected, +1 would reach row 3 and is
// refused.
template<typename Row>
void PosSetController::swapRows(QList<Row> &rows, int &selected, int step)
{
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
    // The selection follows the moved row, so pressing again keeps moving the same entry.
    selected = other;
}

void PosSetController::moveCategory(int step)
{
    swapRows(m_categories, m_selectedCategoryRow, step);
    // Sent even after a refused move, so the view just shows the unchanged list again.
    emit categoriesChanged();
}

void PosSetController::confirmCategorySort()
{
    // The uids go to the store in the list's current on-screen order, which is the order built by
    // moveCategory.
    QList<qint64> uids;
    for (const TCategory &c : std::as_const(m_categories))
        uids << c.nUID;
    m_menu.sortCategories(uids);
    // Reloading returns the list in the store's order and resets the selection to row 0.
    loadCategories();
    tell(QStringLiteral("모두 변경 되었습니다."));
}

void PosSetController::deleteCategory()
{
    if (m_selectedCategoryRow < 0 || m_selectedCategoryRow >= m_categories.size())
        return;
    // A copy, because the list is replaced by loadCategories while the name and code are still
    // needed.
    const TCategory category = m_categories[m_selectedCategoryRow];
    // Its items would be left without a category nobody could choose again.
    if (!m_confirmer.confirm(MessageKind::Question, QStringLiteral("'%1' 분류를 삭제하면 이 분류의 메뉴도 모두 삭제됩니다.\r\n삭제하시겠습니까?").arg(category.nLNAME)))
        return;
    if (!m_menu.deleteCategory(category)) {
        failed(m_db, QStringLiteral("TfrmPosSet.deleteCategory"), QStringLiteral("db error"));
        return;
    }
    // If the deleted category was the one shown for items, an empty choice clears the item list as
    // well.
    if (m_chosenCategory == category.nLCODE)
        chooseCategory(QString());
    loadCategories();
    tell(QStringLiteral("삭제 되었습니다."));
}

// ---- items -----------------------------------------------------------------

void PosSetController::chooseCategory(const QString &lcode)
{
    m_chosenCategory = lcode;
    loadItems();
}

// The list is cleared first, so an empty choice or a failed read both leave an empty list;
// itemsChanged is sent in every case.
void PosSetController::loadItems()
{
    m_items.clear();
    m_selectedItemRow = 0;
    if (!m_chosenCategory.isEmpty()) {
        std::optional<QList<TProduct>> items = m_menu.products(m_chosenCategory);
        if (!items)
            failed(m_db, QStringLiteral("TfrmPosSet.loadItems"), ReadFailedText);
        else
            m_items = std::move(*items);
    }
    emit itemsChanged();
}

void PosSetController::selectItemRow(int row)
{
    // Rows outside the list are ignored and keep the current editor.
    if (row < 0 || row >= m_items.size())
        return;
    m_selectedItemRow = row;
    m_editor = m_items[row];
    // The item's own category becomes the choice without reloading the list, so a later save goes
    // back to that category.
    m_chosenCategory = m_editor.nCATEGORY;
    emit editorChanged();
}

void PosSetController::newItem()
{
    // A default item; per the header, an editor with uid 0 counts as new.
    m_editor = TProduct{};
    emit editorChanged();
}

void PosSetController::saveItem()
{
    // An item without a category is shown by no list and could never be found again.
    if (m_chosenCategory.trimmed().isEmpty()) {
        tell(QStringLiteral("상품 분류를 선택하십시오."));
        return;
    }
    if (!m_menu.saveProduct(m_editor, m_chosenCategory.trimmed())) {
        failed(m_db, QStringLiteral("TfrmPosSet.saveItem"), QStringLiteral("db error"));
        // On failure the editor keeps its entries so the save can be tried again.
        return;
    }
    // After a save the editor is cleared and the chosen category's list is read again.
    newItem();
    loadItems();
    tell(QStringLiteral("입력 되었습니다."));
}

void PosSetController::moveItem(int step)
{
    swapRows(m_items, m_selectedItemRow, step);
    emit itemsChanged();
}

void PosSetController::confirmItemSort()
{
    QList<qint64> uids;
    for (const TProduct &p : std::as_const(m_items))
        uids << p.nUID;
    // Same as confirmCategorySort: the current order of uids is passed on, then reloading resets
    // the selection.
    m_menu.sortProducts(uids);
    loadItems();
    tell(QStringLiteral("모두 변경 되었습니다."));
}

void PosSetController::deleteItem()
{
    // Unlike deleteCategory, no question is asked here.
    if (m_selectedItemRow < 0 || m_selectedItemRow >= m_items.size())
        return;
    m_menu.deleteProduct(m_items[m_selectedItemRow].nUID);
    // The local row is removed instead of reloading, so the other rows keep their order and the
    // selection stays near its place.
    m_items.removeAt(m_selectedItemRow);
    // Keeps the selection in range: with 3 items and row 2 deleted, row 1 is selected; when the
    // last item goes, max(0, -1) gives row 0.
    m_selectedItemRow = std::clamp(m_selectedItemRow, 0, std::max(0, int(m_items.size()) - 1));
    emit itemsChanged();
    tell(QStringLiteral("삭제 되었습니다."));
}

// ---- tables ----------------------------------------------------------------

int PosSetController::tableLimit(int floor) const
{
    // Floor 1 uses F1TableCnt; any other floor number uses F2TableCnt.
    return floor == 1 ? m_session.F1TableCnt : m_session.F2TableCnt;
}

const QList<QPoint> &PosSetController::tablePositions(int floor) const
{
    // Clamps the floor, so 0 reads floor 1 and 3 reads floor 2. The other table methods index
    // floor - 1 directly and need 1 or 2.
    return m_positions[std::clamp(floor, 1, FloorCount) - 1];
}

QString PosSetController::tableInfoText() const
{
    return QStringLiteral("1층 : %1, 2층 : %2개의 테이블로 설정되어 있습니다.").arg(m_session.F1TableCnt).arg(m_session.F2TableCnt);
}

void PosSetController::loadTables(int floor)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    // Rows are ordered by table_no, so a position's index in the list is the table number that
    // saveTables writes it under.
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select * from set_table where uid > 0"
                                                                   " and cid =:cid"
                                                                   " and sfloor =:sfloor"
                                                                   " order by table_no asc"),
                                                    {{Cid, m_session.StoreID}, {QStringLiteral("sfloor"), floor}});
    if (!rows) {
        failed(m_db, QStringLiteral("TfrmPosSet.loadTables"), ReadFailedText);
        return;
    }
    positions.clear();
    for (const QSqlRecord &row : *rows)
        positions << QPoint(int(number(row, "p_left")), int(number(row, "p_top")));
    emit tablesChanged(floor);
}

void PosSetController::addTable(int floor)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    // A new table must fit the session's limit: with a limit of 10 and 10 placed, the eleventh is
    // refused. It starts at (0, 0).
    if (positions.size() + 1 > tableLimit(floor)) {
        tell(QStringLiteral("더이상 테이블을 추가하실 수 없습니다."));
        return;
    }
    positions << QPoint(0, 0);
    emit tablesChanged(floor);
}

void PosSetController::removeTable(int floor)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    if (positions.isEmpty()) {
        tell(QStringLiteral("더이상 테이블을 삭제하실 수 없습니다."));
        return;
    }
    // The last position is the highest table number, and its row is deleted at the next save.
    positions.removeLast();
    emit tablesChanged(floor);
}

void PosSetController::placeTable(int floor, int index, QPoint topLeft)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    // Indexes outside the list are ignored; negative coordinates are clamped to 0. No signal is
    // sent here.
    if (index >= 0 && index < positions.size())
        positions[index] = QPoint(std::max(0, topLeft.x()), std::max(0, topLeft.y()));
}

void PosSetController::autoArrange(int floor, int across)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    // An empty floor has nothing to arrange.
    if (positions.isEmpty())
        return;
    positions = autoArrangePositions(int(positions.size()), across, TableSize);
    emit tablesChanged(floor);
}

void PosSetController::saveTables(int floor)
{
    const QList<QPoint> &positions = m_positions[floor - 1];
    // Each position is written under table_no equal to its index. The first failure stops the
    // loop, and the rows before it stay written.
    for (int i = 0; i < positions.size(); ++i) {
        const QVariantMap key{{Cid, m_session.StoreID}, {QStringLiteral("sfloor"), floor}, {QStringLiteral("table_no"), i}};
        const std::optional<PosRows> existing = m_db.select(QStringLiteral("select * from set_table where uid > 0"
                                                                           " and cid=:cid"
                                                                           " and sfloor=:sfloor"
                                                                           " and table_no=:table_no"),
                                                            key);
        if (!existing) {
            failed(m_db, QStringLiteral("TfrmPosSet.saveTables"), ReadFailedText);
            return;
        }
        QVariantMap values = key;
        values.insert(QStringLiteral("p_top"), positions[i].y());
        values.insert(QStringLiteral("p_left"), positions[i].x());
        // With no row, the table is inserted with width, height and room set to 0. An existing row
        // gets only its position updated, so its other columns stay as stored.
        const bool ok = existing->isEmpty()
            ? m_db.insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left, t_width, t_height, room_yn)"
                                         " VALUES (:cid, :sfloor, :table_no, :p_top, :p_left, 0, 0, 0)"),
                          values)
                  .has_value()
            : m_db.execute(QStringLiteral("update set_table SET"
                                          "   p_top = :p_top"
                                          "  ,p_left = :p_left"
                                          " WHERE"
                                          " cid = :cid"
                                          " and sfloor = :sfloor"
                                          " and table_no = :table_no"),
                           values);
        if (!ok) {
            failed(m_db, QStringLiteral("TfrmPosSet.saveTables"), QStringLiteral("db error"));
            return;
        }
    }
    // Removed tables stay removed: their rows would come back at the next loading.
    if (!m_db.execute(QStringLiteral("delete from set_table where cid=:cid and sfloor=:sfloor and table_no >= :count"),
                      {{Cid, m_session.StoreID}, {QStringLiteral("sfloor"), floor}, {QStringLiteral("count"), int(positions.size())}})) {
        failed(m_db, QStringLiteral("TfrmPosSet.saveTables"), QStringLiteral("db error"));
        return;
    }
    tell(QStringLiteral("설정되었습니다."));
}

// ---- other settings --------------------------------------------------------

void PosSetController::loadStoreSet()
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select * from store_set where uid > 0"
                                                                   " and shop_id =:shop_id"),
                                                    {{QStringLiteral("shop_id"), m_session.StoreID}});
    if (!rows) {
        failed(m_db, QStringLiteral("TfrmPosSet.loadStoreSet"), ReadFailedText);
        return;
    }
    // Reset first, so a store with no row shows every device off with empty port and rate, and all
    // options off.
    m_storeSet = StoreSet{};
    if (!rows->isEmpty()) {
        // Only the first matching row is used.
        const QSqlRecord &row = rows->first();
        for (int i = 0; i < 3; ++i) {
            // A flag counts as on only when the column holds exactly 1.
            m_storeSet.device[i].used = number(row, DeviceColumns[i][0]) == 1;
            m_storeSet.device[i].port = text(row, DeviceColumns[i][1]);
            m_storeSet.device[i].rate = text(row, DeviceColumns[i][2]);
        }
        m_storeSet.callPrint = number(row, "call_print") == 1;
        m_storeSet.autoSms = number(row, "auto_sms") == 1;
        m_storeSet.dualMonitor = number(row, "dual_monitor") == 1;
    }
    emit storeSetChanged();
}

void PosSetController::saveStoreSet()
{
    // Looks up the row first to choose between insert and update.
    const QVariantMap key{{QStringLiteral("shop_id"), m_session.StoreID}};
    const std::optional<PosRows> existing = m_db.select(QStringLiteral("select * from store_set where uid > 0"
                                                                       " and shop_id =:shop_id"),
                                                        key);
    if (!existing) {
        failed(m_db, QStringLiteral("TfrmPosSet.saveStoreSet"), ReadFailedText);
        return;
    }
    QVariantMap values = key;
    for (int i = 0; i < 3; ++i) {
        const StoreSet::Device &device = m_storeSet.device[i];
        values.insert(QLatin1String(DeviceColumns[i][0]), device.used ? 1 : 0);
        // A device that is not used is saved with an empty port and rate, e.g. an unused card
        // terminal with COM3 stores an empty comport1.
        values.insert(QLatin1String(DeviceColumns[i][1]), device.used ? device.port : QString());
        values.insert(QLatin1String(DeviceColumns[i][2]), device.used ? device.rate : QString());
    }
    values.insert(QStringLiteral("call_print"), m_storeSet.callPrint ? 1 : 0);
    values.insert(QStringLiteral("auto_sms"), m_storeSet.autoSms ? 1 : 0);
    values.insert(QStringLiteral("dual_monitor"), m_storeSet.dualMonitor ? 1 : 0);
    if (existing->isEmpty()) {
        if (!m_db.insert(QStringLiteral("insert into store_set ("
                                        " shop_id, use_check, use_call_star, use_kitchen_print,"
                                        " comport1, comport1_rate, comport2, comport2_rate, comport3, comport3_rate,"
                                        " call_print, auto_sms, dual_monitor"
                                        ") VALUES ("
                                        " :shop_id, :use_check, :use_call_star, :use_kitchen_print,"
                                        " :comport1, :comport1_rate, :comport2, :comport2_rate, :comport3, :comport3_rate,"
                                        " :call_print, :auto_sms, :dual_monitor"
                                        ")"),
                         values)) {
            failed(m_db, QStringLiteral("TfrmPosSet.saveStoreSet"), QStringLiteral("db error"));
            return;
        }
    } else if (!m_db.execute(QStringLiteral("update store_set SET"
                                            "  use_check = :use_check"
                                            " ,use_call_star = :use_call_star"
                                            " ,use_kitchen_print = :use_kitchen_print"
                                            " ,comport1 = :comport1"
                                            " ,comport1_rate = :comport1_rate"
                                            " ,comport2 = :comport2"
                                            " ,comport2_rate = :comport2_rate"
                                            " ,comport3 = :comport3"
                                            " ,comport3_rate = :comport3_rate"
                                            " ,call_print = :call_print"
                                            " ,auto_sms = :auto_sms"
                                            " ,dual_monitor = :dual_monitor"
                                            " WHERE shop_id = :shop_id"),
                             values)) {
        failed(m_db, QStringLiteral("TfrmPosSet.saveStoreSet"), QStringLiteral("db error (set update)"));
        return;
    }
    // Reloading shows the stored values again, so the port and rate of unused devices now appear
    // empty.
    loadStoreSet();
    tell(QStringLiteral("설정이 적용되었습니다.\r\n적용을 위해서 프로그램을 재시작 하여 주시기 바랍니다."));
}

} // namespace qx::pos
