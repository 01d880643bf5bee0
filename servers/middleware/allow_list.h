#pragma once
// The statement shapes the programs send, by fingerprint (see
// qx::sql::shapeOf), generated at build time from the statement corpus and
// allowlist/extra_statements.sql.
#include <QByteArray>
#include <QHash>
#include <span>
#include <string_view>

namespace qx::mw {

enum class ShapeAccess {
    BeforeLogin, // runs without a session (start-up)
    StoreLogin,  // the store program's login: answers a session token
    AgencyLogin, // the agency program's login: answers a session token
    Session,     // needs the session token of a login
    StoreList,   // as Session; the agency's store list, answered with launch tokens for its stores
};

struct AllowedShape {
    const char *fingerprint;
    ShapeAccess access;
    const char *name; // where the statement comes from
};

std::span<const AllowedShape> builtInAllowList();

class AllowList {
public:
    explicit AllowList(std::span<const AllowedShape> shapes = builtInAllowList());
    const AllowedShape *find(std::string_view fingerprint) const;
    qsizetype size() const { return m_byFingerprint.size(); }

private:
    QHash<QByteArray, const AllowedShape *> m_byFingerprint;
};

} // namespace qx::mw
