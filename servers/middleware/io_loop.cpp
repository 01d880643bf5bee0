/*
 * Runs one epoll loop on its own thread that accepts connections, reads frames, sends each request
 * body to the worker pool and writes the answer frames back. Every loop watches every listener,
 * and each epoll entry carries a tag holding a kind and a descriptor, which handleEvent uses to
 * route the event. Workers report through post, which queues a Completion and signals the eventfd.
 * The loop thread then matches the completion to its connection by descriptor and serial.
 * ConnectionLimits, shared by all loops under a mutex, counts connections and unsent answer bytes
 * per address. beginDrain stops accepting, and run ends once nothing is pending or the drain
 * deadline passes.
 */
#include "io_loop.h"
#include "frame_codec.h"
#include "server_log.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qx::mw {
namespace {

// Values start at 1, so a tag's upper half is never zero.
enum class Kind : uint64_t { Listener = 1, Wake = 2, Connection = 3 };

// The kind goes in the high 32 bits and the descriptor in the low 32: a Connection on fd 7 gives
// 0x0000000300000007.
uint64_t makeTag(Kind kind, int fd)
{
    return (uint64_t(kind) << 32) | uint32_t(fd);
}

Kind tagKind(uint64_t tag)
{
    return Kind(tag >> 32);
}

int tagFd(uint64_t tag)
{
    return int(uint32_t(tag));
}

constexpr size_t kReadChunk = 64 * 1024;
constexpr int kMaxEvents = 256;
// At most this many accepts per listener event. The listeners are level-triggered, so connections
// still waiting keep them readable and are taken on a later wake-up.
constexpr int kAcceptBurst = 64;
// The number of iovec entries gathered into one sendmsg.
constexpr size_t kMaxFramesPerSend = 16;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The port is read from the address family's own structure and converted from network byte order.
quint16 peerPort(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
}

} // namespace

using Clock = std::chrono::steady_clock;

// Per-connection state, owned by the loop's map and touched only on the loop thread.
struct IoLoop::Connection {
    int fd = -1;
    quint64 serial = 0;
    QString name; // for the log: loop, serial and peer
    QString peer; // address, counted by the limits
    QByteArray in;
    qsizetype scannedBody = 0; // of the frame at the start of `in`, searched for ETX
    // Refreshed on every successful recv; closeStalled compares it with the idle time-out.
    Clock::time_point lastInput = Clock::now();
    Clock::time_point frameStarted; // when `in` last went from empty to holding bytes
    // Answer frames still to send, oldest first: a board's pages go out as
    // they are, never copied into one buffer.
    QList<QByteArray> out;
    qsizetype outPos = 0; // bytes of out.first() already sent
    qint64 outBytes = 0;  // not yet sent, counted for the peer
    Clock::time_point outputSince; // when `out` last went from empty to holding frames
    // Shared with the running job. destroyIfClosing and closeAll store true into it when the
    // connection goes away while its request runs.
    std::shared_ptr<std::atomic_bool> request; // set while a request runs
    // The events currently registered with epoll, kept so updateInterest can skip an EPOLL_CTL_MOD
    // that would change nothing.
    uint32_t interest = 0;
    // Set after a fatal framing error: reading stops, and the connection closes once its error
    // answer is sent.
    bool closeAfterFlush = false;
    bool closing = false;
    QString closeReason;

    bool busy() const { return request != nullptr; }
    bool hasOutput() const { return !out.isEmpty(); }
    // With frames of 100 and 50 bytes, outPos 30 and sent 90, the first frame's 70 remaining bytes
    // are used up and it is removed. The other 20 go into the second frame, leaving outPos at 20.
    void consumeOutput(qsizetype sent)
    {
        while (sent > 0) {
            const qsizetype left = out.first().size() - outPos;
            if (sent < left) {
                outPos += sent;
                return;
            }
            sent -= left;
            out.removeFirst();
            outPos = 0;
        }
    }
};

// A limit of 0 or less means no limit. The server-wide total is checked before the per-address
// count, and both counts rise only when both checks pass.
bool ConnectionLimits::admit(const QString &peer, QString *reason)
{
    std::lock_guard lock(m_mutex);
    if (m_config.maxConnections > 0 && m_total >= m_config.maxConnections) {
        *reason = QStringLiteral("the server has %1 connections").arg(m_total);
        return false;
    }
    int &fromPeer = m_perPeer[peer.toStdString()];
    if (m_config.maxConnectionsPerPeer > 0 && fromPeer >= m_config.maxConnectionsPerPeer) {
        *reason = QStringLiteral("the address has %1 connections").arg(fromPeer);
        return false;
    }
    ++fromPeer;
    ++m_total;
    return true;
}

// An address's entry is erased when its count reaches zero, so the map holds only addresses with
// open connections.
void ConnectionLimits::release(const QString &peer)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_perPeer.find(peer.toStdString());
    if (found != m_perPeer.end() && --found->second <= 0)
        m_perPeer.erase(found);
    --m_total;
}

// With a bound of 1000 and 600 bytes held, 500 more are refused. With nothing held, even 5000
// bytes are accepted.
bool ConnectionLimits::holdAnswer(const QString &peer, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    qint64 &held = m_heldBytes[peer.toStdString()];
    if (m_config.maxAnswerBytesPerPeer > 0 && held > 0 && held + bytes > m_config.maxAnswerBytesPerPeer)
        return false;
    held += bytes;
    return true;
}

// Mirrors holdAnswer, and the entry is erased once nothing remains held. Zero or negative amounts
// return before taking the lock.
void ConnectionLimits::releaseAnswer(const QString &peer, qint64 bytes)
{
    if (bytes <= 0)
        return;
    std::lock_guard lock(m_mutex);
    const auto found = m_heldBytes.find(peer.toStdString());
    if (found != m_heldBytes.end() && (found->second -= bytes) <= 0)
        m_heldBytes.erase(found);
}

IoLoop::IoLoop(int index, const ServerConfig &config, WorkerPool &pool, ConnectionLimits &limits)
    : m_index(index), m_config(config), m_pool(pool), m_limits(limits)
{
}

// The thread is joined before any connection is closed, so it can no longer touch m_connections
// while they are being closed.
IoLoop::~IoLoop()
{
    join();
    closeAll(QStringLiteral("server stopped"));
    for (int fd : {m_epoll, m_wakeFd, m_spareFd}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool IoLoop::init(const std::vector<Listener> &listeners, QString *error)
{
    m_listeners = listeners;
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A reserved descriptor for shedConnection. If it cannot be opened it stays -1 and shedding
    // only logs.
    m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (m_epoll < 0 || m_wakeFd < 0) {
        *error = QStringLiteral("cannot create the event loop: %1").arg(errnoText(errno));
        return false;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    // The eventfd is level-triggered and read in handleEvent, so one write from beginDrain or post
    // wakes epoll_wait.
    wake.data.u64 = makeTag(Kind::Wake, m_wakeFd);
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &wake) < 0) {
        *error = QStringLiteral("cannot watch the wake-up event: %1").arg(errnoText(errno));
        return false;
    }
    for (const Listener &listener : m_listeners) {
        // Every loop waits on every listener; EPOLLEXCLUSIVE wakes one of them.
        epoll_event ev{};
        // EPOLLEXCLUSIVE keeps a single new connection from waking every loop; the loops that were
        // not woken are not told about it.
        ev.events = EPOLLIN | EPOLLEXCLUSIVE;
        ev.data.u64 = makeTag(Kind::Listener, listener.fd);
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, listener.fd, &ev) < 0) {
            *error = QStringLiteral("cannot watch port %1: %2").arg(listener.port).arg(errnoText(errno));
            return false;
        }
    }
    return true;
}

void IoLoop::start()
{
    m_thread = std::thread([this] { run(); });
}

void IoLoop::beginDrain()
{
    // The flag is checked at the top of run's next iteration; the eventfd write makes that happen
    // without waiting out the epoll timeout.
    m_drainRequested = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void IoLoop::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void IoLoop::run()
{
    epoll_event events[kMaxEvents];
    for (;;) {
        // Entered once: the deadline is fixed from the first iteration that sees the request, and
        // the listeners are removed only then.
        if (m_drainRequested && !m_draining) {
            m_draining = true;
            m_drainDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_config.drainTimeoutMs);
            stopListening();
        }
        // The loop ends with no request in flight and no output queued, or at the deadline,
        // whichever comes first.
        if (m_draining && (drained() || std::chrono::steady_clock::now() >= m_drainDeadline))
            break;
        const int count = epoll_wait(m_epoll, events, kMaxEvents, waitTimeoutMs());
        // On EINTR, count is -1, so the event loop below does nothing and the stall check still
        // runs.
        if (count < 0 && errno != EINTR) {
            logLine(LogLevel::Error, QStringLiteral("I/O loop %1: epoll_wait failed: %2").arg(m_index).arg(errnoText(errno)));
            break;
        }
        for (int i = 0; i < count; ++i)
            handleEvent(events[i].data.u64, events[i].events);
        // With the one-second epoll timeout outside a drain, stalled connections are checked about
        // once a second.
        if (Clock::now() >= m_nextStallCheck) {
            closeStalled();
            m_nextStallCheck = Clock::now() + std::chrono::seconds(1);
        }
    }
    // Called again so that waitUntilNotListening returns even when the loop leaves through an
    // epoll failure before any drain.
    setNotListening();
    closeAll(drained() ? QStringLiteral("server shutting down")
                       : QStringLiteral("server shutting down before its answer was sent"));
}

void IoLoop::handleEvent(uint64_t tag, uint32_t events)
{
    const int fd = tagFd(tag);
    switch (tagKind(tag)) {
    case Kind::Listener:
        for (const Listener &listener : m_listeners) {
            if (listener.fd == fd)
                acceptFrom(listener);
        }
        return;
    case Kind::Wake: {
        uint64_t value = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &value, sizeof value);
        takeCompletions();
        return;
    }
    case Kind::Connection:
        break;
    }
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    Connection &conn = *found->second;
    // EPOLLIN is served first, so data sent just before a hang-up is still read. recv returning 0
    // then marks the connection as closing.
    if (events & EPOLLIN)
        readFrom(conn);
    else if (events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP))
        markClosing(conn, QStringLiteral("closed by peer"));
    // Sending all output may let buffered frames be decoded, because processInput waits while
    // output is pending.
    if ((events & EPOLLOUT) && !conn.closing) {
        flush(conn);
        processInput(conn);
    }
    // Destruction is deferred to the end, so the conn reference stays valid through every step
    // above.
    destroyIfClosing(fd);
}

void IoLoop::acceptFrom(const Listener &listener)
{
    for (int i = 0; i < kAcceptBurst; ++i) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr *>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Both errors concern one connection attempt only, so accepting goes on.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE)
                shedConnection(listener);
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                logLine(LogLevel::Error, QStringLiteral("accept on port %1 failed: %2").arg(listener.port).arg(errnoText(errno)));
            return;
        }
        const QHostAddress peer(reinterpret_cast<const sockaddr *>(&addr));
        const QString peerText = QStringLiteral("%1:%2").arg(peer.toString()).arg(peerPort(addr));
        if (!peerAllowed(peer)) {
            logLine(LogLevel::Warning, QStringLiteral("refused connection from %1 on port %2: address not allowed").arg(peerText).arg(listener.port));
            ::close(fd);
            continue;
        }
        QString limitReason;
        // Limits are keyed by address without the port, so all connections from one host share its
        // per-address count.
        if (!m_limits.admit(peer.toString(), &limitReason)) {
            logLine(LogLevel::Warning, QStringLiteral("refused connection from %1 on port %2: %3").arg(peerText).arg(listener.port).arg(limitReason));
            ::close(fd);
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A peer that vanished without a word (power, Wi-Fi) is noticed.
        const int idleSeconds = 60, intervalSeconds = 10, probes = 6;
        setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);

        auto conn = std::make_unique<Connection>();
        conn->fd = fd;
        // The serial tells apart connections that reuse the same descriptor number, which
        // takeCompletions relies on.
        conn->serial = m_nextSerial++;
        conn->peer = peer.toString();
        conn->name = QStringLiteral("%1.%2 (%3)").arg(m_index).arg(conn->serial).arg(peerText);
        conn->interest = EPOLLIN | EPOLLRDHUP;
        epoll_event ev{};
        ev.events = conn->interest;
        ev.data.u64 = makeTag(Kind::Connection, fd);
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) < 0) {
            logLine(LogLevel::Error, QStringLiteral("cannot watch connection %1: %2").arg(conn->name, errnoText(errno)));
            // Admission is undone here, because the connection never enters the map that
            // destroyIfClosing works from.
            m_limits.release(conn->peer);
            ::close(fd);
            continue;
        }
        logLine(LogLevel::Info, QStringLiteral("connection %1 opened on port %2").arg(conn->name).arg(listener.port));
        m_connections.emplace(fd, std::move(conn));
        ++m_connectionCount;
    }
}

// Out of descriptors: take the waiting connection with the spare descriptor
// and close it at once, so the listener does not stay readable forever.
void IoLoop::shedConnection(const Listener &listener)
{
    logLine(LogLevel::Error, QStringLiteral("accept on port %1: out of file descriptors, connection refused").arg(listener.port));
    // Closing the spare frees one descriptor for accept; it is reopened afterward so a later
    // shortage can be shed too.
    if (m_spareFd < 0)
        return;
    ::close(m_spareFd);
    const int fd = ::accept(listener.fd, nullptr, nullptr);
    if (fd >= 0)
        ::close(fd);
    m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool IoLoop::peerAllowed(const QHostAddress &address) const
{
    return qx::servers::networkAllows(m_config.allowedNetworks, address);
}

void IoLoop::readFrom(Connection &conn)
{
    // A single buffer per loop thread, shared by all its connections; each read is copied into
    // conn.in at once.
    static thread_local char buffer[kReadChunk];
    // Reading stops once a whole frame's worth is buffered, though one recv can overshoot the
    // limit by less than one chunk.
    while (conn.in.size() < kMaxFrameSize) {
        const ssize_t got = ::recv(conn.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            conn.lastInput = Clock::now();
            if (conn.in.isEmpty())
                conn.frameStarted = conn.lastInput;
            conn.in.append(buffer, got);
            // A short read suggests the socket is empty, which saves a recv that would only return
            // EAGAIN.
            if (size_t(got) < sizeof buffer)
                break;
            continue;
        }
        if (got == 0) {
            markClosing(conn, QStringLiteral("closed by peer"));
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            markClosing(conn, QStringLiteral("read failed: %1").arg(errnoText(errno)));
        break;
    }
    processInput(conn);
}

void IoLoop::processInput(Connection &conn)
{
    // Only one request at a time: decoding waits while a request runs or an answer is queued, so
    // answers leave in request order.
    while (!conn.closing && !conn.closeAfterFlush && !conn.busy() && !conn.hasOutput() && !m_draining) {
        const DecodedFrame frame = decodeFrame(conn.in, conn.scannedBody);
        if (frame.status == DecodedFrame::Status::NeedMore) {
            conn.scannedBody = frame.scannedBody;
            break;
        }
        conn.scannedBody = 0;
        if (isFatal(frame.error)) {
            logLine(LogLevel::Warning, QStringLiteral("connection %1: %2; closing it").arg(conn.name, QLatin1String(describe(frame.error))));
            // The stream position is unknown, so buffered input is dropped, one error answer is
            // queued, and flush closes the connection once that answer is sent.
            conn.in.clear();
            conn.closeAfterFlush = true;
            queueAnswer(conn, frameErrorAnswer(QLatin1String(describe(frame.error))));
            break;
        }
        const FrameError error = frame.error;
        const bool ping = frame.isPing();
        // The body is copied before the remove below, because the frame's views point into
        // conn.in.
        QByteArray body = (error == FrameError::None && !ping) ? frame.body.toByteArray() : QByteArray();
        conn.in.remove(0, frame.consumed);
        if (conn.in.isEmpty())
            conn.in.clear(); // give the buffer back while the connection idles
        else
            conn.frameStarted = Clock::now();
        if (error != FrameError::None) {
            logLine(LogLevel::Warning, QStringLiteral("connection %1: %2").arg(conn.name, QLatin1String(describe(error))));
            queueAnswer(conn, frameErrorAnswer(QLatin1String(describe(error))));
        } else if (ping) {
            queueAnswer(conn, pingAnswerFrame());
        } else {
            dispatch(conn, std::move(body));
        }
    }
    updateInterest(conn);
}

void IoLoop::dispatch(Connection &conn, QByteArray body)
{
    // A fresh flag for each request; the previous one was reset when its completion arrived.
    conn.request = std::make_shared<std::atomic_bool>(false);
    ++m_inFlight;
    // The callback runs on a worker thread. It captures the descriptor and serial rather than the
    // Connection, which may be destroyed before the request finishes.
    m_pool.submit(Job{std::move(body), {conn.name, conn.peer}, conn.request,
                      [this, fd = conn.fd, serial = conn.serial](HandledRequest &&handled) {
                          post(Completion{fd, serial, std::move(handled.frames)});
                      }});
}

void IoLoop::queueAnswer(Connection &conn, const QByteArray &frame)
{
    holdOutput(conn, {frame});
    flush(conn);
}

// An address's answers not yet taken are bounded in bytes: one more that
// would pass the bound closes its connection instead of being held. While
// the address holds nothing an answer is always held, so no single answer
// within the answer limits is ever refused.
void IoLoop::holdOutput(Connection &conn, QList<QByteArray> frames)
{
    qint64 bytes = 0;
    for (const QByteArray &frame : frames)
        bytes += frame.size();
    // On refusal the frames are dropped and the connection closes; its earlier held bytes are
    // released in destroyIfClosing.
    if (!m_limits.holdAnswer(conn.peer, bytes)) {
        logLine(LogLevel::Warning, QStringLiteral("connection %1: its address holds answers of more than %2 bytes not taken; closing it")
                                       .arg(conn.name).arg(m_config.maxAnswerBytesPerPeer));
        markClosing(conn, QStringLiteral("answers not taken past the address's bound"));
        return;
    }
    // The write deadline counts from the moment output first appears, not from each new frame.
    if (!conn.hasOutput())
        conn.outputSince = Clock::now();
    conn.outBytes += bytes;
    conn.out.append(std::move(frames));
}

void IoLoop::flush(Connection &conn)
{
    while (conn.hasOutput()) {
        iovec parts[kMaxFramesPerSend];
        msghdr message{};
        message.msg_iov = parts;
        for (const QByteArray &frame : conn.out) {
            if (message.msg_iovlen == kMaxFramesPerSend)
                break;
            // Only the first frame can be partly sent, so outPos applies to it alone.
            const qsizetype skip = message.msg_iovlen == 0 ? conn.outPos : 0;
            parts[message.msg_iovlen++] = {const_cast<char *>(frame.constData() + skip), size_t(frame.size() - skip)};
        }
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t sent = ::sendmsg(conn.fd, &message, MSG_NOSIGNAL);
        if (sent > 0) {
            conn.consumeOutput(sent);
            conn.outBytes -= sent;
            // The per-address count is lowered as bytes leave, so a peer that reads slowly frees
            // room gradually.
            m_limits.releaseAnswer(conn.peer, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        markClosing(conn, QStringLiteral("write failed: %1").arg(errnoText(errno)));
        return;
    }
    if (!conn.hasOutput()) {
        // Assigning an empty list frees the list's storage, not just its items.
        conn.out = {}; // give the list back while the connection idles
        if (conn.closeAfterFlush)
            markClosing(conn, QStringLiteral("closed after a framing error"));
    }
    updateInterest(conn);
}

void IoLoop::updateInterest(Connection &conn)
{
    if (conn.closing)
        return;
    // EPOLLRDHUP is always kept, so a hang-up is seen even while reading or writing is paused.
    uint32_t wanted = EPOLLRDHUP;
    // Reading stops once a whole frame's worth is buffered: a client cannot
    // make the server hold more than that.
    if (!conn.closeAfterFlush && conn.in.size() < kMaxFrameSize)
        wanted |= EPOLLIN;
    if (conn.hasOutput())
        wanted |= EPOLLOUT;
    if (wanted == conn.interest)
        return;
    epoll_event ev{};
    ev.events = wanted;
    ev.data.u64 = makeTag(Kind::Connection, conn.fd);
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, conn.fd, &ev) < 0) {
        // A connection the loop can no longer watch would hang: it is closed.
        markClosing(conn, QStringLiteral("cannot watch the connection: %1").arg(errnoText(errno)));
        return;
    }
    conn.interest = wanted;
}

void IoLoop::markClosing(Connection &conn, const QString &reason)
{
    // The first reason is kept. The descriptor stays open until destroyIfClosing, so callers still
    // holding the Connection can finish.
    if (conn.closing)
        return;
    conn.closing = true;
    conn.closeReason = reason;
}

void IoLoop::destroyIfClosing(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end() || !found->second->closing)
        return;
    Connection &conn = *found->second;
    // The loop stops counting the request here; the completion that arrives later finds no
    // matching connection and is skipped.
    if (conn.busy()) {
        conn.request->store(true);
        --m_inFlight;
    }
    // Output left means the peer did not take it: a reset, so the kernel
    // drops what it still holds for the peer too instead of retrying.
    if (conn.outBytes > 0) {
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd);
    // Both the connection slot and any unsent answer bytes are returned to the shared limits.
    m_limits.release(conn.peer);
    m_limits.releaseAnswer(conn.peer, conn.outBytes);
    logLine(LogLevel::Info, QStringLiteral("connection %1 closed: %2").arg(conn.name, conn.closeReason));
    m_connections.erase(found);
    --m_connectionCount;
}

void IoLoop::post(Completion completion)
{
    // Called from worker threads; only the queue is touched under the lock.
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_postMutex);
        wasEmpty = m_posted.empty();
        m_posted.push_back(std::move(completion));
    }
    // The loop reads the eventfd before taking the queue, so one wake per
    // batch is enough.
    if (wasEmpty) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

void IoLoop::takeCompletions()
{
    // The queue is swapped out under the lock and processed without it, so workers can keep
    // posting meanwhile.
    std::vector<Completion> batch;
    {
        std::lock_guard lock(m_postMutex);
        batch.swap(m_posted);
    }
    for (Completion &completion : batch) {
        const auto found = m_connections.find(completion.fd);
        // The descriptor alone is not enough: a new connection may have reused it, which the
        // serial reveals.
        if (found == m_connections.end() || found->second->serial != completion.serial)
            continue; // the connection went away while its request ran
        Connection &conn = *found->second;
        conn.request.reset();
        --m_inFlight;
        holdOutput(conn, std::move(completion.frames));
        flush(conn);
        // The answer may have gone out in full, which lets the next buffered frame be decoded
        // right away.
        processInput(conn);
        destroyIfClosing(completion.fd);
    }
}

void IoLoop::stopListening()
{
    for (const Listener &listener : m_listeners)
        if (epoll_ctl(m_epoll, EPOLL_CTL_DEL, listener.fd, nullptr) < 0 && errno != ENOENT)
            logLine(LogLevel::Warning, QStringLiteral("port %1 still watched at stop: %2").arg(listener.port).arg(errnoText(errno)));
    setNotListening();
}

void IoLoop::setNotListening()
{
    {
        std::lock_guard lock(m_listeningMutex);
        m_listening = false;
    }
    m_listeningChanged.notify_all();
}

void IoLoop::waitUntilNotListening()
{
    std::unique_lock lock(m_listeningMutex);
    // The predicate guards against spurious wake-ups and a notify that came before the wait began.
    m_listeningChanged.wait(lock, [this] { return !m_listening; });
}

bool IoLoop::drained() const
{
    // Queued output counts too: draining waits until answers already built have been sent.
    if (m_inFlight > 0)
        return false;
    return std::none_of(m_connections.begin(), m_connections.end(),
                        [](const auto &entry) { return entry.second->hasOutput(); });
}

int IoLoop::waitTimeoutMs() const
{
    if (!m_draining)
        return 1000; // the stalled-connection check
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_drainDeadline - std::chrono::steady_clock::now());
    // During a drain the wait ends at the deadline, with 0 once it has passed, so run can leave on
    // time.
    return int(qMax<qint64>(left.count(), 0));
}

void IoLoop::closeAll(const QString &reason)
{
    if (m_connections.empty())
        return;
    for (auto &[fd, conn] : m_connections) {
        // Unlike destroyIfClosing, no reset linger is set here, so the kernel may still try to
        // deliver queued data after the close.
        if (conn->busy())
            conn->request->store(true);
        ::close(fd);
        m_limits.release(conn->peer);
        m_limits.releaseAnswer(conn->peer, conn->outBytes);
    }
    logLine(LogLevel::Info, QStringLiteral("I/O loop %1: closed %2 connection(s): %3").arg(m_index).arg(m_connections.size()).arg(reason));
    m_connections.clear();
    m_connectionCount = 0;
    // Pending completions for these connections are skipped later by takeCompletions, which finds
    // no matching descriptor.
    m_inFlight = 0;
}

// Closes connections that hold a slot without using it: silent past the
// idle time-out, with a frame begun and not finished by its deadline, or
// with an answer its peer does not take by the write deadline (whose memory
// goes with it).
void IoLoop::closeStalled()
{
    const Clock::time_point now = Clock::now();
    std::vector<int> stalled;
    for (auto &[fd, conn] : m_connections) {
        // A connection whose request is running is never stalled: time spent by the worker does
        // not count against the peer.
        if (conn->closing || conn->busy())
            continue;
        if (conn->hasOutput()) {
            if (m_config.writeDeadlineMs > 0 && now - conn->outputSince > std::chrono::milliseconds(m_config.writeDeadlineMs)) {
                logLine(LogLevel::Warning, QStringLiteral("connection %1: %2 answer bytes not taken after %3 ms; closing it")
                                               .arg(conn->name).arg(conn->outBytes).arg(m_config.writeDeadlineMs));
                markClosing(*conn, QStringLiteral("write deadline passed"));
                stalled.push_back(fd);
            }
            // A connection with output pending is judged only by the write deadline, never by idle
            // or frame time.
            continue;
        }
        // Idle time applies only to an empty buffer; a partly received frame is judged by the
        // frame deadline from its first byte instead.
        if (conn->in.isEmpty() && m_config.idleTimeoutMs > 0
            && now - conn->lastInput > std::chrono::milliseconds(m_config.idleTimeoutMs)) {
            markClosing(*conn, QStringLiteral("idle for more than %1 ms").arg(m_config.idleTimeoutMs));
            stalled.push_back(fd);
        } else if (!conn->in.isEmpty() && m_config.frameDeadlineMs > 0
                   && now - conn->frameStarted > std::chrono::milliseconds(m_config.frameDeadlineMs)) {
            logLine(LogLevel::Warning, QStringLiteral("connection %1: frame not complete after %2 ms; closing it")
                                           .arg(conn->name).arg(m_config.frameDeadlineMs));
            markClosing(*conn, QStringLiteral("frame deadline passed"));
            stalled.push_back(fd);
        }
    }
    // Destroyed after the scan, because erasing from m_connections inside the loop above would
    // break its iteration.
    for (const int fd : stalled)
        destroyIfClosing(fd);
}

} // namespace qx::mw
