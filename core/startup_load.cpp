#include "startup_load.h"

#include "envelopes.h"
#include "message_box.h"
#include "request_channel.h"
#include "sql_text.h"

#include <initializer_list>

namespace qx {

TSTMAP GSL_ST_MAP;
TCHARGE GSL_CHARGE;
TUSERMAP GSL_USERMAP;
TUSERADDR GSL_USERADDR;

StartupLists programStartupLists()
{
    return {GSL_ST_MAP, GSL_CHARGE, GSL_USERMAP};
}

QStringList GSL_SECTION_NAME;
QStringList GSL_SECTION_CODE;

namespace {

const QString FavouritesSql = QStringLiteral(
    "SELECT MAX(UID), AREA_ADDR, AREA_TYPE, AREA_SADDR, GPS, PRICE, GPS_LENGTH FROM C_COMPANY_ADDR  WHERE UID > 0  "
    "AND STORE_ID='%s'  GROUP BY AREA_ADDR, AREA_TYPE, AREA_SADDR, GPS, PRICE, GPS_LENGTH  ORDER BY AREA_ADDR ASC");
const QString FeeBandsSql = QStringLiteral(
    "SELECT DISTANCE_S, DISTANCE_E, PRICE FROM C_COMPANY_DELIVERY  WHERE UID > 0  AND COMID='%s'  "
    "ORDER BY DISTANCE_S ASC");
const QString DeliveryAreasSql = QStringLiteral(
    "SELECT ADDR02_NM, ADDR02, ADDR04, ADDR18 FROM C_COMPANY_AREA  WHERE UID > 0  AND COMID='%s'  "
    "ORDER BY ADDR02_NM, ADDR04, ADDR18");
const QString DistrictsSql = QStringLiteral("SELECT ADDR04 FROM %s GROUP BY ADDR04 ");
const QString NeighbourhoodsSql = QStringLiteral("SELECT ADDR09 FROM %s WHERE ADDR04 = '%s' GROUP BY ADDR09");
const QString SectionCodesSql = QStringLiteral(
    "SELECT SYSNAME, SYSCODE  FROM COMMONCODE  WHERE UID > 0  AND SYSTYPE='05'  ORDER BY SYSCODE ASC");

// Each target list receives one column of every record.
struct Target {
    QStringList *list;
    int column;
};

// One load: the target lists are emptied (then given their fixed first
// entry, if any) and filled with what the answer holds. False when the
// answer ends the start-up load (does not parse or carries an error code);
// the records read before that point are kept.
bool loadInto(const QString &sql, std::initializer_list<Target> targets, const QString &firstEntry = {})
{
    for (const Target &target : targets) {
        target.list->clear();
        if (!firstEntry.isEmpty())
            *target.list << firstEntry;
    }
    const AnswerRecords answer = readAnswer(GTx_SelectPages(sql, TIMEOUT_DEFAULT_MS));
    for (const QStringList &record : answer.records) {
        for (const Target &target : targets)
            *target.list << record.value(target.column);
    }
    return answer.status == AnswerRecords::Ok || answer.status == AnswerRecords::NoAnswer;
}

// The favourites' distances scaled by the store's distance factor; a factor
// of exactly 1 leaves the server's text untouched.
void applyDisRate(QStringList &distances, double disRate)
{
    if (disRate == 1)
        return;
    for (QString &distance : distances) {
        bool ok = false;
        const double km = distance.toDouble(&ok);
        // 15 significant digits, so 2.5 × 1.2 reads "3" and not a binary tail.
        if (ok)
            distance = QString::number(km * disRate, 'g', 15);
    }
}

// The view of the addresses of one province.
QString provinceView(const QString &sql, const QString &areaCode)
{
    // The code comes from the fixed province table, never from the user.
    return QString(sql).replace(QLatin1String("FROM %s"), QStringLiteral("FROM VW_ZIPCODE_") + areaCode);
}

void report(const StartupLoadHooks &hooks, const QString &step)
{
    if (hooks.progress)
        hooks.progress(step);
}

bool loadStoreLists(const StartupLoadHooks &hooks)
{
    const TUSER_INFO &user = GT_USERIF;
    report(hooks, QStringLiteral("자주 쓰는 목적지"));
    if (!loadInto(fillSql(FavouritesSql, {user.ID}).value(),
                  {{&GSL_ST_MAP.slUid, 0}, {&GSL_ST_MAP.slAddr, 1}, {&GSL_ST_MAP.slType, 2},
                   {&GSL_ST_MAP.slSAddr, 3}, {&GSL_ST_MAP.slGps, 4}, {&GSL_ST_MAP.slPrice, 5},
                   {&GSL_ST_MAP.slGpsLen, 6}}))
        return false;
    applyDisRate(GSL_ST_MAP.slGpsLen, user.DisRate);

    report(hooks, QStringLiteral("배달 요금"));
    if (!loadInto(fillSql(FeeBandsSql, {user.ID}).value(),
                  {{&GSL_CHARGE.slDis_s, 0}, {&GSL_CHARGE.slDis_e, 1}, {&GSL_CHARGE.slPrice, 2}}))
        return false;

    report(hooks, QStringLiteral("배달 지역"));
    if (!loadInto(fillSql(DeliveryAreasSql, {user.ID}).value(),
                  {{&GSL_USERMAP.slSidoNm, 0}, {&GSL_USERMAP.slSido, 1}, {&GSL_USERMAP.slWard, 2},
                   {&GSL_USERMAP.slStreet, 3}}))
        return false;

    if (user.AreaCode2.isEmpty())
        return true;
    report(hooks, QStringLiteral("구/군"));
    if (!loadInto(provinceView(DistrictsSql, user.AreaCode2), {{&GSL_USERADDR.slWard, 0}},
                  QStringLiteral("선택하세요")))
        return false;

    if (user.Area2.isEmpty())
        return true;
    report(hooks, QStringLiteral("동"));
    return loadInto(fillSql(provinceView(NeighbourhoodsSql, user.AreaCode2), {user.Area2}).value(),
                    {{&GSL_USERADDR.slStreet, 0}}, QStringLiteral("전체"));
}

bool loadAgencyLists(const StartupLoadHooks &hooks)
{
    report(hooks, QStringLiteral("공통 코드"));
    return loadInto(SectionCodesSql, {{&GSL_SECTION_NAME, 0}, {&GSL_SECTION_CODE, 1}});
}

} // namespace

void clearStartupLists()
{
    GSL_ST_MAP = {};
    GSL_CHARGE = {};
    GSL_USERMAP = {};
    GSL_USERADDR = {};
    GSL_SECTION_NAME.clear();
    GSL_SECTION_CODE.clear();
}

bool Proc_LoginData_List(Program program, const StartupLoadHooks &hooks)
{
    if (program == Program::Agency)
        return loadAgencyLists(hooks);
    if (!loadStoreLists(hooks))
        return false;
    if (hooks.proc_DelayChk)
        hooks.proc_DelayChk();
    return true;
}

QString abnormalEndMessage(Program program)
{
    return program == Program::Store ? QStringLiteral("비정상 적으로 처리 되었습니다\r\n재실행 해주세요")
                                     : QStringLiteral("비정상 적으로 처리 되었습니다\r\n재 실행바람니다");
}

void showAbnormalEnd(Program program)
{
    GMessagebox(abnormalEndMessage(program), QStringLiteral("ZEMKI"));
}

} // namespace qx
