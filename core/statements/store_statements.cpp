/*
 * Defines the statements only the store program sends: its login, reference reads for fees, areas
 * and addresses, the order board and counters, and the order writes. Two address reads name their
 * province view through a placeholder; their complete forms are generated per province from one
 * list of view codes, so those are the forms completeForms gives for them. Each definition carries
 * its text, the Store role and, for the cancel and cash updates, an order owner check;
 * storeStatements hands out the array of them.
 */
#include "store_statements.h"

namespace qx::statements {

namespace {

// The provinces with an address view VW_ZIPCODE_<code>, as the database creates them.
#define QX_PROVINCES(view)                                                                                        \
    view(SEOUL) view(BUSAN) view(DAEJEON) view(INCHEON) view(DAEGU) view(GWANGJU) view(ULSAN) view(CHUNGCHEONG_S) \
        view(CHUNGCHEONG_N) view(GYEONGGI) view(GYEONGSANG_S) view(GYEONGSANG_N) view(JEOLLA_S) view(JEOLLA_N)    \
            view(GANGWON) view(SEJONG) view(JEJU)
// #code stringises the code, so QX_DISTRICTS_OF(SEOUL) gives "SELECT ADDR04 FROM VW_ZIPCODE_SEOUL
// GROUP BY ADDR04 "; the trailing comma makes each expansion one array element.
#define QX_DISTRICTS_OF(code) "SELECT ADDR04 FROM VW_ZIPCODE_" #code " GROUP BY ADDR04 ",
#define QX_NEIGHBOURHOODS_OF(code) "SELECT ADDR09 FROM VW_ZIPCODE_" #code " WHERE ADDR04 = 'x' GROUP BY ADDR09",
// Seventeen forms each, in the order QX_PROVINCES lists the codes.
constexpr std::string_view kDistrictsByProvince[] = {QX_PROVINCES(QX_DISTRICTS_OF)};
constexpr std::string_view kNeighbourhoodsByProvince[] = {QX_PROVINCES(QX_NEIGHBOURHOODS_OF)};
#undef QX_NEIGHBOURHOODS_OF
#undef QX_DISTRICTS_OF
#undef QX_PROVINCES

} // namespace

// Logs in by COMID and password of an active store (CSTATE '0403') and joins its agency through
// C.COMID = A.CATE, so one row carries both the store's and the agency's settings.
constexpr NamedStatement StoreLogin{
    "store login",
    "SELECT A.UID, A.COMNAME, A.COMADDR, A.GPS, A.CATE, A.EDATE, A.ADDRCHK, A.POINTCARDY, A.COMNUMBER  , "
    "C.OPERATING_HOUR  AS OPERATINGHOUR, C.OPERATING_EHOUR  AS OPERATINGEHOUR  , C.COMNAME  AS AGENCY_COMNAME, "
    "C.COMPANY_ORDER_CALL  AS COMPANYORDERCALL, C.PRICE  AS ENTERPRICEPRICE  , A.PRICE, A.DELIVERY_POWER, "
    "A.DELIVERY_FEE, C.CATE, C.BANK, C.MAPLINEYN, C.WAITCOUNT  , A.F1_TABLE_CNT, A.F2_TABLE_CNT, A.COMTEL, "
    "A.POS_MAIN_YN FROM C_COMPANY A, C_ENTERPRISE C  WHERE A.UID > 0 AND C.COMID = A.CATE   AND A.COMID='%S'   "
    "AND A.PASSWD='%S'   AND A.CSTATE='0403' ",
    Store, Access::StoreLogin};

// Agencies that share a G_TIME group with the store's own agency (its CATE), the own agency
// included, each once through the GROUP BY.
constexpr NamedStatement StoreAlliedAgencies{
    "allied agencies of the store",
    "SELECT G_USERID  FROM C_ENTERPRISE_GROUP  WHERE G_TIME IN (   SELECT G_TIME FROM C_ENTERPRISE_GROUP "
    "WHERE G_USERID IN (SELECT CATE FROM C_COMPANY WHERE COMID='%s') ) GROUP BY G_USERID ",
    Store};

// Identical destinations collapse into one row carrying the highest UID among them.
constexpr NamedStatement StoreFavouriteDestinations{
    "favourite destinations",
    "SELECT MAX(UID), AREA_ADDR, AREA_TYPE, AREA_SADDR, GPS, PRICE, GPS_LENGTH FROM C_COMPANY_ADDR  WHERE UID > 0  "
    "AND STORE_ID='%s'  GROUP BY AREA_ADDR, AREA_TYPE, AREA_SADDR, GPS, PRICE, GPS_LENGTH  ORDER BY AREA_ADDR ASC",
    Store};

// Sorted by DISTANCE_S so the bands come in order of distance.
constexpr NamedStatement StoreFeeBands{
    "fee bands",
    "SELECT DISTANCE_S, DISTANCE_E, PRICE FROM C_COMPANY_DELIVERY  WHERE UID > 0  AND COMID='%s'  "
    "ORDER BY DISTANCE_S ASC",
    Store};

constexpr NamedStatement StoreDeliveryAreas{
    "delivery areas",
    "SELECT ADDR02_NM, ADDR02, ADDR04, ADDR18 FROM C_COMPANY_AREA  WHERE UID > 0  AND COMID='%s'  "
    "ORDER BY ADDR02_NM, ADDR04, ADDR18",
    Store};

// The table name is a placeholder; the province forms above are its variants, so its complete
// forms are the seventeen view reads.
constexpr NamedStatement ProvinceDistricts{
    "districts of the province", "SELECT ADDR04 FROM %s GROUP BY ADDR04 ", Store, Access::Session, RowOwner::None,
    kDistrictsByProvince};

// Filled with the view name first, then the district.
constexpr NamedStatement DistrictNeighbourhoods{
    "neighbourhoods of the district", "SELECT ADDR09 FROM %s WHERE ADDR04 = '%s' GROUP BY ADDR09", Store,
    Access::Session, RowOwner::None, kNeighbourhoodsByProvince};

constexpr NamedStatement StoreChangeCheck{
    "store change check",
    "SELECT STATE4, STATE6, STATE8, STATE9, FAST, SLOW, ETCCNT  FROM C_COMPANY_COUNT  WHERE STORE_ID='%S'", Store};

// Filled with the store id and the WDATE range; BETWEEN includes both ends, and the LEFT OUTER
// JOIN keeps orders that have no rider yet, with NULL rider name and phone.
constexpr NamedStatement StoreBoard{
    "store board",
    "SELECT A.UID,A.ORDER_STATE,CONVERT(VARCHAR(16), A.WDATE, 120),A.ORDER_LENGTH,SUBSTRING(CONVERT(VARCHAR(10), "
    "A.WDATE, 120),3,8) AS WDATE,SUBSTRING(CONVERT(VARCHAR(16), A.WDATE, 120), 12,5) AS WTIME,A.DELIVERY_FEE,"
    "A.ARRIVE_CUSTOM_ADDR,A.ARRIVE_CUSTOM_ADDR2,A.EM_TEL,A.ORDER_PRODUCT,A.ORDER_SPEED,C.D_NAME AS RIDER_NAME,"
    "C.D_TEL AS RIDER_TEL,A.PRODUCT_FEE,A.ORDER_BUY_TYPE,A.ORDER_BUY_TYPE_REAL,A.ORDER_BUY_CASH,"
    "SUBSTRING(CONVERT(VARCHAR(16), A.WORKING_TIME, 120), 12,5) AS WORKING_TIME,SUBSTRING(CONVERT(VARCHAR(16), "
    "A.PICKUP_TIME, 120), 12,5) AS PICKUP_TIME,SUBSTRING(CONVERT(VARCHAR(16), A.FINISH_TIME, 120), 12,5) AS "
    "FINISH_TIME,A.DELIVERY_MEMO,A.ORDER_M4A,A.CANCEL_CTYPE, A.ARRIVE_CUSTOM_POSITION, A.ARRIVE_CUSTOM, "
    "SUBSTRING(CONVERT(VARCHAR(16), A.ORDER_WAIT_TIME, 120), 12,5) AS WAIT_TIME  FROM ORDERS A INNER JOIN "
    "C_COMPANY B ON A.STORE_ID=B.COMID LEFT OUTER JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID WHERE A.UID>0 AND "
    "A.STORE_ID='%S' AND A.WDATE BETWEEN '%S' AND '%S'",
    Store};

constexpr NamedStatement StoreAgencyHours{
    "operating hours of the store's agency",
    "SELECT OPERATING_HOUR, OPERATING_EHOUR, OPERATING_HOUR2, OPERATING_EHOUR2"
    ", EXTRA_CHARGE_FIXED_HOUR, EXTRA_CHARGE_FIXED_EHOUR, EXTRA_CHARGE_FIXED_HOUR2"
    ", EXTRA_CHARGE_FIXED_EHOUR2 FROM C_ENTERPRISE WHERE UID > 0 AND COMID='%s'",
    Store};

// Calls of the contract period (from SDATE when SDATECHK is '1') or of the
// given month, live and archived; cancelled orders do not count.
#define QX_COUNTED_CALLS                                                                                          \
    "O.STORE_ID = A.COMID AND O.ORDER_STATE < 9 AND ("                                                            \
    "(A.SDATECHK = '1' AND REPLACE(CONVERT(VARCHAR(10), O.WDATE, 120), '-', '') >= "                              \
    "REPLACE(A.SDATE, '-', '')) OR (ISNULL(A.SDATECHK, '') <> '1' AND "                                           \
    "CONVERT(VARCHAR(7), O.WDATE, 120) = '%s'))"
// The month fills two placeholders, one for ORDERS and one for ORDERS_OLD, and the store id fills
// the third. CNT_OK is '0' only when the count passes CALL_COUNT: with an allowance of 100, 100
// calls give '1' and 101 give '0'. Stores with SDATECHK '1' count from SDATE instead, and the
// month then plays no part.
constexpr NamedStatement StoreCallCount{
    "calls of the store against its allowance",
    "SELECT CALL_COUNT, CASE WHEN CNT > CALL_COUNT THEN '0' ELSE '1' END AS CNT_OK, CNT FROM "
    "(SELECT A.CALL_COUNT, (SELECT COUNT(O.UID) FROM ORDERS O WHERE " QX_COUNTED_CALLS
    ") + (SELECT COUNT(O.UID) FROM ORDERS_OLD O WHERE " QX_COUNTED_CALLS
    ") AS CNT FROM C_COMPANY A WHERE A.COMID = '%s') T",
    Store};
#undef QX_COUNTED_CALLS

constexpr NamedStatement StoreCharge{"store charge", "SELECT PRICE FROM C_COMPANY WHERE COMID='%s'", Store};

// The first placeholder is a state code compared as an upper bound: 4 counts the agency's orders
// of that day in states 1 to 3.
constexpr NamedStatement AgencyWaitingCalls{
    "waiting calls of the agency",
    "SELECT COUNT(UID) FROM ORDERS WHERE UID > 0 AND %s > ORDER_STATE AND AGENCY_ID='%s' "
    "AND CONVERT(VARCHAR(10),WDATE,120) = '%s'",
    Store};

// Urgency reads '2' only when both store and agency have it set to '1', else '0'; the hours and
// prices are the agency's.
constexpr NamedStatement StoreSurcharges{
    "surcharge settings",
    "SELECT A.EXTRA_CHARGE_FIXED, CASE  WHEN A.EXTRA_CHARGE_URGENCY='1' AND "
    "B.EXTRA_CHARGE_URGENCY='1' THEN '2'  ELSE '0' END EXTRA_CHARGE_URGENCY , "
    "B.EXTRA_CHARGE_FIXED_HOUR, B.EXTRA_CHARGE_FIXED_EHOUR , B.EXTRA_CHARGE_FIXED_HOUR2, "
    "B.EXTRA_CHARGE_FIXED_EHOUR2 , B.EXTRA_CHARGE_FIXED_PRICE, B.EXTRA_CHARGE_URGENCY_PRICE  "
    "FROM C_COMPANY A, C_ENTERPRISE B WHERE A.CATE=B.COMID AND A.COMID='%s'",
    Store};

// The newest order of the same phone and address with the server's own time
// beside it, so the minutes between do not depend on the counter's clock.
constexpr NamedStatement StoreDuplicateOrder{
    "newest order of the same phone and address",
    "SELECT TOP 1 CONVERT(VARCHAR(19), WDATE, 120), CONVERT(VARCHAR(19), GETDATE(), 120) FROM ORDERS "
    "WHERE STORE_ID = '%s' AND EM_TEL = '%s' AND ARRIVE_CUSTOM_ADDR = N'%s' AND ARRIVE_CUSTOM_ADDR2 = N'%s' "
    "AND ORDER_STATE <> 9 ORDER BY UID DESC",
    Store};

// The store's newest order by UID among those whose GROUP_ORDER is not '1'.
constexpr NamedStatement StoreLastUngroupedOrder{
    "last ungrouped order of the store",
    "SELECT TOP 1 UID FROM ORDERS WHERE STORE_ID = '%s' AND GROUP_ORDER != '1' ORDER BY UID DESC", Store};

// The request key is unique per store: a request sent again after its
// answer was lost inserts nothing, and the order is read by its key.
constexpr NamedStatement StoreOrderInsert{
    "store order entered",
    "INSERT INTO ORDERS (SOLE_AGENCY_ID, AGENCY_ID, STORE_ID, RECEIPT_TYPE, STORE_ADDR , STORE_POSITION, "
    "START_CUSTOM, START_CUSTOM_ADDR, START_CUSTOM_ADDR2, START_CUSTOM_POSITION , ARRIVE_CUSTOM, "
    "ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, ARRIVE_CUSTOM_POSITION , ARRIVE_CUSTOM_DETAIL_INFO, EM_TEL, "
    "RESERVATION_DATE, RESERVATION_TIME, DELIVERY_MEMO , ORDER_SECTION, PRODUCT_FEE, DELIVERY_FEE, IN_MONEY, "
    "ORDER_STATE, ORDER_BUY_TYPE, OPERATING_TIME , ORDER_PRODUCT, GROUP_ORDER, GROUP_ORDER_UID, STORE_CARD, "
    "ORDER_LENGTH, RECEIPT_TIME, REQUEST_KEY) VALUES ('%s', '%s', '%s', %s, N'%s' , '%s', N'%s', N'%s', N'%s', "
    "'%s' , N'%s', N'%s', N'%s', '%s' , '%s', '%s', '%s', '%s', N'%s' , %s, %s, %s, %s, %s, %s, '%s' , '%s', "
    "'%s', '%s', '%s', '%s',  getdate(), '%s') ON CONFLICT DO NOTHING",
    Store};

// Reads the UID back after StoreOrderInsert, also when the insert added nothing because the key
// was already there.
constexpr NamedStatement StoreOrderByRequestKey{
    "store order by its request key",
    "SELECT UID FROM ORDERS WHERE STORE_ID = '%s' AND REQUEST_KEY = '%s'", Store};

// Cancels with CANCEL_CTYPE '2' and stamps finish, cancel and modify times with the server clock;
// the Order owner check ties the UID to the store before it runs.
constexpr NamedStatement StoreOrderCancel{
    "store cancels",
    "UPDATE ORDERS SET ORDER_STATE='9', FINISH_TIME=GETDATE(),  CANCEL_TIME=GETDATE(), "
    "CANCEL_CTYPE= '2', MDATE = GETDATE()  WHERE UID = %s ",
    Store, Access::Session, RowOwner::Order};

// Records the cash amount and modify time; the order's owner is checked as for the cancel.
constexpr NamedStatement StoreCashSettlement{
    "cash settlement", "UPDATE ORDERS SET ORDER_BUY_CASH='%s', MDATE = GETDATE() WHERE UID = %s ", Store,
    Access::Session, RowOwner::Order};

namespace {
// Listing here is what puts a statement in all().
constexpr const NamedStatement *kStoreStatements[] = {
    &StoreLogin, &StoreAlliedAgencies, &StoreFavouriteDestinations, &StoreFeeBands, &StoreDeliveryAreas,
    &ProvinceDistricts, &DistrictNeighbourhoods, &StoreChangeCheck, &StoreBoard, &StoreAgencyHours,
    &StoreCallCount, &StoreCharge, &AgencyWaitingCalls, &StoreSurcharges, &StoreDuplicateOrder,
    &StoreLastUngroupedOrder, &StoreOrderInsert, &StoreOrderByRequestKey, &StoreOrderCancel, &StoreCashSettlement,
};
} // namespace

std::span<const NamedStatement *const> storeStatements()
{
    return kStoreStatements;
}

} // namespace qx::statements
