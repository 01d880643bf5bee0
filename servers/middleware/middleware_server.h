#pragma once
#include "server_config.h"
#include "worker_pool.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qx::mw {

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
    // Stops accepting, lets running requests finish and be answered (up to
    // the drain time-out), closes every connection and joins every thread.
    void stop();

private:
    bool openListeners(QString *error);
    void closeListeners();

    const ServerConfig m_config;
    WorkerPool m_pool;
    std::vector<Listener> m_listeners;
    std::vector<std::unique_ptr<IoLoop>> m_loops;
    bool m_running = false;
};

// Raises the open-file limit to its hard maximum; one descriptor per client.
void raiseFileLimit();

} // namespace qx::mw
