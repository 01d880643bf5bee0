#pragma once
// The real middleware in-process on an ephemeral loopback port over a fresh
// central database with the schema — a SQLite file, or a private PostgreSQL
// schema when the test runs with QX_TEST_BACKEND=pg and QX_PG_CONNINFO — and
// the programs' contexts pointed at it: their channel's server address and
// their request templates.
#include "servers/db/db_config.h"

#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace qx {
struct ProgramContext;
}
namespace qx::db::test {
class TestDatabase;
}
namespace qx::mw {
class MiddlewareServer;
enum class SessionRole;
}

class LiveMiddleware {
public:
    struct Options {
        int pageSize = 500; // records per answer page
        // The firewall runs in detect mode: the programs behave as they
        // would, and the destructor fails the test on any statement not on
        // the allow-list or sent without a session, except the test's own
        // probes (statements it sends to check the database, any values).
        QStringList probes;
        bool expectFirewallBreaches = false;
        // Refuse what the firewall catches, as a deployed middleware does.
        bool protect = false;
    };

    // nullptr with *skipReason set when the backend is not available.
    static std::unique_ptr<LiveMiddleware> start(const Options &options, QString *skipReason);
    ~LiveMiddleware();

    quint16 port() const { return m_port; }
    qx::db::Backend backend() const;

    // Rows written straight into the central database, values bound; a
    // PASSWD or D_PWD value is stored as its hash, as the database keeps it.
    bool insert(const QString &table, const QVariantMap &values, QString *error = nullptr);
    bool exec(const QString &sql, QString *error = nullptr);

    // Gives the first attached context the session token of a login of
    // `loginId` (whose account row must exist), for tests that fill the
    // session themselves instead of logging in.
    void signIn(bool agency, const QString &loginId);
    void signIn(qx::mw::SessionRole role, const QString &loginId);
    // The same for a given context.
    void signIn(qx::ProgramContext &context, qx::mw::SessionRole role, const QString &loginId);

    // Stops the server: the port refuses every connection afterwards.
    void stop();
    // Stops the server and starts it again, on another port, signing with
    // another session key, as an operator's restart does to the desks; the
    // attached contexts are pointed at the new port.
    bool restartWithKey(const QString &sessionKey, QString *error = nullptr);

    // Loads the request templates into `context` (when it has none) and
    // points its channel at this server (disconnected). The context must
    // outlive this server object.
    void attachClient(qx::ProgramContext &context);

private:
    LiveMiddleware() = default;
    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    bool startServer(const QString &sessionKey, QString *error);

    std::unique_ptr<qx::mw::MiddlewareServer> m_server;
    Options m_options;
    quint16 m_port = 0;
    bool m_expectFirewallBreaches = false;
    QSet<QString> m_probeFingerprints;
    QList<qx::ProgramContext *> m_clients;
};

// Starts a LiveMiddleware for the backend under test, skipping the test when
// that backend is not available.
#define QX_START_LIVE_MIDDLEWARE(var, options)                                                    \
    QString var##Skip;                                                                            \
    var = LiveMiddleware::start(options, &var##Skip);                                             \
    if (!var)                                                                                     \
        QSKIP(qPrintable(var##Skip));
