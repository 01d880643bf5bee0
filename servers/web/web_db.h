#pragma once
// The web server's one door to the central database. A Qt SQL connection
// must stay on the thread that opened it, while HTTP requests arrive on many
// worker threads, so every statement is handed to one thread that owns the
// connection and runs them in arrival order.
#include "servers/db/central_db.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qx::web {

class WebDb {
public:
    static std::unique_ptr<WebDb> open(const db::DbConfig &config, QString *error);
    ~WebDb();
    WebDb(const WebDb &) = delete;
    WebDb &operator=(const WebDb &) = delete;

    // SQL Server text, translated for the backend by the central database layer.
    db::QueryResult run(const QString &mssql);
    // A statement template whose "%s" places are filled through the quoting
    // helpers; a value that cannot be placed safely fails without running.
    db::QueryResult run(const QString &statementTemplate, const QStringList &values);
    // Several statements that must not interleave with other requests' work.
    void batch(const std::function<void(db::CentralDb &)> &work);

    db::Backend backend() const;

private:
    struct Impl;
    explicit WebDb(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace qx::web
