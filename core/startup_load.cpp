#include "startup_load.h"

#include "envelopes.h"
#include "notice.h"
#include "request_channel.h"
#include "requests.h"
#include "sql_text.h"
#include "core/statements/agency_statements.h"
#include "core/statements/store_statements.h"

namespace qx {

namespace {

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

// One load, each record appended to `rows` as `toRow` makes it.
template <typename Row, typename ToRow>
bool loadRows(LoadRun &run, const QString &sql, QList<Row> &rows, ToRow toRow)
{
    const Loaded loaded = load(run, sql);
    for (const QStringList &record : loaded.records)
        rows << toRow(record);
    return loaded.goOn;
}

StoreMapEntry storeMapEntry(const QStringList &record)
{
    return {record.value(0), record.value(1), record.value(2), record.value(3),
            record.value(4), record.value(5), record.value(6)};
}

ChargeBand chargeBand(const QStringList &record)
{
    return {record.value(0), record.value(1), record.value(2)};
}

// The answer's columns: province name first, then its code.
DeliveryArea deliveryArea(const QStringList &record)
{
    return {record.value(1), record.value(0), record.value(2), record.value(3)};
}

QString firstColumn(const QStringList &record)
{
    return record.value(0);
}

SectionCode sectionCode(const QStringList &record)
{
    return {record.value(0), record.value(1)};
}

// The favourites' distances scaled by the store's distance factor; a factor
// of exactly 1 leaves the server's text untouched.
void applyDisRate(QList<StoreMapEntry> &entries, double disRate)
{
    if (disRate == 1)
        return;
    for (StoreMapEntry &entry : entries) {
        bool ok = false;
        const double km = entry.gpsLen.toDouble(&ok);
        // 15 significant digits, so 2.5 × 1.2 reads "3" and not a binary tail.
        if (ok)
            entry.gpsLen = QString::number(km * disRate, 'g', 15);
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
    report(hooks, QStringLiteral("자주 쓰는 목적지"));
    if (!loadRows(run, fillSql(statements::StoreFavouriteDestinations.text(), {user.ID}).value(), lists.stMap,
                  storeMapEntry))
        return false;
    applyDisRate(lists.stMap, user.DisRate);

    report(hooks, QStringLiteral("배달 요금"));
    if (!loadRows(run, fillSql(statements::StoreFeeBands.text(), {user.ID}).value(), lists.charge, chargeBand))
        return false;

    report(hooks, QStringLiteral("배달 지역"));
    if (!loadRows(run, fillSql(statements::StoreDeliveryAreas.text(), {user.ID}).value(), lists.userMap,
                  deliveryArea))
        return false;

    if (user.AreaCode2.isEmpty())
        return true;
    report(hooks, QStringLiteral("구/군"));
    lists.userAddr.slWard << QStringLiteral("선택하세요");
    if (!loadRows(run, provinceView(statements::ProvinceDistricts.text(), user.AreaCode2), lists.userAddr.slWard,
                  firstColumn))
        return false;

    if (user.Area2.isEmpty())
        return true;
    report(hooks, QStringLiteral("동"));
    lists.userAddr.slStreet << QStringLiteral("전체");
    return loadRows(run,
                    fillSql(provinceView(statements::DistrictNeighbourhoods.text(), user.AreaCode2), {user.Area2}).value(),
                    lists.userAddr.slStreet, firstColumn);
}

bool loadAgencyLists(LoadRun &run, StartupLists &lists, const StartupLoadHooks &hooks)
{
    report(hooks, QStringLiteral("공통 코드"));
    return loadRows(run, statements::SectionCodes.text(), lists.sections, sectionCode);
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

QStringList streetsOf(const QList<DeliveryArea> &areas)
{
    QStringList streets;
    streets.reserve(areas.size());
    for (const DeliveryArea &area : areas)
        streets << area.street;
    return streets;
}

QString abnormalEndMessage(Program program)
{
    return program == Program::Store ? QStringLiteral("비정상 적으로 처리 되었습니다\r\n재실행 해주세요")
                                     : QStringLiteral("비정상 적으로 처리 되었습니다\r\n재 실행바람니다");
}

} // namespace qx
