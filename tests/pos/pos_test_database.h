#pragma once
// A fresh point-of-sale database for one test: a SQLite file in a temporary
// folder, or, with QX_TEST_BACKEND=pg, a private schema in the PostgreSQL
// cluster of QX_PG_CONNINFO (dropped again at the end).
#include "pos/pos_database.h"

#include <QTemporaryDir>

#include <memory>

class PosTestDatabase {
public:
    // Nothing (and *skipReason set) when the backend cannot be reached.
    static std::unique_ptr<PosTestDatabase> create(QString *skipReason);
    ~PosTestDatabase();

    const qx::pos::PosDatabaseSettings &settings() const { return m_settings; }
    bool postgres() const { return m_settings.backend == qx::sql::Dialect::Postgres; }

private:
    PosTestDatabase() = default;
    QTemporaryDir m_dir;
    qx::pos::PosDatabaseSettings m_settings;
};

// Runs plain backend SQL (no translation) on the database's connection.
bool execRaw(qx::pos::TmsDB &db, const QString &sql);
