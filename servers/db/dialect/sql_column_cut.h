#pragma once
// SQLite copies every text substr returns; a board's seven date-times a row
// cut to "yyyy-mm-dd hh:mm:ss" cost a sixth of its statement. Such select
// items come back as their bare column instead, and the middleware keeps
// the same characters of each value as it reads it.
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/dialect/sql_tree.h"

#include <vector>

namespace qx::sql::detail {

// In a plain SELECT (no DISTINCT, GROUP BY, HAVING, set operator, INTO or
// "*"), replaces each select item that is CONVERT(VARCHAR(n), T.COL, 120)
// and nothing else, without an alias, by "T.COL AS QX_CUT_<place>", and
// tells which characters to keep. The alias is new, so no other clause
// names the item; ORDER BY its place sorts by the whole text, which keeps
// the order of the cut ones. `items` must have been rendered already.
std::vector<ColumnCut> takeColumnCuts(Items &items);

} // namespace qx::sql::detail
