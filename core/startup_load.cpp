#include "startup_load.h"

#include "envelopes.h"
#include "notice.h"
#include "request_channel.h"
#include "requests.h"
#include "sql_text.h"
#include "core/statements/agency_statements.h"
#include "core/statements/store_statements.h"

#include <initializer_list>

namespace qx {

namespace {

// Each target list receives one column of every record.
struct Target {
    QStringList *list;
    int column;
};

// The records of one load and whether the start-up load goes on: false when
// the answer does not parse or carries an error code.
struct Loaded {
    QList<QStringList> records;
    bool goOn = false;
};

// The requests of one start-up load and what it tells the person when a
// load fails.
struct LoadRun {
    Requests &requests;
    std::optional<Notice> failure;
};

Loaded load(LoadRun &run, const QString &sql)
{
    const AnswerRecords answer = readAnswer(run.requests.selectPages(sql, TIMEOUT_DEFAULT_MS));
    run.failure = readNotice(answer);
    return {answer.valueOr({}), answer.ok() || answer.status() == AnswerStatus::NoAnswer};
}

// One load into index-parallel lists, each given its fixed first entry (if
// any) and then one column of every record.
bool loadInto(LoadRun &run, const QString &sql, std::initializer_list<Target> targets,
              const QString &firstEntry = {})
{
    for (const Target &target : targets) {
        if (!firstEntry.isEmpty())
            *target.list << firstEntry;
    }
    const Loaded loaded = load(run, sql);
    for (const QStringList &record : loaded.records) {
        for (const Target &target : targets)
            *target.list << record.value(target.column);
    }
    return loaded.goOn;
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

bool loadStoreLists(LoadRun &run, const TUSER_INFO &user, StartupLists &lists, const StartupLoadHooks &hooks)
{
    TSTMAP &stMap = lists.stMap;
    report(hooks, QStringLiteral("자주 쓰는 목적지"));
    if (!loadInto(run, fillSql(statements::StoreFavouriteDestinations.text(), {user.ID}).value(),
                  {{&stMap.slUid, 0}, {&stMap.slAddr, 1}, {&stMap.slType, 2}, {&stMap.slSAddr, 3},
                   {&stMap.slGps, 4}, {&stMap.slPrice, 5}, {&stMap.slGpsLen, 6}}))
        return false;
    applyDisRate(stMap.slGpsLen, user.DisRate);

    TCHARGE &charge = lists.charge;
    report(hooks, QStringLiteral("배달 요금"));
    if (!loadInto(run, fillSql(statements::StoreFeeBands.text(), {user.ID}).value(),
                  {{&charge.slDis_s, 0}, {&charge.slDis_e, 1}, {&charge.slPrice, 2}}))
        return false;

    TUSERMAP &userMap = lists.userMap;
    report(hooks, QStringLiteral("배달 지역"));
    if (!loadInto(run, fillSql(statements::StoreDeliveryAreas.text(), {user.ID}).value(),
                  {{&userMap.slSidoNm, 0}, {&userMap.slSido, 1}, {&userMap.slWard, 2}, {&userMap.slStreet, 3}}))
        return false;

    if (user.AreaCode2.isEmpty())
        return true;
    report(hooks, QStringLiteral("구/군"));
    if (!loadInto(run, provinceView(statements::ProvinceDistricts.text(), user.AreaCode2),
                  {{&lists.userAddr.slWard, 0}}, QStringLiteral("선택하세요")))
        return false;

    if (user.Area2.isEmpty())
        return true;
    report(hooks, QStringLiteral("동"));
    return loadInto(run,
                    fillSql(provinceView(statements::DistrictNeighbourhoods.text(), user.AreaCode2), {user.Area2}).value(),
                    {{&lists.userAddr.slStreet, 0}}, QStringLiteral("전체"));
}

bool loadAgencyLists(LoadRun &run, StartupLists &lists, const StartupLoadHooks &hooks)
{
    report(hooks, QStringLiteral("공통 코드"));
    const Loaded loaded = load(run, statements::SectionCodes.text());
    for (const QStringList &record : loaded.records)
        lists.sections.append({record.value(0), record.value(1)});
    return loaded.goOn;
}

} // namespace

StartupLoad loadStartupLists(Program program, Requests &requests, const TUSER_INFO &user,
                             const StartupLoadHooks &hooks)
{
    StartupLoad result;
    LoadRun run{requests, std::nullopt};
    if (program == Program::Agency) {
        result.completed = loadAgencyLists(run, result.lists, hooks);
    } else {
        result.completed = loadStoreLists(run, user, result.lists, hooks);
        if (result.completed && hooks.proc_DelayChk)
            hooks.proc_DelayChk();
    }
    result.failure = run.failure;
    return result;
}

QString abnormalEndMessage(Program program)
{
    return program == Program::Store ? QStringLiteral("비정상 적으로 처리 되었습니다\r\n재실행 해주세요")
                                     : QStringLiteral("비정상 적으로 처리 되었습니다\r\n재 실행바람니다");
}

} // namespace qx
