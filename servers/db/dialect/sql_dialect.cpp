#include "servers/db/dialect/sql_dialect.h"

namespace qx::sql {

Translation translate(std::string_view mssql, Dialect, const TextColumnLookup &)
{
    Translation t;
    t.ok = true;
    t.sql = std::string(mssql);
    return t;
}

} // namespace qx::sql
