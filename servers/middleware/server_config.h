#pragma once
#include "request_guard.h"
#include "server_log.h"

#include "servers/allowed_networks.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace qx::mw {

using qx::servers::Subnet;

struct ServerConfig {
    QString host = QStringLiteral("0.0.0.0");
    // The eight ports the programs pick from; 0 binds an ephemeral port.
    QList<quint16> ports = {19991, 19992, 19993, 19994, 19981, 19982, 19983, 19984};
    int pageSize = 500;
    int workers = 4;
    // Workers of their own for the heavy statements (the agencies' boards);
    // 0: the statement workers run them too.
    int heavyWorkers = 1;
    int ioThreads = 2;
    int drainTimeoutMs = 10000;
    // Peers allowed to connect; empty allows every address.
    QList<Subnet> allowedNetworks;
    int maxConnections = 20000;      // in total; 0: no limit
    int maxConnectionsPerPeer = 256; // from one address; 0: no limit
    // A connection that sends nothing (not even the clients' ping, every
    // 91 s) for this long is closed; so is one whose frame, once started,
    // is not complete within the frame deadline.
    int idleTimeoutMs = 300000;
    int frameDeadlineMs = 30000;
    // An answer its peer has not taken whole this long after it was queued
    // closes the connection; the answer bytes one address holds untaken
    // are bounded (0: neither).
    int writeDeadlineMs = 60000;
    int maxAnswerBytesPerPeer = 256 * 1024 * 1024;

    QString backend = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString sqlitePath = QStringLiteral("qx_central.db");
    QString pgConnInfo;
    int busyTimeoutMs = 5000;
    int statementTimeoutMs = 5000;
    int maxAnswerRows = 500000;
    int statementCacheKb = 16 * 1024; // per worker: prepared statements kept
    int maxAnswerBytes = 64 * 1024 * 1024;
    // Set by the server when it stops after its drain time: the workers'
    // statements still running are interrupted.
    std::shared_ptr<std::atomic_bool> abandonStatements = std::make_shared<std::atomic_bool>(false);

    // Statement firewall and sessions.
    FirewallMode firewallMode = FirewallMode::Protect;
    QString sessionKey; // HMAC key of the session tokens; instances sharing it accept each other's
    int sessionHours = 24;
    // The agency reads its store list once at start and may enter orders on
    // a store's behalf all day: a launch token lives for a working day.
    int launchTokenMinutes = 12 * 60;
    // A desk renews its session by itself with the token its login answered,
    // for as long as this after its last login or renewal.
    int renewalDays = 7;
    // A changed password or suspended account ends its sessions within this
    // time on every instance (0: before the next statement).
    int credentialCheckMs = 250;
    // Password checks (Argon2id, about 100 ms each) run on workers of their
    // own; past `loginQueue` waiting logins a login is answered busy at once.
    int loginWorkers = 2;
    int loginQueue = 64;
    LoginBackoff loginBackoff;

    LogLevel logLevel = LogLevel::Info;
    QString logFile;
    int logMaxBytes = 10 * 1024 * 1024; // then the file is rotated


    ServerConfig();
};

struct ConfigLoad {
    bool ok = false;
    bool helpRequested = false;
    bool checkRequested = false; // --check: confirm the settings and the database, then exit
    QString error; // or the help text when helpRequested
    ServerConfig config;
};

// Reads the INI file named by --config (if any), then lets the other
// command-line options override it. `arguments` includes the program name.
ConfigLoad loadServerConfig(const QStringList &arguments);

} // namespace qx::mw
