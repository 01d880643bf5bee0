#pragma once
// Settings of the management web server, from the command line (and the
// session key from the middleware's configuration file).
#include "servers/allowed_networks.h"
#include "servers/db/db_config.h"

#include <QByteArray>
#include <QList>

#include <QString>
#include <QStringList>

namespace qx::web {

struct WebConfig {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 9090; // 0 binds an ephemeral port
    db::DbConfig database{db::Backend::Sqlite, QStringLiteral("qx_central.db"), {}, 5000};
    QString updateFolder = QStringLiteral("update");
    QString geoApiKey = QStringLiteral("demo"); // key the geocoding callers send
    int threads = 8;
    // The middleware's session key (its INI file's security/session_key,
    // read through --config): the web server accepts the tokens it signs.
    // Without one no request that needs a login is accepted.
    QByteArray sessionKey;
    QList<servers::Subnet> allowedNetworks; // empty: every address
    int requestTimeoutMs = 5000;  // for each part of an answer the peer is slow to take
    int maxQueuedRequests = 64;   // requests waiting for a worker; more are answered 503 at once
    // A request's head and body must have arrived this long after its
    // first byte (after the connection for the first one), however slowly
    // its peer keeps talking; then the connection is cut.
    int requestDeadlineMs = 10000;
    int maxConnectionsPerAddress = 32; // a desk's program and its browser windows stay well below
    int keepAliveRequests = 100;  // requests one connection carries; 1 closes after each answer
    int keepAliveIdleMs = 5000;   // a kept connection waits this long for its next request
    int databaseConnections = 4;
    // Both set: the server speaks HTTPS only.
    QString tlsCertificateFile;
    QString tlsKeyFile;
};

struct WebConfigLoad {
    bool ok = false;
    bool helpRequested = false;
    bool checkRequested = false; // --check: confirm the settings and the database, then exit
    QString message; // the error, or the help text when helpRequested
    WebConfig config;
};

// `arguments` includes the program name.
WebConfigLoad loadWebConfig(const QStringList &arguments);

} // namespace qx::web
