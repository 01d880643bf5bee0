#pragma once
// The source server resolves a bare ORDER BY name against the select list
// first; SQLite looks at the joined tables first, so "ORDER BY UID" over
// several tables with a UID column is ambiguous there although only A.UID
// is selected. Qualifying such names as the select list does gives the same
// order on every backend.
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/dialect/sql_tree.h"

#include <optional>

namespace qx::sql::detail {

// The items of one SELECT with bare ORDER BY names qualified, or nothing when none needs it.
std::optional<Items> qualifyOrderByNames(NodeSpan items);

struct TrailingKeyOrder {
    std::size_t clauseStart = 0; // the ORDER of ORDER BY
    int column = 0;              // the select item it names
    bool descending = false;
};

// The ORDER BY of a plain SELECT (no TOP, UNION or INTO) when it is one
// column that isKey accepts and that the select list holds as it stands.
std::optional<TrailingKeyOrder> trailingKeyOrder(NodeSpan items, const ColumnLookup &isKey);

} // namespace qx::sql::detail
