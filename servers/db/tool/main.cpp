// qx_db: creates the central database, fills it with demo data and moves
// past days' orders to the archive.
//
//   qx_db create  --sqlite FILE | --pg CONNINFO
//   qx_db seed    --sqlite FILE | --pg CONNINFO   (creates the schema first)
//   qx_db archive --sqlite FILE | --pg CONNINFO
//   qx_db migrate --sqlite FILE | --pg CONNINFO   (brings an older schema up to date)
//   qx_db backup  --sqlite FILE | --pg CONNINFO BACKUPFILE   (while the servers run)
//   qx_db restore --sqlite FILE | --pg CONNINFO BACKUPFILE   (servers stopped)
//   qx_db role    --pg CONNINFO [NAME]           (the middleware's role, default qx_middleware)
//   qx_db password --sqlite FILE | --pg CONNINFO store|agency|rider ID
//                 (reads the new password from the first line of standard input)
#include "servers/db/archive.h"
#include "servers/db/backup.h"
#include "servers/db/connection.h"
#include "servers/db/korean_time.h"
#include "servers/db/password_hash.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <iterator>
#include <optional>

using namespace qx::db;

namespace {

QTextStream &err()
{
    // A function-local static is made on first use, so every caller writes through the same stream
    // and its buffer.
    static QTextStream s(stderr);
    return s;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// --help: what the manual page is made from.
int help()
{
    out() << "Usage: qx_db COMMAND --sqlite FILE | --pg CONNINFO [ARGUMENTS]\n"
             "Creates, migrates, archives, backs up and restores the central database of\n"
             "the QX servers, and sets its passwords.\n\n"
             "Commands:\n"
             "  create              make the tables of an empty database\n"
             "  seed                make the tables and fill them with the demo data\n"
             "  migrate             bring a database of an earlier release up to date\n"
             "  archive             move past days' orders to the archive tables\n"
             "  backup BACKUPFILE   copy the database while the servers run\n"
             "  restore BACKUPFILE  put a backup back (stop the servers first)\n"
             "  role [NAME]         PostgreSQL: create the middleware's role (default\n"
             "                      qx_middleware), which may only read and write the tables\n"
             "  password store|agency|rider ID\n"
             "                      set the password of an account; the new password is\n"
             "                      the first line of standard input\n\n"
             "Exit status: 0 when the command succeeded, 1 when it failed, 2 for wrong\n"
             "arguments.\n";
    // out() is a buffered QTextStream, and the flush writes the text before the process returns.
    out().flush();
    return 0;
}

int usage()
{
    err() << "usage: qx_db create|seed|archive|migrate --sqlite FILE | --pg CONNINFO\n"
             "       qx_db backup|restore --sqlite FILE | --pg CONNINFO BACKUPFILE\n"
             "       qx_db role --pg CONNINFO [NAME]\n"
             "       qx_db password --sqlite FILE | --pg CONNINFO store|agency|rider ID   (password on stdin)\n";
    // Status 2 marks wrong arguments, apart from the 1 that fail returns for a failed command.
    return 2;
}

std::optional<DbConfig> configFrom(const QStringList &args)
{
    // The program, the command, the backend flag and the target make four words; role, backup and
    // restore may add a fifth, and password needs six. For example, 'qx_db password --sqlite x.db
    // rider 7' is six words. Backup with four words passes here and is refused by
    // argumentsComplete.
    const bool sized = args.size() == 4
                    || (args.size() == 5 && QStringList{QStringLiteral("role"), QStringLiteral("backup"), QStringLiteral("restore")}.contains(args[1]))
                    || (args.size() == 6 && args[1] == QLatin1String("password"));
    if (!sized)
        return std::nullopt;
    DbConfig config;
    // Only these two backend flags are known; any other third word is a usage error.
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
    // Every command failure goes through here, names the command before the reason, and gives exit
    // status 1.
    err() << "qx_db: " << what << ": " << why << Qt::endl;
    return 1;
}

// The role the middleware logs in with may read and write the tables and
// nothing else: no DDL, no files, no other schema.
int createMiddlewareRole(QSqlDatabase &db, const QString &role)
{
    // The role name goes into the SQL text unquoted, so only a plain lower-case identifier of 1 to
    // 63 characters is accepted; this also keeps it from ending the quoted literal in the DO
    // block.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plainName.match(role).hasMatch())
        return fail(QStringLiteral("role"), QStringLiteral("the role name must be lower-case letters, digits and _"));
    QSqlQuery query(db);
    // The grants go to the session's current schema, which is read from the server rather than
    // assumed.
    if (!query.exec(QStringLiteral("SELECT current_schema()")) || !query.next())
        return fail(QStringLiteral("role"), query.lastError().text());
    const QString schema = query.value(0).toString();
    // The schema name is quoted as an identifier with each double quote doubled, so a name with
    // capitals or spaces stays as it is.
    const QString quotedSchema = QLatin1Char('"') + QString(schema).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    const QStringList statements = {
        QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                       "CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE; END IF; END$$").arg(role),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(quotedSchema, role),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(quotedSchema, role),
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(quotedSchema, role),
    };
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            return fail(QStringLiteral("role"), query.lastError().text());
        // Each statement is printed only after it succeeds, so the output lists what was applied
        // before any failure.
        out() << statement << ";" << Qt::endl;
    }
    return 0;
}

struct PasswordColumn {
    const char *kind;
    const char *table;
    const char *idColumn;
    const char *passwordColumn;
};

// Maps the kind word on the command line to the table and columns that hold that account's ID and
// password hash.
const PasswordColumn kPasswordColumns[] = {
    {"store", "C_COMPANY", "COMID", "PASSWD"},
    {"agency", "C_ENTERPRISE", "COMID", "PASSWD"},
    {"rider", "C_DRIVER", "D_ID", "D_PWD"},
};

// The password comes from standard input so that it never shows in the
// process list or the shell's history.
int setPassword(QSqlDatabase &db, const QString &kind, const QString &id)
{
    const auto column = std::find_if(std::begin(kPasswordColumns), std::end(kPasswordColumns),
                                     [&](const PasswordColumn &c) { return kind == QLatin1String(c.kind); });
    // An unknown kind is an argument error with status 2, not a command failure.
    if (column == std::end(kPasswordColumns))
        return usage();
    // Only the first line is read, and readLine leaves its line ending out of the password.
    const QString password = QTextStream(stdin).readLine();
    if (password.isEmpty())
        return fail(QStringLiteral("password"), QStringLiteral("no password on standard input"));
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return fail(QStringLiteral("password"), QStringLiteral("the hash could not be made"));
    QSqlQuery query(db);
    // Table and column names come only from kPasswordColumns; the ID and the hash go in as bound
    // values.
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                      .arg(QLatin1String(column->table), QLatin1String(column->passwordColumn), QLatin1String(column->idColumn)));
    query.addBindValue(hash);
    query.addBindValue(id);
    if (!query.exec())
        return fail(QStringLiteral("password"), query.lastError().text());
    // An UPDATE that matches no row still succeeds, so the affected count is what reveals an
    // unknown ID.
    if (query.numRowsAffected() < 1)
        return fail(QStringLiteral("password"), QStringLiteral("no %1 with the ID %2").arg(kind, id));
    out() << "password of " << kind << " " << id << " set" << Qt::endl;
    return 0;
}

int runCommand(const QString &command, QSqlDatabase &db, Backend backend)
{
    QString error;
    // seed runs the create step first, so a failed schema creation stops seed before any demo row
    // is written.
    if (command == QLatin1String("create") || command == QLatin1String("seed")) {
        if (!createSchema(db, backend, &error))
            return fail(QStringLiteral("create"), error);
        out() << "schema ready" << Qt::endl;
    }
    if (command == QLatin1String("seed")) {
        // koreanNow is read once here, and the demo rows are dated from it.
        if (!seedDemoData(db, backend, koreanNow(), &error))
            return fail(QStringLiteral("seed"), error);
        out() << "demo data seeded" << Qt::endl;
    }
    if (command == QLatin1String("migrate")) {
        // migrateSchema reports the version it found through from; a value equal to kSchemaVersion
        // means nothing needed doing.
        int from = 0;
        if (!migrateSchema(db, backend, &from, &error))
            return fail(QStringLiteral("migrate"), error);
        if (from == kSchemaVersion)
            out() << "schema version " << from << " is current" << Qt::endl;
        else
            out() << "schema migrated from version " << from << " to " << kSchemaVersion << Qt::endl;
    }
    if (command == QLatin1String("archive")) {
        // Past days are judged against the date of koreanNow.
        const ArchiveResult r = archivePastOrders(db, backend, koreanNow().date());
        if (!r.ok)
            return fail(QStringLiteral("archive"), r.error);
        out() << "archived " << r.moved << " orders" << Qt::endl;
    }
    // main has already limited the command to known words, and every branch that fails returns
    // early.
    return 0;
}

// The commands with arguments after the database name have all of them.
bool argumentsComplete(const QStringList &args)
{
    // configFrom accepted four words for every command; here backup and restore must have five and
    // password six, while role may have four or five.
    if (args[1] == QLatin1String("backup") || args[1] == QLatin1String("restore"))
        return args.size() == 5;
    if (args[1] == QLatin1String("password"))
        return args.size() == 6;
    return true;
}

// Backup and restore open their own connections (or run the PostgreSQL
// client programs), never the tool's session.
int copyCommand(const QString &command, const DbConfig &config, const QString &file)
{
    QString error;
    const bool backup = command == QLatin1String("backup");
    if (!(backup ? backupDatabase(config, file, &error) : restoreDatabase(config, file, &error)))
        return fail(command, error);
    out() << (backup ? "backup written to " : "restored from ") << file << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A lone --help is handled before configFrom, which would refuse two words as a usage error.
    if (args.size() == 2 && args[1] == QLatin1String("--help"))
        return help();
    const QStringList commands{QStringLiteral("create"), QStringLiteral("seed"), QStringLiteral("archive"),
                               QStringLiteral("migrate"), QStringLiteral("role"), QStringLiteral("password"),
                               QStringLiteral("backup"), QStringLiteral("restore")};
    const std::optional<DbConfig> config = configFrom(args);
    if (!config || !commands.contains(args[1]) || !argumentsComplete(args))
        return usage();
    // backup and restore return here, before the tool opens a connection of its own.
    if (args[1] == QLatin1String("backup") || args[1] == QLatin1String("restore"))
        return copyCommand(args[1], *config, args[4]);
    const bool role = args[1] == QLatin1String("role");
    // Checked before opening, so a role request against SQLite fails without opening the database.
    if (role && config->backend != Backend::Postgres)
        return fail(QStringLiteral("role"), QStringLiteral("only PostgreSQL has roles"));

    // A unique name keeps this session apart from any other connection in Qt's registry.
    const QString name = uniqueConnectionName(QStringLiteral("tool"));
    QString error;
    int rc = 0;
    {
        // The enclosing block destroys this QSqlDatabase before closeDatabase(name) runs, so no
        // handle to the connection remains when it is closed.
        QSqlDatabase db = openDatabase(*config, name, &error);
        if (!db.isOpen())
            return fail(QStringLiteral("open"), error);
        // args.value gives the default role name when there is no fifth word.
        if (role)
            rc = createMiddlewareRole(db, args.value(4, QStringLiteral("qx_middleware")));
        else if (args[1] == QLatin1String("password"))
            rc = setPassword(db, args[4], args[5]);
        else
            rc = runCommand(args[1], db, config->backend);
    }
    // Reached after every successful open; a failed open returns above without it.
    closeDatabase(name);
    return rc;
}
