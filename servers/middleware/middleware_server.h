#pragma once
#include "allow_list.h"
#include "request_guard.h"
#include "server_config.h"
#include "session_token.h"
#include "worker_pool.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qx::mw {

class ConnectionLimits;
class IoLoop;
struct Listener;

// The middleware: listening sockets shared by a few I/O threads, and a pool
// of database workers. Start once, stop once (also by the destructor).
class MiddlewareServer {
public:
    MiddlewareServer(ServerConfig config, ExecutorFactory factory);
    ~MiddlewareServer();
    MiddlewareServer(const MiddlewareServer &) = delete;
    MiddlewareServer &operator=(const MiddlewareServer &) = delete;

    bool start(QString *error);
    // The ports actually bound, in configuration order (ephemeral ones resolved).
    QList<quint16> ports() const;
    int connectionCount() const;
    int queuedRequests();
    // Statements the firewall refused or, in detect mode, let through.
    const FirewallRecord &firewallRecord() const { return m_firewallRecord; }
    // Signs session tokens as this server does (tests log in with it).
    const SessionTokens &sessionTokens() const { return m_tokens; }
    // The token a login of `loginId` would get now; empty when its account
    // cannot be read.
    QString sessionTokenFor(SessionRole role, const QString &loginId) const;
    // Stops accepting, lets running requests finish and be answered (up to
    // the drain time-out), closes every connection and joins every thread.
    void stop();

private:
    GuardSettings guardSettings();
    std::vector<WorkerPool *> poolsInStartOrder();
    bool startPools(QString *error);
    void stopPools();
    bool openListeners(QString *error);
    void closeListeners();

    const ServerConfig m_config;
    const ExecutorFactory m_factory;
    const AllowList m_allowList;
    const QByteArray m_sessionKey;
    const SessionTokens m_tokens;
    const LaunchTokens m_launchTokens;
    const RenewalTokens m_renewalTokens;
    FirewallRecord m_firewallRecord;
    LoginThrottle m_loginThrottle;
    std::unique_ptr<ConnectionLimits> m_connectionLimits;
    // Declared first, so they outlive the statement workers that pass requests to them.
    WorkerPool m_loginPool;
    std::unique_ptr<WorkerPool> m_heavyPool; // none when heavy statements share the statement workers
    WorkerPool m_pool;
    std::vector<Listener> m_listeners;
    std::vector<std::unique_ptr<IoLoop>> m_loops;
    bool m_running = false;
};

// Raises the open-file limit to its hard maximum; one descriptor per client.
void raiseFileLimit();

} // namespace qx::mw
