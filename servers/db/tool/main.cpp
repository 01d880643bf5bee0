// qx_db: creates the central database, fills it with demo data and moves
// past days' orders to the archive.
//
//   qx_db create  --sqlite FILE | --pg CONNINFO
//   qx_db seed    --sqlite FILE | --pg CONNINFO   (creates the schema first)
//   qx_db archive --sqlite FILE | --pg CONNINFO
#include "servers/db/archive.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QCoreApplication>
#include <QTextStream>
#include <optional>

using namespace qx::db;

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

int usage()
{
    err() << "usage: qx_db create|seed|archive --sqlite FILE | --pg CONNINFO\n";
    return 2;
}

std::optional<DbConfig> configFrom(const QStringList &args)
{
    if (args.size() != 4)
        return std::nullopt;
    DbConfig config;
    if (args[2] == QLatin1String("--sqlite")) {
        config.backend = Backend::Sqlite;
        config.sqlitePath = args[3];
    } else if (args[2] == QLatin1String("--pg")) {
        config.backend = Backend::Postgres;
        config.pgConnInfo = args[3];
    } else {
        return std::nullopt;
    }
    return config;
}

int fail(const QString &what, const QString &why)
{
    err() << "qx_db: " << what << ": " << why << Qt::endl;
    return 1;
}

int runCommand(const QString &command, QSqlDatabase &db, Backend backend)
{
    QString error;
    if (command == QLatin1String("create") || command == QLatin1String("seed")) {
        if (!createSchema(db, backend, &error))
            return fail(QStringLiteral("create"), error);
        out() << "schema ready" << Qt::endl;
    }
    if (command == QLatin1String("seed")) {
        if (!seedDemoData(db, backend, koreanNow(), &error))
            return fail(QStringLiteral("seed"), error);
        out() << "demo data seeded" << Qt::endl;
    }
    if (command == QLatin1String("archive")) {
        const ArchiveResult r = archivePastOrders(db, backend, koreanNow().date());
        if (!r.ok)
            return fail(QStringLiteral("archive"), r.error);
        out() << "archived " << r.moved << " orders" << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList commands{QStringLiteral("create"), QStringLiteral("seed"), QStringLiteral("archive")};
    const std::optional<DbConfig> config = configFrom(args);
    if (!config || !commands.contains(args[1]))
        return usage();

    const QString name = uniqueConnectionName(QStringLiteral("tool"));
    QString error;
    int rc = 0;
    {
        QSqlDatabase db = openDatabase(*config, name, &error);
        if (!db.isOpen())
            return fail(QStringLiteral("open"), error);
        rc = runCommand(args[1], db, config->backend);
    }
    closeDatabase(name);
    return rc;
}
