#include "startup_load.h"

#include "envelopes.h"
#include "request_channel.h"
#include "sql_text.h"
#include "core/statements/agency_statements.h"
#include "core/statements/store_statements.h"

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
    if (!loadInto(fillSql(statements::StoreFavouriteDestinations.text(), {user.ID}).value(),
                  {{&GSL_ST_MAP.slUid, 0}, {&GSL_ST_MAP.slAddr, 1}, {&GSL_ST_MAP.slType, 2},
                   {&GSL_ST_MAP.slSAddr, 3}, {&GSL_ST_MAP.slGps, 4}, {&GSL_ST_MAP.slPrice, 5},
                   {&GSL_ST_MAP.slGpsLen, 6}}))
        return false;
    applyDisRate(GSL_ST_MAP.slGpsLen, user.DisRate);

    report(hooks, QStringLiteral("배달 요금"));
    if (!loadInto(fillSql(statements::StoreFeeBands.text(), {user.ID}).value(),
                  {{&GSL_CHARGE.slDis_s, 0}, {&GSL_CHARGE.slDis_e, 1}, {&GSL_CHARGE.slPrice, 2}}))
        return false;

    report(hooks, QStringLiteral("배달 지역"));
    if (!loadInto(fillSql(statements::StoreDeliveryAreas.text(), {user.ID}).value(),
                  {{&GSL_USERMAP.slSidoNm, 0}, {&GSL_USERMAP.slSido, 1}, {&GSL_USERMAP.slWard, 2},
                   {&GSL_USERMAP.slStreet, 3}}))
        return false;

    if (user.AreaCode2.isEmpty())
        return true;
    report(hooks, QStringLiteral("구/군"));
    if (!loadInto(provinceView(statements::ProvinceDistricts.text(), user.AreaCode2), {{&GSL_USERADDR.slWard, 0}},
                  QStringLiteral("선택하세요")))
        return false;

    if (user.Area2.isEmpty())
        return true;
    report(hooks, QStringLiteral("동"));
    return loadInto(fillSql(provinceView(statements::DistrictNeighbourhoods.text(), user.AreaCode2), {user.Area2}).value(),
                    {{&GSL_USERADDR.slStreet, 0}}, QStringLiteral("전체"));
}

bool loadAgencyLists(const StartupLoadHooks &hooks)
{
    report(hooks, QStringLiteral("공통 코드"));
    return loadInto(statements::SectionCodes.text(), {{&GSL_SECTION_NAME, 0}, {&GSL_SECTION_CODE, 1}});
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

} // namespace qx
