// The management web server: pages and small services of the agency's
// operator over HTTP, on the central database.
#include "servers/web/web_server.h"

#include "servers/db/schema.h"
#include "servers/service_notify.h"
#include "servers/stop_signals.h"

#include <QCoreApplication>

#include <cstdio>

using namespace qx::web;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Settings errors exit with 2, a failed check or start exits with 1, and help or a normal stop
    // exits with 0.
    const WebConfigLoad load = loadWebConfig(app.arguments());
    if (load.helpRequested) {
        std::fputs(qPrintable(load.message), stdout);
        return 0;
    }
    if (!load.ok) {
        std::fprintf(stderr, "qx_web: %s\n", qPrintable(load.message));
        return 2;
    }
    if (load.checkRequested) {
        QString message;
        // A check run tests the central database with the loaded settings and exits without
        // serving.
        const bool ready = qx::db::checkCentralDatabase(load.config.database, &message);
        std::fprintf(ready ? stdout : stderr, "qx_web: settings ok; %s\n", qPrintable(message));
        return ready ? 0 : 1;
    }
    // Taken before the server starts any thread. Threads created afterwards inherit the calling
    // thread's signal mask.
    const sigset_t stopSignals = qx::servers::blockStopSignals();

    WebServer server(load.config);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "qx_web: cannot start: %s\n", qPrintable(error));
        return 1;
    }
    // Readiness is announced only once start() has succeeded.
    qx::servers::notifyReady();
    const int received = qx::servers::waitForStopSignal(stopSignals);
    qx::servers::notifyStopping();
    std::fprintf(stderr, "qx_web: signal %d received, stopping\n", received);
    server.stop();
    return 0;
}
