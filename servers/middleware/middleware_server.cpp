/*
 * Builds the middleware server from its settings and runs its start and stop sequences. The
 * constructor derives session, launch and renewal token services, then builds a login pool, an
 * optional heavy pool and the statement pool, all with one set of guard settings; the statement
 * pool hands logins and heavy statements to the other two. start brings up the pools, then binds
 * every configured port, then creates and starts the I/O loops, undoing the earlier steps when a
 * later one fails. stop drains the loops, closes the listeners once no loop watches them, joins
 * the loops, and only then stops the pools.
 */
#include "middleware_server.h"
#include "io_loop.h"
#include "server_log.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <iterator>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::mw {
namespace {

// Passed to listen(); the kernel may hold the queue to a lower system limit.
constexpr int kListenBacklog = 4096;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A bound, listening, non-blocking socket; -1 with `error` set on failure.
int openListener(const QHostAddress &host, quint16 port, quint16 *boundPort, QString *error)
{
    sockaddr_storage addr{};
    socklen_t length = 0;
    // The family follows the host address; anything not IPv6 is bound as IPv4.
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto &in6 = reinterpret_cast<sockaddr_in6 &>(addr);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&in6.sin6_addr, &bytes, sizeof bytes);
        length = sizeof in6;
    } else {
        auto &in4 = reinterpret_cast<sockaddr_in &>(addr);
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        in4.sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof in4;
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // SO_REUSEADDR lets a restarted server bind its port while old connections are still in
    // TIME_WAIT.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0
        || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), length) < 0 || ::listen(fd, kListenBacklog) < 0) {
        *error = QStringLiteral("cannot listen on %1 port %2: %3").arg(host.toString()).arg(port).arg(errnoText());
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    *boundPort = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(addr).sin6_port
                                                  : reinterpret_cast<sockaddr_in &>(addr).sin_port);
    // boundPort was read back with getsockname, so a configured port 0 reports the port the kernel
    // chose.
    return fd;
}

QString portList(const QList<quint16> &ports)
{
    QStringList texts;
    for (quint16 port : ports)
        texts.append(QString::number(port));
    return texts.join(u',');
}

// Without a configured key the tokens of this run are valid for this run
// only: a restart or another instance asks the programs to log in again.
QByteArray sessionKeyOf(const ServerConfig &config)
{
    // A configured key is used as its UTF-8 bytes.
    if (!config.sessionKey.isEmpty())
        return config.sessionKey.toUtf8();
    logLine(LogLevel::Warning, QStringLiteral("no session key configured (security/session_key): "
                                              "session tokens end with this process"));
    QByteArray key(32, Qt::Uninitialized);
    // 32 random bytes from the system generator.
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

} // namespace

// Hours, minutes and days from the settings become token lifetimes in seconds; a heavy-worker
// count of zero builds no heavy pool, and passHeavyTo then receives null.
MiddlewareServer::MiddlewareServer(ServerConfig config, ExecutorFactory factory)
    : m_config(std::move(config)),
      m_factory(factory),
      m_sessionKey(sessionKeyOf(m_config)),
      m_tokens(m_sessionKey, qint64(m_config.sessionHours) * 3600),
      m_launchTokens(m_sessionKey, qint64(m_config.launchTokenMinutes) * 60),
      m_renewalTokens(qint64(m_config.renewalDays) * 24 * 3600),
      m_loginThrottle(m_config.loginBackoff),
      m_connectionLimits(std::make_unique<ConnectionLimits>(m_config)),
      m_loginPool(m_config.loginWorkers, factory, m_config.pageSize, guardSettings(), m_config.loginQueue),
      m_heavyPool(m_config.heavyWorkers > 0
                      ? std::make_unique<WorkerPool>(m_config.heavyWorkers, factory, m_config.pageSize, guardSettings())
                      : nullptr),
      m_pool(m_config.workers, std::move(factory), m_config.pageSize, guardSettings())
{
    m_pool.passLoginsTo(&m_loginPool);
    m_pool.passHeavyTo(m_heavyPool.get());
}

GuardSettings MiddlewareServer::guardSettings()
{
    // Every pool gets pointers to this server's allow list, tokens, firewall record and throttle,
    // so all pools share one throttle and one set of token services.
    return GuardSettings{m_config.firewallMode, &m_allowList, &m_tokens, &m_firewallRecord, 30000,
                         {&m_launchTokens, &m_renewalTokens}, m_config.credentialCheckMs, &m_loginThrottle};
}

// The statement workers last: they pass logins and heavy statements on.
std::vector<WorkerPool *> MiddlewareServer::poolsInStartOrder()
{
    std::vector<WorkerPool *> pools{&m_loginPool};
    if (m_heavyPool)
        pools.push_back(m_heavyPool.get());
    pools.push_back(&m_pool);
    return pools;
}

bool MiddlewareServer::startPools(QString *error)
{
    const std::vector<WorkerPool *> pools = poolsInStartOrder();
    for (auto pool = pools.begin(); pool != pools.end(); ++pool) {
        if (!(*pool)->start(error)) {
            // The reverse iterator begins at the pool before the failing one, so only pools
            // already started are stopped, newest first.
            std::for_each(std::make_reverse_iterator(pool), pools.rend(), [](WorkerPool *started) { started->stop(); });
            return false;
        }
    }
    return true;
}

void MiddlewareServer::stopPools()
{
    const std::vector<WorkerPool *> pools = poolsInStartOrder();
    // Reverse order: the statement pool stops before the pools it hands work to.
    std::for_each(pools.rbegin(), pools.rend(), [](WorkerPool *pool) { pool->stop(); });
}

QString MiddlewareServer::sessionTokenFor(SessionRole role, const QString &loginId) const
{
    QString error;
    // A fresh executor for each call; when the factory gives none, the answer is an empty token.
    const std::unique_ptr<RequestExecutor> executor = m_factory(&error);
    return executor ? qx::mw::sessionTokenFor(m_tokens, role, loginId, *executor) : QString();
}

MiddlewareServer::~MiddlewareServer()
{
    // stop returns at once for a server that is not running.
    stop();
}

bool MiddlewareServer::start(QString *error)
{
    if (!startPools(error))
        return false;
    if (!openListeners(error)) {
        stopPools();
        return false;
    }
    // At least one I/O thread, even when ioThreads is zero or negative.
    for (int i = 0; i < qMax(m_config.ioThreads, 1); ++i) {
        auto loop = std::make_unique<IoLoop>(i, m_config, m_pool, *m_connectionLimits);
        // Every loop watches all the listeners; on a failed init the loops built so far, none of
        // them started, are dropped before the listeners close.
        if (!loop->init(m_listeners, error)) {
            m_loops.clear();
            closeListeners();
            stopPools();
            return false;
        }
        m_loops.push_back(std::move(loop));
    }
    // Loops are started only after every one has initialised.
    for (auto &loop : m_loops)
        loop->start();
    // Set only after a full start, so stop does nothing for a server that failed to start.
    m_running = true;
    logLine(LogLevel::Info, QStringLiteral("middleware started: %1 port(s) %2, backend %3, %4 worker(s), %5 for heavy statements, "
                                           "%6 login worker(s), %7 I/O thread(s), page size %8")
                                .arg(m_config.host, portList(ports()), m_config.backend)
                                .arg(m_config.workers).arg(m_config.heavyWorkers).arg(m_config.loginWorkers)
                                .arg(m_loops.size()).arg(m_config.pageSize));
    return true;
}

bool MiddlewareServer::openListeners(QString *error)
{
    const QHostAddress host(m_config.host);
    // A host that does not parse as an address is refused before any socket is opened.
    if (host.isNull()) {
        *error = QStringLiteral("bad listen address \"%1\"").arg(m_config.host);
        return false;
    }
    for (quint16 port : m_config.ports) {
        Listener listener;
        listener.fd = openListener(host, port, &listener.port, error);
        if (listener.fd < 0) {
            // The listeners opened so far are closed; openListener has already set the error.
            closeListeners();
            return false;
        }
        m_listeners.push_back(listener);
    }
    return true;
}

void MiddlewareServer::closeListeners()
{
    for (const Listener &listener : m_listeners)
        ::close(listener.fd);
    m_listeners.clear();
}

QList<quint16> MiddlewareServer::ports() const
{
    QList<quint16> bound;
    for (const Listener &listener : m_listeners)
        bound.append(listener.port);
    return bound;
}

int MiddlewareServer::connectionCount() const
{
    int count = 0;
    for (const auto &loop : m_loops)
        count += loop->connectionCount();
    return count;
}

int MiddlewareServer::queuedRequests()
{
    // The login pool's queue is not counted.
    return m_pool.queuedCount() + (m_heavyPool ? m_heavyPool->queuedCount() : 0);
}

void MiddlewareServer::stop()
{
    // A second call does nothing.
    if (!m_running)
        return;
    m_running = false;
    logLine(LogLevel::Info, QStringLiteral("middleware stopping: no new connections, finishing running requests"));
    // Every loop is told to drain before any is waited on, so they drain together.
    for (auto &loop : m_loops)
        loop->beginDrain();
    for (auto &loop : m_loops)
        loop->waitUntilNotListening();
    // Closed only after every loop has stopped watching the listeners.
    closeListeners(); // new clients are refused from here on
    for (auto &loop : m_loops)
        loop->join();
    // Set only after every loop has ended.
    m_config.abandonStatements->store(true); // the drain time is over
    stopPools(); // answers still posted to the loops are dropped with them
    m_loops.clear();
    logLine(LogLevel::Info, QStringLiteral("middleware stopped"));
}

void raiseFileLimit()
{
    rlimit limit{};
    // The soft limit is raised to the hard limit only when it is lower; a failed setrlimit leaves
    // it as it was.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace qx::mw
