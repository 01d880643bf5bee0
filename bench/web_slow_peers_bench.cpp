// The management web server while slow peers trickle their request heads:
// `slow` connections (500 by default) each send a request's start and then a
// header byte every second, never finishing, while this thread asks for
// /healthz and one page (an agency's load state) one after another and
// times the answers. Prints p50, p99 and max of each and the requests that
// got no answer within 5 s. Loopback only; ends by itself.
//
//   build/bin/web_slow_peers_bench [slow peers] [requests of each kind]
#include "bench_database.h"

#include "servers/web/web_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int openTrickling(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const std::string start = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    return fd;
}

// Keeps `count` trickling connections open until `stop`; one that the server
// closed is opened again, as an attacker would.
void trickle(quint16 port, int count, const std::atomic_bool &stop, std::atomic_int &reopened)
{
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        fds.push_back(openTrickling(port));
    while (!stop.load()) {
        for (int &fd : fds) {
            if (fd < 0 || ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                if (fd >= 0)
                    ::close(fd);
                fd = openTrickling(port);
                ++reopened;
            }
        }
        for (int i = 0; i < 10 && !stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const int fd : fds)
        if (fd >= 0)
            ::close(fd);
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
    std::printf("%s: %zu answered, %d unanswered within 5 s; p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, t.ms.size(),
                t.unanswered, percentileOf(t.ms, 0.5), percentileOf(t.ms, 0.99), percentileOf(t.ms, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int slowPeers = argc > 1 ? std::atoi(argv[1]) : 500;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 200;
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
    std::thread slow([&] { trickle(port, slowPeers, stop, reopened); });
    std::this_thread::sleep_for(std::chrono::seconds(2)); // every slow peer connected and trickling

    Timings health;
    Timings page;
    for (int i = 0; i < requests; ++i) {
        for (auto [path, timings] : {std::pair{"/healthz", &health}, std::pair{"/delayData/delaychk_admin01.html", &page}}) {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(5, 0);
            client.set_read_timeout(5, 0);
            QElapsedTimer timer;
            timer.start();
            const auto answer = client.Get(path);
            if (answer && answer->status == 200)
                timings->ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            else
                ++timings->unanswered;
        }
    }
    stop = true;
    slow.join();
    std::printf("web server, %d slow peers trickling a header byte a second (%d reopened after the server closed them)\n",
                slowPeers, reopened.load());
    print("/healthz", health);
    print("/delayData/delaychk_admin01.html", page);
    server.stop();
    return 0;
}
