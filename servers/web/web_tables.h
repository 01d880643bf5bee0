#pragma once
// Tables that only the management web server reads and writes: the agencies'
// load state, notices and charge requests. Created at start when missing,
// beside the central tables.
#include "servers/db/db_config.h"

#include <QString>
#include <QStringList>

namespace qx::web {

// Idempotent DDL for a backend.
QStringList webTableStatements(db::Backend backend);

// Opens a short connection of its own and runs the DDL in one transaction.
bool ensureWebTables(const db::DbConfig &config, QString *error);

} // namespace qx::web
