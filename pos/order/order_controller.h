#pragma once
// `TfrmSetOrder` without widgets: the order of one dining table or one
// delivery. Categories and item tiles, the lines with their options, the
// three price kinds, the amount footer, payment (cash, stand-alone terminal,
// card and cash receipt through the card terminal), the printed order, the
// hand-over to the delivery side and the collection of dishes.
//
// Points: a customer's balance is `member.point`. A payment adds, for every
// paid line of a menu item, its amount × the item's `point_rate` % (whole
// points, rounded down). Redeemed points are an order line "포인트 사용"
// (code "POINT", negative amount), so the footer, the sale and the printed
// order all show them; the balance drops by them when that sale is paid,
// in the same transaction as the sale row. Points belong to the customer
// the lines were taken for; the sale keeps what it moved, and cancelling it
// moves that back. No balance goes below zero.
#include "core/session.h"
#include "pos/devices/escpos_render.h"
#include "pos/devices/printouts.h"
#include "pos/devices/terminal_messages.h"
#include "pos/menu_store.h"
#include "pos/pos_notice.h"
#include "pos/room/pos_main_controller.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <optional>

namespace qx::pos {

class TmsDB;
class PosDevices;
class MemberPicker;

struct OrderLine {
    qint64 uid = 0;
    QString name;
    QString code;
    qint64 count = 0;
    qint64 unitPrice = 0;
    qint64 amount = 0;
    bool service = false;
    bool packing = false;
    bool bowl = false;
    bool bowlReturned = false;
    bool largePortion = false;
    int status = 0; // 0 open, 1 paid, 2 payment cancelled
    qint64 saleUid = 0;
    QString memberTel;
    QString wdate;

    bool paid() const { return status != 0; }
};

struct OrderFooter {
    qint64 count = 0;
    qint64 unitSum = 0;
    qint64 amount = 0;
};

// Payment flags of `OrderBuyEndProcess`.
enum PaymentFlag { CashFlag = 0, CashReceiptFlag = 1, CardFlag = 2, StandAloneFlag = 3 };
// Method code stored in order_sale: 2 cash, 3 cash receipt, 1 card, 5 stand-alone terminal.
int paymentMethod(int flag);

inline const QString PointLineCode = QStringLiteral("POINT");

// The lines of the printed order: name padded to 27 columns, amount padded
// to 15; a name longer than that is not cut. The customer's telephone and
// address follow when an address is known.
QStringList orderPrintLines(const QList<OrderLine> &lines, const Customer &customer);

class OrderController : public NoticeSource {
    Q_OBJECT
public:
    // `devices` and `picker` may be null: no terminal or printer attached,
    // no customer picker.
    OrderController(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, MemberPicker *picker,
                    PosConfirmer &confirmer, QObject *parent = nullptr);

    // `FormShow` for a table or a delivery.
    void open(const OrderTarget &target);
    const OrderTarget &target() const { return m_target; }

    const QList<TCategory> &categories() const { return m_categories; }
    int currentCategory() const { return m_currentCategory; }
    void pressCategory(int index);
    // Items of the shown category, in tile order.
    const QList<TProduct> &products() const { return m_products; }
    // True when the item is among the lines (its tile is painted pink).
    bool onOrder(const QString &code) const;

    const QList<OrderLine> &lines() const { return m_lines; }
    OrderFooter footer() const;
    // What a payment settles: the open lines.
    qint64 openTotal() const;
    int selectedRow() const;
    void selectLine(int row);

    PriceKind priceKind() const { return m_priceKind; }
    // A price-kind button pressed: the kind is chosen and the open lines
    // repriced; pressing the chosen kind again raises it (no kind).
    void pressPriceKind(PriceKind kind);

    const QString &statusText() const { return m_status; }
    // `lbMemberInfo`: "[tel] address detail" for a delivery with a customer, else empty.
    QString memberInfo() const;
    const Customer &customer() const { return m_customer; }

    void pressItem(int index);
    void setNormal();  // "일반"
    void setService(); // "서비스"
    void setLarge();   // "곱배기"
    void togglePacking(); // "포장"
    void toggleBowl();    // "그릇"
    void cancelLine();    // "주문취소"
    void collectDishes(); // "그릇수거"
    void OrderLoad();     // "새로고침"

    void payCash();         // "현금결제"
    void payStandAlone();   // "단말기 결제"
    void payCard();         // "카드결제"
    void payCashReceipt();  // "현금영수증발급"
    // Completes a payment: the sale row, the lines marked paid with its
    // number and the points, all or nothing. False when nothing was stored.
    bool OrderBuyEndProcess(int flag, const qx::pos::TerminalResult &result);

    // A card or cash-receipt request is with the terminal: no other payment
    // is taken until it answers or the wait runs out.
    bool waitingForTerminal() const { return m_waiting.has_value(); }
    static constexpr int TerminalWaitMs = 180'000;
    // The terminal approved: the order it was asked for is settled, or the
    // approval is recorded and sent back to the terminal for cancellation.
    void terminalApproved(int flag, const qx::pos::TerminalResult &result);
    // The terminal confirmed a cancellation; those this window asked for are recorded.
    void terminalCancelled(const qx::pos::TerminalResult &result);
    // The terminal refused the request: payment is offered again.
    void terminalRefused();
    // No answer in TerminalWaitMs: payment is offered again; a late approval is sent back.
    void terminalWaitExpired();

    void printOrder();       // "주문서출력"
    void requestDelivery();  // "배달대행 요청"
    void pickMember();       // "회원정보"
    void MemberInfoChange(const QString &tel);
    // The window closed: the room reloads the table or the delivery strip.
    void FormClose();

signals:
    void categoriesChanged();
    void productsChanged();
    void linesChanged();
    void selectionChanged();
    void priceKindChanged();
    void statusChanged();
    void memberInfoChanged();
    void closeRequested();
    void terminalWaitChanged();
    void orderClosed(const qx::pos::OrderTarget &target);
    void deliveryRequested(const QString &text);
    // The receipt as the printer would have printed it, when none took it.
    void printPreview(const qx::pos::PrintedDocument &receipt);

private:
    void LoadCategoryDB();
    void loadMenu();
    void ProductLoad(const QString &code);
    QString orderCondition(QVariantMap &params) const;
    const TProduct *menuItem(const QString &code) const;
    const OrderLine *selectedLine() const;
    const OrderLine *editableSelectedLine();
    void setLinePrice(const OrderLine &line, qint64 count, qint64 unitPrice);
    void insertLine(const QString &name, const QString &code, qint64 unitPrice);
    void updateSelected(const QString &tsql, const QVariantMap &values);
    void toggleWholeOrder(const char *column, bool OrderLine::*flag, const QString &statusText);
    void payThroughTerminal(TerminalKind kind);
    bool refusedWhileWaiting();
    void endTerminalWait();
    bool settleApproval(int flag, const TerminalResult &result);
    void returnApproval(const TerminalResult &result, const QString &reason);
    std::optional<qint64> OrderSaleInput(int method, qint64 total, const TerminalResult &result);
    bool OrderListUpdate(qint64 saleUid);
    enum class PointsSettlement { Settled, Short, Failed };
    PointsSettlement settlePoints(qint64 saleUid, const QList<OrderLine> &paidLines);
    QString pointsCustomer(const QList<OrderLine> &lines) const;
    void dropRedeemedPoints();
    std::optional<std::pair<qint64, qint64>> memberPoints(const QString &tel); // uid, balance
    void redeemPoints(qint64 points);
    void setStatus(const QString &text);
    KitchenTicket kitchenTicket() const;

    const TUSER_INFO &m_session;
    TmsDB &m_db;
    QPointer<PosDevices> m_devices;
    MemberPicker *m_picker;
    PosConfirmer &m_confirmer;
    OrderTarget m_target;
    Customer m_customer;
    QList<TCategory> m_categories;
    int m_currentCategory = -1;
    QList<TProduct> m_products;
    MenuStore m_menuStore;
    QHash<QString, TProduct> m_menu; // every item of the store by code
    QList<OrderLine> m_lines;
    qint64 m_selectedUid = -1;
    PriceKind m_priceKind = PriceKind::Store;
    QString m_status;
    // The order a terminal request was sent for, with its amount.
    struct TerminalWait {
        OrderTarget target;
        qint64 amount = 0;
    };
    std::optional<TerminalWait> m_waiting;
    QTimer m_terminalTimer;
    // Approval numbers sent back to the terminal, whose cancellation this window records.
    QSet<QString> m_returnedApprovals;
};

} // namespace qx::pos
