/*
 * Defines the agency program's SQL statements as constant NamedStatement values: a name, a text
 * whose %s or %S markers are filled in text order, the desk, and for some an access kind, row
 * owner, condition forms and weight. Each of the three statements with optional conditions is
 * written once as a macro. That macro gives both the text with its condition slot and each
 * complete form with the conditions spliced in. A table lists every statement, and
 * agencyStatements() hands it out.
 */
#include "agency_statements.h"

namespace qx::statements {

// Two quoted values, COMID then PASSWD. The fixed CTYPE and CSTATE codes narrow the match further.
constexpr NamedStatement AgencyLogin{
    "agency login",
    "SELECT UID, CTYPE, CATE,  (SELECT COMNAME FROM C_ENTERPRISE WHERE COMID=A.COMID) CATESOLENAME,  COMID, "
    "PASSWD, COMNAME, CORPORATION, COMNUMBER, CEONAME, COMJUMIN, COMTEL, COMHTEL, COMFAX, COMEMAIL, "
    "COMZIPCODE,  COMADDR, SDATE, CSTATE, WDATE, GPS, ONLINE_ACCEPT  FROM C_ENTERPRISE A  WHERE UID > 0  "
    "AND COMID='%s'  AND PASSWD='%s'  AND CTYPE='3'  AND CSTATE='0403'",
    AgencyDesk,
    Access::AgencyLogin};

constexpr NamedStatement AgencyList{
    "agency list",
    "SELECT COMID, COMNAME, COMTEL  FROM C_ENTERPRISE WHERE UID > 0  AND CTYPE = '3'  ORDER BY COMNAME ASC",
    AgencyDesk};

// No markers, so the start-up load sends the text as it is. Rows come ordered by SYSCODE.
constexpr NamedStatement SectionCodes{
    "section codes",
    "SELECT SYSNAME, SYSCODE  FROM COMMONCODE  WHERE UID > 0  AND SYSTYPE='05'  ORDER BY SYSCODE ASC",
    AgencyDesk};

// The quoted %S is found by the same case-insensitive search as %s, so it fills like any quoted
// marker.
constexpr NamedStatement AgencyChangeCheck{
    "agency change check",
    "SELECT STATE4, STATE6, STATE8, STATE9, FAST, SLOW, ETCCNT  FROM C_ENTERPRISE_COUNT  WHERE AGENCY_ID='%S'",
    AgencyDesk};

// Four values in text order: the agency ID for AGENCY_ID, the same ID again for DRIVER_AGENCY_ID,
// then the start and end of the WDATE range. Dates come back as the 19-character text of CONVERT
// style 120, and rows come newest UID first.
constexpr NamedStatement AgencyBoard{
    "agency board",
    "SELECT A.UID, A.SOLE_AGENCY_ID, A.AGENCY_ID, A.STORE_ID  ,CONVERT(VARCHAR(19),A.WDATE,120),A.STORE_ADDR, "
    "A.STORE_POSITION, A.STORE_DETAIL_INFO  , A.MANAGER, A.MANAGER_CLASS, A.STORE_MEMO, A.START_CUSTOM  "
    ",A.START_CUSTOM_ADDR, A.START_CUSTOM_POSITION  , A.START_CUSTOM_DETAIL_INFO  ,A.ARRIVE_CUSTOM, "
    "A.ARRIVE_CUSTOM_ADDR ,A.ARRIVE_CUSTOM_ADDR2, A.ARRIVE_CUSTOM_POSITION  , A.ARRIVE_CUSTOM_DETAIL_INFO, "
    "A.DELIVERY_MEMO, A.RESERVATION_DATE  ,A.RESERVATION_TIME, A.METHOD_TYPE, A.RETURN_TYPE  , A.EXPRESS_TYPE  "
    ",A.BUY_TYPE, A.SAVE_MONEY, A.MINUS_MONEY, A.EM_TEL, A.PRODUCT_FEE  ,A.DELIVERY_FEE, A.CREADIT_CHECK  , "
    "A.IN_MONEY, A.DELIVERY_CNT ,A.ORDER_STATE, A.ORDER_WAIT, A.ORDER_OPTION, A.ORDER_FINISH_CHK "
    ",A.ORDER_CANCEL_CHK  , A.ORDER_CANCEL_MANAGER, A.ORDER_CANCEL_COMMENT, A.ORDER_LENGTH ,A.PICKUP_TIME, "
    "A.ORDER_BUY_TYPE, A.ORDER_BUY_FINISH_CHK  , A.ORDER_SECTION ,A.SERVICE_CALL, A.SERVICE_OPERATE_SMS, "
    "A.SERVICE_STORE_SMS, A.SERVICE_REJECT ,A.RIDER_ID, A.RECEIPT_TYPE  , CONVERT(VARCHAR(19),A.OPERATING_TIME,120) "
    ",CONVERT(VARCHAR(19),A.RECEIPT_TIME,120), CONVERT(VARCHAR(19),A.OPERATE_TIME,120)  , "
    "CONVERT(VARCHAR(19),A.WORKING_TIME,120), CONVERT(VARCHAR(19),A.FINISH_TIME,120), "
    "CONVERT(VARCHAR(19),A.CANCEL_TIME,120)  , A.ORDER_BUY_TYPE_REAL  , A.ORDER_BUY_CASH, A.CANCEL_CTYPE  , "
    "D.COMNAME RECEIVECOM  , B.COMNAME STORENAME  , C.D_NAME RIDERNAME  , A.ORDER_PRODUCT   , "
    "ISNULL(DE.COMNAME,'')  , ISNULL(A.DRIVER_AGENCY_ID,'')  FROM ORDERS A  LEFT OUTER JOIN C_COMPANY B ON "
    "A.STORE_ID=B.COMID LEFT OUTER JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID LEFT OUTER JOIN C_ENTERPRISE D ON "
    "A.AGENCY_ID=D.COMID LEFT OUTER JOIN C_ENTERPRISE DE ON A.DRIVER_AGENCY_ID=DE.COMID WHERE A.UID > 0  AND "
    "(A.AGENCY_ID='%S' OR A.DRIVER_AGENCY_ID = '%s')  AND A.WDATE BETWEEN '%S' AND '%S'  ORDER BY A.UID DESC",
    AgencyDesk, Access::Session, RowOwner::None, {}, Weight::Heavy};

constexpr NamedStatement AgencyOperatingHours{
    "operating hours",
    "SELECT OPERATING_HOUR, OPERATING_EHOUR, OPERATING_HOUR2, OPERATING_EHOUR2 ,EXTRA_CHARGE_FIXED_HOUR, "
    "EXTRA_CHARGE_FIXED_HOUR2, EXTRA_CHARGE_FIXED_EHOUR, EXTRA_CHARGE_FIXED_EHOUR2 ,EXTRA_CHARGE_FIXED_PRICE, "
    "EXTRA_CHARGE_URGENCY, EXTRA_CHARGE_URGENCY_PRICE  FROM C_ENTERPRISE WHERE UID > 0   AND COMID='%s'",
    AgencyDesk};

constexpr NamedStatement AgencyBalance{
    "agency balance",
    "SELECT PRICE FROM C_ENTERPRISE  WHERE COMID='%s'",
    AgencyDesk};

// Four values: the year-month as six digits, twice, then COMID and CATE. The year-month is
// compared with the first six characters of the order date with its dashes removed. When SDATECHK
// is '1' the count runs from SDATE instead and the month markers go unused, yet they must still be
// filled to keep the later values in place.
constexpr NamedStatement AgencyStoreInformation{
    "store information",
    " SELECT A.SDATE, A.EDATE, A.PRICE, A.CALL_COUNT AS CALL_COUNT, CASE  WHEN A.SDATECHK='1' THEN  (   SELECT "
    "COUNT(UID)   FROM ORDERS   WHERE 9>ORDER_STATE   AND STORE_ID=A.COMID   AND "
    "REPLACE(CONVERT(VARCHAR(10),WDATE,120),'-','')>=REPLACE(A.SDATE,'-','')  ) + (   SELECT COUNT(UID)   FROM "
    "ORDERS_OLD   WHERE 9>ORDER_STATE   AND STORE_ID=A.COMID   AND "
    "REPLACE(CONVERT(VARCHAR(10),WDATE,120),'-','')>=REPLACE(A.SDATE,'-','')   ) ELSE (   SELECT COUNT(UID)    "
    "FROM ORDERS   WHERE 9 > ORDER_STATE   AND STORE_ID=A.COMID   AND "
    "SUBSTRING(REPLACE(CONVERT(VARCHAR(10),WDATE,120),'-',''),1,6)='%s'  )  + (    SELECT COUNT(UID)    FROM "
    "ORDERS_OLD   WHERE 9 > ORDER_STATE   AND STORE_ID=A.COMID   AND "
    "SUBSTRING(REPLACE(CONVERT(VARCHAR(10),WDATE,120),'-',''),1,6)='%s'    )   END CNT FROM C_COMPANY A  WHERE "
    "A.COMID='%s' AND A.CATE='%s' ",
    AgencyDesk};

// One value, CATE. Rows are ordered by store name.
constexpr NamedStatement AgencyStoreList{
    "store choice",
    "SELECT COMID, PASSWD, COMNAME, COMTEL, PRICE, GPS, COMHTEL  FROM C_COMPANY  "
    "WHERE UID > 0  AND CATE='%s'  ORDER BY COMNAME ASC",
    AgencyDesk,
    Access::StoreList};

// One store's row of the store choice, asked at each entry on behalf: its
// launch token is redeemed once and expires, so one read at start serves once.
constexpr NamedStatement AgencyStoreLaunchToken{
    "store launch token",
    "SELECT COMID, PASSWD  FROM C_COMPANY  WHERE UID > 0  AND CATE='%s'  AND COMID='%s'",
    AgencyDesk,
    Access::StoreList};

// D_STATE comes from the rider's GOTOWORK row with the highest UID. It is '퇴근' when that row is
// not from today; otherwise it is '출근' only when WTYPE is '1'.
constexpr NamedStatement AgencyRidersOnDuty{
    "riders on duty",
    "SELECT D_ID, D_NAME,   (SELECT    CASE     WHEN CONVERT(VARCHAR(10),WDATE,120)!= "
    "CONVERT(VARCHAR(10),GETDATE(),120) THEN '퇴근'     ELSE  CASE WHEN WTYPE='1' THEN '출근' ELSE '퇴근' END    "
    "END    FROM DBO.GOTOWORK    WHERE UID = (SELECT MAX(UID) FROM DBO.GOTOWORK WHERE D_ID=A.D_ID AND "
    "D_CATE=A.D_CATE)) AS D_STATE  FROM C_DRIVER A  WHERE UID > 0  AND D_CATE='%s' ",
    AgencyDesk};

// Unlike the on-duty list, this checks only the latest WTYPE, not whether that row is from today.
// One value, D_CATE.
constexpr NamedStatement AgencyRidersForAssignment{
    "riders for the assignment menu",
    "SELECT UID, D_NAME, D_ID FROM C_DRIVER A  WHERE UID > 0  AND D_CATE='%s' AND (SELECT WTYPE FROM "
    "DBO.GOTOWORK    WHERE UID = (SELECT MAX(UID) FROM DBO.GOTOWORK WHERE D_ID=A.D_ID AND D_CATE=A.D_CATE)) = '1'  "
    "ORDER BY D_NAME ASC",
    AgencyDesk};

// Three quoted values in column order: order UID, rider ID, compulsion type.
constexpr NamedStatement ForcedAssignment{
    "forced assignment",
    "INSERT INTO ORDERS_COMPULSION(ORDERS_UID, RIDER_ID, COMPULSION_TYPE) values(  '%s' ,'%s' ,'%s')",
    AgencyDesk,
    Access::Session,
    RowOwner::Compulsion};

// Riders with a GPS_X and a latest WTYPE of '1', each with the count of their orders in states 5,
// 6 or 7. One value, D_CATE.
constexpr NamedStatement DispatchOnDutyPositions{
    "on-duty riders of the dispatch assist",
    "SELECT A.D_ID, A.D_NAME, A.GPS_X, A.GPS_Y, (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID = A.D_ID AND "
    "ORDER_STATE IN (5, 6, 7)) FROM C_DRIVER A WHERE A.UID > 0 AND A.D_CATE = '%s' AND A.GPS_X IS NOT NULL AND "
    "(SELECT WTYPE FROM GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK WHERE D_ID = A.D_ID AND "
    "D_CATE = A.D_CATE)) = '1'",
    AgencyDesk};

constexpr NamedStatement RiderOverviewList{
    "riders of the dispatch overview",
    "SELECT D_ID, UID FROM C_DRIVER  WHERE UID > 0 AND D_CATE = '%s'  ORDER BY UID DESC ",
    AgencyDesk};

// The dates come first in the text, inside the order count, so the values go start date, end date,
// D_CATE, D_ID. Dates compare as the ten-character yyyy-mm-dd text.
constexpr NamedStatement RiderPanelHeader{
    "rider panel header",
    "SELECT A.D_TEL, A.D_NAME,   (SELECT CASE     WHEN CONVERT(VARCHAR(10),WDATE,120)!= "
    "CONVERT(VARCHAR(10),GETDATE(),120) THEN '퇴근'    ELSE  CASE WHEN WTYPE='1' THEN '출근' ELSE '퇴근' END   END   "
    "FROM DBO.GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK     WHERE D_ID=A.D_ID AND D_CATE=A.D_CATE)) AS "
    "D_STATE,   (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID=A.D_ID AND AGENCY_ID=A.D_CATE AND ORDER_STATE=8    AND "
    "CONVERT(VARCHAR(10),WDATE,120) BETWEEN '%s' AND '%s'   ) AS O_CNT FROM C_DRIVER A WHERE A.UID > 0 AND "
    "A.D_CATE='%s' AND A.D_ID='%s'",
    AgencyDesk};

// Values come in the same order as the panel header: start date, end date, agency, rider. Rows are
// ordered by ORDER_STATE, then newest first.
constexpr NamedStatement RiderPanelOrders{
    "rider panel orders",
    "SELECT A.UID,A.ARRIVE_CUSTOM_ADDR,A.ARRIVE_CUSTOM_ADDR2,A.START_CUSTOM_ADDR,A.START_CUSTOM_ADDR2,A.ORDER_STATE,"
    "SUBSTRING(CONVERT(VARCHAR(16), A.OPERATE_TIME, 120), 12,5) AS OPERATE_TIME,SUBSTRING(CONVERT(VARCHAR(16), "
    "A.FINISH_TIME, 120), 12,5) AS FINISH_TIME  FROM ORDERS A INNER JOIN C_COMPANY B ON A.STORE_ID=B.COMID LEFT OUTER "
    "JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID WHERE A.UID>0 AND CONVERT(VARCHAR(10),A.WDATE,120) BETWEEN '%s' AND '%s'  "
    "AND AGENCY_ID = '%s' AND RIDER_ID = '%s' ORDER BY ORDER_STATE ASC, UID DESC",
    AgencyDesk};

// Three quoted values in column order, with WDATE given as a quoted text.
constexpr NamedStatement RiderComplaintInsert{
    "complaint entered",
    "INSERT INTO RIDER_COMPLAINT(RIDER_ID, WDATE, MSG) VALUES('%s', '%s', '%s')",
    AgencyDesk};

// The bare marker takes the UID unquoted. fillSql therefore lets it through only as a signed run
// of at most 18 digits and otherwise yields nothing.
constexpr NamedStatement RiderComplaintDelete{
    "complaint deleted",
    "DELETE FROM RIDER_COMPLAINT WHERE UID = %s ",
    AgencyDesk,
    Access::Session,
    RowOwner::Complaint};

namespace {

// Each composed statement once, with its conditions: the slot, or a
// complete form (values still to fill).
#define QX_RIDER_SEARCH(conditions)                                                                               \
    "SELECT UID, D_CATE, D_ID, D_PWD, D_NAME, D_TEL, (SELECT MAX(COMNAME) FROM C_ENTERPRISE WHERE COMID=A.D_CATE) AS " \
    "COM_NAME FROM C_DRIVER A WHERE UID > 0 AND A.D_CATE='%s' " conditions "  ORDER BY UID ASC "
// The statement with no conditions, then with the condition comparing ID, name or phone.
constexpr std::string_view kRiderSearchForms[] = {
    QX_RIDER_SEARCH(""),
    QX_RIDER_SEARCH(" AND (D_ID='k' OR D_NAME='k' OR D_TEL='k')"),
};

// Only riders with the fixed D_STATE code and a GPS_X. A.D_STATE in the WHERE is the table's
// column, not the computed D_STATE of the select list. There is one value before the conditions
// and none after.
#define QX_RIDER_POSITIONS(conditions)                                                                            \
    "SELECT D_NAME,   (SELECT    CASE     WHEN WTYPE='1' THEN '출근' ELSE '퇴근'    END    FROM DBO.GOTOWORK    " \
    "WHERE UID = (SELECT MAX(UID) FROM DBO.GOTOWORK WHERE D_ID=A.D_ID AND D_CATE=A.D_CATE)) AS D_STATE  ,GPS_APPR, " \
    "GPS_X, GPS_Y, D_TEL, D_NUM  FROM C_DRIVER A  WHERE A.UID > 0  AND A.D_CATE='%s' AND A.D_STATE = '0201' AND "  \
    "GPS_X IS NOT NULL " conditions
// The bare text, a staff-number pattern and a name pattern. '%k%' holds no %s, so filling leaves
// it alone.
constexpr std::string_view kRiderPositionForms[] = {
    QX_RIDER_POSITIONS(""),
    QX_RIDER_POSITIONS(" AND D_NUM LIKE '%k%'"),
    QX_RIDER_POSITIONS(" AND D_NAME LIKE '%k%'"),
};

// Two date markers precede the conditions and the D_CATE marker follows them. When the text is
// split at the slot, the dates fill the head and D_CATE fills the tail.
#define QX_RIDER_COMPLAINTS(conditions)                                                                           \
    "SELECT A.UID, A.RIDER_ID, A.WDATE, A.MSG, B.D_CATE, B.D_ID, B.D_NAME, C.COMID, C.COMNAME FROM RIDER_COMPLAINT A " \
    "LEFT OUTER JOIN C_DRIVER B ON A.RIDER_ID=B.D_ID LEFT OUTER JOIN C_ENTERPRISE C ON B.D_CATE=C.COMID WHERE A.UID > " \
    "0 AND CONVERT(VARCHAR(10),A.WDATE,120) BETWEEN '%S' AND '%S' " conditions "  AND B.D_CATE='%S' ORDER BY A.UID DESC"
// Every pairing of the two optional conditions: none, rider ID, rider name, both.
constexpr std::string_view kRiderComplaintForms[] = {
    QX_RIDER_COMPLAINTS(""),
    QX_RIDER_COMPLAINTS(" AND A.RIDER_ID = 'r'"),
    QX_RIDER_COMPLAINTS(" AND B.D_NAME = 'n'"),
    QX_RIDER_COMPLAINTS(" AND A.RIDER_ID = 'r' AND B.D_NAME = 'n'"),
};

} // namespace

// The same macro builds the forms, so the slot text and each form share one SELECT. A change to
// the SELECT belongs in the macro.
constexpr NamedStatement RiderSearch{"rider search", QX_RIDER_SEARCH("{conditions}"), AgencyDesk, Access::Session,
                                     RowOwner::None, kRiderSearchForms};

constexpr NamedStatement RiderPositions{"rider positions", QX_RIDER_POSITIONS("{conditions}"), AgencyDesk,
                                        Access::Session, RowOwner::None, kRiderPositionForms};

constexpr NamedStatement RiderComplaints{"rider complaints", QX_RIDER_COMPLAINTS("{conditions}"), AgencyDesk,
                                         Access::Session, RowOwner::None, kRiderComplaintForms};

#undef QX_RIDER_COMPLAINTS
#undef QX_RIDER_POSITIONS
#undef QX_RIDER_SEARCH

namespace {
// Lists each statement above once. A statement defined but left out here is missing from
// agencyStatements().
constexpr const NamedStatement *kAgencyStatements[] = {
    &AgencyLogin,
    &AgencyList,
    &SectionCodes,
    &AgencyChangeCheck,
    &AgencyBoard,
    &AgencyOperatingHours,
    &AgencyBalance,
    &AgencyStoreInformation,
    &AgencyStoreList,
    &AgencyStoreLaunchToken,
    &AgencyRidersOnDuty,
    &AgencyRidersForAssignment,
    &ForcedAssignment,
    &DispatchOnDutyPositions,
    &RiderOverviewList,
    &RiderPanelHeader,
    &RiderPanelOrders,
    &RiderSearch,
    &RiderPositions,
    &RiderComplaints,
    &RiderComplaintInsert,
    &RiderComplaintDelete,
};
} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const NamedStatement *const> agencyStatements()
{
    return kAgencyStatements;
}

} // namespace qx::statements
