#pragma once
// Rewrites the Microsoft SQL Server text the store and agency programs send
// into SQL that SQLite or PostgreSQL 15 runs with the same meaning.
#include <functional>
#include <string>
#include <string_view>

namespace qx::sql {

enum class Dialect { Sqlite, Postgres };

// Tells the rewriter which bare column names hold text, so that `a + b` is
// joined as text when either side is text. Names compare case-insensitively;
// a qualified name "A.COL" is looked up by "COL".
using TextColumnLookup = std::function<bool(std::string_view column)>;

struct Translation {
    bool ok = false;
    std::string sql;
    std::string error;
};

Translation translate(std::string_view mssql, Dialect dialect, const TextColumnLookup &isText = {});

} // namespace qx::sql
