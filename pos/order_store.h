#pragma once
// The orders in the point of sale's database: their lines (`order_list`)
// and the payments that settle them (`order_sale`). The one place that
// writes their SQL for the order window; a payment's cancellation is shared
// with the sales list.
#include "pos/customer_store.h"
#include "pos/pos_result.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qx::pos {

class TmsDB;
struct TerminalResult;

// What the order window is opened for.
struct OrderTarget {
    int floor = 1;
    int table = -1; // dining position, or the delivery number
    bool delivery = false;
    Customer customer;
};

// True when both name the same table or the same delivery.
bool sameOrder(const OrderTarget &a, const OrderTarget &b);

// A row of order_list.
struct OrderLine {
    qint64 uid = 0;
    int floor = 1;
    int table = 0; // dining position, or the delivery number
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

// The options the order window sets on every open line at once.
enum class OrderOption { Packing, Bowl };

// A row of order_sale: a payment.
struct SaleRow {
    qint64 uid = 0;
    QString wdate;
    qint64 totPrice = 0;
    qint64 price1st = 0;
    qint64 price2nd = 0;
    int method1st = 0;
    int method2nd = 0;
    bool cancelled = false;
    bool closed = false; // "마감": part of a day closing
    QString cardNumber;
    QString approvalNumber;
    QString approvalDate;
    QString approvalTime;
    QString sequenceNumber;
    QString merchantNumber;
    QString terminalId;
};

enum class CancelOutcome { Cancelled, AlreadyCancelled };

// A delivery with lines still open or dishes still out, as its frame shows it.
struct OpenDelivery {
    int number = 0;
    QString memberTel;
    qint64 total = 0;
    bool bowl = false; // delivered in the store's dishes
};

class OrderStore {
public:
    // `storeId` is kept by reference: the session's store at each statement.
    OrderStore(TmsDB &db, const QString &storeId);

    // The order's open lines and its paid lines whose dishes are still out, in entry order.
    PosResult<QList<OrderLine>> openLines(const OrderTarget &order);
    // A new open line of one unit. Delivery lines carry the delivery number
    // and `memberTel`; dining lines "0".
    PosResult<qint64> addLine(const OrderTarget &order, const QString &name, const QString &code, qint64 unitPrice,
                              const QString &memberTel);
    PosWrite deleteLine(qint64 uid);
    // Count and unit price; a service line stays free.
    PosWrite setLinePrice(const OrderLine &line, qint64 count, qint64 unitPrice);
    // The line priced at `unitPrice`, neither service nor packed ("일반").
    PosWrite setLineNormal(const OrderLine &line, qint64 unitPrice);
    // The line free of charge, in the normal portion ("서비스").
    PosWrite setLineService(const OrderLine &line);
    // The line as a large portion at `unitPrice` ("곱배기").
    PosWrite setLineLarge(const OrderLine &line, qint64 unitPrice);
    // The option on or off for every open line of the order.
    PosWrite setOrderOption(const OrderTarget &order, OrderOption option, bool on);
    // The open lines taken for the customer of `tel`.
    PosWrite setOrderCustomer(const OrderTarget &order, const QString &tel);
    // The open lines of `code` removed (redeemed points of another customer).
    PosWrite deleteOpenLines(const OrderTarget &order, const QString &code);
    // Every paid line of the order: its dishes are back.
    PosWrite collectDishes(const OrderTarget &order);

    // ---- the room
    // The open dining lines of a floor, in entry order, with what a table's
    // frame shows (uid, floor, table, name, amount, time). Dining lines only:
    // a delivery carries its number in table_no.
    PosResult<QList<OrderLine>> openDiningLines(int floor);
    // Every dining line of one table taken to another (a move, or a merge
    // where the lines stay separate lines).
    PosWrite moveTable(int fromFloor, int fromTable, int toFloor, int toTable);
    PosResult<QList<OpenDelivery>> openDeliveries();
    // The highest delivery number used so far plus one.
    PosResult<int> nextDeliveryNumber();
    // True while a line is open or paid with its dishes still out: the day cannot close.
    PosResult<bool> hasUnsettledLines();
    // Every sale not closed yet is closed now.
    PosWrite closeDay();

    // A payment's statements land together between these.
    PosWrite transaction();
    PosWrite commit();
    void rollback();
    // A payment of `total` by `method` (a terminal's answer, or an empty one).
    PosResult<qint64> addSale(const OrderTarget &order, int method, qint64 total, const TerminalResult &result);
    // The open lines of the order paid by sale `saleUid`.
    PosWrite markPaid(const OrderTarget &order, qint64 saleUid);
    // What the sale moved on a customer's points, so that its cancellation moves it back.
    PosWrite recordSalePoints(qint64 saleUid, qint64 memberUid, qint64 change);

    // ---- the sales list
    // The payments of the days from `first` to `last`, newest first.
    PosResult<QList<SaleRow>> sales(QDate first, QDate last, bool withoutCancelled);
    // The payment as stored now; nothing when it is gone.
    PosResult<std::optional<SaleRow>> sale(qint64 uid);
    // The lines a payment settled, in entry order.
    PosResult<QList<OrderLine>> linesOfSale(qint64 saleUid);

    // The sale marked cancelled (part `seq` with `price`), its lines set to
    // status 2 with their dishes settled, and the points it moved moved back,
    // together or not at all. A sale already cancelled is left as it is, so
    // that a cancellation heard twice changes nothing the second time.
    PosResult<CancelOutcome> cancelSale(qint64 saleUid, int seq, qint64 price);
    // The sale counted again by the next day closing.
    PosWrite reopenSale(qint64 saleUid);
    // The newest sale of the store that a terminal answer's card and approval
    // number belong to; 0 when none.
    PosResult<qint64> saleOfApproval(const QString &cardNumber, const QString &approvalNumber);

private:
    PosWrite markCancelled(qint64 saleUid, int seq, qint64 price);
    PosWrite updateOpenLines(const OrderTarget &order, const QString &assignment, QVariantMap values);

    TmsDB &m_db;
    const QString &m_storeId;
};

} // namespace qx::pos

Q_DECLARE_METATYPE(qx::pos::OrderTarget)
