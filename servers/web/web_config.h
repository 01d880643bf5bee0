#pragma once
// Settings of the management web server, from the command line.
#include "servers/db/db_config.h"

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
};

struct WebConfigLoad {
    bool ok = false;
    bool helpRequested = false;
    QString message; // the error, or the help text when helpRequested
    WebConfig config;
};

// `arguments` includes the program name.
WebConfigLoad loadWebConfig(const QStringList &arguments);

} // namespace qx::web
