#pragma once
// The sales list `TfrmOrderList` without widgets: the payments of a date
// range with their lines and totals, cancellation (through the card
// terminal for card and cash-receipt payments, at once for the others), the
// record of a cancellation the terminal reports, and releasing the day
// closing of one payment.
#include "pos/devices/terminal_messages.h"
#include "pos/order_store.h"
#include "pos/pos_notice.h"
#include "pos/sales/sales_models.h"

#include "core/session.h"

#include <QDate>
#include <QPointer>

#include <optional>

namespace qx::pos {

class PosDevices;
class TmsDB;

struct SalesTotals {
    qint64 total = 0;    // "총결제금"
    qint64 first = 0;    // "1차 결제"
    qint64 lineCount = 0; // "수량" of the shown lines
    qint64 lineAmount = 0; // "금액" of the shown lines
};

class SalesListController : public NoticeSource {
    Q_OBJECT
public:
    // `devices` may be null (no terminal attached): card and cash-receipt
    // payments then cannot be cancelled from here.
    SalesListController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, PosConfirmer &confirmer,
                        QObject *parent = nullptr);

    PosDevices *devices() const;
    SaleListModel &sales() { return m_sales; }
    SaleLineModel &lines() { return m_lines; }

    // Showing: both dates today, then loadSales.
    void FormShow();
    void setRange(const QDate &start, const QDate &end);
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    // "취소 목록 제외" (checked at first).
    void setExcludeCancelled(bool exclude) { m_excludeCancelled = exclude; }
    bool excludeCancelled() const { return m_excludeCancelled; }

    // "검색": the payments of the range, newest first; the chosen payment is
    // kept when it is still listed.
    void loadSales();
    // A click on a payment row: it becomes `select_sale_list` and its lines are shown.
    void selectSale(int row);
    std::optional<SaleRow> selectedSale() const;
    void loadSaleLines(qint64 saleUid);
    SalesTotals totals() const;

    // The cancel button of "1차 결제" (seq 1) or "2차 결제" (seq 2) on the
    // chosen payment: asked first; the outcome, or the terminal's answer
    // when it comes, is told.
    void cancelSelected(int seq = 1);
    // "선택 마감해제".
    void releaseSelected();

    // A cancellation approved by the terminal, found by card and approval number.
    void recordTerminalCancel(const qx::pos::TerminalResult &result);
    // The terminal refused the cancellation this list asked for.
    void terminalRefused();

signals:
    void selectionChanged();
    void rangeChanged();

private:
    const TUSER_INFO &m_session;
    OrderStore m_orders;
    QPointer<PosDevices> m_devices;
    PosConfirmer &m_confirmer;
    bool m_waitingForTerminal = false;
    SaleListModel m_sales;
    SaleLineModel m_lines;
    QDate m_start;
    QDate m_end;
    bool m_excludeCancelled = true;
    qint64 m_selectedUid = -1;
};

} // namespace qx::pos
