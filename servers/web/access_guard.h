#pragma once
// Who may call what on the web server. The programs send the session token
// the middleware answered to their login, as the header "X-QX-Session" or
// the form field "session_token"; the web server shares the middleware's
// key and checks it like the middleware does. A desk then reaches only its
// own data: a store itself (and reads its agency's); an agency itself, the
// agencies it runs as their parent, and the stores of those agencies.
#include "core/web_poster.h"
#include "servers/middleware/session_token.h"
#include "servers/web/directory.h"
#include "servers/web/reply.h"
#include "servers/web/web_db.h"

#include <optional>

namespace qx::web {

using mw::SessionIdentity;
using mw::SessionRole;

inline constexpr const char *kSessionHeader = WebPoster::SessionHeader;
inline constexpr char kSessionField[] = "session_token";

// 401 for a request without a valid session token; nothing changed.
Reply loginRequired();
// 403 for a desk that names data outside its reach, and its text.
Reply outsideReach();
QString outsideReachText();

// The token of a request: the header, else the form or query field.
QString sessionTokenOf(const QString &header, const Params &params);

// Whether the desk may read the data of `party`.
bool reaches(WebDb &db, const SessionIdentity &who, const Party &party);
// Whether it may change them: an agency what it reaches, a store only its
// own data (it reads its agency's notices but changes nothing of its agency).
bool mayChange(WebDb &db, const SessionIdentity &who, const Party &party);
// The same for the agency an order belongs to.
bool mayChangeAgency(WebDb &db, const SessionIdentity &who, const QString &agencyId);

} // namespace qx::web
