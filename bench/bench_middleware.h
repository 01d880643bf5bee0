#pragma once
// The middleware of a board benchmark: in-process on a free loopback port
// over `config`, with the program's channel connected and logged in, so that
// the firewall and the session token cost what they cost in use.
#include "core/login.h"
#include "core/request_channel.h"
#include "core/envelopes.h"
#include "servers/db/connection.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"

#include <QTemporaryDir>
#include <memory>

// A SQLite file in `dir`, or the PostgreSQL cluster of QX_PG_CONNINFO when it is set.
inline qx::db::DbConfig benchDatabaseConfig(const QTemporaryDir &dir)
{
    qx::db::DbConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("central.db"));
    if (qEnvironmentVariableIsSet("QX_PG_CONNINFO")) {
        config.backend = qx::db::Backend::Postgres;
        config.pgConnInfo = qEnvironmentVariable("QX_PG_CONNINFO");
    }
    return config;
}

class BenchMiddleware {
public:
    // `login` is "ID,password" of the demo data; `pagePauseMs` the channel's pause between pages.
    bool start(const qx::db::DbConfig &config, qx::Program program, const QString &login, int pagePauseMs,
               QString *error)
    {
        qx::mw::setLogLevel(qx::mw::LogLevel::Warning);
        qx::mw::ServerConfig server;
        server.host = QStringLiteral("127.0.0.1");
        server.ports = {0};
        m_server = std::make_unique<qx::mw::MiddlewareServer>(server, qx::mw::centralDbFactory(config));
        if (!m_server->start(error))
            return false;
        qx::XmlDataFileRead(QStringLiteral(QX_DRDT_PATH));
        m_channel.pagePauseMs = pagePauseMs;
        qx::dm = &m_channel;
        qx::setServerAddress(QStringLiteral("127.0.0.1"), QString::number(m_server->ports().first()));
        if (!m_channel.SockConnect(3000)) {
            *error = QStringLiteral("cannot connect to the middleware");
            return false;
        }
        if (!qx::presetLoginFromArgument(login, qx::GT_USERIF) || !qx::func_login(program).result) {
            *error = QStringLiteral("the login %1 failed").arg(login);
            return false;
        }
        return true;
    }

    ~BenchMiddleware()
    {
        qx::dm = nullptr;
        if (m_server)
            m_server->stop();
    }

private:
    std::unique_ptr<qx::mw::MiddlewareServer> m_server;
    qx::Tdm m_channel;
};
