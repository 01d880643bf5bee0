#pragma once
// Rewrites the Microsoft SQL Server text the store and agency programs send
// into SQL that SQLite or PostgreSQL 15 runs with the same meaning.
//
// Handled: TOP n / TOP (n) (also in subqueries and UNION members), GETDATE()
// in Korean time and GETDATE() +/- days, CONVERT to VARCHAR (style 120, money
// styles 0-2), INT and MONEY, CAST to the same types, ISNULL, N'...', `+` on
// text, the dbo. prefix, [bracketed] names, SUBSTRING, LEFT, RIGHT, LEN,
// UNICODE, table hints such as WITH (NOLOCK), !< and !>. Other functions pass
// through unchanged. Refused (ok == false, no SQL): more than one statement,
// unterminated literals or comments, unbalanced parentheses, unknown CONVERT
// styles or target types, variables, TOP ... PERCENT, text that is not UTF-8
// or longer than 1 MiB.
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
