#pragma once
// Whom a logged-in store or agency may name in its statements. A statement
// whose identity columns (COMID, STORE_ID, AGENCY_ID, D_CATE, RIDER_ID ...)
// compare with or write a value outside the session's circle is refused.
#include "allow_list.h"
#include "request_executor.h"
#include "session_token.h"

#include "servers/db/dialect/sql_shape.h"

#include <QHash>
#include <QString>
#include <QStringList>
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

// The IDs of one relation, kept sorted: a one-member relation (most of a
// store's) costs a list of one, not a hash table.
class Members {
public:
    void insert(const QString &id);
    void insert(const QStringList &ids);
    bool contains(const QString &id) const;
    bool isEmpty() const { return m_ids.isEmpty(); }
    const QStringList &ids() const { return m_ids; }

private:
    QStringList m_ids;
};

struct Circle {
    std::array<Members, kRelationCount> members; // by bit index of Relation
    Members &operator[](Relation relation);
    const Members &operator[](Relation relation) const;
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

// The part of a circle its agencies decide (their sole agency, their allies
// and the riders of both) is the same for every store of an agency: read
// once per set of agencies and shared by the circles (copies of a QSet share
// its data), so ten thousand stores' circles hold fifty agencies' riders.
// One per worker thread, like the circles.
class AgencySides {
public:
    explicit AgencySides(int keepMs) : m_keepMs(keepMs) {}
    // Fills the agency side of `circle`; the time (monotonic ms) the side
    // was read, or nullopt when a lookup failed.
    std::optional<qint64> fill(Circle &circle, const Members &agencies, RequestExecutor &executor);

private:
    struct Side {
        Circle circle;
        qint64 readAtMs;
    };
    QHash<QString, Side> m_sides; // by the agencies' IDs
    int m_keepMs;
};

struct LoadedCircle {
    Circle circle;
    qint64 readAtMs; // monotonic: when its oldest part was read
};

// Reads the circle of a session from the central database; nullopt when a
// lookup fails.
std::optional<LoadedCircle> loadCircle(const SessionIdentity &identity, RequestExecutor &executor, AgencySides &sides);

} // namespace qx::mw
