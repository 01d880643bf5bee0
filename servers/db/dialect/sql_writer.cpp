/*
 * Appends pieces to one growing string, putting in a single space only when the piece asks for one
 * or when wouldFuse finds that the last character and the next piece's first would read as one
 * token.
 */
#include "servers/db/dialect/sql_writer.h"

namespace qx::sql::detail {

namespace {

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
        || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool isOperatorChar(char c)
{
    return std::string_view("<>=!|&^~+-*/%").find(c) != std::string_view::npos;
}

bool isQuote(char c) { return c == '\'' || c == '"'; }

// Examples: A then B gives A B, - then - gives - - instead of a comment, and a literal ending in a
// quote followed by one starting with a quote keeps a space so the two are not read as a doubled
// quote.
bool wouldFuse(char before, char after)
{
    return (isWordChar(before) && (isWordChar(after) || isQuote(after)))
        || (isQuote(before) && before == after)
        || (isOperatorChar(before) && isOperatorChar(after));
}

} // namespace

void SqlWriter::add(std::string_view piece, bool spaceBefore)
{
    if (piece.empty())
        return;
    // A space is never put before the first piece.
    if (!m_text.empty() && (spaceBefore || wouldFuse(m_text.back(), piece.front())))
        m_text += ' ';
    m_text += piece;
}

} // namespace qx::sql::detail
