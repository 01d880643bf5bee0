// Feeds arbitrary text to the SQL rewriter: it must never crash, hang or
// break its contract (either translated SQL or an error, never both).
#include "servers/db/dialect/sql_dialect.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;

bool namesText(std::string_view column)
{
    return !column.empty() && (column.front() == 'T' || column.front() == 't' || column.front() == 'N');
}

bool namesKey(std::string_view column)
{
    return !column.empty() && (column.front() == 'U' || column.front() == 'u');
}

void check(std::string_view input, qx::sql::Dialect dialect)
{
    const auto first = qx::sql::translate(input, dialect, namesText, {namesKey, true});
    if (first.ok == first.sql.empty() || first.ok != first.error.empty())
        __builtin_trap();
    // The key order only drops the trailing clause: same statement, shorter text.
    if (first.keyOrder && (!first.ok || first.keyOrder->column < 0 || first.keyOrder->unorderedSql.empty()
                           || first.keyOrder->unorderedSql.size() >= first.sql.size()))
        __builtin_trap();
    // Cuts name distinct select items in order, keep at most a date-time's
    // characters, and never turn a statement the plain translation takes
    // into one it refuses.
    int lastCut = -1;
    for (const qx::sql::ColumnCut &cut : first.cuts) {
        if (dialect != qx::sql::Dialect::Sqlite || cut.column <= lastCut || cut.length < 1 || cut.length > 19)
            __builtin_trap();
        lastCut = cut.column;
    }
    if (qx::sql::translate(input, dialect, namesText).ok != first.ok)
        __builtin_trap();
    const auto again = qx::sql::translate(input, dialect, namesText, {namesKey, true});
    if (again.ok != first.ok || again.sql != first.sql || again.error != first.error
        || again.keyOrder.has_value() != first.keyOrder.has_value())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kMaxInput)
        return -1; // not added to the corpus
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    check(input, qx::sql::Dialect::Sqlite);
    check(input, qx::sql::Dialect::Postgres);
    return 0;
}
