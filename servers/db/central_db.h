#pragma once
// Runs the SQL text the store and agency programs send (written for
// Microsoft SQL Server) on the central database and returns the rows as text.
// One instance per worker thread: an instance and its connection must stay
// on the thread that opened it.
#include "servers/db/db_config.h"
#include "servers/db/row_set.h"

#include <QString>
#include <memory>

namespace qx::db {

// Answer error codes besides "0000".
inline constexpr char kErrorTranslation[] = "9001"; // the dialect layer refused the text
inline constexpr char kErrorDatabase[] = "9002";    // the database refused the statement
inline constexpr char kErrorTimeout[] = "9003";     // the statement ran past its time limit
inline constexpr char kErrorTooLarge[] = "9004";    // the answer passed its row or byte limit

struct QueryResult {
    bool ok = false;
    QString errorCode; // "0000" on success
    QString errorMessage;
    RowSet rows;
    qint64 rowsAffected = -1;
};

class CentralDb {
public:
    // Each instance owns a connection under its own unique name.
    static std::unique_ptr<CentralDb> open(const DbConfig &config, QString *error);
    ~CentralDb();
    CentralDb(const CentralDb &) = delete;
    CentralDb &operator=(const CentralDb &) = delete;

    QueryResult run(const QString &mssql); // translate, execute, format
    Backend backend() const;
    // The statements kept prepared on the connection.
    qsizetype preparedStatementCount() const;

private:
    struct Impl;
    explicit CentralDb(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace qx::db
