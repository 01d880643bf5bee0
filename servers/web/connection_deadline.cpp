/*
 * One background thread wakes every 250 ms and lists this process's socket descriptors from
 * /proc/self/fd, keyed by inode. It remembers when each one was first seen. Sockets on the
 * server's port that are not listening and have outlived the deadline are shut down in both
 * directions and logged once. The destructor sets m_stopping under the mutex, wakes the thread and
 * joins it.
 */
#include "servers/web/connection_deadline.h"

#include <QHostAddress>
#include <arpa/inet.h>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace qx::web {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSweepInterval{250};

struct OpenConnection {
    int fd = -1;
    Clock::time_point firstSeen;
    bool accepted = false; // on our port and not the listening socket
    bool cut = false;
};

// The inode of the socket behind an open descriptor, or 0 when it is no socket.
ino_t socketInode(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) ? status.st_ino : 0;
}

std::optional<sockaddr_storage> address(int fd, bool peer)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto *raw = reinterpret_cast<sockaddr *>(&storage);
    const int got = peer ? getpeername(fd, raw, &length) : getsockname(fd, raw, &length);
    return got == 0 ? std::optional(storage) : std::nullopt;
}

quint16 portOf(const sockaddr_storage &storage)
{
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(storage).sin_port);
    if (storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(storage).sin6_port);
    return 0;
}

bool acceptedOn(int fd, quint16 port)
{
    const std::optional<sockaddr_storage> local = address(fd, false);
    if (!local || portOf(*local) != port)
        return false;
    int listening = 0;
    socklen_t length = sizeof listening;
    // SO_ACCEPTCONN is non-zero on a listening socket, so only connected sockets pass.
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening == 0;
}

QString peerOf(int fd)
{
    const std::optional<sockaddr_storage> peer = address(fd, true);
    if (!peer)
        return QStringLiteral("?");
    QHostAddress host(reinterpret_cast<const sockaddr *>(&*peer));
    return host.toString() + QLatin1Char(':') + QString::number(portOf(*peer));
}

// Every open socket descriptor of this process, by inode.
std::unordered_map<ino_t, int> openSockets()
{
    std::unordered_map<ino_t, int> sockets;
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return sockets;
    // The directory stream's own descriptor shows up in the listing and is skipped.
    const int own = dirfd(folder);
    while (const dirent *entry = readdir(folder)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // This also skips "." and "..", and any name that is not wholly a number.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        if (const ino_t inode = socketInode(int(fd)))
            sockets.emplace(inode, int(fd));
    }
    closedir(folder);
    return sockets;
}

} // namespace

// m_thread is declared last, so every member watch() reads is set up before the thread starts.
ConnectionDeadline::ConnectionDeadline(quint16 port, std::chrono::milliseconds deadline, LogSink log)
    : m_port(port), m_deadline(deadline), m_log(std::move(log)), m_thread([this] { watch(); })
{
}

ConnectionDeadline::~ConnectionDeadline()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ConnectionDeadline::watch()
{
    std::unordered_map<ino_t, OpenConnection> known;
    std::unique_lock lock(m_mutex);
    // wait_for returns true only once m_stopping is set. Otherwise it times out and a sweep runs
    // with the mutex held, so the destructor waits for any sweep in progress.
    while (!m_wake.wait_for(lock, kSweepInterval, [this] { return m_stopping; })) {
        const Clock::time_point now = Clock::now();
        const std::unordered_map<ino_t, int> sockets = openSockets();
        // Entries whose inode has gone, or now sits on another descriptor, are forgotten, so a
        // reused descriptor starts a fresh clock.
        std::erase_if(known, [&](const auto &entry) {
            const auto open = sockets.find(entry.first);
            return open == sockets.end() || open->second != entry.second.fd;
        });
        for (const auto &[inode, fd] : sockets) {
            // firstSeen is the sweep that first noticed the socket. Counting from there, a
            // connection can live about two sweep intervals past the deadline.
            auto [entry, added] = known.try_emplace(inode, OpenConnection{fd, now, false, false});
            if (added)
                entry->second.accepted = acceptedOn(fd, m_port);
            OpenConnection &connection = entry->second;
            if (!connection.accepted || connection.cut || now - connection.firstSeen < m_deadline)
                continue;
            // The descriptor may have been closed and reused since the listing.
            if (socketInode(fd) != inode)
                continue;
            // The cut flag stops later sweeps from logging and shutting the socket again while its
            // worker closes it.
            connection.cut = true;
            m_log(QStringLiteral("%1 cut after the %2 ms deadline").arg(peerOf(fd), QString::number(m_deadline.count())));
            shutdown(fd, SHUT_RDWR);
        }
    }
}

} // namespace qx::web
