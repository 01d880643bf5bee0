#include "pos/sales/sales_list_controller.h"

#include "pos/devices/pos_devices.h"
#include "pos/pos_database.h"
#include "pos/sale_records.h"

#include "core/clock.h"
#include "core/money.h"

#include <utility>

#include <QSqlRecord>

namespace qx::pos {

namespace {

enum PaymentMethod { Card = 1, CashReceipt = 3 };

SaleRow saleRow(const QSqlRecord &row)
{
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

} // namespace

SalesListController::SalesListController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices,
                                         PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_db(db)
    , m_devices(devices)
    , m_confirmer(confirmer)
    , m_start(clock().now().date())
    , m_end(m_start)
{
    if (m_devices) {
        connect(m_devices, &PosDevices::OrderBuyCancel, this, &SalesListController::recordTerminalCancel);
        connect(m_devices, &PosDevices::requestRefused, this, &SalesListController::terminalRefused);
    }
}

PosDevices *SalesListController::devices() const
{
    return m_devices;
}

void SalesListController::FormShow()
{
    setRange(clock().now().date(), clock().now().date());
    LoadData();
}

void SalesListController::setRange(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
    emit rangeChanged();
}

// The payment's time is stored as "yyyy-MM-dd hh:mm:ss" text, so the whole
// days of the range compare as text and the store's date index serves it.
void SalesListController::LoadData()
{
    QString sql = QStringLiteral("select * from order_sale where uid > 0"
                                 " and cid=:cid"
                                 " and wdate >= :sdate"
                                 " and wdate <= :edate");
    if (m_excludeCancelled)
        sql += QStringLiteral(" and cancel_yn <> 1");
    sql += QStringLiteral(" order by uid desc");
    const std::optional<PosRows> rows =
        m_db.select(sql, {{QStringLiteral("cid"), m_session.StoreID},
                          {QStringLiteral("sdate"), m_start.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                          {QStringLiteral("edate"), m_end.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))}});
    if (!rows)
        failed(m_db, QStringLiteral("TfrmOrderList.LoadData"), ReadFailedText);
    QList<SaleRow> sales;
    sales.reserve(rows ? rows->size() : 0);
    for (const QSqlRecord &row : rows.value_or(PosRows{}))
        sales << saleRow(row);
    m_sales.setRows(std::move(sales));
    if (m_sales.rowOf(m_selectedUid) < 0) {
        m_selectedUid = -1;
        m_lines.setRows({});
    } else
        LoadOrderData(m_selectedUid);
    emit selectionChanged();
}

void SalesListController::selectSale(int row)
{
    if (row < 0 || row >= m_sales.rows().size())
        return;
    m_selectedUid = m_sales.rows()[row].uid;
    LoadOrderData(m_selectedUid);
    emit selectionChanged();
}

std::optional<SaleRow> SalesListController::selectedSale() const
{
    const int row = m_sales.rowOf(m_selectedUid);
    if (row < 0)
        return std::nullopt;
    return m_sales.rows()[row];
}

void SalesListController::LoadOrderData(qint64 saleUid)
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select * from order_list where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and order_sale_uid=:order_sale_uid"
                                                                   " order by uid asc"),
                                                    {{QStringLiteral("cid"), m_session.StoreID},
                                                     {QStringLiteral("order_sale_uid"), saleUid}});
    if (!rows)
        failed(m_db, QStringLiteral("TfrmOrderList.LoadOrderData"), ReadFailedText);
    QList<SaleLine> lines;
    for (const QSqlRecord &row : rows.value_or(PosRows{}))
        lines << SaleLine{number(row, "uid"),        text(row, "menu_name"),  text(row, "menu_code"),
                          number(row, "s_cnt"),      number(row, "s_danga"), number(row, "s_price")};
    m_lines.setRows(std::move(lines));
}

SalesTotals SalesListController::totals() const
{
    SalesTotals totals;
    for (const SaleRow &sale : m_sales.rows()) {
        totals.total += sale.totPrice;
        totals.first += sale.price1st;
    }
    for (const SaleLine &line : m_lines.rows()) {
        totals.lineCount += line.count;
        totals.lineAmount += line.amount;
    }
    return totals;
}

// The closing and cancel marks are read again first: a day closing made at
// the main window while this list was open must still stop the cancellation.
void SalesListController::cancelSelected(int seq)
{
    std::optional<SaleRow> sale = selectedSale();
    if (!sale)
        return;
    const std::optional<PosRows> current = m_db.select(QStringLiteral("select * from order_sale where uid > 0"
                                                                      " and cid=:cid and uid=:uid"),
                                                       {{QStringLiteral("cid"), m_session.StoreID},
                                                        {QStringLiteral("uid"), sale->uid}});
    if (!current || current->isEmpty()) {
        failed(m_db, QStringLiteral("TfrmOrderList.cancelSelected"), ReadFailedText);
        return;
    }
    sale = saleRow(current->first());
    if (sale->closed) {
        tell(QStringLiteral("마감된 매출 정보는 취소되지 않습니다."));
        return;
    }
    if (sale->cancelled) {
        tell(QStringLiteral("이미 취소된 매출입니다."));
        LoadData();
        return;
    }
    const qint64 price = seq == 2 ? sale->price2nd : sale->price1st;
    if (!m_confirmer.confirm(MessageKind::Question, QStringLiteral("%1 %2 결제 %3원을 취소하시겠습니까?")
                                                        .arg(sale->wdate, paymentMethodName(sale->method1st),
                                                             formatMoney(price))))
        return;
    if (sale->method1st == Card || sale->method1st == CashReceipt) {
        // The database changes when the terminal approves the cancellation.
        const TerminalKind kind = sale->method1st == Card ? TerminalKind::Card : TerminalKind::CashReceipt;
        if (!m_devices || !m_devices->SendCancelSaling(kind, sale->approvalNumber, sale->approvalDate, price, seq))
            emit notice(PosNotice{MessageKind::Error, QStringLiteral("카드 단말기가 연결되어 있지 않습니다."), {}});
        else
            m_waitingForTerminal = true;
        return;
    }
    const bool cancelled = OrderBuyCancel(sale->uid, seq, price);
    LoadData(); // the list shows the outcome behind its message
    if (!cancelled)
        failed(m_db, QStringLiteral("TfrmOrderList.cancelSelected"), QStringLiteral("db error"));
    else
        tell(QStringLiteral("%1원이 취소되었습니다.").arg(formatMoney(price)));
}

bool SalesListController::OrderBuyCancel(qint64 saleUid, int seq, qint64 price)
{
    return cancelSale(m_db, m_session.StoreID, saleUid, seq, price) != CancelOutcome::Failed;
}

void SalesListController::releaseSelected()
{
    const std::optional<SaleRow> sale = selectedSale();
    if (!sale)
        return;
    if (!m_db.execute(QStringLiteral("update order_sale SET"
                                     " work_finish_chk = 0"
                                     ",work_finish_date = '' "
                                     "WHERE uid = :uid"),
                      {{QStringLiteral("uid"), sale->uid}}))
        failed(m_db, QStringLiteral("TfrmOrderList.releaseSelected"), QStringLiteral("db error"));
    LoadData();
}

void SalesListController::recordTerminalCancel(const TerminalResult &result)
{
    const std::optional<qint64> uid = saleOfApproval(m_db, m_session.StoreID, result.cardNumber, result.approvalNumber);
    if (!uid) {
        failed(m_db, QStringLiteral("TfrmOrderList.recordTerminalCancel"), ReadFailedText);
        return;
    }
    if (*uid <= 0)
        return;
    const int seq = m_devices ? m_devices->sale_seq_no() : 1;
    const bool asked = std::exchange(m_waitingForTerminal, false);
    const bool cancelled = OrderBuyCancel(*uid, seq, result.amount.toLongLong());
    LoadData();
    if (!cancelled)
        failed(m_db, QStringLiteral("TfrmOrderList.recordTerminalCancel"), QStringLiteral("db error"));
    else if (asked)
        tell(QStringLiteral("%1원이 승인 취소되었습니다.").arg(formatMoney(result.amount.toLongLong())));
}

void SalesListController::terminalRefused()
{
    if (std::exchange(m_waitingForTerminal, false))
        emit notice(PosNotice{MessageKind::Warning, QStringLiteral("카드단말기가 취소를 거절했습니다. 매출은 취소되지 않았습니다."), {}});
}

} // namespace qx::pos
