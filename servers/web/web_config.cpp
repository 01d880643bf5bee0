/*
 * Parses the web server's command line into a WebConfigLoad. On success ok is set and config holds
 * the values. On a parse error or an invalid value ok stays false and message says why, and --help
 * returns the help text instead. Options not given take the defaults declared with them. Checks
 * run in a fixed order and the first failure returns, so only one problem is reported per run.
 */
#include "servers/web/web_config.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <initializer_list>
#include <optional>

namespace qx::web {

namespace {

// A load with ok false and only the message set; its config stays default.
WebConfigLoad failed(const QString &message)
{
    WebConfigLoad load;
    load.message = message;
    return load;
}

// One bounded integer option and where its value goes. option is a reference, so the
// QCommandLineOption must outlive the list, as loadWebConfig's locals do.
struct NumberOption {
    const QCommandLineOption &option;
    int minimum;
    int maximum;
    int *target;
};

// The first option whose value is not a whole number in its range, as a message.
std::optional<QString> readNumbers(const QCommandLineParser &parser, std::initializer_list<NumberOption> options)
{
    // Options are checked in list order.
    for (const NumberOption &number : options) {
        bool ok = false;
        const int value = parser.value(number.option).toInt(&ok);
        // A non-integer, or a value outside the inclusive range, stops here, e.g. "threads must be
        // a number from 1 to 256". Targets of earlier options may already be written, but the
        // caller discards the load.
        if (!ok || value < number.minimum || value > number.maximum)
            return QStringLiteral("%1 must be a number from %2 to %3")
                .arg(number.option.names().constFirst(), QString::number(number.minimum), QString::number(number.maximum));
        *number.target = value;
    }
    return std::nullopt;
}

} // namespace

WebConfigLoad loadWebConfig(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Management web server: pages, order services, geocoding and updates over HTTP."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption host({QStringLiteral("host")}, QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("Port to listen on (0: ephemeral)."),
                                  QStringLiteral("port"), QStringLiteral("9090"));
    const QCommandLineOption sqlite({QStringLiteral("sqlite"), QStringLiteral("sqlite-path")},
                                    QStringLiteral("SQLite central database file."), QStringLiteral("file"));
    const QCommandLineOption pg({QStringLiteral("pg"), QStringLiteral("pg-conninfo")},
                                QStringLiteral("PostgreSQL connection string (host=... dbname=... user=...)."),
                                QStringLiteral("conninfo"));
    const QCommandLineOption updates({QStringLiteral("update-dir")},
                                     QStringLiteral("Folder served under /app/Updater/ADM/."),
                                     QStringLiteral("folder"), QStringLiteral("update"));
    const QCommandLineOption geoKey({QStringLiteral("geo-apikey")},
                                    QStringLiteral("Key the geocoding service accepts."), QStringLiteral("key"),
                                    QStringLiteral("demo"));
    const QCommandLineOption threads({QStringLiteral("threads")}, QStringLiteral("HTTP worker threads."),
                                     QStringLiteral("count"), QStringLiteral("8"));
    const QCommandLineOption config({QStringLiteral("config")},
                                    QStringLiteral("The middleware's INI file; its security/session_key is used."),
                                    QStringLiteral("file"));
    const QCommandLineOption networks({QStringLiteral("allowed-networks")},
                                      QStringLiteral("Comma-separated networks (a.b.c.d/n) allowed to connect; * allows all."),
                                      QStringLiteral("list"), servers::kPrivateNetworks);
    const QCommandLineOption timeout({QStringLiteral("request-timeout-ms")},
                                     QStringLiteral("Longest wait for the peer to take each part of an answer."),
                                     QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption queued({QStringLiteral("max-queued")},
                                    QStringLiteral("Requests waiting for a worker; more are answered 503 at once."),
                                    QStringLiteral("count"), QStringLiteral("64"));
    const QCommandLineOption deadline({QStringLiteral("request-deadline-ms")},
                                      QStringLiteral("Longest time a request's head and body may take to arrive."),
                                      QStringLiteral("ms"), QStringLiteral("10000"));
    const QCommandLineOption perAddress({QStringLiteral("max-connections-per-address")},
                                        QStringLiteral("Connections one peer address may hold at once; more are closed at once."),
                                        QStringLiteral("count"), QStringLiteral("32"));
    const QCommandLineOption keepAliveRequests({QStringLiteral("keep-alive-requests")},
                                               QStringLiteral("Requests one connection carries (1: none kept alive)."),
                                               QStringLiteral("count"), QStringLiteral("100"));
    const QCommandLineOption keepAliveIdle({QStringLiteral("keep-alive-idle-ms")},
                                           QStringLiteral("How long a kept connection waits for its next request."),
                                           QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption connections({QStringLiteral("db-connections")},
                                         QStringLiteral("Database connections the pages share."),
                                         QStringLiteral("count"), QStringLiteral("4"));
    const QCommandLineOption tlsCert({QStringLiteral("tls-cert")},
                                     QStringLiteral("PEM certificate chain; with --tls-key the server speaks HTTPS."),
                                     QStringLiteral("file"));
    const QCommandLineOption tlsKey({QStringLiteral("tls-key")}, QStringLiteral("PEM private key of --tls-cert."),
                                    QStringLiteral("file"));
    // --check is registered separately; every option must be added before parse, which rejects
    // unknown ones.
    parser.addOptions({host, port, sqlite, pg, updates, geoKey, threads, config, networks, timeout, queued, deadline,
                       perAddress, keepAliveRequests, keepAliveIdle, connections, tlsCert, tlsKey});
    const QCommandLineOption check({QStringLiteral("check")}, QStringLiteral("Check the settings and the database, then exit."));
    parser.addOption(check);
    // Unknown options or missing values end here with the parser's own message.
    if (!parser.parse(arguments))
        return failed(parser.errorText());
    // Help is checked before any value is read, so --help answers even alongside out-of-range
    // settings.
    if (parser.isSet(help)) {
        WebConfigLoad load;
        load.helpRequested = true;
        load.message = parser.helpText();
        return load;
    }

    WebConfigLoad load;
    WebConfig &c = load.config;
    c.host = parser.value(host).trimmed();
    bool ok = false;
    // toUInt rejects negative and non-numeric text. The bound rejects values above 65535, while 0
    // stays allowed for an ephemeral port.
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535)
        return failed(QStringLiteral("bad port \"%1\"").arg(parser.value(port)));
    c.port = quint16(portNumber);
    // Ranges are inclusive: --threads 0 or 257 fails, and 256 is accepted.
    const std::optional<QString> badNumber = readNumbers(parser, {
        {threads, 1, 256, &c.threads},
        {timeout, 100, 600000, &c.requestTimeoutMs},
        {queued, 1, 100000, &c.maxQueuedRequests},
        {deadline, 100, 600000, &c.requestDeadlineMs},
        {perAddress, 1, 100000, &c.maxConnectionsPerAddress},
        {keepAliveRequests, 1, 100000, &c.keepAliveRequests},
        {keepAliveIdle, 100, 600000, &c.keepAliveIdleMs},
        {connections, 1, 64, &c.databaseConnections},
    });
    if (badNumber)
        return failed(*badNumber);
    c.tlsCertificateFile = parser.value(tlsCert);
    c.tlsKeyFile = parser.value(tlsKey);
    // Giving exactly one of the two files is an error; both empty or both set passes.
    if (c.tlsCertificateFile.isEmpty() != c.tlsKeyFile.isEmpty())
        return failed(QStringLiteral("give --tls-cert and --tls-key together"));
    QString networkError;
    // On failure, the message parseNetworks left in networkError is reported.
    const auto allowed = servers::parseNetworks(parser.value(networks), &networkError);
    if (!allowed)
        return failed(networkError);
    c.allowedNetworks = *allowed;
    // The INI is read only with --config. A readable file lacking security/session_key yields an
    // empty key rather than an error.
    if (parser.isSet(config)) {
        if (!QFileInfo(parser.value(config)).isReadable())
            return failed(QStringLiteral("cannot read %1").arg(parser.value(config)));
        c.sessionKey = QSettings(parser.value(config), QSettings::IniFormat).value(QStringLiteral("security/session_key")).toString().toUtf8();
    }
    // Both backends together is an error; neither keeps WebConfig's default SQLite file.
    if (parser.isSet(sqlite) && parser.isSet(pg))
        return failed(QStringLiteral("give either --sqlite or --pg, not both"));
    // Only --pg switches the backend. --sqlite just replaces the path, since the default backend
    // is already SQLite.
    if (parser.isSet(pg)) {
        c.database.backend = db::Backend::Postgres;
        c.database.pgConnInfo = parser.value(pg);
    } else if (parser.isSet(sqlite)) {
        c.database.sqlitePath = parser.value(sqlite);
    }
    c.updateFolder = parser.value(updates);
    c.geoApiKey = parser.value(geoKey);
    // The default is non-empty, so this fails only when an empty key is given explicitly.
    if (c.geoApiKey.isEmpty())
        return failed(QStringLiteral("the geocoding key must not be empty"));
    // --check still requires every setting to pass the checks above.
    load.checkRequested = parser.isSet(check);
    load.ok = true;
    return load;
}

} // namespace qx::web
