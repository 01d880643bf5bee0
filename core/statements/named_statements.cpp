#include "named_statements.h"
#include "agency_statements.h"
#include "desk_statements.h"
#include "riders_service_statements.h"
#include "store_statements.h"

#include <vector>

namespace qx::statements {

std::span<const NamedStatement *const> all()
{
    static const std::vector<const NamedStatement *> list = [] {
        std::vector<const NamedStatement *> joined;
        for (const auto part : {storeStatements(), agencyStatements(), deskStatements(), ridersServiceStatements()})
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    }();
    return list;
}

} // namespace qx::statements
