#pragma once
// Rewrites of the source server's built-in functions (GETDATE, CONVERT,
// CAST, ISNULL, SUBSTRING, LEFT, RIGHT, LEN, UNICODE, ...) for a backend.
#include "servers/db/dialect/sql_renderer.h"

#include <optional>

namespace qx::sql::detail {

Rendered renderCall(Renderer &renderer, const Node &call);

// The characters CONVERT(VARCHAR[(n)], T.COL, 120) keeps of the column's
// text, the same cut whatever the column's type; nothing for another call.
// `call` has been rendered already, so its type and style are valid.
std::optional<int> columnTextCut(const Node &call);

// `dateTime` moved by `days`, a signed number expression (fractions allowed).
std::string shiftDays(const std::string &dateTime, const std::string &days, Dialect dialect);

} // namespace qx::sql::detail
