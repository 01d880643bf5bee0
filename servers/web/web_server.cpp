#include "servers/web/web_server.h"

#include "servers/db/korean_time.h"
#include "servers/web/access_guard.h"
#include "servers/web/address_book.h"
#include "servers/web/address_pages.h"
#include "servers/web/connection_deadline.h"
#include "servers/web/delay_state.h"
#include "servers/web/geocoding.h"
#include "servers/web/html.h"
#include "servers/web/management_pages.h"
#include "servers/web/scorecard_page.h"
#include "servers/web/order_services.h"
#include "servers/web/update_area.h"
#include "servers/web/web_db.h"
#include "servers/web/web_tables.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace qx::web {

namespace {

constexpr size_t kMaxBody = 64 * 1024; // forms are a few fields
const char kUpdatePrefix[] = "/app/Updater/ADM/";

Params paramsOf(const httplib::Request &req)
{
    Params out;
    for (const auto &[key, value] : req.params) {
        const QString k = QString::fromStdString(key);
        if (!out.contains(k))
            out.insert(k, QString::fromStdString(value));
    }
    return out;
}

// Set when routing starts; the logger runs on the same worker thread.
thread_local QElapsedTimer requestTimer;
thread_local QString requestLogDetail;

void send(httplib::Response &res, const Reply &reply)
{
    requestLogDetail = reply.logDetail;
    res.status = reply.status;
    if (!reply.location.isEmpty())
        res.set_header("Location", reply.location.toStdString());
    res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

void writeStandardError(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A peer's text in a log line: control characters escaped, length cut.
QString loggable(const std::string &text)
{
    constexpr int kMaxLogged = 300;
    QString out;
    for (const QChar c : QString::fromStdString(text).left(kMaxLogged))
        out += c.isPrint() ? QString(c) : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return out;
}

// The connections on a fixed set of threads; when `maxQueued` already
// wait, the accepting thread waits for room, so the rest wait in the
// kernel's listen backlog and not in this process.
class BoundedPool final : public httplib::TaskQueue {
public:
    BoundedPool(int threads, int maxQueued) : m_maxQueued(size_t(maxQueued))
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_jobs.size() < m_maxQueued || m_stopping; });
        m_jobs.push_back(std::move(fn));
        m_wake.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_room.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_room.notify_one();
            }
            job();
        }
    }

    const size_t m_maxQueued;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_room;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
};

// Without the middleware's key a random one: no token verifies, so every
// request that needs a login is refused rather than accepted unchecked.
QByteArray tokenKeyOf(const WebConfig &config, const WebServer::LogSink &log)
{
    if (!config.sessionKey.isEmpty())
        return config.sessionKey;
    log(QStringLiteral("no session key configured (--config with security/session_key): "
                       "requests that need a login are refused"));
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
    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<ConnectionDeadline> deadline;
    std::thread listener;
    quint16 boundPort = 0;

    httplib::Server &http() { return *server; }

    // HTTPS only when both files are given; a certificate that does not
    // load stops the start rather than falling back to plain HTTP.
    bool createServer(QString *error)
    {
        if (config.tlsCertificateFile.isEmpty()) {
            server = std::make_unique<httplib::Server>();
            return true;
        }
        server = std::make_unique<httplib::SSLServer>(config.tlsCertificateFile.toLocal8Bit().constData(),
                                                      config.tlsKeyFile.toLocal8Bit().constData());
        if (server->is_valid())
            return true;
        if (error)
            *error = QStringLiteral("cannot load the TLS certificate %1 or its key %2")
                         .arg(config.tlsCertificateFile, config.tlsKeyFile);
        server.reset();
        return false;
    }

    using Handler = std::function<Reply(const httplib::Request &)>;

    using GuardedHandler = std::function<Reply(const httplib::Request &, const SessionIdentity &)>;

    httplib::Server::Handler wrap(Handler handler)
    {
        return [handler](const httplib::Request &req, httplib::Response &res) { send(res, handler(req)); };
    }

    std::optional<SessionIdentity> callerOf(const httplib::Request &req) const
    {
        const QString token = sessionTokenOf(QString::fromStdString(req.get_header_value(kSessionHeader)), paramsOf(req));
        return token.isEmpty() ? std::nullopt : tokens->verify(token, QDateTime::currentSecsSinceEpoch());
    }

    // Every route that changes data or shows a party's data goes through
    // here: without a valid session token it answers 401 and does nothing.
    httplib::Server::Handler guarded(GuardedHandler handler)
    {
        return wrap([this, handler](const httplib::Request &req) {
            const std::optional<SessionIdentity> who = callerOf(req);
            return who ? handler(req, *who) : loginRequired();
        });
    }

    // The address pages serve the geocoding key's holders and the programs' sessions.
    httplib::Server::Handler keyOrSession(Handler handler)
    {
        return wrap([this, handler](const httplib::Request &req) {
            const bool keyed = geocodingKeyMatches(paramsOf(req).value(QStringLiteral("apikey")), config.geoApiKey);
            return keyed || callerOf(req) ? handler(req) : loginRequired();
        });
    }

    void routeOrders()
    {
        http().Post("/orders_query.php",
                  guarded([this](const auto &req, const auto &who) { return completeOrder(*db, paramsOf(req), who); }));
        http().Post("/orders_query_cancel.php", guarded([this](const auto &req, const auto &who) {
                      return cancelFinishedOrder(*db, paramsOf(req), who);
                  }));
        http().Post("/orders_query_state.php", guarded([this](const auto &req, const auto &who) {
                      return changeWaitingOrderState(*db, paramsOf(req), who);
                  }));
        // The rider side checks its calls by itself; the post only wakes it.
        http().Post("/_callchk.php", wrap([](const auto &) { return Reply::text(200, QStringLiteral("OK")); }));
    }

    void routeDelayState()
    {
        http().Post("/_delaychk.php",
                  guarded([this](const auto &req, const auto &who) { return storeDelayState(*db, paramsOf(req), who); }));
        const auto readState = wrap([this](const auto &req) {
            return delayStateOf(*db, QString::fromStdString(req.matches[1].str()));
        });
        http().Post(R"(/delayData/delaychk_(.+)\.html)", readState);
        http().Get(R"(/delayData/delaychk_(.+)\.html)", readState);
    }

    void routePages()
    {
        for (const QString &path : managementPagePaths())
            http().Get(path.toStdString(), guarded([this, path](const auto &req, const auto &who) {
                return managementPage(*db, path, paramsOf(req), db::koreanNow().date(), who);
            }));
        for (const QString &path : managementFormPaths())
            http().Post(path.toStdString(), guarded([this, path](const auto &req, const auto &who) {
                return managementForm(*db, path, paramsOf(req), who);
            }));
        for (const char *path : {"/pos/daumzipcode.php", "/pos/daumzipcode_delivery.php"}) {
            const QString p = QString::fromLatin1(path);
            http().Get(path, keyOrSession([this, p](const auto &req) { return postcodePage(*addresses, p, paramsOf(req)); }));
        }
        // An agency's scorecard: only for a desk that reaches that agency.
        http().Get(kScorecardPath, guarded([this](const auto &req, const auto &who) {
            const Params query = paramsOf(req);
            const QString agencyId = query.value(QStringLiteral("adm_id")).trimmed();
            // Fail closed: an agency that cannot be found or read is nobody's to see.
            if (!agencyId.isEmpty()) {
                const PartyLookup agency = findAgency(*db, agencyId);
                if (agency.status != LookupStatus::Found || who.role != SessionRole::Agency || !reaches(*db, who, agency.party))
                    return outsideReach();
            }
            return scorecardPage(*db, query, db::koreanNow().date());
        }));
        http().Get("/map/map_app.html", keyOrSession([this](const auto &req) { return mapPage(*addresses, paramsOf(req)); }));
        http().Get("/local/geo/addr2coord", wrap([this](const auto &req) {
            return geocodeAddress(*addresses, config.geoApiKey, paramsOf(req));
        }));
    }

    void routeUpdates()
    {
        http().Get(std::string(kUpdatePrefix) + "(.*)", [this](const httplib::Request &req, httplib::Response &res) {
            const QString relative = QString::fromStdString(req.matches[1].str());
            if (relative == QLatin1String(kManifestName))
                return send(res, Reply::xml(200, updates->servedManifest()));
            const UpdateArea::Lookup file = updates->resolve(relative);
            if (file.found == UpdateArea::Found::Refused)
                return send(res, Reply::text(403, QStringLiteral("허용되지 않는 경로입니다.")));
            if (file.found == UpdateArea::Found::Missing)
                return send(res, Reply::text(404, QStringLiteral("파일이 없습니다.")));
            serveFile(res, file);
        });
    }

    // Streams the file; HEAD gets the length without the body.
    static void serveFile(httplib::Response &res, const UpdateArea::Lookup &file)
    {
        std::shared_ptr<std::FILE> f(std::fopen(file.absolutePath.toLocal8Bit().constData(), "rb"),
                                     [](std::FILE *open) { if (open) std::fclose(open); });
        if (!f)
            return send(res, Reply::text(404, QStringLiteral("파일이 없습니다.")));
        res.set_content_provider(size_t(file.size), "application/octet-stream",
                                 [f](size_t offset, size_t length, httplib::DataSink &sink) {
                                     std::vector<char> buffer(std::min<size_t>(length, 64 * 1024));
                                     if (std::fseek(f.get(), long(offset), SEEK_SET) != 0)
                                         return false;
                                     const size_t got = std::fread(buffer.data(), 1, buffer.size(), f.get());
                                     return got > 0 && sink.write(buffer.data(), got);
                                 });
    }

    // For load balancers and monitoring: 200 while the database answers.
    void routeHealth()
    {
        http().Get("/healthz", wrap([this](const auto &) {
            return db->run(QStringLiteral("SELECT 1")).ok ? Reply::text(200, QStringLiteral("ok"))
                                                          : Reply::text(503, QStringLiteral("database unavailable"));
        }));
    }

    void routeAll()
    {
        http().set_payload_max_length(kMaxBody);
        http().new_task_queue = [this] { return new BoundedPool(config.threads, config.maxQueuedRequests); };
        const auto timeout = std::chrono::milliseconds(config.requestTimeoutMs);
        http().set_read_timeout(timeout);
        http().set_write_timeout(timeout);
        http().set_keep_alive_timeout(std::max<time_t>(1, config.requestTimeoutMs / 1000));
        // One request per connection, so the connection deadline is the request's.
        http().set_keep_alive_max_count(1);
        http().set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
            requestTimer.start();
            requestLogDetail.clear();
            if (servers::networkAllows(config.allowedNetworks, QHostAddress(QString::fromStdString(req.remote_addr))))
                return httplib::Server::HandlerResponse::Unhandled;
            send(res, Reply::text(403, QStringLiteral("허용되지 않은 네트워크입니다.")));
            return httplib::Server::HandlerResponse::Handled;
        });
        http().set_logger([this](const httplib::Request &req, const httplib::Response &res) {
            log(QStringLiteral("%1 %2 %3 %4 %5 %6 ms")
                    .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), loggable(req.remote_addr),
                         loggable(req.method), loggable(req.path), QString::number(res.status),
                         QString::number(requestTimer.isValid() ? requestTimer.elapsed() : 0))
                + (requestLogDetail.isEmpty() ? QString() : QStringLiteral(": ") + loggable(requestLogDetail.toStdString())));
        });
        http().set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            send(res, Reply::text(500, QStringLiteral("서버 오류")));
        });
        http().set_error_handler([](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty())
                send(res, messagePage(res.status, QStringLiteral("오류"),
                                      res.status == 404 ? QStringLiteral("없는 페이지입니다.")
                                                        : QStringLiteral("요청을 처리할 수 없습니다.")));
        });
        routeOrders();
        routeDelayState();
        routePages();
        routeUpdates();
        routeHealth();
    }
};

WebServer::WebServer(WebConfig config, LogSink log) : d(std::make_unique<Impl>())
{
    d->config = std::move(config);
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
    if (!d->db || !d->createServer(error)) {
        d->db.reset();
        return false;
    }
    d->addresses = std::make_unique<AddressBook>(*d->db);
    d->updates = std::make_unique<UpdateArea>(d->config.updateFolder);
    d->tokens = std::make_unique<mw::SessionTokens>(tokenKeyOf(d->config, d->log), 0);
    d->routeAll();

    const std::string host = d->config.host.toStdString();
    if (d->config.port == 0) {
        const int port = d->http().bind_to_any_port(host);
        d->boundPort = port > 0 ? quint16(port) : 0;
    } else if (d->http().bind_to_port(host, d->config.port)) {
        d->boundPort = d->config.port;
    }
    if (d->boundPort == 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(d->config.host, QString::number(d->config.port));
        d->db.reset();
        return false;
    }
    d->deadline = std::make_unique<ConnectionDeadline>(d->boundPort, std::chrono::milliseconds(d->config.requestDeadlineMs),
                                                       d->log);
    d->listener = std::thread([this] { d->http().listen_after_bind(); });
    // stop() only reaches a server that already runs.
    while (!d->http().is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->log(QStringLiteral("listening on %1:%2%3")
               .arg(d->config.host, QString::number(d->boundPort),
                    d->config.tlsCertificateFile.isEmpty() ? QString() : QStringLiteral(" (HTTPS)")));
    return true;
}

quint16 WebServer::port() const
{
    return d->boundPort;
}

void WebServer::stop()
{
    if (!d->listener.joinable())
        return;
    d->http().stop();
    d->listener.join();
    d->deadline.reset();
    d->addresses.reset();
    d->db.reset();
}

} // namespace qx::web
