#pragma once
// The qx_middleware program (path in QX_MIDDLEWARE_BINARY) started as a
// process of its own on a loopback port over a test database.
#include "session_token_of.h"
#include "tests/servers/db/db_test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Starts the middleware and waits until its port accepts connections.
inline bool startMiddlewareProcess(QProcess &process, quint16 port, const qx::db::test::TestDatabase &db,
                                   const QString &sessionKey)
{
    QStringList arguments{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--ports"), QString::number(port),
                          QStringLiteral("--session-key"), sessionKey, QStringLiteral("--log-level"), QStringLiteral("error")};
    if (db.backend() == qx::db::Backend::Postgres)
        arguments << QStringLiteral("--backend") << QStringLiteral("postgres") << QStringLiteral("--pg-conninfo") << db.config().pgConnInfo;
    else
        arguments << QStringLiteral("--sqlite-path") << db.config().sqlitePath;
    process.start(QStringLiteral(QX_MIDDLEWARE_BINARY), arguments);
    if (!process.waitForStarted(10000))
        return false;
    for (int i = 0; i < 250; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (probe.waitForConnected(200))
            return true;
        QTest::qWait(20);
    }
    return false;
}

