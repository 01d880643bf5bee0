/*
 * Reads and writes one store's order lines (order_list) and sales (order_sale), always filtered by
 * the store id bound as cid. A line's order_status goes from 0 (open) to 1 when markPaid ties it
 * to a sale from addSale, and to 2 when cancelSale cancels that sale. A paid line with a bowl out
 * that has not been returned is still listed with the open ones until collectDishes marks the bowl
 * returned. The caller wraps a payment in transaction and commit around addSale, markPaid and
 * recordSalePoints, while cancelSale runs its own transaction. A delivery is found by its
 * delivery_idx, which an OrderTarget carries in its table field.
 */
#include "pos/order_store.h"

#include "pos/devices/terminal_messages.h"
#include "pos/pos_database.h"

#include <QSqlRecord>

#include <algorithm>

namespace qx::pos {

namespace {

// The parameter name under which every query binds the store id.
const QString Cid = QStringLiteral("cid");

bool flag(const QSqlRecord &row, const char *column)
{
    // True only when the column reads as the number 1.
    return number(row, column) == 1;
}

// Maps a full order_list row; it is used by queries that select every column.
OrderLine lineOf(const QSqlRecord &row)
{
    OrderLine line;
    line.uid = number(row, "uid");
    line.floor = int(number(row, "floor_no"));
    line.table = int(number(row, "table_no"));
    line.name = text(row, "menu_name");
    line.code = text(row, "menu_code");
    line.count = number(row, "s_cnt");
    line.unitPrice = number(row, "s_danga");
    line.amount = number(row, "s_price");
    line.service = flag(row, "service_yn");
    line.packing = flag(row, "packing_yn");
    line.bowl = flag(row, "bowl_yn");
    line.bowlReturned = flag(row, "bowl_return_chk");
    line.largePortion = flag(row, "double_m");
    line.status = int(number(row, "order_status"));
    line.saleUid = number(row, "order_sale_uid");
    line.memberTel = text(row, "member_tel");
    line.wdate = dateTimeText(row.value(QStringLiteral("wdate")));
    return line;
}

SaleRow saleOf(const QSqlRecord &row)
{
    // The fields are given by position, so they must follow the member order of SaleRow.
    return SaleRow{number(row, "uid"),
                   dateTimeText(row.value(QStringLiteral("wdate"))),
                   number(row, "tot_price"),
                   number(row, "price_1st"),
                   number(row, "price_2nd"),
                   int(number(row, "price_1st_method")),
                   int(number(row, "price_2nd_method")),
                   number(row, "cancel_yn") == 1,
                   number(row, "work_finish_chk") == 1,
                   text(row, "result_card_num"),
                   text(row, "result_ok_num"),
                   text(row, "result_sale_date"),
                   text(row, "result_sale_time"),
                   text(row, "result_seq_num"),
                   text(row, "result_store_num"),
                   text(row, "result_store_id")};
}

// The fields of a line a table's frame shows.
OrderLine framedLineOf(const QSqlRecord &row)
{
    OrderLine line;
    // Columns are read by position and must match the select list in openDiningLines; the fields
    // not read keep their defaults.
    line.uid = row.value(0).toLongLong();
    line.floor = row.value(1).toInt();
    line.table = row.value(2).toInt();
    line.name = row.value(3).toString();
    line.amount = row.value(4).toLongLong();
    line.wdate = dateTimeText(row.value(5));
    return line;
}

// The lines of an order. Dining lines only for a table: a delivery carries
// its number in table_no.
QString orderCondition(const OrderTarget &order, const QString &storeId, QVariantMap &params)
{
    // The caller's params are extended in place with cid and the keys of the returned condition,
    // so both must go to the same query.
    params.insert(Cid, storeId);
    if (order.delivery) {
        // For a delivery the floor is ignored, and the delivery number comes from the target's
        // table field.
        params.insert(QStringLiteral("delivery_idx"), order.table);
        return QStringLiteral(" and cid=:cid and delivery_yn=1 and delivery_idx=:delivery_idx");
    }
    params.insert(QStringLiteral("floor_no"), order.floor);
    params.insert(QStringLiteral("table_no"), order.table);
    return QStringLiteral(" and cid=:cid and floor_no=:floor_no and table_no=:table_no and delivery_yn=0");
}

} // namespace

bool sameOrder(const OrderTarget &a, const OrderTarget &b)
{
    // Floors are compared only for dining orders: two delivery targets numbered 5 match whatever
    // their floors, while table 5 on floor 1 and table 5 on floor 2 do not.
    return a.delivery == b.delivery && a.table == b.table && (a.delivery || a.floor == b.floor);
}

OrderStore::OrderStore(TmsDB &db, const QString &storeId)
    : m_db(db)
    , m_storeId(storeId)
{
}

PosResult<QList<OrderLine>> OrderStore::openLines(const OrderTarget &order)
{
    QVariantMap params;
    const QString condition = orderCondition(order, m_storeId, params);
    // Returns open lines plus paid lines whose bowl is still out, oldest first by uid.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select * from order_list where uid > 0") + condition
                                                    + QStringLiteral(" and ( (order_status ='0')"
                                                                     " or (order_status ='1' "
                                                                     " and bowl_yn ='1' "
                                                                     " and bowl_return_chk ='0') )"
                                                                     " order by uid asc"),
                                                params);
    return rowsOf(rows, &lineOf);
}

PosResult<qint64> OrderStore::addLine(const OrderTarget &order, const QString &name, const QString &code,
                                      qint64 unitPrice, const QString &memberTel)
{
    // A new line has a count of 1, an amount equal to its unit price and every flag off. Only a
    // delivery keeps the member telephone; a table's line gets "0", which OrderPoints::customerOf
    // treats as no customer.
    const bool delivery = order.delivery;
    return m_db.insert(
        QStringLiteral("insert into order_list (cid, floor_no, table_no, menu_name, menu_code, s_cnt, s_danga, s_price,"
                       " add_price, wdate, order_status, service_yn, packing_yn, bowl_yn, double_m, delivery_yn,"
                       " delivery_idx, member_tel) VALUES (:cid, :floor_no, :table_no, :menu_name, :menu_code, :s_cnt,"
                       " :s_danga, :s_price, :add_price, :wdate, :order_status, :service_yn, :packing_yn, :bowl_yn,"
                       " :double_m, :delivery_yn, :delivery_idx, :member_tel)"),
        {{Cid, m_storeId},
         {QStringLiteral("floor_no"), order.floor},
         {QStringLiteral("table_no"), order.table},
         {QStringLiteral("menu_name"), name},
         {QStringLiteral("menu_code"), code},
         {QStringLiteral("s_cnt"), 1},
         {QStringLiteral("s_danga"), unitPrice},
         {QStringLiteral("s_price"), unitPrice},
         {QStringLiteral("add_price"), 0},
         {QStringLiteral("wdate"), nowText()},
         {QStringLiteral("order_status"), 0},
         {QStringLiteral("service_yn"), 0},
         {QStringLiteral("packing_yn"), 0},
         {QStringLiteral("bowl_yn"), 0},
         {QStringLiteral("double_m"), 0},
         {QStringLiteral("delivery_yn"), delivery ? 1 : 0},
         {QStringLiteral("delivery_idx"), delivery ? order.table : 0},
         {QStringLiteral("member_tel"), delivery ? memberTel : QStringLiteral("0")}});
}

PosWrite OrderStore::deleteLine(qint64 uid)
{
    return m_db.execute(QStringLiteral("delete from order_list  where uid = :uid"), {{QStringLiteral("uid"), uid}});
}

PosWrite OrderStore::setLinePrice(const OrderLine &line, qint64 count, qint64 unitPrice)
{
    // A service line keeps an amount of 0; otherwise 3 at 7000 gives 21000.
    return m_db.execute(QStringLiteral("update order_list SET      "
                                       "   s_cnt = :s_cnt          "
                                       "  ,s_danga = :s_danga      "
                                       "  ,s_price = :s_price      "
                                       "WHERE uid = :uid           "),
                        {{QStringLiteral("s_cnt"), count},
                         {QStringLiteral("s_danga"), unitPrice},
                         {QStringLiteral("s_price"), line.service ? 0 : unitPrice * count},
                         {QStringLiteral("uid"), line.uid}});
}

PosWrite OrderStore::setLineNormal(const OrderLine &line, qint64 unitPrice)
{
    // Clears the service and packing flags but leaves the large-portion and bowl flags as they
    // were; the amount uses the count of the line passed in.
    return m_db.execute(QStringLiteral("update order_list SET"
                                       "  s_danga = :s_danga   "
                                       "  ,s_price = :s_price   "
                                       "  ,service_yn = 0   "
                                       "  ,packing_yn = 0   "
                                       "WHERE uid = :uid     "),
                        {{QStringLiteral("s_danga"), unitPrice},
                         {QStringLiteral("s_price"), unitPrice * line.count},
                         {QStringLiteral("uid"), line.uid}});
}

PosWrite OrderStore::setLineService(const OrderLine &line)
{
    // Keeps the unit price, so going back through setLineNormal or setLineLarge can price the line
    // again.
    return m_db.execute(QStringLiteral("update order_list SET"
                                       " s_price = 0   "
                                       " ,service_yn = 1   "
                                       " ,double_m = 0   "
                                       "WHERE uid = :uid     "),
                        {{QStringLiteral("uid"), line.uid}});
}

PosWrite OrderStore::setLineLarge(const OrderLine &line, qint64 unitPrice)
{
    // The caller supplies the large-portion unit price, and the service flag is cleared so the
    // amount counts.
    return m_db.execute(QStringLiteral("update order_list SET"
                                       "  s_danga = :s_danga   "
                                       "  ,s_price = :s_price   "
                                       " ,service_yn = 0   "
                                       " ,double_m = 1   "
                                       "WHERE uid = :uid     "),
                        {{QStringLiteral("s_danga"), unitPrice},
                         {QStringLiteral("s_price"), unitPrice * line.count},
                         {QStringLiteral("uid"), line.uid}});
}

// `assignment` names only this file's columns and parameters.
PosWrite OrderStore::updateOpenLines(const OrderTarget &order, const QString &assignment, QVariantMap values)
{
    // values is taken by value so the condition's parameters can be added without touching the
    // caller's map. Only open lines change; paid lines keep the state they were sold with.
    const QString condition = orderCondition(order, m_storeId, values);
    return m_db.execute(QStringLiteral("update order_list SET ") + assignment + QStringLiteral(" WHERE uid > 0") + condition
                            + QStringLiteral(" and order_status=0"),
                        values);
}

PosWrite OrderStore::setOrderOption(const OrderTarget &order, OrderOption option, bool on)
{
    // Any option other than Packing sets the bowl flag.
    const QString column = option == OrderOption::Packing ? QStringLiteral("packing_yn") : QStringLiteral("bowl_yn");
    return updateOpenLines(order, column + QStringLiteral(" = :value"), {{QStringLiteral("value"), on ? 1 : 0}});
}

PosWrite OrderStore::setOrderCustomer(const OrderTarget &order, const QString &tel)
{
    // This rewrite is how the lines come to name the customer whose points they move.
    return updateOpenLines(order, QStringLiteral("member_tel = :member_tel"), {{QStringLiteral("member_tel"), tel}});
}

PosWrite OrderStore::deleteOpenLines(const OrderTarget &order, const QString &code)
{
    // Removes every open line with that code at once, for example all the point lines of an order.
    QVariantMap params{{QStringLiteral("code"), code}};
    const QString condition = orderCondition(order, m_storeId, params);
    return m_db.execute(QStringLiteral("delete from order_list where uid > 0") + condition
                            + QStringLiteral(" and menu_code = :code and order_status = 0"),
                        params);
}

PosWrite OrderStore::collectDishes(const OrderTarget &order)
{
    QVariantMap params;
    const QString condition = orderCondition(order, m_storeId, params);
    // Marks every paid line of the order as returned, bowl or not; openLines then stops listing
    // them.
    return m_db.execute(QStringLiteral("update order_list SET bowl_return_chk = 1 WHERE uid > 0") + condition
                            + QStringLiteral(" and order_status=1"),
                        params);
}

PosResult<QList<OrderLine>> OrderStore::openDiningLines(int floor)
{
    // The room redraws a floor on every switch: only what a frame shows is read.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select uid, floor_no, table_no, menu_name, s_price, wdate"
                                                               " from order_list"
                                                               " where uid > 0"
                                                               " and cid=:cid"
                                                               " and floor_no=:floor_no"
                                                               " and delivery_yn=0"
                                                               " and order_status=0"
                                                               " order by uid asc"),
                                                {{Cid, m_storeId}, {QStringLiteral("floor_no"), floor}});
    return rowsOf(rows, &framedLineOf);
}

PosWrite OrderStore::moveTable(int fromFloor, int fromTable, int toFloor, int toTable)
{
    // Moves every dining line of the table whatever its status, paid ones included; the table
    // numbers are bound as text.
    return m_db.execute(QStringLiteral("update order_list set"
                                       " floor_no=:floor_no2"
                                       ",table_no=:table_no2"
                                       " where uid > 0"
                                       " and cid=:cid"
                                       " and floor_no=:floor_no1"
                                       " and table_no=:table_no1"
                                       " and delivery_yn=0"),
                        {{QStringLiteral("floor_no2"), QString::number(toFloor)},
                         {QStringLiteral("table_no2"), QString::number(toTable)},
                         {Cid, m_storeId},
                         {QStringLiteral("floor_no1"), QString::number(fromFloor)},
                         {QStringLiteral("table_no1"), QString::number(fromTable)}});
}

PosResult<QList<OpenDelivery>> OrderStore::openDeliveries()
{
    // Groups by number, telephone and bowl flag, so a delivery whose lines differ in telephone or
    // bowl flag comes back as more than one row; price is the sum of the amounts.
    const PosResult<PosRows> rows =
        m_db.select(QStringLiteral("select delivery_idx, member_tel, sum(s_price) price, bowl_yn from order_list"
                                   " where delivery_yn = 1"
                                   " and cid =:cid"
                                   " and delivery_yn = 1"
                                   " and ( (order_status = 0)"
                                   " or (order_status = 1"
                                   " and bowl_yn = 1"
                                   " and bowl_return_chk = 0) )"
                                   " group by delivery_idx, member_tel, bowl_yn"
                                   " order by delivery_idx asc"),
                    {{Cid, m_storeId}});
    if (!rows)
        return rows;
    QList<OpenDelivery> deliveries;
    for (const QSqlRecord &row : *rows)
        deliveries << OpenDelivery{int(number(row, "delivery_idx")), text(row, "member_tel"), number(row, "price"),
                                   number(row, "bowl_yn") == 1};
    return deliveries;
}

PosResult<int> OrderStore::nextDeliveryNumber()
{
    // Counts across all of the store's lines: if the highest number is 12 the next is 13. With no
    // rows MAX gives NULL, which converts to 0.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select MAX(delivery_idx) + 1 from order_list where uid > 0"
                                                               " and cid=:cid"),
                                                {{Cid, m_storeId}});
    if (!rows)
        return rows;
    // An empty result also gives 0.
    return rows->isEmpty() ? 0 : rows->first().value(0).toInt();
}

PosResult<bool> OrderStore::hasUnsettledLines()
{
    // Checks every table and delivery of the store, not one order.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select * from order_list where uid > 0"
                                                               " and cid=:cid"
                                                               " and ( (order_status=0)"
                                                               " or ( order_status=1"
                                                               " and bowl_yn=1"
                                                               " and bowl_return_chk=0) )"),
                                                {{Cid, m_storeId}});
    if (!rows)
        return rows;
    return !rows->isEmpty();
}

PosWrite OrderStore::closeDay()
{
    // Marks each unfinished sale of the store finished with the current time, whatever its date.
    return m_db.execute(QStringLiteral("update order_sale SET"
                                       "   work_finish_chk = :work_finish_chk"
                                       "  ,work_finish_date = :work_finish_date"
                                       " WHERE cid = :cid"
                                       " and work_finish_chk = 0"),
                        {{QStringLiteral("work_finish_chk"), 1},
                         {QStringLiteral("work_finish_date"), nowText()},
                         {Cid, m_storeId}});
}

PosWrite OrderStore::transaction()
{
    // Passed straight to the database; the caller must end it with commit or rollback.
    return m_db.transaction();
}

PosWrite OrderStore::commit()
{
    return m_db.commit();
}

void OrderStore::rollback()
{
    m_db.rollback();
}

PosResult<qint64> OrderStore::addSale(const OrderTarget &order, int method, qint64 total, const TerminalResult &result)
{
    // Payments without the terminal leave the first amount empty.
    const QVariant firstAmount = result.amount.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::LongLong))
                                                                   : QVariant(result.amount.trimmed().toLongLong());
    return m_db.insert(
        QStringLiteral("insert into order_sale (cid, floor_no, table_no, tot_price, price_1st, price_2nd, price_1st_method,"
                       " price_2nd_method, wdate, cancel_yn, cancel_date, result_card_num, result_ok_num, result_sale_date,"
                       " result_sale_time, result_seq_num, result_store_num, result_store_id, buy_type) VALUES (:cid,"
                       " :floor_no, :table_no, :tot_price, :price_1st, :price_2nd, :price_1st_method, :price_2nd_method,"
                       " :wdate, :cancel_yn, :cancel_date, :result_card_num, :result_ok_num, :result_sale_date,"
                       " :result_sale_time, :result_seq_num, :result_store_num, :result_store_id, :buy_type)"),
        {{Cid, m_storeId},
         {QStringLiteral("floor_no"), order.floor},
         {QStringLiteral("table_no"), order.table},
         {QStringLiteral("tot_price"), total},
         {QStringLiteral("price_1st"), firstAmount},
         {QStringLiteral("price_2nd"), QVariant(QMetaType(QMetaType::LongLong))},
         {QStringLiteral("price_1st_method"), method},
         {QStringLiteral("price_2nd_method"), 0},
         {QStringLiteral("wdate"), nowText()},
         {QStringLiteral("cancel_yn"), 0},
         {QStringLiteral("cancel_date"), QString()},
         {QStringLiteral("result_card_num"), result.cardNumber},
         {QStringLiteral("result_ok_num"), result.approvalNumber},
         {QStringLiteral("result_sale_date"), result.approvalDate},
         {QStringLiteral("result_sale_time"), result.approvalTime},
         {QStringLiteral("result_seq_num"), result.sequenceNumber},
         {QStringLiteral("result_store_num"), result.merchantNumber},
         {QStringLiteral("result_store_id"), result.terminalId},
         {QStringLiteral("buy_type"), method}});
}

PosWrite OrderStore::markPaid(const OrderTarget &order, qint64 saleUid)
{
    // Must use the same target as the sale; only lines still open are tied to saleUid.
    return updateOpenLines(order,
                           QStringLiteral(" order_status = :order_status   ,order_sale_uid = :order_sale_uid   "),
                           {{QStringLiteral("order_status"), 1}, {QStringLiteral("order_sale_uid"), saleUid}});
}

PosWrite OrderStore::recordSalePoints(qint64 saleUid, qint64 memberUid, qint64 change)
{
    // Stores the member and the signed change, which cancelSale reads to reverse the points.
    return m_db.execute(QStringLiteral("update order_sale SET point_member_uid = :member, point_change = :change"
                                       " WHERE uid = :uid"),
                        {{QStringLiteral("member"), memberUid},
                         {QStringLiteral("change"), change},
                         {QStringLiteral("uid"), saleUid}});
}

PosResult<QList<SaleRow>> OrderStore::sales(QDate first, QDate last, bool withoutCancelled)
{
    // The last day is included: both dates widen to whole days, compared as text against wdate.
    QString sql = QStringLiteral("select * from order_sale where uid > 0"
                                 " and cid=:cid"
                                 " and wdate >= :sdate"
                                 " and wdate <= :edate");
    if (withoutCancelled)
        sql += QStringLiteral(" and cancel_yn <> 1");
    // Newest sales come first.
    sql += QStringLiteral(" order by uid desc");
    return rowsOf(m_db.select(sql, {{Cid, m_storeId},
                                    {QStringLiteral("sdate"), first.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                                    {QStringLiteral("edate"), last.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))}}),
                  &saleOf);
}

PosResult<std::optional<SaleRow>> OrderStore::sale(qint64 uid)
{
    const PosResult<QList<SaleRow>> rows = rowsOf(m_db.select(QStringLiteral("select * from order_sale where uid > 0"
                                                                             " and cid=:cid and uid=:uid"),
                                                              {{Cid, m_storeId}, {QStringLiteral("uid"), uid}}),
                                                  &saleOf);
    if (!rows)
        return rows;
    // No sale with that uid in this store gives an empty optional, not a failure.
    return rows->isEmpty() ? std::optional<SaleRow>() : std::optional(rows->first());
}

PosResult<QList<OrderLine>> OrderStore::linesOfSale(qint64 saleUid)
{
    // Returns the lines of any status, cancelled ones included.
    return rowsOf(m_db.select(QStringLiteral("select * from order_list where uid > 0"
                                             " and cid=:cid"
                                             " and order_sale_uid=:order_sale_uid"
                                             " order by uid asc"),
                              {{Cid, m_storeId}, {QStringLiteral("order_sale_uid"), saleUid}}),
                  &lineOf);
}

PosWrite OrderStore::markCancelled(qint64 saleUid, int seq, qint64 price)
{
    // seq 2 fills the second payment's cancel columns; any other value fills the first's.
    const QString part = seq == 2 ? QStringLiteral(" ,cancel_2nd_price=:cancel_price"
                                                   " ,cancel_2nd_date=:cancel_date")
                                  : QStringLiteral(" ,cancel_1st_price=:cancel_price"
                                                   " ,cancel_1st_date=:cancel_date");
    const QVariantMap ofSale{{QStringLiteral("order_sale_uid"), saleUid}, {Cid, m_storeId}};
    // The three writes run in order, each only if the one before succeeded, and the first failure
    // is returned; the caller supplies the transaction.
    PosWrite done = m_db.execute(QStringLiteral("update order_sale SET"
                                                " cancel_yn = 1   "
                                                ",cancel_date = :cancel_date")
                                     + part + QStringLiteral(" WHERE uid = :uid     "),
                                 {{QStringLiteral("cancel_date"), nowText()},
                                  {QStringLiteral("cancel_price"), price},
                                  {QStringLiteral("uid"), saleUid}});
    if (done)
        done = m_db.execute(QStringLiteral("update order_list SET"
                                           " order_status = 2   "
                                           "WHERE order_sale_uid = :order_sale_uid"
                                           " and cid = :cid"),
                            ofSale);
    // No screen lists a cancelled sale's dishes, and the day closing waits
    // for every dish out: they are settled with the sale.
    if (done)
        done = m_db.execute(QStringLiteral("update order_list SET bowl_return_chk = 1"
                                           " WHERE order_sale_uid = :order_sale_uid and cid = :cid and bowl_yn = 1"),
                            ofSale);
    return done;
}

PosResult<CancelOutcome> OrderStore::cancelSale(qint64 saleUid, int seq, qint64 price)
{
    // Everything below commits together or is rolled back on the first failure.
    if (const PosWrite begun = m_db.transaction(); !begun)
        return begun;
    const PosResult<PosRows> sale = m_db.select(QStringLiteral("select cancel_yn, point_member_uid, point_change"
                                                               " from order_sale where uid = :uid"
                                                               " and cid = :cid"),
                                                {{QStringLiteral("uid"), saleUid}, {Cid, m_storeId}});
    const auto undone = [this](const QString &cause) {
        m_db.rollback();
        return PosResult<CancelOutcome>::failure(cause);
    };
    if (!sale)
        return undone(sale.cause());
    if (sale->isEmpty())
        return undone(QStringLiteral("no sale %1").arg(saleUid));
    // A sale that is already cancelled is left unchanged, so a repeated cancel writes nothing.
    if (number(sale->first(), "cancel_yn") == 1) {
        m_db.rollback();
        return CancelOutcome::AlreadyCancelled;
    }
    if (const PosWrite cancelled = markCancelled(saleUid, seq, price); !cancelled)
        return undone(cancelled.cause());
    // The points the sale earned are taken back and those it redeemed given
    // back; a balance already spent below what it earned stops at zero.
    const qint64 change = number(sale->first(), "point_change");
    const qint64 member = number(sale->first(), "point_member_uid");
    // A sale with no points moved, or with no member, leaves every balance alone.
    if (change != 0 && member > 0) {
        // Subtracting the signed change reverses it: an earned 500 on a balance of 200 stops at 0,
        // and a redeemed -300 on 100 gives 400. The same change is bound under two names, one for
        // each place it appears.
        const PosWrite reversed =
            m_db.execute(QStringLiteral("update member SET point = CASE WHEN point - :change < 0 THEN 0 ELSE point - :change2 END"
                                        " WHERE uid = :uid"),
                         {{QStringLiteral("change"), change}, {QStringLiteral("change2"), change}, {QStringLiteral("uid"), member}});
        if (!reversed)
            return undone(reversed.cause());
    }
    if (const PosWrite committed = m_db.commit(); !committed)
        return committed;
    return CancelOutcome::Cancelled;
}

PosWrite OrderStore::reopenSale(qint64 saleUid)
{
    // Clears the finished mark so that the next closeDay includes this sale again.
    return m_db.execute(QStringLiteral("update order_sale SET"
                                       " work_finish_chk = 0"
                                       ",work_finish_date = '' "
                                       "WHERE uid = :uid"),
                        {{QStringLiteral("uid"), saleUid}});
}

PosResult<qint64> OrderStore::saleOfApproval(const QString &cardNumber, const QString &approvalNumber)
{
    // With several sales for one card and approval number, only the newest counts.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select top 1 uid from order_sale where uid > 0"
                                                               " and cid=:cid"
                                                               " and result_card_num=:card"
                                                               " and result_ok_num=:ok"
                                                               " order by uid desc"),
                                                {{Cid, m_storeId},
                                                 {QStringLiteral("card"), cardNumber},
                                                 {QStringLiteral("ok"), approvalNumber}});
    if (!rows)
        return rows;
    // No match gives 0, and a negative uid is also reported as 0.
    return rows->isEmpty() ? 0 : std::max<qint64>(0, rows->first().value(0).toLongLong());
}

} // namespace qx::pos
