#include "named_statements.h"

namespace qx::statements {

namespace {

constexpr NamedStatement kStoreLogin{
    "store login",
    "SELECT A.UID, A.COMNAME, A.COMADDR, A.GPS, A.CATE, A.EDATE, A.ADDRCHK, A.POINTCARDY, A.COMNUMBER  , "
    "C.OPERATING_HOUR  AS OPERATINGHOUR, C.OPERATING_EHOUR  AS OPERATINGEHOUR  , C.COMNAME  AS AGENCY_COMNAME, "
    "C.COMPANY_ORDER_CALL  AS COMPANYORDERCALL, C.PRICE  AS ENTERPRICEPRICE  , A.PRICE, A.DELIVERY_POWER, "
    "A.DELIVERY_FEE, C.CATE, C.BANK, C.MAPLINEYN, C.WAITCOUNT  , A.F1_TABLE_CNT, A.F2_TABLE_CNT, A.COMTEL, "
    "A.POS_MAIN_YN FROM C_COMPANY A, C_ENTERPRISE C  WHERE A.UID > 0 AND C.COMID = A.CATE   AND A.COMID='%S'   "
    "AND A.PASSWD='%S'   AND A.CSTATE='0403' ",
    Store, Access::StoreLogin};

constexpr NamedStatement kAgencyLogin{
    "agency login",
    "SELECT UID, CTYPE, CATE,  (SELECT COMNAME FROM C_ENTERPRISE WHERE COMID=A.COMID) CATESOLENAME,  COMID, "
    "PASSWD, COMNAME, CORPORATION, COMNUMBER, CEONAME, COMJUMIN, COMTEL, COMHTEL, COMFAX, COMEMAIL, "
    "COMZIPCODE,  COMADDR, SDATE, CSTATE, WDATE, GPS, ONLINE_ACCEPT  FROM C_ENTERPRISE A  WHERE UID > 0  "
    "AND COMID='%s'  AND PASSWD='%s'  AND CTYPE='3'  AND CSTATE='0403'",
    AgencyDesk, Access::AgencyLogin};

constexpr NamedStatement kRidersServiceLogin{
    "riders' service login",
    "SELECT UID, COMID, COMNAME FROM C_ENTERPRISE WHERE UID > 0 AND COMID='%s' AND PASSWD='%s' AND CTYPE='9' "
    "AND CSTATE='0403'",
    RidersService, Access::ServiceLogin};

constexpr const NamedStatement *kAll[] = {&kStoreLogin, &kAgencyLogin, &kRidersServiceLogin};

} // namespace

std::span<const NamedStatement *const> all()
{
    return kAll;
}

} // namespace qx::statements
