#pragma once
// The shape of one statement: its text with every literal replaced by "?",
// so that the same screen statement with other values has the same
// fingerprint. The middleware admits only the shapes the programs send and
// reads the identity values a statement compares or writes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::sql {

enum class StatementKind { Select, Insert, Update, Delete, Other };

// A column compared with, or written as, a literal value: `A.STORE_ID = 'x'`,
// `CATE IN ('a', 'b')`, `SET RIDER_ID = 'r'`, or a column of an INSERT's
// column list and its value. Column without qualifier, upper case; value
// without quotes.
struct ColumnValue {
    std::string column;
    std::string value;
    bool operator==(const ColumnValue &) const = default;
};

struct StatementShape {
    bool ok = false;
    std::string error;         // why the text has no shape (not one statement, broken literal ...)
    StatementKind kind = StatementKind::Other;
    std::string text;          // normalised: upper-case words, literals as "?", single spaces
    std::string fingerprint;   // 16 hex digits identifying `text`
    std::vector<ColumnValue> columnValues;
    std::string refusal;       // non-empty: the statement must never run, whatever the firewall mode
    std::vector<int> secretColumns; // select items that read a password column (PASSWD, D_PWD)
};

StatementShape shapeOf(std::string_view mssql);

// `mssql` with the literal of its one comparison `column = '...'` (the column
// bare or qualified) replaced by the quoted `value`; nothing when the text
// does not compare that column with a text literal exactly once.
std::optional<std::string> withComparedLiteral(std::string_view mssql, std::string_view column, std::string_view value);

// Functions that reach the server's files, extensions or settings; never
// part of a program's statement.
bool isSystemFunction(std::string_view name);

} // namespace qx::sql
