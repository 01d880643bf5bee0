// The management web server while slow peers trickle their request heads:
// `slow` connections (500 by default) each send a request's start and then a
// header byte every second, never finishing, and open again when the server
// cuts them, while this thread asks for /healthz and one page (an agency's
// load state) from 127.0.0.1, one every 40 ms, and times the answers.
// The slow peers come from 127.0.1.1, 127.0.1.2... `per address` of them
// from each (10 by default: below the server's share of an address, so
// that the deadline and the event-driven reading carry the load, not the
// share); give the number of slow peers to put them all on one address.
// Prints p50, p99 and max of each and the requests that got no 200 within
// 5 s. Loopback only; ends by itself.
//
//   build/bin/web_slow_peers_bench [slow peers] [requests of each kind] [per address]
#include "bench_database.h"

#include "servers/web/web_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kAnswerWithinMs = 5000;
// Spreads the requests over more than the server's request deadline, so
// that the slow peers are cut and come back while they are timed.
constexpr std::chrono::milliseconds kBetweenRequests{40};

// A connection to the server on loopback from `source` (host order), or -1
// when it is not made within `timeoutMs` (a server whose listen backlog is
// full leaves the connection unanswered).
int connectFrom(quint32 source, quint16 port, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = false;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0) {
        if (::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd watch{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::poll(&watch, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
                        && error == 0;
        }
    }
    if (!connected) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openTrickling(quint32 source, quint16 port)
{
    const int fd = connectFrom(source, port, 1000);
    const std::string start = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    if (fd >= 0)
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    return fd;
}

// Whether the server has closed `fd` (what it sent is dropped).
bool closedByServer(int fd)
{
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

struct SlowPeer {
    quint32 source;
    int fd;
};

// Keeps `count` trickling connections open until `stop`; one that the server
// closed is opened again, as an attacker would.
void trickle(quint16 port, int count, int perAddress, const std::atomic_bool &stop, std::atomic_int &reopened)
{
    constexpr quint32 kFirstSource = (127u << 24) | (0u << 16) | (1u << 8) | 1u; // 127.0.1.1
    std::vector<SlowPeer> peers;
    for (int i = 0; i < count; ++i) {
        const quint32 source = kFirstSource + quint32(i / perAddress);
        peers.push_back({source, openTrickling(source, port)});
    }
    while (!stop.load()) {
        for (SlowPeer &peer : peers) {
            if (peer.fd < 0 || closedByServer(peer.fd) || ::send(peer.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                if (peer.fd >= 0)
                    ::close(peer.fd);
                peer.fd = openTrickling(peer.source, port);
                ++reopened;
            }
        }
        for (int i = 0; i < 10 && !stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const SlowPeer &peer : peers)
        if (peer.fd >= 0)
            ::close(peer.fd);
}

// One GET on a new connection from 127.0.0.1; its status, or -1 without an
// answer within the time, the connection's included.
int statusOf(quint16 port, const std::string &path)
{
    QElapsedTimer waited;
    waited.start();
    const int fd = connectFrom(INADDR_LOOPBACK, port, kAnswerWithinMs);
    if (fd < 0)
        return -1;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    while (answer.find("\r\n\r\n") == std::string::npos && waited.elapsed() < kAnswerWithinMs) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, int(kAnswerWithinMs - waited.elapsed())) <= 0)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, size_t(got));
    }
    ::close(fd);
    return answer.rfind("HTTP/1.", 0) == 0 && answer.size() > 12 ? std::atoi(answer.c_str() + 9) : -1;
}

struct Timings {
    std::vector<double> ms;
    int unanswered = 0;
};

double percentileOf(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void print(const char *what, const Timings &t)
{
    std::printf("%s: %zu answered, %d without 200 within 5 s; p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, t.ms.size(),
                t.unanswered, percentileOf(t.ms, 0.5), percentileOf(t.ms, 0.99), percentileOf(t.ms, 1.0));
}

// Both ends of every slow connection live in this process.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int slowPeers = argc > 1 ? std::atoi(argv[1]) : 500;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 200;
    const int perAddress = std::max(1, argc > 3 ? std::atoi(argv[3]) : 10);
    raiseDescriptorLimit();
    BenchDatabase database;
    QString error;
    if (!database.create(BenchDatabase::postgresRequested(), [](QSqlDatabase &, QString *) { return true; }, &error))
        qFatal("cannot prepare the database: %s", qPrintable(error));
    qx::web::WebConfig config;
    config.port = 0;
    config.database = database.config();
    qx::web::WebServer server(config, [](const QString &) {});
    if (!server.start(&error))
        qFatal("the web server does not start: %s", qPrintable(error));
    const quint16 port = server.port();

    std::atomic_bool stop{false};
    std::atomic_int reopened{0};
    std::thread slow([&] { trickle(port, slowPeers, perAddress, stop, reopened); });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // every slow peer connected and trickling

    Timings health;
    Timings page;
    for (int i = 0; i < requests; ++i) {
        for (auto [path, timings] : {std::pair{"/healthz", &health}, std::pair{"/delayData/delaychk_admin01.html", &page}}) {
            QElapsedTimer timer;
            timer.start();
            if (statusOf(port, path) == 200)
                timings->ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            else
                ++timings->unanswered;
            std::this_thread::sleep_for(kBetweenRequests);
        }
    }
    stop = true;
    slow.join();
    std::printf("web server, %d slow peers (%d per address) trickling a header byte a second "
                "(%d reopened after the server closed them)\n",
                slowPeers, perAddress, reopened.load());
    print("/healthz", health);
    print("/delayData/delaychk_admin01.html", page);
    server.stop();
    return 0;
}
