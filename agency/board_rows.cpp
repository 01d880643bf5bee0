/*
 * Turns one record of the board query into a typed row of 41 columns and decides how that row is
 * filtered, shown, coloured, announced and offered in the popup. buildRow reads fields by their
 * RecordField positions and fills values with typed data. cellText and cellColours then format and
 * colour the row for display. advanceMinute keeps the elapsed values current between loads.
 * LastSeenStates keeps a map from UID to last state across loads, so observe can pick a sound only
 * when an order's state changes.
 */
#include "board_rows.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/money.h"
#include "orderdesk/order_record.h"

#include <cmath>

namespace qx::agency {

namespace od = qx::orderdesk;

namespace {

// Caption, default width and visibility per column, in BoardColumn order; the index of an entry is
// its column number.
const QList<od::GridColumn> COLUMNS = {
    {"번호", 40, true},          {"소요", 40, true},        {"소요실제값", 80, false}, {"요청", 40, true},
    {"거리", 45, true},          {"콜비", 40, true},        {"상점명", 100, true},     {"도착정보", 110, true},
    {"접수", 42, true},          {"기사", 58, true},        {"기사ID", 45, false},     {"배차", 38, true},
    {"픽업", 37, true},          {"종료", 38, true},        {"결제타입", 80, true},    {"실결제방식", 66, true},
    {"완료상태", 80, true},      {"금액", 65, true},        {"지연", 50, false},       {"상태", 61, true},
    {"출발정보", 160, true},     {"결제결과", 150, true},   {"취소자", 80, true},      {"연락처(고객)", 89, true},
    {"옵션", 80, false},         {"구분", 51, true},        {"직원", 80, true},        {"취소", 80, true},
    {"취소자ID", 41, false},     {"취소사유", 80, false},   {"접수회사", 110, true},   {"횟수", 150, false},
    {"gps_s", 80, false},        {"gsp_e", 80, false},      {"uid", 80, false},        {"총판아이디", 80, false},
    {"대리점아이디", 80, false}, {"가맹점아이디", 80, false}, {"접수형태", 80, false}, {"수주회사", 80, false},
    {"수주회사코드", 80, false},
};

const QString ALLIED_RIDER = QStringLiteral("[연합기사]");
const QString ALLIED_CALL = QStringLiteral("[연합콜]");

// A record shorter than expected yields empty text for the missing fields instead of an
// out-of-range access.
QString field(const QStringList &record, int index)
{
    return index < record.size() ? record[index] : QString();
}

// "hh:nn" of a "yyyy-mm-dd hh:nn:ss" text.
QString clockOf(const QString &time)
{
    // Characters 11 to 15 are the hour and minute; text shorter than 12 characters gives an empty
    // result.
    return time.mid(11, 5);
}

QString receivedText(const QString &time)
{
    if (time.size() < 16)
        return {};
    // Reorders "yyyy-mm-dd hh:nn…" as "mm/dd", a line break, then "hh:nn"; text shorter than 16
    // characters gives empty.
    return time.mid(5, 2) + QLatin1Char('/') + time.mid(8, 2) + QLatin1Char('\n') + time.mid(11, 5);
}

// Compares the trimmed code with each key in turn; a code that matches no key shows as empty text.
QString codeText(const QString &code, std::initializer_list<std::pair<const char *, const char *>> table)
{
    const QString trimmed = code.trimmed();
    for (const auto &[key, text] : table)
        if (trimmed == QLatin1String(key))
            return QString::fromUtf8(text);
    return {};
}

int integerOr0(const QString &text)
{
    // Non-numeric or empty text becomes 0 because toInt returns 0 on failure.
    return text.trimmed().toInt();
}

} // namespace

const QList<od::GridColumn> &boardColumns()
{
    return COLUMNS;
}

ValueType columnType(int column)
{
    switch (column) {
    case C_No:
    case C_ElapsedMinutes:
    case C_DeliveryCount:
        return ValueType::Integer;
    case C_Distance:
        return ValueType::Float;
    case C_Fee:
    case C_Price:
        return ValueType::Currency;
    default:
        return ValueType::Text;
    }
}

const QStringList &layoutTitles()
{
    static const QStringList titles = [] {
        QStringList names = od::defaultGridLayout(COLUMNS).captions;
        // Only the saved-layout title is corrected; the grid caption in COLUMNS stays "gsp_e".
        names[C_GpsEnd] = QStringLiteral("gps_e");
        return names;
    }();
    return titles;
}

QList<int> restoredWidths(const IniFile &ini)
{
    return od::restoreGridLayout(ini, LayoutSections, COLUMNS).widths;
}

const QStringList &filterItemCaptions()
{
    static const QStringList captions{QStringLiteral("퀵접수"), QStringLiteral("배차"), QStringLiteral("종료"),
                                      QStringLiteral("예약"),   QStringLiteral("진행"), QStringLiteral("취소"),
                                      QStringLiteral("접수"),   QStringLiteral("픽업"), QStringLiteral("문의")};
    return captions;
}

QString stateFilter(bool allPressed, const std::array<bool, FilterItemCount> &ticked)
{
    if (allPressed)
        return QStringLiteral("A");
    // States 3..10 follow their items; "퀵접수" is not consulted.
    static const FilterItem byState[] = {I_Reserved, I_Accepted,  I_Assigned,  I_Dispatched,
                                         I_PickedUp, I_Finished, I_Cancelled, I_Inquiry};
    // States 1 and 2 always pass. For example, with only the 종료 item ticked the result is "11" +
    // "00000100" = "1100000100", ten characters for states 1 to 10.
    QString filter = QStringLiteral("11");
    for (FilterItem item : byState)
        filter += ticked[item] ? QLatin1Char('1') : QLatin1Char('0');
    return filter;
}

bool passesFilter(const QStringList &record, const RowFilter &filter)
{
    if (filter.states != QLatin1String("A")) {
        const int state = od::stateCodeOf(field(record, R_ORDER_STATE));
        // Position state−1 of the filter text decides. With "1100000100", state 8 reads index 7 =
        // '1' and passes, state 4 reads '0' and fails, and any state outside 1..10 fails.
        if (state < 1 || state > filter.states.size() || filter.states[state - 1] != QLatin1Char('1'))
            return false;
    }
    const QString keyword = filter.keyword.trimmed();
    // A substring match on the rider ID, not an exact one.
    if (!keyword.isEmpty() && !field(record, R_RIDER_ID).contains(keyword))
        return false;
    return filter.storeId.isEmpty() || field(record, R_STORE_ID) == filter.storeId;
}

QString riderWithAlliance(const QString &riderName, const QString &orderAgency, const QString &riderAgency,
                          const QString &agencyId)
{
    // An order with no rider agency has no alliance to mark, so the name is shown as is.
    if (riderAgency.isEmpty())
        return riderName;
    // Example: agencyId "A", order agency "A", rider agency "B" gives the allied-rider prefix; the
    // reverse pairing gives the allied-call prefix. Same agency on both sides gives the plain
    // name.
    if (orderAgency == agencyId && riderAgency != agencyId)
        return ALLIED_RIDER + riderName;
    if (orderAgency != agencyId && riderAgency == agencyId)
        return ALLIED_CALL + riderName;
    return riderName;
}

BoardRow buildRow(const QStringList &record, int number, const QString &agencyId, const QDateTime &now)
{
    BoardRow row;
    row.record = record;
    row.uid = field(record, R_UID);
    row.state = od::stateCodeOf(field(record, R_ORDER_STATE));
    // elapsed is stored on the row as well as in the values, so advanceMinute can increment it
    // without parsing text back.
    row.elapsed = od::elapsedMinutes(row.state, field(record, R_WDATE), now);
    const QString method = od::buyTypeText(field(record, R_ORDER_BUY_TYPE));
    const QString actual = od::buyTypeRealText(field(record, R_ORDER_BUY_TYPE_REAL));

    auto &v = row.values;
    v[C_No] = number;
    v[C_Elapsed] = od::elapsedText(row.elapsed);
    v[C_ElapsedMinutes] = row.elapsed;
    v[C_Requested] = field(record, R_OPERATING_TIME);
    // Rounds to two decimals: "3.456" becomes 3.46, which cellText later shows as "3.5km".
    v[C_Distance] = std::round(field(record, R_ORDER_LENGTH).toDouble() * 100) / 100;
    // The fee is truncated, not rounded: "3500.9" becomes 3500, and text that is not a number
    // becomes 0.
    v[C_Fee] = qint64(field(record, R_DELIVERY_FEE).toDouble());
    v[C_StoreName] = field(record, R_START_CUSTOM);
    v[C_Arrival] = field(record, R_ARRIVE_CUSTOM_ADDR) + QLatin1Char(' ') + field(record, R_ARRIVE_CUSTOM_ADDR2);
    v[C_Received] = receivedText(field(record, R_RECEIPT_TIME));
    v[C_Rider] = riderWithAlliance(field(record, R_RIDERNAME), field(record, R_AGENCY_ID),
                                   field(record, R_DRIVER_AGENCY_ID), agencyId);
    v[C_RiderId] = field(record, R_RIDER_ID);
    v[C_Working] = clockOf(field(record, R_WORKING_TIME));
    // Same cut as clockOf.
    v[C_Pickup] = field(record, R_PICKUP_TIME).mid(11, 5);
    v[C_Finish] = clockOf(field(record, R_FINISH_TIME));
    v[C_Method] = method;
    v[C_Actual] = actual;
    // The cash field is trimmed before use, and the settlement text depends on the state as well
    // as both buy-type texts.
    v[C_Settlement] = od::settlementText(row.state, field(record, R_ORDER_BUY_CASH).trimmed(), method, actual);
    v[C_Price] = qint64(field(record, R_PRODUCT_FEE).toDouble());
    v[C_Delay] = codeText(field(record, R_ORDER_WAIT), {{"0", "일반"}, {"1", "지연"}});
    v[C_State] = od::agencyStateName(row.state);
    v[C_Start] = field(record, R_START_CUSTOM_ADDR);
    v[C_PaymentResult] = field(record, R_ORDER_BUY_FINISH_CHK).trimmed() == QLatin1String("1") ? QStringLiteral("완료")
                                                                                              : QString();
    v[C_CancelledBy] = od::cancelledByName(field(record, R_CANCEL_CTYPE));
    v[C_CustomerPhone] = strtocall(field(record, R_EM_TEL));
    v[C_Option] = field(record, R_ORDER_OPTION);
    v[C_Section] = codeText(field(record, R_ORDER_SECTION), {{"0", "가맹"}, {"1", "일반"}});
    v[C_Manager] = field(record, R_MANAGER);
    v[C_Cancel] = clockOf(field(record, R_CANCEL_TIME));
    v[C_CancelManager] = field(record, R_ORDER_CANCEL_MANAGER);
    v[C_CancelComment] = field(record, R_ORDER_CANCEL_COMMENT);
    v[C_ReceiveCompany] = field(record, R_RECEIVECOM);
    v[C_DeliveryCount] = integerOr0(field(record, R_DELIVERY_CNT));
    v[C_GpsStart] = field(record, R_START_CUSTOM_POSITION);
    v[C_GpsEnd] = field(record, R_ARRIVE_CUSTOM_POSITION);
    v[C_Uid] = row.uid;
    v[C_SoleAgencyId] = field(record, R_SOLE_AGENCY_ID);
    v[C_AgencyId] = field(record, R_AGENCY_ID);
    v[C_StoreId] = field(record, R_STORE_ID);
    v[C_ReceiptType] = field(record, R_RECEIPT_TYPE);
    v[C_AlliedName] = field(record, R_ALLIED_NAME);
    v[C_AlliedId] = field(record, R_DRIVER_AGENCY_ID);
    return row;
}

// Only running states count minutes; waiting, finished and cancelled rows keep their elapsed
// value. Both elapsed columns are updated together so the display and the sort value agree.
void advanceMinute(BoardRow &row)
{
    if (!od::isRunningState(row.state))
        return;
    ++row.elapsed;
    row.values[C_Elapsed] = od::elapsedText(row.elapsed);
    row.values[C_ElapsedMinutes] = row.elapsed;
}

QString cellText(const BoardRow &row, int column)
{
    const QVariant &value = row.values[column];
    switch (columnType(column)) {
    case ValueType::Float:
        return QString::number(value.toDouble(), 'f', 1) + QStringLiteral("km");
    case ValueType::Currency:
        return formatMoney(value.toLongLong());
    default:
        return value.toString();
    }
}

CellColours cellColours(const BoardRow &row, int column)
{
    // Every cell starts from the state's row colour; only the actual-payment and rider columns may
    // override the background.
    CellColours colours{od::agencyRowColour(row.state)};
    if (column == C_Actual) {
        const std::optional<QColor> colour = od::settlementCellColour(
            row.values[C_Method].toString(), row.values[C_Actual].toString(), row.values[C_Settlement].toString());
        if (colour)
            colours.background = *colour;
    } else if (column == C_Rider) {
        const QString rider = row.values[C_Rider].toString();
        // Looks for the prefix anywhere in the shown name, so it relies on riderWithAlliance
        // having put it there.
        if (rider.contains(ALLIED_RIDER))
            colours.background = QColor(83, 83, 255);
        else if (rider.contains(ALLIED_CALL))
            colours.background = QColor(Qt::yellow);
    }
    return colours;
}

std::optional<od::WaitingOrder> waitingWebOrder(const BoardRow &row)
{
    const QStringList &r = row.record;
    // Only waiting orders with no store, meaning orders not placed by a store, become popup
    // entries; any other row gives nullopt.
    if (row.state != od::StateWaiting || !field(r, R_STORE_ID).isEmpty())
        return std::nullopt;
    od::WaitingOrder order;
    order.uid = row.uid;
    order.tel = strtocall(field(r, R_EM_TEL));
    order.customer = field(r, R_ARRIVE_CUSTOM);
    // The pickup side is filled from the store-name and start-address fields of the record.
    order.addr1 = field(r, R_START_CUSTOM);
    order.addr2 = field(r, R_START_CUSTOM_ADDR);
    order.arriveAddr1 = field(r, R_ARRIVE_CUSTOM_ADDR);
    order.arriveAddr2 = field(r, R_ARRIVE_CUSTOM_ADDR2);
    order.distance = field(r, R_ORDER_LENGTH);
    order.deliveryFee = field(r, R_DELIVERY_FEE);
    order.product = field(r, R_ORDER_PRODUCT);
    order.charge = field(r, R_PRODUCT_FEE);
    order.memo = field(r, R_DELIVERY_MEMO);
    return order;
}

std::optional<int> LastSeenStates::observe(const QString &uid, int state, bool announce)
{
    std::optional<int> sound;
    if (announce) {
        const auto seen = m_states.constFind(uid);
        const od::OrderState *info = od::orderState(state);
        // A sound is chosen only when announcing, the UID is new or its state differs from the
        // last one seen, and the state has a sound. A load with announce false still records
        // states, so the next announcing load sounds only for real changes.
        if ((seen == m_states.cend() || *seen != state) && info && info->agencySound != od::NoSound)
            sound = info->agencySound;
    }
    m_states.insert(uid, state);
    return sound;
}

// Checks run in order and rely on the state codes being ordered. Allied orders allow nothing.
// Without a rider, cancelled or later states allow only cancel, and others allow assign,
// cancel-assign and cancel. With a rider, up to accepted allows assign, cancel-assign, complete
// and cancel; up to dispatched swaps assign for change; picked up allows complete and cancel;
// later states allow only cancel.
PopupItems popupItemsFor(bool hasRider, int state, bool alliedOrder)
{
    if (alliedOrder)
        return {};
    if (!hasRider)
        return state >= od::StateCancelled ? PopupItems{false, false, false, false, true}
                                           : PopupItems{true, false, true, false, true};
    if (state <= od::StateAccepted)
        return {true, false, true, true, true};
    if (state <= od::StateDispatched)
        return {false, true, true, true, true};
    if (state == od::StatePickedUp)
        return {false, false, false, true, true};
    return {false, false, false, false, true};
}

} // namespace qx::agency
