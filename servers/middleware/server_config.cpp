/*
 * Builds the server's configuration from defaults, an optional INI file and command-line options,
 * all driven by one table. Each table row names a command-line option and its INI key, and carries
 * a parser that checks a text value and writes it into ServerConfig, returning an error text or an
 * empty string. loadServerConfig registers every row as an option. Then, for each row, it takes
 * the command-line value if given, else the INI value, else keeps the default, and it stops at the
 * first value a parser refuses.
 */
#include "server_config.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

#include <functional>

namespace qx::mw {
namespace {

// Applies one textual value; returns an error text or an empty string.
using Apply = std::function<QString(ServerConfig &, const QString &)>;

// One configurable value; the same row serves the command line, the INI file and the help text,
// which is built from description and valueName.
struct Setting {
    const char *option;   // command-line option
    const char *iniKey;   // key in the INI file
    const char *valueName;
    const char *description;
    Apply apply;
};

// Trims before parsing and checks an inclusive range; on refusal the target keeps its old value.
// For page size " 0 " the trimmed 0 is below 1, so the answer reads: page size must be a number
// from 1 to 1000000, not " 0 ".
QString applyInt(int *target, const QString &value, int minimum, int maximum, const char *name)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < minimum || number > maximum)
        return QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"").arg(QLatin1String(name)).arg(minimum).arg(maximum).arg(value);
    *target = number;
    return {};
}

// Empty parts between commas are skipped, but a part of only spaces is not empty: it trims to
// nothing, fails toUInt and is refused. So "19991,,19992" gives two ports, while "19991, ,19992"
// gives bad port "". Ports are gathered apart and assigned only when every part passed, so a
// refused list leaves the previous ports in place.
QString applyPorts(ServerConfig &config, const QString &value)
{
    QList<quint16> ports;
    for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint port = part.trimmed().toUInt(&ok);
        // toUInt refuses a sign, so only 0 to 65535 pass; 0 is kept and binds an ephemeral port.
        if (!ok || port > 65535)
            return QStringLiteral("bad port \"%1\"").arg(part.trimmed());
        ports.append(quint16(port));
    }
    if (ports.isEmpty())
        return QStringLiteral("no port given");
    config.ports = ports;
    return {};
}

QString applyNetworks(ServerConfig &config, const QString &value)
{
    QString error;
    // The config changes only when parseNetworks produced a list; whatever it wrote into error is
    // passed back, and a non-empty text fails the load.
    const std::optional<QList<Subnet>> networks = qx::servers::parseNetworks(value, &error);
    if (networks)
        config.allowedNetworks = *networks;
    return error;
}

QString applyBackend(ServerConfig &config, const QString &value)
{
    // Matched case-insensitively after trimming and stored lower-case, so " Postgres " becomes
    // "postgres".
    const QString backend = value.trimmed().toLower();
    if (backend != u"sqlite" && backend != u"postgres")
        return QStringLiteral("backend must be sqlite or postgres, not \"%1\"").arg(value);
    config.backend = backend;
    return {};
}

QString applyLogLevel(ServerConfig &config, const QString &value)
{
    // Trimmed here, while applyFirewall hands its value on as given.
    return parseLogLevel(value.trimmed(), &config.logLevel)
        ? QString()
        : QStringLiteral("log level must be error, warning, info or debug, not \"%1\"").arg(value);
}

QString applyFirewall(ServerConfig &config, const QString &value)
{
    return parseFirewallMode(value, &config.firewallMode)
        ? QString()
        : QStringLiteral("firewall must be off, detect or protect, not \"%1\"").arg(value);
}

const QList<Setting> &settings()
{
    // Built once, on first call, as a function-local static and shared by both loops of
    // loadServerConfig. Row order is the order values are applied, so with several bad values the
    // error of the earliest row is the one reported. The lambdas use the comma operator to assign
    // and then return an empty QString, which means accepted.
    static const QList<Setting> table = {
        {"host", "server/host", "address", "Address to listen on.",
         [](ServerConfig &c, const QString &v) { return c.host = v.trimmed(), QString(); }},
        {"ports", "server/ports", "list", "Comma-separated ports to listen on (0: ephemeral).", applyPorts},
        {"page-size", "server/page_size", "rows", "Records per page of a paged select.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.pageSize, v, 1, 1000000, "page size"); }},
        {"workers", "server/workers", "count", "Database worker threads.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.workers, v, 1, 256, "workers"); }},
        {"heavy-workers", "server/heavy_workers", "count",
         "Database worker threads of their own for heavy statements (agency boards); 0: the database workers run them.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.heavyWorkers, v, 0, 256, "heavy workers"); }},
        {"io-threads", "server/io_threads", "count", "Network I/O threads.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.ioThreads, v, 1, 64, "io threads"); }},
        {"drain-timeout-ms", "server/drain_timeout_ms", "ms", "Longest wait for running requests at shutdown.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.drainTimeoutMs, v, 0, 600000, "drain timeout"); }},
        {"allowed-networks", "server/allowed_networks", "list",
         "Comma-separated networks (a.b.c.d/n) allowed to connect; * allows all.", applyNetworks},
        {"max-connections", "server/max_connections", "count", "Most connections in total (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.maxConnections, v, 0, 10000000, "max connections"); }},
        {"max-connections-per-peer", "server/max_connections_per_peer", "count",
         "Most connections from one address (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.maxConnectionsPerPeer, v, 0, 10000000, "max connections per peer"); }},
        {"idle-timeout-ms", "server/idle_timeout_ms", "ms", "A connection silent this long is closed (0: never).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.idleTimeoutMs, v, 0, 86400000, "idle timeout"); }},
        {"frame-deadline-ms", "server/frame_deadline_ms", "ms", "A started frame must be complete within this time (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.frameDeadlineMs, v, 0, 3600000, "frame deadline"); }},
        {"write-deadline-ms", "server/write_deadline_ms", "ms",
         "An answer not taken whole within this time closes its connection (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.writeDeadlineMs, v, 0, 3600000, "write deadline"); }},
        {"max-answer-bytes-per-peer", "server/max_answer_bytes_per_peer", "bytes",
         "Most answer bytes one address may leave untaken (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.maxAnswerBytesPerPeer, v, 0, 2000000000, "max answer bytes per peer"); }},
        {"backend", "database/backend", "name", "Database backend: sqlite or postgres.", applyBackend},
        {"sqlite-path", "database/sqlite_path", "file", "SQLite database file.",
         [](ServerConfig &c, const QString &v) { return c.sqlitePath = v, QString(); }},
        {"pg-conninfo", "database/pg_conninfo", "conninfo", "PostgreSQL connection string.",
         [](ServerConfig &c, const QString &v) { return c.pgConnInfo = v, QString(); }},
        {"busy-timeout-ms", "database/busy_timeout_ms", "ms", "SQLite busy time-out.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.busyTimeoutMs, v, 0, 600000, "busy timeout"); }},
        {"firewall", "security/firewall", "mode",
         "Statement firewall: off, detect (log statements not on the allow-list) or protect (refuse them).", applyFirewall},
        {"session-key", "security/session_key", "text",
         "Key signing the session tokens; instances sharing it accept each other's tokens.",
         [](ServerConfig &c, const QString &v) { return c.sessionKey = v, QString(); }},
        {"session-hours", "security/session_hours", "hours", "Lifetime of a session token.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.sessionHours, v, 1, 24 * 365, "session hours"); }},
        {"launch-token-minutes", "security/launch_token_minutes", "minutes",
         "Lifetime of the one-time tokens with which the agency starts the store program.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.launchTokenMinutes, v, 1, 24 * 60, "launch token minutes"); }},
        {"renewal-days", "security/renewal_days", "days",
         "How long after its last login or renewal a desk may renew its session by itself.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.renewalDays, v, 1, 365, "renewal days"); }},
        {"credential-check-ms", "security/credential_check_ms", "ms",
         "How soon a changed password or a suspended account ends its sessions (0: at the next statement).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.credentialCheckMs, v, 0, 60000, "credential check"); }},
        {"login-workers", "login/workers", "count", "Threads that check passwords, apart from the database workers.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginWorkers, v, 1, 64, "login workers"); }},
        {"login-queue", "login/queue", "count", "Logins that may wait for a password check; more are answered busy.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginQueue, v, 1, 100000, "login queue"); }},
        {"login-free-failures-per-id", "login/free_failures_per_id", "count",
         "Failed passwords of one login ID before its checks are delayed.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginBackoff.freeFailuresPerLogin, v, 0, 1000000, "free failures per id"); }},
        {"login-free-failures-per-peer", "login/free_failures_per_peer", "count",
         "Failed passwords from one address before its checks are delayed.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginBackoff.freeFailuresPerPeer, v, 0, 1000000, "free failures per peer"); }},
        {"login-first-delay-ms", "login/first_delay_ms", "ms", "First delay after the free failures; doubled with each further one.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginBackoff.firstDelayMs, v, 1, 3600000, "first delay"); }},
        {"login-max-delay-ms", "login/max_delay_ms", "ms", "Longest delay between two checked passwords of a login ID or an address.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginBackoff.maxDelayMs, v, 1, 86400000, "max delay"); }},
        {"login-failure-memory-ms", "login/failure_memory_ms", "ms", "A count of failures this long without a new one starts afresh.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.loginBackoff.memoryMs, v, 1, 604800000, "failure memory"); }},
        {"statement-timeout-ms", "database/statement_timeout_ms", "ms", "Longest run of one statement (0: none).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.statementTimeoutMs, v, 0, 3600000, "statement timeout"); }},
        {"statement-cache-kb", "database/statement_cache_kb", "KiB",
         "Memory per worker for prepared statements kept for texts that come again.",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.statementCacheKb, v, 0, 4 * 1024 * 1024, "statement cache"); }},
        {"max-answer-rows", "database/max_answer_rows", "rows", "Most rows one answer may carry (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.maxAnswerRows, v, 0, 100000000, "max answer rows"); }},
        {"max-answer-bytes", "database/max_answer_bytes", "bytes", "Most bytes of values one answer may carry (0: no limit).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.maxAnswerBytes, v, 0, 2000000000, "max answer bytes"); }},
        {"log-level", "log/level", "level", "error, warning, info or debug.", applyLogLevel},
        {"log-file", "log/file", "file", "Log file (default: standard error).",
         [](ServerConfig &c, const QString &v) { return c.logFile = v, QString(); }},
        {"log-max-bytes", "log/max_bytes", "bytes", "Size at which the log file is rotated (0: never).",
         [](ServerConfig &c, const QString &v) { return applyInt(&c.logMaxBytes, v, 0, 2000000000, "log max bytes"); }},
    };
    return table;
}

// load is taken by value, so the caller's copy is untouched and the returned one carries ok false
// and the error.
ConfigLoad failed(ConfigLoad load, const QString &error)
{
    load.ok = false;
    load.error = error;
    return load;
}

} // namespace

// The error text of this parse is discarded; a load that names no allowed-networks keeps these
// ranges.
ServerConfig::ServerConfig()
{
    // Loopback and the private ranges: a store network or a VPN reaches the
    // server; the open internet does not unless the operator says so.
    applyNetworks(*this, qx::servers::kPrivateNetworks);
}

// Returns ok false for a command-line parse error, an unreadable INI path or a refused value. With
// --help it returns ok false, helpRequested true and the help text in error, before any file is
// read.
ConfigLoad loadServerConfig(const QStringList &arguments)
{
    ConfigLoad load;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Middleware server: runs the SQL text of framed requests on the central database."));
    // --help, --config and --check are registered here and not in the table, so none of them can
    // be set from the INI file.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("INI configuration file."), QStringLiteral("file"));
    parser.addOption(configOption);
    const QCommandLineOption checkOption(QStringLiteral("check"), QStringLiteral("Check the settings and the database, then exit."));
    parser.addOption(checkOption);
    for (const Setting &setting : settings())
        parser.addOption(QCommandLineOption(QLatin1String(setting.option), QLatin1String(setting.description),
                                            QLatin1String(setting.valueName)));
    // Unknown options and options missing their value fail here, before any setting is applied.
    if (!parser.parse(arguments))
        return failed(load, parser.errorText());
    if (parser.isSet(helpOption)) {
        load.helpRequested = true;
        load.error = parser.helpText();
        return load;
    }

    std::unique_ptr<QSettings> ini;
    if (parser.isSet(configOption)) {
        const QString path = parser.value(configOption);
        // A named file that cannot be read fails the whole load; without --config no file is read
        // at all.
        if (!QFileInfo(path).isReadable())
            return failed(load, QStringLiteral("cannot read configuration file \"%1\"").arg(path));
        ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // The command line wins over the INI file; a setting found in neither keeps its ServerConfig
    // default.
    for (const Setting &setting : settings()) {
        const QString option = QLatin1String(setting.option);
        // QSettings reads an unquoted INI value containing commas as a string list, so
        // ports=19991,19992 comes back as two items and is joined again before parsing; a single
        // value becomes a one-item list.
        QString value;
        if (parser.isSet(option))
            value = parser.value(option);
        else if (ini && ini->contains(QLatin1String(setting.iniKey)))
            value = ini->value(QLatin1String(setting.iniKey)).toStringList().join(u',');
        else
            continue;
        // The first refused value ends the load; settings applied before it stay in the returned
        // config, but ok stays false.
        if (const QString error = setting.apply(load.config, value); !error.isEmpty())
            return failed(load, error);
    }
    // Reached only when every given value was accepted.
    load.checkRequested = parser.isSet(checkOption);
    load.ok = true;
    return load;
}

} // namespace qx::mw
