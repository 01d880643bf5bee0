#include "servers/db/dialect/sql_order_by.h"

#include <map>

namespace qx::sql::detail {

namespace {

std::size_t findWord(NodeSpan items, std::size_t from, std::string_view word)
{
    while (from < items.size() && !isWord(items[from], word))
        ++from;
    return from;
}

std::size_t findOrderBy(NodeSpan items, std::size_t from)
{
    for (std::size_t i = from; i + 1 < items.size(); ++i) {
        if (isWord(items[i], "ORDER") && isWord(items[i + 1], "BY"))
            return i;
    }
    return items.size();
}

std::size_t selectListStart(NodeSpan items, std::size_t select)
{
    std::size_t at = select + 1;
    if (at < items.size() && (isWord(items[at], "DISTINCT") || isWord(items[at], "ALL")))
        ++at;
    if (at < items.size() && isWord(items[at], "TOP"))
        at += 2;
    return at;
}

// Output names that come from exactly one qualified column ("A.UID" -> "UID").
std::map<std::string, NodeSpan> qualifiedOutputNames(NodeSpan list)
{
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

    const std::size_t firstTerm = orderBy + 2;
    Items result(items.begin(), items.begin() + firstTerm);
    bool changed = false;
    for (std::size_t i = firstTerm; i < items.size(); ++i) {
        const Node &node = items[i];
        const bool wholeTerm = (i == firstTerm || isLeaf(items[i - 1], TokenKind::Comma)) && endsOrderTerm(items, i + 1);
        const auto column = wholeTerm && isName(node) ? names.find(upperAscii(node.token.text)) : names.end();
        if (column == names.end()) {
            result.push_back(node);
            continue;
        }
        const std::size_t qualifiedAt = result.size();
        result.insert(result.end(), column->second.begin(), column->second.end());
        result[qualifiedAt].token.spaceBefore = node.token.spaceBefore;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return result;
}

} // namespace qx::sql::detail
