#pragma once
// A whole-connection deadline for the web server. The HTTP library only
// bounds each single read and write, so a peer that trickles a byte before
// every time-out could hold a worker for hours. This watcher notes when each
// connection accepted on the server's port first appears and shuts down the
// ones still open after the deadline; the worker then sees the end of the
// stream and frees itself.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qx::web {

class ConnectionDeadline {
public:
    using LogSink = std::function<void(const QString &line)>;

    ConnectionDeadline(quint16 port, std::chrono::milliseconds deadline, LogSink log);
    ~ConnectionDeadline();
    ConnectionDeadline(const ConnectionDeadline &) = delete;
    ConnectionDeadline &operator=(const ConnectionDeadline &) = delete;

private:
    void watch();

    const quint16 m_port;
    const std::chrono::milliseconds m_deadline;
    const LogSink m_log;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qx::web
