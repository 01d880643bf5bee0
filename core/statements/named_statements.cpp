/*
 * Joins the per-program statement lists into one and derives each statement's complete texts by
 * putting 0 in every placeholder.
 */
#include "named_statements.h"
#include "agency_statements.h"
#include "desk_statements.h"
#include "riders_service_statements.h"
#include "store_statements.h"

namespace qx::statements {

namespace {

// Each "%s" or "%S" becomes a single '0', so "UID = %s" gives "UID = 0"; a '%' at the end or
// before another character is copied as it is.
std::string withPlaceholdersFilled(std::string_view text)
{
    std::string filled;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool placeholder = text[at] == '%' && at + 1 < text.size() && (text[at + 1] == 's' || text[at + 1] == 'S');
        filled += placeholder ? '0' : text[at];
        at += placeholder ? 1 : 0;
    }
    return filled;
}

} // namespace

std::span<const NamedStatement *const> all()
{
    // Built once, on the first call, in the order store, agency, desk, riders' service.
    static const std::vector<const NamedStatement *> list = [] {
        std::vector<const NamedStatement *> joined;
        for (const auto part : {storeStatements(), agencyStatements(), deskStatements(), ridersServiceStatements()})
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    }();
    return list;
}

std::vector<std::string> completeForms(const NamedStatement &statement)
{
    std::vector<std::string> forms;
    for (const std::string_view form : statement.variants)
        forms.push_back(withPlaceholdersFilled(form));
    if (forms.empty())
        forms.push_back(withPlaceholdersFilled(statement.sql));
    return forms;
}

} // namespace qx::statements
