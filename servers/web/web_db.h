#pragma once
// The web server's door to the central database. A Qt SQL connection must
// stay on the thread that opened it, while HTTP requests arrive on many
// worker threads, so a few database threads each own a connection and take
// statements in arrival order: a slow page holds one of them, not all.
#include "servers/db/central_db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qx::web {

class WebDb {
public:
    static std::unique_ptr<WebDb> open(const db::DbConfig &config, int connections, QString *error);
    ~WebDb();
    WebDb(const WebDb &) = delete;
    WebDb &operator=(const WebDb &) = delete;

    // SQL Server text, translated for the backend by the central database layer.
    db::QueryResult run(const QString &mssql);
    // A statement template whose "%s" places are filled through the quoting
    // helpers; a value that cannot be placed safely fails without running.
    db::QueryResult run(const QString &statementTemplate, const QStringList &values);
    // Several statements on one connection; batches never interleave with
    // each other (single statements may run beside them).
    void batch(const std::function<void(db::CentralDb &)> &work);

    db::Backend backend() const;

private:
    struct Impl;
    explicit WebDb(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace qx::web
