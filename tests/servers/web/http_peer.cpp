/*
 * Implements HttpPeer over a blocking TCP socket, using poll to enforce time limits, plus
 * answeredWithin, which retries on fresh connections. The constructor binds the chosen source
 * address before connecting. If either step fails, the descriptor is closed and set to -1, which
 * send, receive and closedWithin test first. read and receive share m_pending: bytes that arrive
 * past one answer stay buffered for the next read, so several answers on one kept connection are
 * split correctly.
 */
#include "http_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

sockaddr_in loopback(const char *address, quint16 port)
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    // The address must be a dotted IPv4 literal. For the source, port 0 lets the system pick the
    // local port.
    inet_pton(AF_INET, address, &endpoint.sin_addr);
    return endpoint;
}

} // namespace

HttpPeer::HttpPeer(quint16 port, const char *source)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in from = loopback(source, 0);
    const sockaddr_in to = loopback("127.0.0.1", port);
    // Binding before connecting fixes which 127.x.y.z address the server sees as the peer.
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0
        || ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

HttpPeer::~HttpPeer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HttpPeer::send(std::string_view bytes)
{
    // Succeeds only when the whole buffer goes out in one call. MSG_NOSIGNAL makes writing to a
    // closed connection return an error instead of raising SIGPIPE.
    return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

bool HttpPeer::sendGet(std::string_view path)
{
    return send("GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

void HttpPeer::shutdownSending()
{
    ::shutdown(m_fd, SHUT_WR);
}

bool HttpPeer::Answer::closes() const
{
    // Header names are lowered before searching, and the leading CRLF means the match must start a
    // line after the status line.
    return head.toLower().contains("\r\nconnection: close");
}

bool HttpPeer::receive(const QElapsedTimer &since, std::chrono::milliseconds timeout)
{
    // The time left is measured from the start of the whole read, so all the receives for one
    // answer share a single deadline.
    const qint64 left = timeout.count() - since.elapsed();
    pollfd watch{m_fd, POLLIN, 0};
    if (m_fd < 0 || left <= 0 || ::poll(&watch, 1, int(left)) <= 0)
        return false;
    char chunk[64 * 1024];
    const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    m_pending.append(chunk, got);
    return true;
}

HttpPeer::Answer HttpPeer::read(std::chrono::milliseconds timeout)
{
    QElapsedTimer since;
    since.start();
    qsizetype headEnd = -1;
    // Receives until the blank line that ends the head is buffered. If time runs out first, an
    // Answer with status -1 comes back and the buffered bytes stay.
    while ((headEnd = m_pending.indexOf("\r\n\r\n")) < 0)
        if (!receive(since, timeout))
            return {};
    Answer answer;
    answer.head = m_pending.left(headEnd);
    qsizetype length = 0;
    for (const QByteArray &line : answer.head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(int(sizeof "content-length:") - 1).trimmed().toLongLong();
    while (m_pending.size() < headEnd + 4 + length)
        if (!receive(since, timeout))
            return {};
    answer.body = m_pending.mid(headEnd + 4, length);
    // Only this answer's bytes are dropped; anything after them stays for the next read.
    m_pending.remove(0, headEnd + 4 + length);
    // Characters 9 to 11 of the status line are the code; for example, "HTTP/1.1 404 Not Found"
    // gives 404.
    answer.status = answer.head.mid(9, 3).toInt(); // "HTTP/1.1 200 OK"
    return answer;
}

bool HttpPeer::closedWithin(std::chrono::milliseconds timeout, qint64 *after)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        const qint64 left = timeout.count() - since.elapsed();
        pollfd watch{m_fd, POLLIN, 0};
        if (m_fd < 0 || left <= 0 || ::poll(&watch, 1, int(left)) <= 0)
            return false;
        char chunk[64 * 1024];
        // Arriving data is discarded. Only a zero-length read (the end of the stream) or an error
        // counts as closed.
        if (::recv(m_fd, chunk, sizeof chunk, 0) <= 0) {
            if (after)
                *after = since.elapsed();
            return true;
        }
    }
}

bool answeredWithin(quint16 port, const char *source, std::string_view path, std::chrono::milliseconds timeout)
{
    QElapsedTimer trying;
    trying.start();
    for (;;) {
        HttpPeer peer(port, source);
        // Each try uses a new connection, so a refused or closed one is simply retried. Each read
        // may use the whole timeout, so the total can run past it by up to one read.
        if (peer.sendGet(path) && peer.read(timeout).status == 200)
            return true;
        if (trying.elapsed() >= timeout.count())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
