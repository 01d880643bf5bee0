#pragma once
// The source server resolves a bare ORDER BY name against the select list
// first; SQLite looks at the joined tables first, so "ORDER BY UID" over
// several tables with a UID column is ambiguous there although only A.UID
// is selected. Qualifying such names as the select list does gives the same
// order on every backend.
#include "servers/db/dialect/sql_tree.h"

#include <optional>

namespace qx::sql::detail {

// The items of one SELECT with bare ORDER BY names qualified, or nothing when none needs it.
std::optional<Items> qualifyOrderByNames(NodeSpan items);

} // namespace qx::sql::detail
