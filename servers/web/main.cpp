// The management web server: pages and small services of the agency's
// operator over HTTP, on the central database.
#include "servers/web/web_server.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

using namespace qx::web;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const WebConfigLoad load = loadWebConfig(app.arguments());
    if (load.helpRequested) {
        std::fputs(qPrintable(load.message), stdout);
        return 0;
    }
    if (!load.ok) {
        std::fprintf(stderr, "qx_web: %s\n", qPrintable(load.message));
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);

    // Every thread inherits the blocked signals; only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    WebServer server(load.config);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "qx_web: cannot start: %s\n", qPrintable(error));
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "qx_web: signal %d received, stopping\n", received);
    server.stop();
    return 0;
}
