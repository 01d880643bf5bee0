#pragma once
// The middleware of a board benchmark: in-process on a free loopback port
// over `config`, with the program's context connected and logged in, so that
// the firewall and the session token cost what they cost in use.
#include "core/program_context.h"
#include "core/wire_frame.h"
#include "servers/db/connection.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"

#include <QTcpSocket>
#include <memory>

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
        m_context.templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
        m_context.channel.pagePauseMs = pagePauseMs;
        m_context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(m_server->ports().first()));
        if (!m_context.channel.SockConnect(3000)) {
            *error = QStringLiteral("cannot connect to the middleware");
            return false;
        }
        if (!qx::presetLoginFromArgument(login, m_context.session.user)
            || !qx::func_login(program, m_context.login()).result) {
            *error = QStringLiteral("the login %1 failed").arg(login);
            return false;
        }
        return true;
    }

    // Sends `sql` as the program's paged select over a connection of its own
    // and reads the answer to its last page without parsing it: the time the
    // middleware takes, less the program's own reading. False when no
    // complete answer came.
    bool bareSelectPages(const QString &sql)
    {
        if (m_bare.state() != QAbstractSocket::ConnectedState) {
            m_bare.connectToHost(QStringLiteral("127.0.0.1"), m_server->ports().first());
            if (!m_bare.waitForConnected(3000))
                return false;
        }
        m_bare.write(qx::encodeFrame(m_context.requests.pagedSelectEnvelope(sql)));
        QByteArray answer;
        qsizetype pageStart = 0;
        for (;;) {
            if (!m_bare.waitForReadyRead(5000))
                return false;
            answer += m_bare.readAll();
            for (qsizetype end; (end = answer.indexOf(qx::wire::ETX, pageStart)) >= 0; pageStart = end + 1) {
                const QByteArrayView page = QByteArrayView(answer).sliced(pageStart, end - pageStart);
                if (page.first(qMin(page.size(), qsizetype(4096))).contains(QByteArrayView("HasMore=\"N\"")))
                    return true;
            }
        }
    }

    // The benchmarked program's context: its session and requests.
    qx::ProgramContext &context() { return m_context; }

    ~BenchMiddleware()
    {
        if (m_server)
            m_server->stop();
    }

private:
    std::unique_ptr<qx::mw::MiddlewareServer> m_server;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    QTcpSocket m_bare;
};
