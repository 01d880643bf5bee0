#pragma once
#include "core/statements/order_states.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The order record shared by the store and agency programs: state codes with
// their names, colours and sounds, the payment codes, the settlement text and
// the statements that write orders. Each rule exists here once.
namespace qx::orderdesk {

using qx::statements::OrderStateCode;
using enum qx::statements::OrderStateCode;
using qx::statements::StateCount;

inline constexpr int NoSound = -1;

struct OrderState {
    int code;
    const char *storeName;   // UTF-8
    const char *agencyName;  // UTF-8
    const char *colourKey;   // "CB_" + key in section "Status" (state 4 picks by elapsed time)
    const char *defaultColour; // colour name as the settings file stores it
    int storeSound;          // wave number played by the store board on a change to this state
    int agencySound;         // the same for the agency board
};

// The state of a code, or nothing for codes outside 1..10.
const OrderState *orderState(int code);
// An empty or unreadable state: no name, no colour, never a waiting order.
inline constexpr int NoState = 0;
// The state code of a text; NoState when the text is not a number.
int stateCodeOf(const QString &text);
QString storeStateName(int code);
QString agencyStateName(int code);
// States 4 to 7: the elapsed time keeps growing.
bool isRunningState(int code);

// Who cancelled an order (CANCEL_CTYPE "1" to "4"); empty for other codes.
struct CancelledBy {
    const char *code;
    const char *name; // UTF-8
};
const QList<CancelledBy> &cancelledByCodes();
QString cancelledByName(const QString &code);

// Colour keys of the store board's "Status" section in panel order, with
// captions and defaults; state 4 splits into 40/41/42 by elapsed minutes.
struct ColourKey {
    const char *key;     // "CB_40"
    const char *caption; // "접수(0~4)"
    const char *defaultColour;
};
const QList<ColourKey> &storeColourKeys();
// The colour key of a row: its state's key, or for state 4 the key of its
// elapsed minutes (below 6, 6 to 10, above 10); nothing for unknown states.
std::optional<QString> storeColourKeyFor(int code, int elapsedMinutes);
QColor defaultColourOf(const QString &colourKey);
// The agency board's row colour: its state's default, white for unknown states.
QColor agencyRowColour(int code);

// Elapsed minutes of an order: whole minutes from acceptance ("yyyy-mm-dd
// hh:nn" with optional ":ss") to `now` plus one; 0 for finished and
// cancelled orders. An unreadable acceptance time counts as `now`.
int elapsedMinutes(int state, const QString &acceptedAt, const QDateTime &now);
// "" for 0, minutes up to 59, then hours "H", days "D", years "Y".
QString elapsedText(int minutes);

// Payment texts: ORDER_BUY_TYPE and ORDER_BUY_TYPE_REAL codes; empty for others.
QString buyTypeText(const QString &code);
QString buyTypeRealText(const QString &code);

// The settlement text of a row from its state, ORDER_BUY_CASH and the two
// payment texts.
QString settlementText(int state, const QString &buyCash, const QString &methodText, const QString &actualText);

// What confirming a settlement text does: the question, the new ORDER_BUY_CASH
// value and the new text; nothing for texts that cannot be confirmed.
struct SettlementStep {
    QString question;
    QString buyCash;
    QString newText;
};
std::optional<SettlementStep> settlementStepFor(const QString &text);
// The colour of the actual-payment cell: fuchsia while method and actual
// payment differ and nothing is settled, sky blue once the cash is settled,
// fuchsia while the payment is owed to the rider; nothing otherwise.
std::optional<QColor> settlementCellColour(const QString &methodText, const QString &actualText,
                                           const QString &settlement);

// Values of a store's new order, in the order of the insert statement.
// Texts are taken as typed; the statement quotes every one of them.
struct StoreOrderInsert {
    QString soleAgencyId, agencyId, storeId;
    QString storeAddr, storePosition;
    QString startCustom, startCustomAddr, startCustomAddr2, startCustomPosition;
    QString arriveCustom, arriveCustomAddr, arriveCustomAddr2, arriveCustomPosition, arriveCustomDetailInfo;
    QString emTel, reservationDate, reservationTime, deliveryMemo;
    qint64 productFee = 0;
    qint64 deliveryFee = 0;
    int orderBuyType = 0;
    QString operatingTime;  // "0", "5", ... minutes
    QString orderProduct;
    QString groupOrder;     // "1" for a grouped order
    QString groupOrderUid;  // earlier order's UID or empty
    QString storeCard;      // "1" / "0"
    QString orderLength;    // distance text
    QString requestKey;     // given when the request is sent; the same at every try
};
QString storeInsertStatement(const StoreOrderInsert &order);
// The select of the order a store's request key stored.
QString storeOrderByKeyStatement(const QString &storeId, const QString &requestKey);

// The order's state: every state change reads first.
// Each statement builder refuses a UID that is not a number.
std::optional<QString> stateSelectStatement(const QString &uid);
// The guarded change of the waiting-order windows and the agency board; for
// state 9 the cancel and finish times are set to `now` ("yyyy-mm-dd hh:nn:ss").
std::optional<QString> stateUpdateStatement(const QString &state, const QString &uid, const QString &now);
std::optional<QString> storeCancelStatement(const QString &uid);
std::optional<QString> settlementStatement(const QString &buyCash, const QString &uid);

} // namespace qx::orderdesk
