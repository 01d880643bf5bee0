/*
 * Decides which key values and rows a session may reach, using tables of rules per role and column
 * and the session's circle of IDs read from the database. loadCircle fills a Circle, one sorted
 * Members set per Relation, through the RequestExecutor, and takes the agency side from the
 * AgencySides cache. outsideCircle checks a statement's column values against kRules, while
 * ownsRows looks up the owners of keyed rows and checks them against kOwnerRules. A rule's
 * relations form a bit mask, and a value passes when any relation in the mask holds it; HeadOffice
 * uses the Agency rules.
 */
#include "session_circle.h"

#include <QDeadlineTimer>
#include <QSet>

#include <algorithm>
#include <bit>

namespace qx::mw {
namespace {

using enum SessionRole;

// Each role has at most one rule per column; a column with no rule for the role is not checked by
// outsideCircle.
constexpr CircleRule kRules[] = {
    {Store, "COMID", Self | OwnAgency},
    {Store, "STORE_ID", Self},
    {Store, "CATE", OwnAgency},
    {Store, "AGENCY_ID", OwnAgency | AlliedAgencies},
    {Store, "SOLE_AGENCY_ID", SoleAgency},
    {Store, "DRIVER_AGENCY_ID", OwnAgency | AlliedAgencies},
    {Store, "D_CATE", OwnAgency | AlliedAgencies},
    {Store, "G_USERID", OwnAgency | AlliedAgencies},
    {Store, "RIDER_ID", OwnRiders},
    {Agency, "COMID", Self | SoleAgency | AlliedAgencies | OwnStores},
    {Agency, "STORE_ID", OwnStores},
    {Agency, "CATE", Self | SoleAgency},
    {Agency, "AGENCY_ID", Self},
    {Agency, "SOLE_AGENCY_ID", Self | SoleAgency},
    {Agency, "DRIVER_AGENCY_ID", Self | AlliedAgencies},
    {Agency, "D_CATE", Self | AlliedAgencies},
    {Agency, "G_USERID", Self | AlliedAgencies},
    {Agency, "RIDER_ID", OwnRiders},
};

// Whose rows a statement keyed by a row reaches: the owner lookup of each
// kind of key, and which of the owner's columns must be inside the circle
// (any one of them).
constexpr CircleRule kOwnerRules[] = {
    {Store, "STORE_ID", Self},
    {Agency, "STORE_ID", OwnStores},
    {Agency, "AGENCY_ID", Self},
    {Agency, "DRIVER_AGENCY_ID", Self}, // an allied agency's order given to our riders
    {Agency, "D_CATE", Self},
};

// Shared by two ownership rows; its column order matches their ownerColumns, which ownsRow pairs
// with the row by position.
constexpr const char *kOrderOwners = "SELECT STORE_ID, AGENCY_ID, DRIVER_AGENCY_ID FROM ORDERS WHERE UID IN (%1)";

// Each row names the key column whose values are gathered from a statement, and a query that
// returns, for those keys, the owner columns in the order listed.
constexpr OwnershipRule kOwnership[] = {
    {RowOwner::Order, "UID", kOrderOwners, {"STORE_ID", "AGENCY_ID", "DRIVER_AGENCY_ID"}},
    {RowOwner::Compulsion, "ORDERS_UID", kOrderOwners, {"STORE_ID", "AGENCY_ID", "DRIVER_AGENCY_ID"}},
    {RowOwner::Rider, "D_ID", "SELECT D_CATE FROM C_DRIVER WHERE D_ID IN (%1)", {"D_CATE"}},
    {RowOwner::Complaint, "UID",
     "SELECT B.D_CATE FROM RIDER_COMPLAINT A LEFT OUTER JOIN C_DRIVER B ON A.RIDER_ID = B.D_ID WHERE A.UID IN (%1)",
     {"D_CATE"}},
};

int indexOf(Relation relation)
{
    // Maps a one-bit Relation to the index of that bit, which is its slot in Circle::members.
    return std::countr_zero(unsigned(relation));
}

// A head office is an agency whose circle holds the agencies it runs.
SessionRole ruleRole(SessionRole role)
{
    return role == HeadOffice ? Agency : role;
}

// The rule of `role` for `column` in one of the tables (each holds at most one).
const CircleRule *ruleIn(std::span<const CircleRule> rules, SessionRole role, std::string_view column)
{
    for (const CircleRule &rule : rules) {
        if (rule.role == ruleRole(role) && column == rule.column)
            return &rule;
    }
    return nullptr;
}

bool reaches(const Circle &circle, unsigned relations, const QString &value)
{
    for (int i = 0; i < kRelationCount; ++i) {
        // Tests every relation bit set in the mask; the first member set that holds the value
        // decides.
        if ((relations & (1u << i)) && circle.members[size_t(i)].contains(value))
            return true;
    }
    return false;
}

QString inList(const QStringList &values)
{
    QStringList items;
    for (const QString &value : values)
        items << sqlLiteral(value);
    // An empty list gives '' so that the IN clause stays valid SQL.
    return items.isEmpty() ? QStringLiteral("''") : items.join(QLatin1Char(','));
}

// The first column of every row of a lookup; false when it failed.
bool lookup(RequestExecutor &executor, const QString &sql, Members &into)
{
    // A failed run leaves into untouched; empty first-column values are skipped.
    const ExecResult result = executor.run(sql);
    if (!result.ok)
        return false;
    QStringList ids;
    for (const QStringList &row : result.rows) {
        if (!row.value(0).isEmpty())
            ids << row.value(0);
    }
    into.insert(ids);
    return true;
}

bool loadAgencySide(Circle &circle, RequestExecutor &executor, const Members &agencies)
{
    // The three lookups run in order and stop at the first failure; the rider lookup uses the
    // allied agencies that the second lookup has just read.
    const QString among = inList(agencies.ids());
    return lookup(executor, QStringLiteral("SELECT CATE FROM C_ENTERPRISE WHERE COMID IN (%1)").arg(among), circle[SoleAgency])
        && lookup(executor, QStringLiteral("SELECT G_USERID FROM C_ENTERPRISE_GROUP WHERE G_TIME IN "
                                           "(SELECT G_TIME FROM C_ENTERPRISE_GROUP WHERE G_USERID IN (%1))").arg(among),
                  circle[AlliedAgencies])
        && lookup(executor, QStringLiteral("SELECT D_ID FROM C_DRIVER WHERE D_CATE IN (%1)")
                                .arg(inList(agencies.ids() + circle[AlliedAgencies].ids())),
                  circle[OwnRiders]);
}

} // namespace

QString sqlLiteral(const QString &value)
{
    // Wraps the value in single quotes and doubles each quote inside it, so a'b becomes 'a''b'.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

std::span<const CircleRule> circleRules()
{
    return kRules;
}

std::span<const CircleRule> ownerRules()
{
    return kOwnerRules;
}

const OwnershipRule *ownershipRule(RowOwner owner)
{
    for (const OwnershipRule &rule : kOwnership) {
        if (rule.owner == owner)
            return &rule;
    }
    return nullptr;
}

bool ownsRow(SessionRole role, const Circle &circle, const OwnershipRule &ownership, const QStringList &row)
{
    // ownerColumns is read up to its first null entry, and row column i belongs to
    // ownerColumns[i]. The row is owned when any non-empty owner value is reached under that
    // column's owner rule.
    for (std::size_t i = 0; i < ownership.ownerColumns.size() && ownership.ownerColumns[i]; ++i) {
        const QString value = row.value(qsizetype(i));
        const CircleRule *rule = ruleIn(kOwnerRules, role, ownership.ownerColumns[i]);
        if (rule && !value.isEmpty() && reaches(circle, rule->relations, value))
            return true;
    }
    return false;
}

std::optional<bool> ownsRows(SessionRole role, const Circle &circle, RowOwner owner,
                             const std::vector<qx::sql::ColumnValue> &values, RequestExecutor &executor)
{
    const OwnershipRule *rule = ownershipRule(owner);
    // A kind of row with no ownership rule, or a statement that names no key, is not checked and
    // passes.
    if (!rule)
        return true;
    QSet<QString> keys;
    for (const qx::sql::ColumnValue &value : values) {
        if (value.column == rule->keyColumn)
            keys.insert(QString::fromStdString(value.value));
    }
    if (keys.isEmpty())
        return true;
    const ExecResult owners = executor.run(QString::fromLatin1(rule->ownerQuery).arg(inList(keys.values())));
    // A failed owner lookup gives no value rather than false, so the caller can tell a failure
    // from a refusal.
    if (!owners.ok)
        return std::nullopt;
    // Every returned row must be owned; keys that match no row return nothing, so they add nothing
    // to check.
    for (const QStringList &row : owners.rows.toLists()) {
        if (!ownsRow(role, circle, *rule, row))
            return false;
    }
    return true;
}

void Members::insert(const QString &id)
{
    // Keeps m_ids sorted and unique: the id goes in at its sorted place only if it is not already
    // there.
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end() || *at != id)
        m_ids.insert(at, id);
}

void Members::insert(const QStringList &ids)
{
    // Appends, then sorts and drops duplicates in one pass, instead of placing each id one by one.
    m_ids += ids;
    std::sort(m_ids.begin(), m_ids.end());
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
}

bool Members::contains(const QString &id) const
{
    // Depends on m_ids staying sorted.
    return std::binary_search(m_ids.cbegin(), m_ids.cend(), id);
}

Members &Circle::operator[](Relation relation)
{
    return members[size_t(indexOf(relation))];
}

const Members &Circle::operator[](Relation relation) const
{
    return members[size_t(indexOf(relation))];
}

std::optional<qx::sql::ColumnValue> outsideCircle(SessionRole role, const Circle &circle,
                                                  const std::vector<qx::sql::ColumnValue> &values)
{
    for (const qx::sql::ColumnValue &value : values) {
        const CircleRule *rule = ruleIn(kRules, role, value.column);
        if (rule && !value.value.empty() && !reaches(circle, rule->relations, QString::fromStdString(value.value)))
            return value;
    }
    return std::nullopt;
}

std::optional<qint64> AgencySides::fill(Circle &circle, const Members &agencies, RequestExecutor &executor)
{
    // Members keep their ids sorted, so the same set of agencies always gives the same key.
    const QString key = agencies.ids().join(QLatin1Char(','));
    const qint64 now = QDeadlineTimer::current().deadline();
    auto side = m_sides.find(key);
    // A side older than m_keepMs on the monotonic clock is read again; a failed read leaves the
    // cached side as it was and returns no value.
    if (side == m_sides.end() || now - side->readAtMs > m_keepMs) {
        Circle read;
        if (!loadAgencySide(read, executor, agencies))
            return std::nullopt;
        side = m_sides.insert(key, Side{std::move(read), now});
    }
    // Only these three relations come from the cache; the caller's other relations are left as
    // they are.
    for (const Relation relation : {SoleAgency, AlliedAgencies, OwnRiders})
        circle[relation] = side->circle[relation];
    return side->readAtMs;
}

std::optional<LoadedCircle> loadCircle(const SessionIdentity &identity, RequestExecutor &executor, AgencySides &sides)
{
    LoadedCircle loaded{{}, 0};
    Circle &circle = loaded.circle;
    // Self always holds the login ID, so rules allowing Self pass the session's own ID even when
    // the lookups add nothing.
    circle[Self].insert(identity.loginId);
    const QString self = sqlLiteral(identity.loginId);
    bool ok = true;
    std::optional<qint64> sideReadAt;
    // A store's OwnAgency is the CATE of its C_COMPANY row, and the agency side is filled for
    // those IDs. Any other role adds to Self the COMID of each C_ENTERPRISE row whose CATE is the
    // login ID, fills the agency side for all of Self, then reads OwnStores from C_COMPANY. Each
    // assignment to sideReadAt feeds its has-value state into the &&, so a failed fill ends the
    // chain.
    if (identity.role == Store) {
        ok = lookup(executor, QStringLiteral("SELECT CATE FROM C_COMPANY WHERE COMID=%1").arg(self), circle[OwnAgency])
          && (sideReadAt = sides.fill(circle, circle[OwnAgency], executor));
    } else {
        // An administrator's row runs the agencies whose parent it is.
        ok = lookup(executor, QStringLiteral("SELECT COMID FROM C_ENTERPRISE WHERE CATE=%1").arg(self), circle[Self])
          && (sideReadAt = sides.fill(circle, circle[Self], executor))
          && lookup(executor, QStringLiteral("SELECT COMID FROM C_COMPANY WHERE CATE IN (%1)").arg(inList(circle[Self].ids())),
                    circle[OwnStores]);
    }
    if (!ok)
        return std::nullopt;
    // ok being true means the fill ran and succeeded, so sideReadAt holds a value; the time
    // returned is when the cached side was read, not the current time.
    loaded.readAtMs = *sideReadAt;
    return loaded;
}

} // namespace qx::mw
