/*
 * Reads the ORDER BY of a SELECT node list for two rewrites. qualifyOrderByNames replaces each
 * ORDER BY term that is only the output name of one qualified select column with that column,
 * A.UID for UID. It returns a new list, or nothing when no term changed. trailingKeyOrder
 * recognises a final ORDER BY on one integer key column that also stands in the select list. It
 * reports where the clause starts, the item's place and the direction, so the reader can sort the
 * fetched rows itself.
 */
#include "servers/db/dialect/sql_order_by.h"

#include <algorithm>
#include <map>

namespace qx::sql::detail {

namespace {

std::size_t findOrderBy(NodeSpan items, std::size_t from)
{
    // Searching from the FROM index means an ORDER in the select list is not taken; with no ORDER
    // BY the result is items.size().
    for (std::size_t i = from; i + 1 < items.size(); ++i) {
        if (isWord(items[i], "ORDER") && isWord(items[i + 1], "BY"))
            return i;
    }
    return items.size();
}

// Output names that come from exactly one qualified column ("A.UID" -> "UID").
std::map<std::string, NodeSpan> qualifiedOutputNames(NodeSpan list)
{
    // For "A.UID, B.UID, C.CODE", UID is seen twice and reset, so only CODE maps to C.CODE; an
    // aliased item such as "X AS N" records N with nothing.
    std::map<std::string, std::optional<NodeSpan>> names; // nothing: named otherwise, or more than once
    for (const NodeSpan item : splitAtCommas(list)) {
        if (item.empty() || !isName(item.back()))
            continue;
        const bool qualified = item.size() == 3 && isName(item[0]) && isLeaf(item[1], TokenKind::Dot);
        auto [entry, added] = names.try_emplace(upperAscii(item.back().token.text),
                                                qualified ? std::optional(item) : std::nullopt);
        if (!added)
            entry->second.reset();
    }
    std::map<std::string, NodeSpan> result;
    for (const auto &[name, item] : names) {
        if (item)
            result.emplace(name, *item);
    }
    return result;
}

bool sameColumn(NodeSpan a, NodeSpan b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Node &x, const Node &y) {
        // Dots must face dots and names must match names case-insensitively, so A.uid equals
        // a.UID; spans of different lengths never match.
        return isLeaf(x, TokenKind::Dot) ? isLeaf(y, TokenKind::Dot)
                                         : isName(y) && upperAscii(x.token.text) == upperAscii(y.token.text);
    });
}

bool isAliasOnly(NodeSpan rest)
{
    return rest.empty() || (rest.size() == 1 && isName(rest[0]))
        || (rest.size() == 2 && isWord(rest[0], "AS") && isName(rest[1]));
}

// Where `column` stands in the select list, alone or under an alias. Nothing
// when a "*" makes the places unknown, or when another item may go by a bare
// column's name: the backends order by such an output name first.
std::optional<int> selectItemOf(NodeSpan list, NodeSpan column)
{
    const std::string name = upperAscii(column.back().token.text);
    std::optional<int> found;
    int index = 0;
    for (const NodeSpan item : splitAtCommas(list)) {
        if (item.empty() || isStarItem(item))
            return std::nullopt;
        // An item matches when it starts with the column's nodes and the rest is at most an alias:
        // for A.ID, "A.ID", "A.ID X" and "A.ID AS X" match, "A.ID + 1" does not.
        const bool matches = item.size() >= column.size() && sameColumn(item.first(column.size()), column)
            && isAliasOnly(item.subspan(column.size()));
        // For a bare column ID, any other item ending in the name ID, such as "B.X AS ID" or
        // "A.ID", makes the reference ambiguous and nothing is returned.
        if (matches && !found)
            found = index;
        else if (column.size() == 1 && isName(item.back()) && upperAscii(item.back().token.text) == name)
            return std::nullopt;
        ++index;
    }
    return found;
}

bool endsOrderTerm(NodeSpan items, std::size_t next)
{
    return next == items.size() || isLeaf(items[next], TokenKind::Comma) || isWord(items[next], "ASC")
        || isWord(items[next], "DESC");
}

} // namespace

std::optional<Items> qualifyOrderByNames(NodeSpan items)
{
    const std::size_t select = findWord(items, 0, "SELECT");
    if (select == items.size())
        return std::nullopt;
    const std::size_t from = findWord(items, select, "FROM");
    const std::size_t orderBy = findOrderBy(items, from);
    const std::size_t listStart = selectListStart(items, select);
    if (orderBy == items.size() || listStart >= from)
        return std::nullopt;
    const auto names = qualifiedOutputNames(items.subspan(listStart, from - listStart));
    if (names.empty())
        return std::nullopt;

    // Terms start right after ORDER and BY.
    const std::size_t firstTerm = orderBy + 2;
    Items result(items.begin(), items.begin() + firstTerm);
    bool changed = false;
    for (std::size_t i = firstTerm; i < items.size(); ++i) {
        const Node &node = items[i];
        // A name is replaced only when it is a whole term: after ORDER BY or a comma, and followed
        // by the end, a comma, ASC or DESC, so "UID + 1" stays.
        const bool wholeTerm = (i == firstTerm || isLeaf(items[i - 1], TokenKind::Comma)) && endsOrderTerm(items, i + 1);
        const auto column = wholeTerm && isName(node) ? names.find(upperAscii(node.token.text)) : names.end();
        if (column == names.end()) {
            result.push_back(node);
            continue;
        }
        const std::size_t qualifiedAt = result.size();
        result.insert(result.end(), column->second.begin(), column->second.end());
        // The first inserted node keeps the spacing that stood before the replaced name.
        result[qualifiedAt].token.spaceBefore = node.token.spaceBefore;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return result;
}

std::optional<TrailingKeyOrder> trailingKeyOrder(NodeSpan items, const ColumnLookup &isKey)
{
    if (!isKey || items.empty() || !isWord(items[0], "SELECT"))
        return std::nullopt;
    // With TOP, the rows kept depend on the ORDER BY, so the clause could not be left out of the
    // statement.
    const bool plain = std::none_of(items.begin(), items.end(),
                                    [](const Node &n) { return isSetOperator(n) || isWord(n, "INTO") || isWord(n, "TOP"); });
    const std::size_t listStart = selectListStart(items, 0);
    const std::size_t from = findWord(items, listStart, "FROM");
    const std::size_t orderBy = findOrderBy(items, from);
    if (!plain || orderBy == items.size())
        return std::nullopt;

    // Everything after ORDER BY forms the one term: "A.UID DESC" gives the term A.UID and
    // descending, and with no ASC or DESC the order is ascending.
    NodeSpan term = items.subspan(orderBy + 2);
    const bool descending = !term.empty() && isWord(term.back(), "DESC");
    if (!term.empty() && (descending || isWord(term.back(), "ASC")))
        term = term.first(term.size() - 1);
    // The key lookup gets the term's last name, UID for A.UID, as ColumnLookup expects.
    if (!isColumnReference(term) || !isKey(term.back().token.text))
        return std::nullopt;
    const auto column = selectItemOf(items.subspan(listStart, from - listStart), term);
    if (!column)
        return std::nullopt;
    // orderBy, the index of ORDER, is where the unordered statement ends.
    return TrailingKeyOrder{orderBy, *column, descending};
}

} // namespace qx::sql::detail
