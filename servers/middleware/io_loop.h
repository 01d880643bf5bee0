#pragma once
#include "server_config.h"
#include "worker_pool.h"

#include <QHostAddress>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qx::mw {

struct Listener {
    int fd = -1;
    quint16 port = 0;
};

// Connections counted across all I/O threads, in total and per peer
// address, and the answer bytes each address has not taken yet.
class ConnectionLimits {
public:
    explicit ConnectionLimits(const ServerConfig &config) : m_config(config) {}
    // False (nothing counted) when the peer or the server is at its limit.
    bool admit(const QString &peer, QString *reason);
    void release(const QString &peer);
    // False (nothing counted) when the address would hold more than its bound.
    bool holdAnswer(const QString &peer, qint64 bytes);
    void releaseAnswer(const QString &peer, qint64 bytes);

private:
    const ServerConfig &m_config;
    std::mutex m_mutex;
    int m_total = 0;
    std::unordered_map<std::string, int> m_perPeer;
    std::unordered_map<std::string, qint64> m_heldBytes;
};

// One I/O thread: an epoll set over the shared listening sockets and the
// connections this thread accepted. Frames are decoded here; pings and
// framing faults are answered here; requests go to the worker pool and their
// answers come back through post(). An idle connection costs a few hundred
// bytes: buffers exist only while bytes are in transit.
class IoLoop {
public:
    IoLoop(int index, const ServerConfig &config, WorkerPool &pool, ConnectionLimits &limits);
    ~IoLoop();
    IoLoop(const IoLoop &) = delete;
    IoLoop &operator=(const IoLoop &) = delete;

    [[nodiscard]] bool init(const std::vector<Listener> &listeners, QString *error);
    void start();
    // Stops accepting; running requests finish and are answered, then every
    // connection is closed and the thread ends. Safe from any thread.
    void beginDrain();
    // Blocks until this loop no longer watches the listeners (or has ended),
    // after which they may be closed.
    void waitUntilNotListening();
    void join();

    int connectionCount() const { return m_connectionCount.load(); }

private:
    struct Connection;
    struct Completion {
        int fd;
        quint64 serial;
        QList<QByteArray> frames;
    };

    void run();
    void handleEvent(uint64_t tag, uint32_t events);
    void acceptFrom(const Listener &listener);
    void shedConnection(const Listener &listener);
    bool peerAllowed(const QHostAddress &address) const;
    void readFrom(Connection &conn);
    void processInput(Connection &conn);
    void dispatch(Connection &conn, QByteArray body);
    void queueAnswer(Connection &conn, const QByteArray &frame);
    void holdOutput(Connection &conn, QList<QByteArray> frames);
    void flush(Connection &conn);
    void updateInterest(Connection &conn);
    void markClosing(Connection &conn, const QString &reason);
    void destroyIfClosing(int fd);
    void post(Completion completion);
    void takeCompletions();
    void stopListening();
    void setNotListening();
    bool drained() const;
    int waitTimeoutMs() const;
    void closeAll(const QString &reason);
    void closeStalled();

    const int m_index;
    const ServerConfig &m_config;
    WorkerPool &m_pool;
    ConnectionLimits &m_limits;
    std::chrono::steady_clock::time_point m_nextStallCheck;
    std::vector<Listener> m_listeners;
    int m_epoll = -1;
    int m_wakeFd = -1;
    int m_spareFd = -1; // given up to refuse a connection when descriptors run out
    std::thread m_thread;

    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;
    quint64 m_nextSerial = 1;
    int m_inFlight = 0;
    bool m_draining = false;
    std::chrono::steady_clock::time_point m_drainDeadline;
    std::atomic<int> m_connectionCount{0};

    std::mutex m_postMutex;
    std::vector<Completion> m_posted;
    std::atomic_bool m_drainRequested{false};

    std::mutex m_listeningMutex;
    std::condition_variable m_listeningChanged;
    bool m_listening = true;
};

} // namespace qx::mw
