/*
 * Builds the server in dependency order in start(). Tables are ensured first, then the database
 * threads are opened, then the address book, update area, token verifier and routes are built on
 * them, and finally the transport, which gets a callback into the routes. Impl owns every part
 * through a unique_ptr. WebRoutes holds references into those parts, so release() destroys the
 * transport before the routes, and the routes before the address book and database. The destructor
 * calls stop() too; a second stop() only resets pointers that are already empty.
 */
#include "servers/web/web_server.h"

#include "servers/web/address_book.h"
#include "servers/web/http_transport.h"
#include "servers/web/update_area.h"
#include "servers/web/web_db.h"
#include "servers/web/web_routes.h"
#include "servers/web/web_tables.h"

#include <QRandomGenerator>
#include <cstdio>

namespace qx::web {

namespace {

void writeStandardError(const QString &line)
{
    // The line is converted to the locale's encoding and flushed at once, so each line reaches
    // standard error even when the stream is buffered.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Without the middleware's key a random one: no token verifies, so every
// request that needs a login is refused rather than accepted unchecked.
QByteArray tokenKeyOf(const WebConfig &config, const WebServer::LogSink &log)
{
    if (!config.sessionKey.isEmpty())
        return config.sessionKey;
    log(QStringLiteral("no session key configured (--config with security/session_key): "
                       "requests that need a login are refused"));
    // 32 bytes from the system generator. The key is made fresh on each start and is never logged.
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

} // namespace

struct WebServer::Impl {
    WebConfig config;
    LogSink log;
    std::unique_ptr<WebDb> db;
    std::unique_ptr<AddressBook> addresses;
    std::unique_ptr<UpdateArea> updates;
    std::unique_ptr<mw::SessionTokens> tokens;
    std::unique_ptr<WebRoutes> routes;
    std::unique_ptr<HttpTransport> transport;

    void release()
    {
        transport.reset();
        routes.reset();
        addresses.reset();
        db.reset();
    }
};

WebServer::WebServer(WebConfig config, LogSink log) : d(std::make_unique<Impl>())
{
    d->config = std::move(config);
    // An empty sink is replaced by writeStandardError, so d->log is always callable.
    d->log = log ? std::move(log) : LogSink(writeStandardError);
}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(QString *error)
{
    if (!ensureWebTables(d->config.database, error))
        return false;
    d->db = WebDb::open(d->config.database, d->config.databaseConnections, error);
    if (!d->db)
        return false;
    d->addresses = std::make_unique<AddressBook>(*d->db);
    d->updates = std::make_unique<UpdateArea>(d->config.updateFolder);
    d->tokens = std::make_unique<mw::SessionTokens>(tokenKeyOf(d->config, d->log), 0);
    d->routes = std::make_unique<WebRoutes>(*d->db, *d->addresses, *d->updates, *d->tokens, d->config.geoApiKey);
    d->transport = std::make_unique<HttpTransport>(
        d->config, [routes = d->routes.get()](const HttpRequest &request) { return routes->answer(request); }, d->log);
    if (!d->transport->listen(error)) {
        // Nothing is listening yet, so release() alone undoes the partial start, and port() then
        // returns 0.
        d->release();
        return false;
    }
    d->log(QStringLiteral("listening on %1:%2%3")
               .arg(d->config.host, QString::number(d->transport->port()),
                    d->config.tlsCertificateFile.isEmpty() ? QString() : QStringLiteral(" (HTTPS)")));
    return true;
}

quint16 WebServer::port() const
{
    // 0 before start() and after stop().
    return d->transport ? d->transport->port() : 0;
}

void WebServer::stop()
{
    // The transport is stopped before release() destroys the routes and database its requests may
    // still be using.
    if (d->transport)
        d->transport->stop();
    d->release();
}

} // namespace qx::web
