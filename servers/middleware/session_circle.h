#pragma once
// Whom a logged-in store or agency may name in its statements. A statement
// whose identity columns (COMID, STORE_ID, AGENCY_ID, D_CATE, RIDER_ID ...)
// compare with or write a value outside the session's circle is refused.
#include "allow_list.h"
#include "request_executor.h"
#include "session_token.h"

#include "servers/db/dialect/sql_shape.h"

#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace qx::mw {

enum Relation : unsigned {
    Self = 1,           // the login itself (an administrator: with the agencies it runs)
    OwnAgency = 2,      // a store's agency
    SoleAgency = 4,     // the parent above the agency
    AlliedAgencies = 8, // agencies grouped with the own agency
    OwnStores = 16,     // an agency's stores
    OwnRiders = 32,     // riders of the own and allied agencies
};
inline constexpr int kRelationCount = 6;

struct CircleRule {
    SessionRole role;
    const char *column;
    unsigned relations; // Relation bits
};

// The one table of who reaches what: identities a statement names.
std::span<const CircleRule> circleRules();
// Beside it, whose rows a session reaches through their owner's columns.
std::span<const CircleRule> ownerRules();

// How the owner of a row named by its key is found.
struct OwnershipRule {
    RowOwner owner;
    const char *keyColumn;  // the literal compared with this column is the key
    const char *ownerQuery; // %1: the keys, quoted; one row per key
    std::array<const char *, 3> ownerColumns; // what ownerQuery selects, in order
};
const OwnershipRule *ownershipRule(RowOwner owner);

struct Circle {
    std::array<QSet<QString>, kRelationCount> members; // by bit index of Relation
    QSet<QString> &operator[](Relation relation);
    const QSet<QString> &operator[](Relation relation) const;
};

// The first identity value the statement names outside the circle; empty
// values (a cleared rider) are outside nobody's circle.
std::optional<qx::sql::ColumnValue> outsideCircle(SessionRole role, const Circle &circle,
                                                  const std::vector<qx::sql::ColumnValue> &values);

// Whether every row the statement names by its `owner` key belongs to the
// session (a head office's through the agencies it runs); nullopt when the
// owners could not be read.
std::optional<bool> ownsRows(SessionRole role, const Circle &circle, RowOwner owner,
                             const std::vector<qx::sql::ColumnValue> &values, RequestExecutor &executor);

// 'value' with its quotes doubled, for the lookups the server runs itself.
QString sqlLiteral(const QString &value);

// Reads the circle of a session from the central database; nullopt when a
// lookup fails.
std::optional<Circle> loadCircle(const SessionIdentity &identity, RequestExecutor &executor);

} // namespace qx::mw
