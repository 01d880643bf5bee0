#pragma once
#include <QString>

namespace qx::db {

enum class Backend { Sqlite, Postgres };

struct DbConfig {
    Backend backend = Backend::Sqlite;
    QString sqlitePath;
    QString pgConnInfo; // "host=... port=... dbname=... user=... password=..."
    int busyTimeoutMs = 5000;
};

} // namespace qx::db
