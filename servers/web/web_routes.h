#pragma once
// Which page or service answers a request: the server's routes, each with
// the session check it needs. Runs on the worker threads; the pages may
// wait on the database.
#include "servers/middleware/session_token.h"
#include "servers/web/access_guard.h"
#include "servers/web/http_request.h"

#include <QHash>
#include <functional>
#include <optional>

namespace qx::web {

class AddressBook;
class UpdateArea;

class WebRoutes {
public:
    // `geoApiKey` is the key the postcode, map and geocoding callers may
    // send instead of a session.
    WebRoutes(WebDb &db, AddressBook &addresses, UpdateArea &updates, const mw::SessionTokens &tokens, QString geoApiKey);

    HttpAnswer answer(const HttpRequest &request) const;

private:
    using Handler = std::function<Reply(const HttpRequest &)>;
    using GuardedHandler = std::function<Reply(const HttpRequest &, const SessionIdentity &)>;

    void add(const char *method, const QString &path, Handler handler);
    Handler guarded(GuardedHandler handler) const;
    Handler keyOrSession(Handler handler) const;
    std::optional<SessionIdentity> callerOf(const HttpRequest &request) const;
    Reply scorecard(const HttpRequest &request, const SessionIdentity &who) const;
    HttpAnswer updateFile(const QString &relative) const;

    void routeOrders();
    void routePages();
    void routeHealth();

    WebDb &m_db;
    AddressBook &m_addresses;
    UpdateArea &m_updates;
    const mw::SessionTokens &m_tokens;
    const QString m_geoApiKey;
    QHash<QString, Handler> m_routes; // by "METHOD path"
};

} // namespace qx::web
