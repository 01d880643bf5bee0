/*
 * Decides whether a session may read or change a party's data. reaches splits on role: an agency
 * session goes through agencyReaches, and every other role goes through storeReaches. Both compare
 * the login with party IDs and parent-agency fields, looking an agency or store up in the database
 * where needed. mayChange narrows a store session to its own type "7" party.
 */
#include "servers/web/access_guard.h"

namespace qx::web {

Reply loginRequired()
{
    return Reply::text(401, QStringLiteral("로그인 정보가 없거나 만료되었습니다. 프로그램을 다시 실행하세요."));
}

QString outsideReachText()
{
    return QStringLiteral("다른 업체의 정보는 조회하거나 변경할 수 없습니다.");
}

Reply outsideReach()
{
    return Reply::text(403, outsideReachText());
}

QString sessionTokenOf(const QString &header, const Params &params)
{
    // The header wins; the parameter is read only when the header is empty.
    return header.isEmpty() ? params.value(QLatin1String(kSessionField)) : header;
}

namespace {

// An agency the login runs: itself, or one whose parent it is.
bool runsAgency(const QString &login, const Party &agency)
{
    return agency.id == login || agency.agencyId == login;
}

bool agencyReaches(WebDb &db, const QString &login, const Party &party)
{
    if (party.type != QLatin1String("7"))
        return runsAgency(login, party);
    // Otherwise the party's agency is looked up: for login P, a party whose agencyId is A, and A
    // whose agencyId is P, runsAgency(P, A) holds.
    if (party.agencyId == login)
        return true;
    const PartyLookup agency = findAgency(db, party.agencyId);
    return agency.status == LookupStatus::Found && runsAgency(login, agency.party);
}

bool storeReaches(WebDb &db, const QString &login, const Party &party)
{
    if (party.type == QLatin1String("7"))
        return party.id == login;
    const PartyLookup self = findStore(db, login);
    // A store login that cannot be found reaches only the type "7" party with its own ID.
    return self.status == LookupStatus::Found && self.party.agencyId == party.id;
}

} // namespace

bool reaches(WebDb &db, const SessionIdentity &who, const Party &party)
{
    // A party without an ID is never reached, whatever the role.
    if (party.id.isEmpty())
        return false;
    return who.role == SessionRole::Agency ? agencyReaches(db, who.loginId, party) : storeReaches(db, who.loginId, party);
}

bool mayChange(WebDb &db, const SessionIdentity &who, const Party &party)
{
    if (who.role == SessionRole::Store)
        return party.type == QLatin1String("7") && party.id == who.loginId;
    return reaches(db, who, party);
}

bool mayChangeAgency(WebDb &db, const SessionIdentity &who, const QString &agencyId)
{
    // An agency ID that is not found is refused before any role check.
    const PartyLookup agency = findAgency(db, agencyId);
    return agency.status == LookupStatus::Found && mayChange(db, who, agency.party);
}

} // namespace qx::web
