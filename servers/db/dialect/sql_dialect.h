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
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qx::sql {

enum class Dialect { Sqlite, Postgres };

// Tells the rewriter which bare column names are of a kind. Names compare
// case-insensitively; a qualified name "A.COL" is looked up by "COL".
using ColumnLookup = std::function<bool(std::string_view column)>;

// A trailing ORDER BY on one selected integer key. The backends sort the
// whole joined rows, which on a board of thousands of wide rows costs more
// than the rest of the statement; ordering the fetched rows by the key alone
// gives the same order.
// A literal of the text sent as a bound value "?N" (N its place in the list,
// from 1), of the literal's own type: text for a string, an integer or a
// real for a number, so comparisons and affinity stay those of the literal.
using BoundValue = std::variant<std::string, std::int64_t, double>;

struct KeyOrder {
    std::string unorderedSql; // the statement without its ORDER BY
    std::vector<BoundValue> unorderedBound;
    int column = 0;           // the key's place in the select list
    bool descending = false;
};

// A select item that runs as its bare column on SQLite: the reader keeps
// the first `length` characters of the value's text (of a blob, bytes), as
// substr would have (CONVERT(VARCHAR(n), T.COL, 120) and the like).
struct ColumnCut {
    int column = 0; // the item's place in the select list
    int length = 0;
};

struct Translation {
    bool ok = false;
    std::string sql;
    std::string error;
    std::optional<KeyOrder> keyOrder; // only when the reader orders by key
    std::vector<ColumnCut> cuts;      // only when the reader cuts, on SQLite; in the key order's statement too
    std::vector<BoundValue> bound;    // only when the reader binds literals
};

// Work that the runner of the statement takes over from the backend, when asked.
struct ReaderWork {
    ColumnLookup isKey;         // columns that hold integers, for the key order above
    bool cutsColumns = false;   // keeps the characters of the cuts above
    bool bindsLiterals = false; // binds the literals (SQLite only): one statement serves every value
};

// isText: `a + b` is joined as text when either side is text.
Translation translate(std::string_view mssql, Dialect dialect, const ColumnLookup &isText = {},
                      const ReaderWork &reader = {});

} // namespace qx::sql
