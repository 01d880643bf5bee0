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
    int requestTimeoutMs = 5000;  // for each read and write of a request
    int maxQueuedRequests = 64;   // connections waiting for a worker; then accepting pauses
    // A connection still open this long is cut, however slowly its peer
    // keeps it alive; each connection carries one request.
    int requestDeadlineMs = 60000;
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
