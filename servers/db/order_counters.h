#pragma once
// Change counters of the order boards. Every insert, update or delete of an
// order moves the C_COMPANY_COUNT row of its store and the C_ENTERPRISE_COUNT
// rows of its agency and of the agency whose riders carry it, so that each
// board's 1.5 s change check sees the change at its next tick.
#include "servers/db/db_config.h"

#include <QStringList>

namespace qx::db {

// Trigger DDL (and, for PostgreSQL, the trigger function), idempotent.
QStringList orderCounterTriggerStatements(Backend backend);

} // namespace qx::db
