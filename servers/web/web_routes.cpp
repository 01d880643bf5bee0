/*
 * Maps each request to a handler. The constructor fills a hash keyed by "METHOD path", and
 * answer() tries an exact key first, then the delay-state page pattern, then files under the
 * updater prefix, and finally a 404 page. Most handlers are wrapped by guarded(), which needs a
 * verified session token and passes the caller's identity on, or by keyOrSession(), which also
 * accepts the geocoding key. A few routes have no wrapper. add() is called only from the
 * constructor's route* steps, so after construction the hash is only read and the const answer()
 * can run on many worker threads at once.
 */
#include "servers/web/web_routes.h"

#include "servers/db/korean_time.h"
#include "servers/web/address_book.h"
#include "servers/web/address_pages.h"
#include "servers/web/delay_state.h"
#include "servers/web/geocoding.h"
#include "servers/web/html.h"
#include "servers/web/management_pages.h"
#include "servers/web/order_services.h"
#include "servers/web/scorecard_page.h"
#include "servers/web/update_area.h"

#include <QDateTime>
#include <QRegularExpression>

namespace qx::web {

namespace {

const QString kUpdatePrefix = QStringLiteral("/app/Updater/ADM/");

// Keys match exactly. "GET /a" and "POST /a" are separate entries, and any difference in the path
// text gives a different key.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

// The agency's load state, read by GET and by an empty POST.
const QRegularExpression &delayStatePage()
{
    // The anchored pattern must cover the whole path. Capture 1 is everything between "delaychk_"
    // and ".html", so "/delayData/delaychk_A12.html" yields "A12". The static local is built once,
    // on first use.
    static const QRegularExpression page(QRegularExpression::anchoredPattern(QStringLiteral(R"(/delayData/delaychk_(.+)\.html)")));
    return page;
}

Reply missingFile()
{
    return Reply::text(404, QStringLiteral("파일이 없습니다."));
}

} // namespace

WebRoutes::WebRoutes(WebDb &db, AddressBook &addresses, UpdateArea &updates, const mw::SessionTokens &tokens,
                     QString geoApiKey)
    : m_db(db), m_addresses(addresses), m_updates(updates), m_tokens(tokens), m_geoApiKey(std::move(geoApiKey))
{
    // QHash::insert replaces an existing key, so if two steps register the same method and path,
    // the later one wins.
    routeOrders();
    routePages();
    routeHealth();
}

HttpAnswer WebRoutes::answer(const HttpRequest &request) const
{
    // HEAD is answered as GET; the transport leaves the body out.
    const QByteArray method = request.method == "HEAD" ? QByteArrayLiteral("GET") : request.method;
    // Exact routes come before the pattern and prefix checks, so a registered path always shadows
    // those fallbacks.
    const auto route = m_routes.constFind(routeKey(method, request.path));
    if (route != m_routes.cend())
        return {(*route)(request)};
    // Reached only when no exact route matched. A HEAD request has already become GET here.
    if (method == "GET" || method == "POST") {
        const QRegularExpressionMatch delayState = delayStatePage().match(request.path);
        if (delayState.hasMatch())
            return {delayStateOf(m_db, delayState.captured(1))};
    }
    // mid() strips the prefix, so "/app/Updater/ADM/x/y.exe" looks up "x/y.exe".
    if (method == "GET" && request.path.startsWith(kUpdatePrefix))
        return updateFile(request.path.mid(kUpdatePrefix.size()));
    return {messagePage(404, QStringLiteral("오류"), QStringLiteral("없는 페이지입니다."))};
}

void WebRoutes::add(const char *method, const QString &path, Handler handler)
{
    m_routes.insert(routeKey(method, path), std::move(handler));
}

std::optional<SessionIdentity> WebRoutes::callerOf(const HttpRequest &request) const
{
    // An empty token is refused without calling verify. verify is given the current wall-clock
    // seconds, so expiry is judged against the server's clock.
    const QString token = sessionTokenOf(request.sessionHeader, request.params);
    return token.isEmpty() ? std::nullopt : m_tokens.verify(token, QDateTime::currentSecsSinceEpoch());
}

// Every route that changes data or shows a party's data goes through here:
// without a valid session token it answers 401 and does nothing.
WebRoutes::Handler WebRoutes::guarded(GuardedHandler handler) const
{
    // The lambda captures this, so the routes object must outlive every handler it hands out.
    return [this, handler](const HttpRequest &request) {
        const std::optional<SessionIdentity> who = callerOf(request);
        return who ? handler(request, *who) : loginRequired();
    };
}

// The address pages serve the geocoding key's holders and the programs' sessions.
WebRoutes::Handler WebRoutes::keyOrSession(Handler handler) const
{
    return [this, handler](const HttpRequest &request) {
        // The key is checked first. callerOf, and with it token verification, runs only when the
        // key does not match.
        const bool keyed = geocodingKeyMatches(request.params.value(QStringLiteral("apikey")), m_geoApiKey);
        return keyed || callerOf(request) ? handler(request) : loginRequired();
    };
}

void WebRoutes::routeOrders()
{
    add("POST", QStringLiteral("/orders_query.php"),
        guarded([this](const HttpRequest &r, const SessionIdentity &who) { return completeOrder(m_db, r.params, who); }));
    add("POST", QStringLiteral("/orders_query_cancel.php"), guarded([this](const HttpRequest &r, const SessionIdentity &who) {
            return cancelFinishedOrder(m_db, r.params, who);
        }));
    add("POST", QStringLiteral("/orders_query_state.php"), guarded([this](const HttpRequest &r, const SessionIdentity &who) {
            return changeWaitingOrderState(m_db, r.params, who);
        }));
    // The rider side checks its calls by itself; the post only wakes it.
    add("POST", QStringLiteral("/_callchk.php"), [](const HttpRequest &) { return Reply::text(200, QStringLiteral("OK")); });
    add("POST", QStringLiteral("/_delaychk.php"),
        guarded([this](const HttpRequest &r, const SessionIdentity &who) { return storeDelayState(m_db, r.params, who); }));
}

void WebRoutes::routePages()
{
    // Each path is captured by value so the shared handler knows which page to build. The Korean
    // date is read on every request, not at registration.
    for (const QString &path : managementPagePaths())
        add("GET", path, guarded([this, path](const HttpRequest &r, const SessionIdentity &who) {
                return managementPage(m_db, path, r.params, db::koreanNow().date(), who);
            }));
    for (const QString &path : managementFormPaths())
        add("POST", path, guarded([this, path](const HttpRequest &r, const SessionIdentity &who) {
                return managementForm(m_db, path, r.params, who);
            }));
    for (const QString &path : {QStringLiteral("/pos/daumzipcode.php"), QStringLiteral("/pos/daumzipcode_delivery.php")})
        add("GET", path, keyOrSession([this, path](const HttpRequest &r) { return postcodePage(m_addresses, path, r.params); }));
    add("GET", QString::fromLatin1(kScorecardPath),
        guarded([this](const HttpRequest &r, const SessionIdentity &who) { return scorecard(r, who); }));
    add("GET", QStringLiteral("/map/map_app.html"),
        keyOrSession([this](const HttpRequest &r) { return mapPage(m_addresses, r.params); }));
    // No wrapper here: geocodeAddress receives the key itself along with the request parameters.
    add("GET", QStringLiteral("/local/geo/addr2coord"),
        [this](const HttpRequest &r) { return geocodeAddress(m_addresses, m_geoApiKey, r.params); });
}

// An agency's scorecard: only for a desk that reaches that agency.
Reply WebRoutes::scorecard(const HttpRequest &request, const SessionIdentity &who) const
{
    // With adm_id empty or blank, the reach check below is skipped.
    const QString agencyId = request.params.value(QStringLiteral("adm_id")).trimmed();
    // Fail closed: an agency that cannot be found or read is nobody's to see.
    if (!agencyId.isEmpty()) {
        const PartyLookup agency = findAgency(m_db, agencyId);
        // Refused when the lookup status is anything but Found, when the session role is not
        // Agency, or when reaches() is false. reaches() runs only once the first two conditions
        // pass.
        if (agency.status != LookupStatus::Found || who.role != SessionRole::Agency || !reaches(m_db, who, agency.party))
            return outsideReach();
    }
    return scorecardPage(m_db, request.params, db::koreanNow().date());
}

HttpAnswer WebRoutes::updateFile(const QString &relative) const
{
    // The manifest is matched by name before resolve() and served from UpdateArea's
    // servedManifest().
    if (relative == QLatin1String(kManifestName))
        return {Reply::xml(200, m_updates.servedManifest())};
    const UpdateArea::Lookup file = m_updates.resolve(relative);
    if (file.found == UpdateArea::Found::Refused)
        return {Reply::text(403, QStringLiteral("허용되지 않는 경로입니다."))};
    if (file.found == UpdateArea::Found::Missing)
        return {missingFile()};
    // A found file is answered with its absolutePath and size carried beside missingFile() as the
    // reply.
    return {missingFile(), file.absolutePath, file.size};
}

// For load balancers and monitoring: 200 while the database answers.
void WebRoutes::routeHealth()
{
    add("GET", QStringLiteral("/healthz"), [this](const HttpRequest &) {
        // Each probe runs SELECT 1 through WebDb::run, so it waits its turn on a database thread.
        // A result that is not ok gives 503.
        return m_db.run(QStringLiteral("SELECT 1")).ok ? Reply::text(200, QStringLiteral("ok"))
                                                       : Reply::text(503, QStringLiteral("database unavailable"));
    });
}

} // namespace qx::web
