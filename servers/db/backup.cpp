/*
 * Backs up and restores the central database for either backend, chosen by config.backend. On
 * SQLite the native online-backup interface copies into a ".part" file, which moveIntoPlace then
 * renames over the target; a restore first runs quick_check on the copy and only then copies it
 * over the live database. On PostgreSQL, runClient starts pg_dump or pg_restore, moving the
 * password out of the connection text and into the environment; currentSchema decides whether the
 * dump is limited to one schema.
 */
#include "servers/db/backup.h"

#include "servers/db/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace qx::db {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The finished copy replaces an older one at once (rename), so that a
// failed run never leaves half a backup under the expected name.
bool moveIntoPlace(const QString &part, const QString &file, QString *error)
{
    // One rename replaces the older file; on failure the partial copy is deleted so it does not
    // linger.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) == 0)
        return true;
    QFile::remove(part);
    return fail(error, QStringLiteral("cannot rename %1 to %2").arg(part, file));
}

// ---- SQLite ----

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openSqlite(const QString &path, int flags, int busyTimeoutMs, QString *error)
{
    sqlite3 *raw = nullptr;
    // A handle can come back even when opening fails, so it is wrapped first and is closed on the
    // error path too.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        // With a handle the connection's own message is used; without one, only the code's generic
        // text is available.
        fail(error, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))));
        return {};
    }
    // A locked database is then waited on for up to busyTimeoutMs before the call gives up as
    // busy.
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return db;
}

// A file that is not a sound SQLite database must never replace the live one.
bool sqliteQuickCheckPasses(sqlite3 *db, QString *error)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
    // The statement is finalized on every return path below.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
    const QString verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
    // Only the first row is read: "ok" means sound, and any other text becomes the error.
    return verdict == QLatin1String("ok") || fail(error, verdict);
}

// One step copies every page under a single read snapshot of the source;
// the destination's busy handler waits for other writers of it.
bool copySqlite(sqlite3 *from, sqlite3 *to, QString *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(to)));
    // -1 copies all remaining pages in a single step.
    const int stepped = sqlite3_backup_step(backup, -1);
    // finish is called even after a failed step to free the backup object; the step's error is
    // reported before finish's.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return fail(error, QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished)));
    return true;
}

bool backupSqlite(const DbConfig &config, const QString &file, QString *error)
{
    const QString part = file + QStringLiteral(".part");
    // Clears a ".part" file left by an earlier failed run.
    QFile::remove(part);
    bool ok = false;
    {
        SqliteHandle source = openSqlite(config.sqlitePath, SQLITE_OPEN_READONLY, config.busyTimeoutMs, error);
        // The target is opened only after the source opened, so the error text stays the source's.
        SqliteHandle target = source ? openSqlite(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, config.busyTimeoutMs, error)
                                     : SqliteHandle();
        ok = target && copySqlite(source.get(), target.get(), error);
    }
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    return moveIntoPlace(part, file, error);
}

bool restoreSqlite(const DbConfig &config, const QString &file, QString *error)
{
    // A missing backup file gets its own message.
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("no backup file %1").arg(file));
    SqliteHandle source = openSqlite(file, SQLITE_OPEN_READONLY, config.busyTimeoutMs, error);
    // The copy is checked before the live database is opened, so a damaged copy leaves the live
    // database untouched.
    if (!source || !sqliteQuickCheckPasses(source.get(), error))
        return false;
    SqliteHandle target = openSqlite(config.sqlitePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, config.busyTimeoutMs, error);
    return target && copySqlite(source.get(), target.get(), error);
}

// ---- PostgreSQL ----

// The connection settings without the password, which reaches pg_dump and
// pg_restore as PGPASSWORD: on their command line any user could read it.
struct ClientConnection {
    QString connInfo;
    QString password;
};

QString quotedConnValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool clientConnection(const QString &connInfo, ClientConnection *client, QString *error)
{
    char *message = nullptr;
    // On a parse failure, libpq's message is freed with PQfreemem after being copied into the
    // error.
    PQconninfoOption *options = PQconninfoParse(connInfo.toUtf8().constData(), &message);
    if (!options) {
        fail(error, message ? QString::fromUtf8(message).trimmed() : QStringLiteral("cannot read the connection settings"));
        PQfreemem(message);
        return false;
    }
    QStringList settings;
    // The option array ends at a null keyword; options with no value are skipped.
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0)
            client->password = QString::fromUtf8(o->val);
        else
            settings << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quotedConnValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    // For example, "host=db password=x" yields connInfo host='db' and password x.
    client->connInfo = settings.join(QLatin1Char(' '));
    return true;
}

bool runClient(const QString &program, const QString &connInfo, const QStringList &arguments, QString *error)
{
    ClientConnection client;
    if (!clientConnection(connInfo, &client, error))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a password the inherited environment is passed unchanged.
    if (!client.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), client.password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, QStringList{QStringLiteral("--dbname=") + client.connInfo} + arguments);
    if (!process.waitForStarted())
        return fail(error, QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString()));
    // Closing stdin keeps the tool from waiting for input.
    process.closeWriteChannel();
    // -1 waits with no time limit.
    process.waitForFinished(-1);
    // A crash or a non-zero exit is a failure, and the tool's stderr gives the reason.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    return fail(error, QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
}

// The schema the connection works in: a dump of "public" is a dump of the
// whole database, any other is limited to that schema.
bool currentSchema(const DbConfig &config, QString *schema, QString *error)
{
    const QString name = uniqueConnectionName(QStringLiteral("backup"));
    bool ok = false;
    {
        QSqlDatabase db = openDatabase(config, name, error);
        // openDatabase has already removed the name on this path.
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("SELECT current_schema()")) && q.next();
        if (ok)
            *schema = q.value(0).toString();
        else
            fail(error, q.lastError().text());
    }
    closeDatabase(name);
    return ok;
}

bool backupPostgres(const DbConfig &config, const QString &file, QString *error)
{
    QString schema;
    if (!currentSchema(config, &schema, error))
        return false;
    const QString part = file + QStringLiteral(".part");
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--no-owner"), QStringLiteral("--file=") + part};
    if (schema != QLatin1String("public"))
        arguments << QStringLiteral("--schema=") + schema;
    if (!runClient(QStringLiteral("pg_dump"), config.pgConnInfo, arguments, error)) {
        // A failed dump leaves no partial file behind.
        QFile::remove(part);
        return false;
    }
    return moveIntoPlace(part, file, error);
}

bool restorePostgres(const DbConfig &config, const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("no backup file %1").arg(file));
    // --clean and --if-exists drop objects before recreating them; --single-transaction together
    // with --exit-on-error rolls everything back at the first error.
    return runClient(QStringLiteral("pg_restore"), config.pgConnInfo,
                     {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                      QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), file},
                     error);
}

} // namespace

bool backupDatabase(const DbConfig &config, const QString &file, QString *error)
{
    // Any backend other than Postgres takes the SQLite path.
    return config.backend == Backend::Postgres ? backupPostgres(config, file, error) : backupSqlite(config, file, error);
}

bool restoreDatabase(const DbConfig &config, const QString &file, QString *error)
{
    return config.backend == Backend::Postgres ? restorePostgres(config, file, error) : restoreSqlite(config, file, error);
}

} // namespace qx::db
