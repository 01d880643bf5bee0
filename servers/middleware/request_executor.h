#pragma once
#include "servers/db/central_db.h"

#include <QString>

namespace qx::mw {

// The outcome of one SQL text: rows for a select, the rows affected for a
// statement, or the database's error.
using ExecResult = qx::db::QueryResult;

// Runs SQL text for one worker thread. Each worker owns its executor, so an
// implementation needs no locking of its own.
class RequestExecutor {
public:
    virtual ~RequestExecutor() = default;
    virtual ExecResult run(const QString &sql) = 0;
};

} // namespace qx::mw
