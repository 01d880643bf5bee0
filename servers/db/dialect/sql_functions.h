#pragma once
// Rewrites of the source server's built-in functions (GETDATE, CONVERT,
// CAST, ISNULL, SUBSTRING, LEFT, RIGHT, LEN, UNICODE, ...) for a backend.
#include "servers/db/dialect/sql_renderer.h"

namespace qx::sql::detail {

Rendered renderCall(Renderer &renderer, const Node &call);

// `dateTime` moved by `days`, a signed number expression (fractions allowed).
std::string shiftDays(const std::string &dateTime, const std::string &days, Dialect dialect);

} // namespace qx::sql::detail
