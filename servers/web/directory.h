#pragma once
// Looks up the agencies and stores that callers name. A caller that names
// nobody known changes nothing and sees nothing.
#include "servers/web/web_db.h"

#include <QString>
#include <optional>

namespace qx::web {

struct Party {
    QString id;   // COMID
    QString name; // COMNAME
    QString type; // CTYPE of an agency; "7" for a store
    QString agencyId; // CATE: a store's agency, an agency's parent
};

enum class LookupStatus { Found, Missing, Failed };

struct PartyLookup {
    LookupStatus status = LookupStatus::Failed;
    Party party;
    QString error; // database message when Failed
};

PartyLookup findAgency(WebDb &db, const QString &id);
PartyLookup findStore(WebDb &db, const QString &id);

} // namespace qx::web
