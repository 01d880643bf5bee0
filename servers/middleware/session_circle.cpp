#include "session_circle.h"

#include <QStringList>
#include <bit>

namespace qx::mw {
namespace {

using enum SessionRole;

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
    {Agency, "AGENCY_ID", Self | AlliedAgencies},
    {Agency, "SOLE_AGENCY_ID", Self | SoleAgency},
    {Agency, "DRIVER_AGENCY_ID", Self | AlliedAgencies},
    {Agency, "D_CATE", Self | AlliedAgencies},
    {Agency, "G_USERID", Self | AlliedAgencies},
    {Agency, "RIDER_ID", OwnRiders},
};

int indexOf(Relation relation)
{
    return std::countr_zero(unsigned(relation));
}

const CircleRule *ruleFor(SessionRole role, const std::string &column)
{
    for (const CircleRule &rule : kRules) {
        if (rule.role == role && column == rule.column)
            return &rule;
    }
    return nullptr;
}

bool reaches(const Circle &circle, unsigned relations, const QString &value)
{
    for (int i = 0; i < kRelationCount; ++i) {
        if ((relations & (1u << i)) && circle.members[size_t(i)].contains(value))
            return true;
    }
    return false;
}

QString inList(const QSet<QString> &values)
{
    QStringList items;
    for (const QString &value : values)
        items << sqlLiteral(value);
    return items.isEmpty() ? QStringLiteral("''") : items.join(QLatin1Char(','));
}

// The first column of every row of a lookup; false when it failed.
bool lookup(RequestExecutor &executor, const QString &sql, QSet<QString> &into)
{
    const ExecResult result = executor.run(sql);
    if (!result.ok)
        return false;
    for (const QStringList &row : result.rows)
        into.insert(row.value(0));
    into.remove(QString());
    return true;
}

bool loadAgencySide(Circle &circle, RequestExecutor &executor, const QSet<QString> &agencies)
{
    const QString among = inList(agencies);
    return lookup(executor, QStringLiteral("SELECT CATE FROM C_ENTERPRISE WHERE COMID IN (%1)").arg(among), circle[SoleAgency])
        && lookup(executor, QStringLiteral("SELECT G_USERID FROM C_ENTERPRISE_GROUP WHERE G_TIME IN "
                                           "(SELECT G_TIME FROM C_ENTERPRISE_GROUP WHERE G_USERID IN (%1))").arg(among),
                  circle[AlliedAgencies])
        && lookup(executor, QStringLiteral("SELECT D_ID FROM C_DRIVER WHERE D_CATE IN (%1)")
                                .arg(inList(agencies + circle[AlliedAgencies])),
                  circle[OwnRiders]);
}

} // namespace

QString sqlLiteral(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

std::span<const CircleRule> circleRules()
{
    return kRules;
}

QSet<QString> &Circle::operator[](Relation relation)
{
    return members[size_t(indexOf(relation))];
}

const QSet<QString> &Circle::operator[](Relation relation) const
{
    return members[size_t(indexOf(relation))];
}

std::optional<qx::sql::ColumnValue> outsideCircle(SessionRole role, const Circle &circle,
                                                  const std::vector<qx::sql::ColumnValue> &values)
{
    for (const qx::sql::ColumnValue &value : values) {
        const CircleRule *rule = ruleFor(role, value.column);
        if (rule && !value.value.empty() && !reaches(circle, rule->relations, QString::fromStdString(value.value)))
            return value;
    }
    return std::nullopt;
}

std::optional<Circle> loadCircle(const SessionIdentity &identity, RequestExecutor &executor)
{
    Circle circle;
    circle[Self].insert(identity.loginId);
    const QString self = sqlLiteral(identity.loginId);
    bool ok = true;
    if (identity.role == Store) {
        ok = lookup(executor, QStringLiteral("SELECT CATE FROM C_COMPANY WHERE COMID=%1").arg(self), circle[OwnAgency])
          && loadAgencySide(circle, executor, circle[OwnAgency]);
    } else {
        // An administrator's row runs the agencies whose parent it is.
        ok = lookup(executor, QStringLiteral("SELECT COMID FROM C_ENTERPRISE WHERE CATE=%1").arg(self), circle[Self])
          && loadAgencySide(circle, executor, circle[Self])
          && lookup(executor, QStringLiteral("SELECT COMID FROM C_COMPANY WHERE CATE IN (%1)").arg(inList(circle[Self])),
                    circle[OwnStores]);
    }
    if (!ok)
        return std::nullopt;
    return circle;
}

} // namespace qx::mw
