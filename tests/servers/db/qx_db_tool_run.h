#pragma once
// Runs the qx_db command (path in QX_DB_TOOL) on a test database, as the
// operators and the demo script call it.
#include "db_test_support.h"

#include <QProcess>
#include <QStringList>

namespace qx::db::test {

struct ToolRun {
    int exitCode = -1;
    QString output;
};

inline ToolRun runQxDb(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QX_DB_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// "--sqlite FILE" or "--pg CONNINFO" naming the database.
inline QStringList toolTarget(const TestDatabase &db)
{
    if (db.backend() == Backend::Postgres)
        return {QStringLiteral("--pg"), db.config().pgConnInfo};
    return {QStringLiteral("--sqlite"), db.config().sqlitePath};
}

} // namespace qx::db::test
