#include "servers/db/central_db.h"

#include "servers/db/connection.h"
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/schema.h"
#include "servers/db/value_text.h"

#include <QCache>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qx::db {

namespace {

// The boards repeat the same change-check text every 1.5 s; a few hundred
// distinct statements cover a working day.
constexpr int kTranslationCacheSize = 256;

bool isTextColumn(std::string_view column)
{
    const auto dot = column.rfind('.');
    if (dot != std::string_view::npos)
        column.remove_prefix(dot + 1);
    return textColumnNames().contains(QString::fromUtf8(column.data(), qsizetype(column.size())).toUpper());
}

sql::Dialect dialectOf(Backend backend)
{
    return backend == Backend::Postgres ? sql::Dialect::Postgres : sql::Dialect::Sqlite;
}

QueryResult failure(const char *code, const QString &message)
{
    QueryResult r;
    r.errorCode = QString::fromLatin1(code);
    r.errorMessage = message;
    return r;
}

} // namespace

struct CentralDb::Impl {
    Backend backend;
    QString connectionName;
    QSqlDatabase db;
    QCache<QString, sql::Translation> translations{kTranslationCacheSize};

    const sql::Translation &translate(const QString &mssql)
    {
        if (const sql::Translation *cached = translations.object(mssql))
            return *cached;
        auto *t = new sql::Translation(sql::translate(mssql.toStdString(), dialectOf(backend), isTextColumn));
        translations.insert(mssql, t);
        return *t;
    }
};

CentralDb::CentralDb(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

CentralDb::~CentralDb()
{
    d->db = QSqlDatabase();
    closeDatabase(d->connectionName);
}

std::unique_ptr<CentralDb> CentralDb::open(const DbConfig &config, QString *error)
{
    auto impl = std::make_unique<Impl>();
    impl->backend = config.backend;
    impl->connectionName = uniqueConnectionName(QStringLiteral("central"));
    impl->db = openDatabase(config, impl->connectionName, error);
    if (!impl->db.isOpen())
        return nullptr;
    return std::unique_ptr<CentralDb>(new CentralDb(std::move(impl)));
}

Backend CentralDb::backend() const
{
    return d->backend;
}

QueryResult CentralDb::run(const QString &mssql)
{
    const sql::Translation &translation = d->translate(mssql);
    if (!translation.ok)
        return failure(kErrorTranslation, QString::fromStdString(translation.error));

    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromStdString(translation.sql))) {
        const QSqlError e = q.lastError();
        return failure(kErrorDatabase, e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }

    QueryResult r;
    r.ok = true;
    r.errorCode = QStringLiteral("0000");
    if (q.isSelect()) {
        const int columns = q.record().count();
        while (q.next()) {
            QStringList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << valueText(q.value(i));
            r.rows << row;
        }
        if (q.lastError().isValid())
            return failure(kErrorDatabase, q.lastError().text());
    } else {
        r.rowsAffected = q.numRowsAffected();
    }
    return r;
}

} // namespace qx::db
