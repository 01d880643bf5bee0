#pragma once
// Demo data that brings the store and agency programs to life: one sole
// agency with two allied agencies, six Seoul stores, riders on duty, Seoul
// addresses and today's orders in every state, all dated relative to "now".
#include "servers/db/db_config.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace qx::db {

// Fills an empty central database (the schema must exist). Refuses a
// database that already holds agencies, so real data is never mixed with
// demo rows. The same koreanNow gives the same rows on either backend.
bool seedDemoData(QSqlDatabase &db, Backend backend, const QDateTime &koreanNow, QString *error);

} // namespace qx::db
