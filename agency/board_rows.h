#pragma once
#include "orderdesk/grid_layout.h"
#include "orderdesk/waiting_order.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// Rules of the agency's order board that turn one record of the board query
// into a row: the 41 columns, the filter, the alliance prefix, colours, the
// sounds a change announces and the popup items a row allows.
namespace qx::agency {

// Positions of the 68 values of a board record.
enum RecordField {
    R_UID = 0, R_SOLE_AGENCY_ID = 1, R_AGENCY_ID = 2, R_STORE_ID = 3, R_WDATE = 4, R_MANAGER = 8,
    R_START_CUSTOM = 11, R_START_CUSTOM_ADDR = 12, R_START_CUSTOM_POSITION = 13, R_ARRIVE_CUSTOM = 15,
    R_ARRIVE_CUSTOM_ADDR = 16, R_ARRIVE_CUSTOM_ADDR2 = 17, R_ARRIVE_CUSTOM_POSITION = 18, R_DELIVERY_MEMO = 20,
    R_EM_TEL = 29, R_PRODUCT_FEE = 30, R_DELIVERY_FEE = 31, R_DELIVERY_CNT = 34, R_ORDER_STATE = 35,
    R_ORDER_WAIT = 36, R_ORDER_OPTION = 37, R_ORDER_CANCEL_MANAGER = 40, R_ORDER_CANCEL_COMMENT = 41,
    R_ORDER_LENGTH = 42, R_PICKUP_TIME = 43, R_ORDER_BUY_TYPE = 44, R_ORDER_BUY_FINISH_CHK = 45,
    R_ORDER_SECTION = 46, R_RIDER_ID = 51, R_RECEIPT_TYPE = 52, R_OPERATING_TIME = 53, R_RECEIPT_TIME = 54,
    R_WORKING_TIME = 56, R_FINISH_TIME = 57, R_CANCEL_TIME = 58, R_ORDER_BUY_TYPE_REAL = 59,
    R_ORDER_BUY_CASH = 60, R_CANCEL_CTYPE = 61, R_RECEIVECOM = 62, R_STORENAME = 63, R_RIDERNAME = 64,
    R_ORDER_PRODUCT = 65, R_ALLIED_NAME = 66, R_DRIVER_AGENCY_ID = 67, RecordFieldCount = 68
};

// The 41 board columns in design order.
enum BoardColumn {
    C_No, C_Elapsed, C_ElapsedMinutes, C_Requested, C_Distance, C_Fee, C_StoreName, C_Arrival, C_Received,
    C_Rider, C_RiderId, C_Working, C_Pickup, C_Finish, C_Method, C_Actual, C_Settlement, C_Price, C_Delay,
    C_State, C_Start, C_PaymentResult, C_CancelledBy, C_CustomerPhone, C_Option, C_Section, C_Manager,
    C_Cancel, C_CancelManager, C_CancelComment, C_ReceiveCompany, C_DeliveryCount, C_GpsStart, C_GpsEnd,
    C_Uid, C_SoleAgencyId, C_AgencyId, C_StoreId, C_ReceiptType, C_AlliedName, C_AlliedId, ColumnCount
};

enum class ValueType { Integer, Float, Currency, Text };

// Field names (which also name the columns in the saved layout), default
// widths and visibility.
const QList<orderdesk::GridColumn> &boardColumns();
ValueType columnType(int column);
// The saved layout's title list: the field names, except "gps_e" where the
// column itself is named "gsp_e".
const QStringList &layoutTitles();
inline const orderdesk::LayoutSections LayoutSections{QStringLiteral("Admin_Title"),
                                                      QStringLiteral("Admin_Title_Size")};
// Widths by design position: the saved ones when "Admin_Title_Size" holds
// exactly 41 keys and "Admin_Title" at least 11, else the defaults.
QList<int> restoredWidths(const IniFile &ini);

// The state filter: "A", or ten "1"/"0" for states 1..10.
// Items of the state group in their display order.
enum FilterItem { I_Quick, I_Assigned, I_Finished, I_Reserved, I_Dispatched, I_Cancelled, I_Accepted, I_PickedUp,
                  I_Inquiry, FilterItemCount };
const QStringList &filterItemCaptions();
QString stateFilter(bool allPressed, const std::array<bool, FilterItemCount> &ticked);

struct RowFilter {
    QString states = QStringLiteral("A");
    QString keyword; // matched against RIDER_ID only
    QString storeId; // empty: every store
};
bool passesFilter(const QStringList &record, const RowFilter &filter);

struct BoardRow {
    QStringList record;
    QString uid;
    int state = 1;
    int elapsed = 0;
    std::array<QVariant, ColumnCount> values; // typed, as the columns hold them
};

// The row of a record for this agency, numbered `number`, at `now`.
BoardRow buildRow(const QStringList &record, int number, const QString &agencyId, const QDateTime &now);
// "[연합기사]" + name when another agency's rider carries our order,
// "[연합콜]" + name when our rider carries another agency's order.
QString riderWithAlliance(const QString &riderName, const QString &orderAgency, const QString &riderAgency,
                          const QString &agencyId);
// Adds a minute to a running order (states 4 to 7).
void advanceMinute(BoardRow &row);
// The text a cell shows.
QString cellText(const BoardRow &row, int column);

struct CellColours {
    QColor background;
    QColor text = Qt::black;
};
CellColours cellColours(const BoardRow &row, int column);

// The waiting web order of a row in state 1 without a store.
std::optional<orderdesk::WaitingOrder> waitingWebOrder(const BoardRow &row);

// The last state each order had when the board saw it, and the sound a
// difference announces: 8 for a new accepted order, 0 for 5 and 6, 1 for
// 8, 2 for 9.
class LastSeenStates {
public:
    void clear() { m_states.clear(); }
    // Records the state; the sound to play when `announce` and it changed.
    std::optional<int> observe(const QString &uid, int state, bool announce);

private:
    QHash<QString, int> m_states;
};

// Which items of the row popup a row allows.
struct PopupItems {
    bool assign = false;       // 기사배정
    bool change = false;       // 기사변경
    bool cancelAssign = false; // 배정취소
    bool complete = false;     // 완료처리
    bool cancel = false;       // 취소처리
    bool operator==(const PopupItems &) const = default;
};
PopupItems popupItemsFor(bool hasRider, int state, bool alliedOrder);

} // namespace qx::agency
