#pragma once
// A counter the database moves whenever an account's password, state or type
// changes or an account is deleted, so that a middleware can keep the
// accounts it has verified and read them again only after the counter moved,
// on every instance sharing the database.
#include "servers/db/db_config.h"

#include <QStringList>

namespace qx::db {

// The counter's one row and the triggers that move it, idempotent.
QStringList credentialEpochStatements(Backend backend);

// Reads the counter.
inline constexpr char kCredentialEpochQuery[] = "SELECT EPOCH FROM CREDENTIAL_EPOCH";

} // namespace qx::db
