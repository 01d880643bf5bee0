/*
 * Checks the raw statement's size and encoding, tokenizes it, builds its node tree and renders it
 * for the chosen backend, failing with a message at the first step that fails. After the full
 * statement renders, it takes any trailing key order from the tree, applies column cuts on SQLite,
 * and re-renders. It then renders the tree up to the ORDER BY as the key order's statement. A
 * TranslateError thrown while rendering becomes a failed Translation rather than an exception.
 */
#include "servers/db/dialect/sql_dialect.h"

#include "servers/db/dialect/sql_column_cut.h"
#include "servers/db/dialect/sql_order_by.h"
#include "servers/db/dialect/sql_renderer.h"
#include "servers/db/dialect/sql_tokenizer.h"
#include "servers/db/dialect/sql_tree.h"

#include <algorithm>

namespace qx::sql {

namespace {

constexpr std::size_t kMaxStatementBytes = 1024 * 1024;
constexpr std::size_t kMaxBoundValues = 999; // SQLite's smallest limit on "?N"

// The backends take UTF-8 only, and a NUL would cut the text short on the way.
bool isCleanUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0)
            return false;
        std::size_t length = 1;
        char32_t minimum = 0;
        char32_t codePoint = lead;
        // Multi-byte leads decode their continuation bytes into a code point that must reach the
        // form's minimum. The overlong C0 80 (0, below 0x80) fails here, as do surrogates (ED A0
        // 80 gives 0xD800) and values past 0x10FFFF. A stray continuation byte or a lead from F5
        // to FF fails on the `lead >= 0x80` branch.
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, minimum = 0x10000, codePoint = lead & 0x07;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, codePoint = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        // A sequence cut short by the end of the text fails here instead of reading past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

Translation failure(std::string error)
{
    return {false, {}, std::move(error)};
}

// Bound values need SQLite, a data statement (SQLite takes none in a table's
// definition) and no placeholder of the text's own, whose number SQLite
// would take from among ours.
bool bindsLiterals(const std::vector<detail::Token> &tokens, Dialect dialect, const ReaderWork &reader)
{
    if (!reader.bindsLiterals || dialect != Dialect::Sqlite || tokens.empty())
        return false;
    const std::string first = detail::upperAscii(tokens.front().text);
    const bool dataStatement = first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE";
    return dataStatement && std::none_of(tokens.begin(), tokens.end(), [](const detail::Token &token) {
        return token.kind == detail::TokenKind::Parameter;
    });
}

} // namespace

Translation translate(std::string_view mssql, Dialect dialect, const ColumnLookup &isText, const ReaderWork &reader)
{
    if (mssql.size() > kMaxStatementBytes)
        return failure("statement longer than " + std::to_string(kMaxStatementBytes) + " bytes");
    if (!isCleanUtf8(mssql))
        return failure("statement is not valid UTF-8 text");
    auto tokens = detail::tokenize(mssql);
    if (!tokens.error.empty())
        return failure(tokens.error);
    // Decided from the token list before it is moved into the tree builder.
    bool binds = bindsLiterals(tokens.tokens, dialect, reader);
    auto tree = detail::buildTree(std::move(tokens.tokens));
    if (!tree.error.empty())
        return failure(tree.error);
    try {
        Translation translation{true, {}, {}, {}, {}, {}};
        // Each rendering numbers its own values from 1.
        const auto render = [&](const detail::Items &items, std::vector<BoundValue> &bound) {
            bound.clear();
            std::string sql = detail::Renderer(dialect, isText, binds ? &bound : nullptr).statement(items);
            if (bound.size() > kMaxBoundValues) { // past what SQLite takes: written, as before
                binds = false;
                bound.clear();
                sql = detail::Renderer(dialect, isText).statement(items);
            }
            return sql;
        };
        // `binds` is captured by reference, so once one rendering passes 999 values and falls back
        // to written literals, the cut and unordered renderings below write them too.
        translation.sql = render(tree.items, translation.bound);
        if (translation.sql.empty()) // e.g. nothing but a table hint
            return failure("nothing to run");
        // Taken from the tree before the cuts rewrite it, so clauseStart indexes the uncut nodes.
        const auto order = detail::trailingKeyOrder(tree.items, reader.isKey);
        // Cuts change the select list only, so the clause moves by the change in length.
        const std::size_t itemsBefore = tree.items.size();
        if (reader.cutsColumns && dialect == Dialect::Sqlite)
            translation.cuts = detail::takeColumnCuts(tree.items);
        if (!translation.cuts.empty())
            translation.sql = render(tree.items, translation.bound);
        if (order) {
            // A cut replacing one CONVERT node by A, ., DT, AS and QX_CUT_1 adds four nodes, so an
            // ORDER BY found at node 20 now starts at node 24.
            const std::size_t clauseStart = order->clauseStart + tree.items.size() - itemsBefore;
            // Rendered from the cut tree, so the unordered statement carries the same cuts as the
            // full one.
            const detail::Items unordered(tree.items.begin(), tree.items.begin() + std::ptrdiff_t(clauseStart));
            translation.keyOrder = KeyOrder{{}, {}, order->column, order->descending};
            translation.keyOrder->unorderedSql = render(unordered, translation.keyOrder->unorderedBound);
        }
        return translation;
    } catch (const detail::TranslateError &error) {
        return failure(error.what());
    }
}

} // namespace qx::sql
