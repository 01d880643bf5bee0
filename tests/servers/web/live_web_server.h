#pragma once
// The real management web server in-process on an ephemeral loopback port
// over a fresh central database with the schema and the demo data — a
// SQLite file, or a private PostgreSQL schema when the test runs with
// QX_TEST_BACKEND=pg — plus an update folder of its own.
#include "servers/db/central_db.h"
#include "servers/web/web_server.h"

#include "servers/middleware/session_token.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <httplib.h>
#include <memory>

namespace qx::db::test {
class TestDatabase;
}

class LiveWebServer {
public:
    static constexpr const char *kGeoKey = "test-geo-key";
    static constexpr const char *kSessionKey = "test session key";

    // nullptr with *skipReason set when the backend is not available or
    // the server cannot start (the reason says which). `tweak` changes the
    // configuration before the start.
    static std::unique_ptr<LiveWebServer> start(QString *skipReason,
                                                const std::function<void(qx::web::WebConfig &)> &tweak = {});

    // A session token as the middleware signs it for that login.
    static QString tokenFor(qx::mw::SessionRole role, const QString &loginId);
    // The token post() and get() send: the agency admin01's by default; an
    // empty one sends none.
    void setSessionToken(const QString &token) { m_token = token.toStdString(); }
    QStringList logLines() const;
    ~LiveWebServer();

    quint16 port() const { return m_server->port(); }
    QString updateFolder() const { return m_updates.path(); }
    httplib::Client client() const;

    // Statements on the central database from the test thread.
    qx::db::QueryResult run(const QString &mssql);
    QList<QStringList> rows(const QString &mssql);
    QString value(const QString &mssql); // first field of the first row

    // A new order of store demo01 (agency admin01) in `state`; its UID.
    QString insertOrder(int state);

    // POST of an url-encoded form; status (-1 when no answer) and body.
    struct Answer {
        int status = -1;
        QString body;
    };
    Answer post(const std::string &path, const std::string &form);
    Answer get(const std::string &pathAndQuery);

private:
    LiveWebServer() = default;
    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    std::unique_ptr<qx::db::CentralDb> m_central;
    QTemporaryDir m_updates;
    std::unique_ptr<qx::web::WebServer> m_server;
    std::string m_token;
    mutable QMutex m_logMutex;
    QStringList m_log;
};

#define QX_START_LIVE_WEB_SERVER(var)                                                             \
    QString var##Skip;                                                                            \
    var = LiveWebServer::start(&var##Skip);                                                       \
    if (!var)                                                                                     \
        QSKIP(qPrintable(var##Skip));
