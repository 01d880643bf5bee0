#pragma once
// The agency's load state: "1" smooth, "2" delayed, "3" overloaded. The
// agency program sets it; the store programs read it on every board tick.
#include "servers/web/access_guard.h"
#include "servers/web/reply.h"
#include "servers/web/web_db.h"

namespace qx::web {

// "/_delaychk.php": delayType, adm_id (an agency within the caller's reach).
Reply storeDelayState(WebDb &db, const Params &form, const SessionIdentity &who);
// "/delayData/delaychk_" + agency + ".html": the body is the state alone.
Reply delayStateOf(WebDb &db, const QString &agencyId);

} // namespace qx::web
