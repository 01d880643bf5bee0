/*
 * Drives many TCP connections to the middleware from one thread, with at most one request in
 * flight on each. open connects every connection, optionally from a chosen loopback source. send
 * writes a whole frame and marks its connection busy. pump waits on one epoll set and passes
 * readable connections to readFrom. readFrom splits the input at ETX bytes; at the last page of an
 * answer it clears busy and reports the latency through onAnswer. One extra descriptor, such as a
 * timer, can share the epoll set under a reserved tag. m_inFlight counts busy connections so that
 * drain can wait for them all.
 */
#pragma once
// Many framed-request connections to the middleware on one epoll set, and
// the latency figures of their answers, shared by the load benchmarks.
#include "servers/middleware/frame_codec.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline qint64 nowNs()
{
    // A monotonic count. Only differences between two readings mean anything.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Sorts a copy, so the caller's order stays. The index is floor(p·n), clamped: 100 samples at p =
// 0.99 give index 99, and p = 1.0 gives 100, clamped to 99, the maximum. Empty input gives 0.
inline double percentile(std::vector<qint64> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, size_t(p * double(samples.size())));
    return double(samples[index]);
}

inline void printLatency(const char *what, const std::vector<qint64> &ns)
{
    std::printf("%s: %zu answers, p50 %.0f us, p99 %.0f us, max %.0f us\n", what, ns.size(), percentile(ns, 0.50) / 1000,
                percentile(ns, 0.99) / 1000, percentile(ns, 1.0) / 1000);
}

// ------------------------------------------------------------- load client

// Many client connections on one epoll set; an answer is complete at the
// frame whose page does not say HasMore="Y".
class LoadClient {
public:
    // Called from inside pump, at the last page of an answer, with the ns since that request's
    // send.
    std::function<void(int conn, qint64 latencyNs)> onAnswer;
    // Counts sends that failed, connections lost while busy, and error pages.
    int errors = 0;

    LoadClient() : m_epoll(epoll_create1(EPOLL_CLOEXEC)) {}
    ~LoadClient()
    {
        closeAll();
        ::close(m_epoll);
    }

    // Where a connection goes, and the loopback address it comes from (0:
    // the system's choice), so that per-peer limits apply as in use.
    struct Endpoint {
        quint16 port;
        quint32 source = 0;
    };

    // Opens `count` connections; returns how many failed. A failed one keeps
    // its index and answers every send with an error.
    int open(quint16 port, int count)
    {
        return open(count, [port](int) { return Endpoint{port}; });
    }
    // closeAll first, so the indices restart at 0. Each connection's index is its epoll tag, which
    // readFrom uses to find it. A connection that failed to open keeps its place with fd -1.
    int open(int count, const std::function<Endpoint(int conn)> &endpointOf)
    {
        closeAll();
        int failed = 0;
        m_conns.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            Conn conn;
            conn.fd = connectTo(endpointOf(i));
            if (conn.fd < 0) {
                ++failed;
            } else {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLRDHUP;
                ev.data.u32 = uint32_t(m_conns.size());
                epoll_ctl(m_epoll, EPOLL_CTL_ADD, conn.fd, &ev);
            }
            m_conns.push_back(conn);
        }
        return failed;
    }
    void closeAll()
    {
        for (const Conn &conn : m_conns) {
            if (conn.fd >= 0)
                ::close(conn.fd);
        }
        m_conns.clear();
        m_inFlight = 0;
    }
    int size() const { return int(m_conns.size()); }
    int inFlight() const { return m_inFlight; }
    bool busy(int conn) const { return m_conns[conn].busy; }
    // The message of the connection's last failed answer.
    QString lastErrorMessage(int conn) const
    {
        static const QRegularExpression message(QStringLiteral("Message=\"([^\"]*)\""));
        return message.match(QString::fromUtf8(m_conns[conn].lastError)).captured(1);
    }

    // The caller must not send on a busy connection. busy and sentAt are set before writing, so
    // latency includes the write. The socket is blocking, so the loop ends only when every byte is
    // written or a send fails. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    bool send(int index, const QByteArray &frame)
    {
        Conn &conn = m_conns[index];
        if (conn.fd < 0) {
            ++errors;
            return false;
        }
        conn.busy = true;
        conn.sentAt = nowNs();
        ++m_inFlight;
        qsizetype done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::send(conn.fd, frame.constData() + done, size_t(frame.size() - done), MSG_NOSIGNAL);
            if (n <= 0) {
                ++errors;
                conn.busy = false;
                --m_inFlight;
                return false;
            }
            done += n;
        }
        return true;
    }

    // Waits for events up to `timeoutMs` (-1: until any) and handles them.
    void pump(int timeoutMs, int extraFd = -1, const std::function<void()> &onExtra = {})
    {
        epoll_event events[512];
        const int count = epoll_wait(m_epoll, events, 512, timeoutMs);
        for (int i = 0; i < count; ++i) {
            // Pumping without extraFd while that descriptor is still watched would treat the tag
            // as a connection index. run unwatches the timer before drain for that reason.
            if (extraFd >= 0 && events[i].data.u32 == kExtraTag) {
                onExtra();
                continue;
            }
            readFrom(int(events[i].data.u32));
        }
    }
    void watchExtra(int fd)
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = kExtraTag;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    void unwatchExtra(int fd) { epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); }

    // Pumps until no request is outstanding; false on a time-out.
    bool drain(int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_inFlight > 0 && Clock::now() < deadline)
            pump(100);
        return m_inFlight == 0;
    }

private:
    // Binding with port 0 lets the system pick the source port. The same address struct is then
    // reused for the destination, 127.0.0.1. TCP_NODELAY sends small frames without waiting to
    // merge them.
    static int connectTo(const Endpoint &endpoint)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (endpoint.source) {
            addr.sin_addr.s_addr = htonl(endpoint.source);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
                ::close(fd);
                return -1;
            }
        }
        addr.sin_port = htons(endpoint.port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
            ::close(fd);
            return -1;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }

    // Never a connection index, since the connections are counted by int.
    static constexpr uint32_t kExtraTag = 0xFFFFFFFF;
    struct Conn {
        int fd = -1;
        bool busy = false;
        qint64 sentAt = 0;
        QByteArray in;
        qsizetype scanned = 0; // bytes of `in` known to hold no ETX
        QByteArray lastError;  // the last refusal or failure answered
    };

    // Reads until the socket would block. On end of file or a hard error the connection leaves the
    // epoll set, and a request it had out counts as an error. Its descriptor closes only in
    // closeAll.
    void readFrom(int index)
    {
        Conn &conn = m_conns[index];
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(conn.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                conn.in.append(buffer, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, conn.fd, nullptr);
                if (conn.busy) {
                    ++errors;
                    conn.busy = false;
                    --m_inFlight;
                }
            }
            break;
        }
        qsizetype end;
        // Each ETX ends one page. A page is still read when its connection is not busy, but then
        // it completes nothing.
        while ((end = conn.in.indexOf(qx::mw::kEtx, conn.scanned)) >= 0) {
            const QByteArrayView page = QByteArrayView(conn.in).first(end);
            // Both flags sit in the page's head, before its records.
            const qsizetype data = page.indexOf(QByteArrayView("<Data "));
            // Looks at most 96 bytes past the start of "<Data", or at the whole page when there is
            // none.
            const QByteArrayView head = page.first(data < 0 ? page.size() : qMin(page.size(), data + 96));
            const bool more = head.contains(QByteArrayView("HasMore=\"Y\""));
            // An Error element with a code other than 0000 counts as a failure, and its head is
            // kept for lastErrorMessage.
            const bool failed = head.contains(QByteArrayView("<Error")) && !head.contains(QByteArrayView("Code=\"0000\""));
            if (failed) {
                ++errors;
                conn.lastError = head.toByteArray();
            }
            conn.in.remove(0, end + 1);
            conn.scanned = 0;
            // The answer completes only at a page without HasMore="Y", and its latency runs to
            // that page.
            if (more || !conn.busy)
                continue;
            conn.busy = false;
            --m_inFlight;
            if (onAnswer)
                onAnswer(index, nowNs() - conn.sentAt);
        }
        // What is left holds no ETX, so the next read scans only the new bytes.
        conn.scanned = conn.in.size();
    }

    int m_epoll;
    std::vector<Conn> m_conns;
    int m_inFlight = 0;
};

} // namespace bench
