// The middleware server: frames of SQL text in, rows out, on the central database.
#include "central_db_executor.h"
#include "middleware_server.h"
#include "server_log.h"

#include "core/freed_memory.h"
#include "servers/db/schema.h"
#include "servers/db/sqlite_statement.h"
#include "servers/service_notify.h"
#include "servers/stop_signals.h"

#include <QCoreApplication>

#include <cstdio>

using namespace qx::mw;

int main(int argc, char **argv)
{
    qx::keepFreedAnswerMemory();
    qx::db::configureSqliteForThreadOwnedConnections();
    QCoreApplication app(argc, argv);
    const ConfigLoad load = loadServerConfig(app.arguments());
    // The help text comes back in load.error; it goes to stdout with exit code 0.
    if (load.helpRequested) {
        std::fputs(qPrintable(load.error), stdout);
        return 0;
    }
    if (!load.ok) {
        std::fprintf(stderr, "qx_middleware: %s\n", qPrintable(load.error));
        // Unreadable or wrong settings end the process with code 2 before anything starts.
        return 2;
    }
    const ServerConfig &config = load.config;
    if (load.checkRequested) {
        QString message;
        const bool ready = qx::db::checkCentralDatabase(toDbConfig(config), &message);
        std::fprintf(ready ? stdout : stderr, "qx_middleware: settings ok; %s\n", qPrintable(message));
        // Check mode starts no server: 0 when the central database is ready, 1 when it is not.
        return ready ? 0 : 1;
    }
    setLogLevel(config.logLevel);
    if (!setLogFile(config.logFile, config.logMaxBytes)) {
        std::fprintf(stderr, "qx_middleware: cannot open log file %s\n", qPrintable(config.logFile));
        return 2;
    }
    // Raised before any socket is opened, since every connection holds a descriptor.
    raiseFileLimit();
    // Blocked before the server's threads exist, so threads created later inherit the mask and the
    // stop signal is taken only by waitForStopSignal.
    const sigset_t stopSignals = qx::servers::blockStopSignals();

    if (config.allowedNetworks.isEmpty())
        logLine(LogLevel::Warning, QStringLiteral("accepting connections from every address"));
    if (config.backend == u"sqlite")
        logLine(LogLevel::Info, QStringLiteral("database file %1").arg(config.sqlitePath));

    MiddlewareServer server(config, centralDbFactory(toDbConfig(config)));
    QString error;
    if (!server.start(&error)) {
        logLine(LogLevel::Error, QStringLiteral("middleware cannot start: %1").arg(error));
        return 1;
    }
    // Readiness is reported only after the pools, listeners and I/O loops have all started.
    qx::servers::notifyReady();
    const int received = qx::servers::waitForStopSignal(stopSignals);
    qx::servers::notifyStopping();
    logLine(LogLevel::Info, QStringLiteral("signal %1 received").arg(received));
    // Drains running requests before main returns.
    server.stop();
    return 0;
}
