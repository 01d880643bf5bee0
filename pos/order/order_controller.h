#pragma once
// `TfrmSetOrder` without widgets: the order of one dining table or one
// delivery. Categories and item tiles, the lines with their options, the
// three price kinds, the amount footer, payment (cash, stand-alone terminal,
// card and cash receipt through the card terminal), the printed order, the
// hand-over to the delivery side and the collection of dishes. The lines and
// options are its own; payments go through OrderPayment, points through
// OrderPoints.
#include "core/session.h"
#include "pos/devices/escpos_render.h"
#include "pos/devices/printouts.h"
#include "pos/devices/terminal_messages.h"
#include "pos/customer_store.h"
#include "pos/menu_store.h"
#include "pos/order/order_payment.h"
#include "pos/order/order_points.h"
#include "pos/order_store.h"
#include "pos/pos_notice.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace qx::pos {

class TmsDB;
class PosDevices;
class MemberPicker;

struct OrderFooter {
    qint64 count = 0;
    qint64 unitSum = 0;
    qint64 amount = 0;
};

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
    void loadLines();     // "새로고침"

    void payCash();         // "현금결제"
    void payStandAlone();   // "단말기 결제"
    void payCard();         // "카드결제"
    void payCashReceipt();  // "현금영수증발급"
    // Completes a payment: the sale row, the lines marked paid with its
    // number and the points, all or nothing. False when nothing was stored.
    bool completePayment(int flag, const qx::pos::TerminalResult &result);

    // A card or cash-receipt request is with the terminal: no other payment
    // is taken until it answers or the wait runs out.
    bool waitingForTerminal() const { return m_payment.waitingForTerminal(); }
    static constexpr int TerminalWaitMs = OrderPayment::TerminalWaitMs;
    OrderPayment &payment() { return m_payment; }

    void printOrder();       // "주문서출력"
    void requestDelivery();  // "배달대행 요청"
    void pickMember();       // "회원정보"
    void attachCustomer(const QString &tel);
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
    void loadCategories();
    void loadMenu();
    void showCategoryItems(const QString &code);
    const TProduct *menuItem(const QString &code) const;
    const OrderLine *selectedLine() const;
    const OrderLine *editableSelectedLine();
    // The order with the customer its lines are taken for.
    OrderTarget order() const;
    void insertLine(const QString &name, const QString &code, qint64 unitPrice);
    // A write of the order window; its failure is told, the lines are read again.
    void changed(const PosWrite &written, const char *where);
    void toggleWholeOrder(OrderOption option, bool OrderLine::*flag, const QString &statusText);
    void showApproved(const OrderTarget &order);
    void paymentEnded(const OrderTarget &order, bool paid);
    void redeemPoints(qint64 points);
    void setStatus(const QString &text);
    KitchenTicket kitchenTicket() const;

    const TUSER_INFO &m_session;
    QPointer<PosDevices> m_devices;
    MemberPicker *m_picker;
    PosConfirmer &m_confirmer;
    MenuStore m_menuStore;
    OrderStore m_orders;
    CustomerStore m_customers;
    OrderPoints m_points;
    OrderPayment m_payment;
    OrderTarget m_target;
    Customer m_customer;
    QList<TCategory> m_categories;
    int m_currentCategory = -1;
    QList<TProduct> m_products;
    QHash<QString, TProduct> m_menu; // every item of the store by code
    QList<OrderLine> m_lines;
    qint64 m_selectedUid = -1;
    PriceKind m_priceKind = PriceKind::Store;
    QString m_status;
};

} // namespace qx::pos
