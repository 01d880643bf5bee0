#include "servers/web/web_config.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

namespace qx::web {

namespace {

WebConfigLoad failed(const QString &message)
{
    WebConfigLoad load;
    load.message = message;
    return load;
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
                                     QStringLiteral("Longest wait for each read or write of a request."),
                                     QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption queued({QStringLiteral("max-queued")},
                                    QStringLiteral("Connections waiting for a worker before accepting pauses."),
                                    QStringLiteral("count"), QStringLiteral("64"));
    parser.addOptions({host, port, sqlite, pg, updates, geoKey, threads, config, networks, timeout, queued});
    const QCommandLineOption check({QStringLiteral("check")}, QStringLiteral("Check the settings and the database, then exit."));
    parser.addOption(check);
    if (!parser.parse(arguments))
        return failed(parser.errorText());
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
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535)
        return failed(QStringLiteral("bad port \"%1\"").arg(parser.value(port)));
    c.port = quint16(portNumber);
    const int threadCount = parser.value(threads).toInt(&ok);
    if (!ok || threadCount < 1 || threadCount > 256)
        return failed(QStringLiteral("threads must be a number from 1 to 256"));
    c.threads = threadCount;
    c.requestTimeoutMs = parser.value(timeout).toInt(&ok);
    if (!ok || c.requestTimeoutMs < 100 || c.requestTimeoutMs > 600000)
        return failed(QStringLiteral("request-timeout-ms must be a number from 100 to 600000"));
    c.maxQueuedRequests = parser.value(queued).toInt(&ok);
    if (!ok || c.maxQueuedRequests < 1 || c.maxQueuedRequests > 100000)
        return failed(QStringLiteral("max-queued must be a number from 1 to 100000"));
    QString networkError;
    const auto allowed = servers::parseNetworks(parser.value(networks), &networkError);
    if (!allowed)
        return failed(networkError);
    c.allowedNetworks = *allowed;
    if (parser.isSet(config)) {
        if (!QFileInfo(parser.value(config)).isReadable())
            return failed(QStringLiteral("cannot read %1").arg(parser.value(config)));
        c.sessionKey = QSettings(parser.value(config), QSettings::IniFormat).value(QStringLiteral("security/session_key")).toString().toUtf8();
    }
    if (parser.isSet(sqlite) && parser.isSet(pg))
        return failed(QStringLiteral("give either --sqlite or --pg, not both"));
    if (parser.isSet(pg)) {
        c.database.backend = db::Backend::Postgres;
        c.database.pgConnInfo = parser.value(pg);
    } else if (parser.isSet(sqlite)) {
        c.database.sqlitePath = parser.value(sqlite);
    }
    c.updateFolder = parser.value(updates);
    c.geoApiKey = parser.value(geoKey);
    if (c.geoApiKey.isEmpty())
        return failed(QStringLiteral("the geocoding key must not be empty"));
    load.checkRequested = parser.isSet(check);
    load.ok = true;
    return load;
}

} // namespace qx::web
