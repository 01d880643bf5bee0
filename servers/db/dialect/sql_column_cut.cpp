/*
 * Finds the select items of a plain SELECT that are CONVERT(VARCHAR[(n)], column, 120 or 20) and
 * nothing else. It rebuilds `items` with each such item replaced by its bare column under a new
 * QX_CUT_<place> alias. Every node before the select list and from FROM on is copied unchanged.
 * The returned cuts pair each place with the characters the reader must keep; an empty result
 * leaves `items` untouched.
 */
#include "servers/db/dialect/sql_column_cut.h"

#include "servers/db/dialect/sql_functions.h"

#include <algorithm>

namespace qx::sql::detail {

namespace {

bool isPlainSelect(NodeSpan items)
{
    // DISTINCT, GROUP BY and HAVING would compare the whole column text instead of the cut text,
    // so such statements keep their CONVERT calls.
    return !items.empty() && isWord(items[0], "SELECT")
        && std::none_of(items.begin(), items.end(), [](const Node &n) {
               return isSetOperator(n) || isWord(n, "INTO") || isWord(n, "DISTINCT") || isWord(n, "GROUP")
                   || isWord(n, "HAVING");
           });
}

Node word(std::string text)
{
    return Node{Node::Kind::Leaf, Token{TokenKind::Word, std::move(text), true}, {}};
}

// "T.COL AS QX_CUT_<place>" for the CONVERT call `item`.
Items bareColumn(const Node &item, int place)
{
    const std::vector<NodeSpan> arguments = splitAtCommas(item.items);
    Items column(arguments[1].begin(), arguments[1].end());
    column.front().token.spaceBefore = item.token.spaceBefore;
    column.push_back(word("AS"));
    column.push_back(word("QX_CUT_" + std::to_string(place)));
    return column;
}

} // namespace

std::vector<ColumnCut> takeColumnCuts(Items &items)
{
    if (!isPlainSelect(items))
        return {};
    const std::size_t listStart = selectListStart(items, 0);
    const std::size_t from = findWord(items, listStart, "FROM");
    if (listStart >= from)
        return {};
    const NodeSpan list = NodeSpan(items).subspan(listStart, from - listStart);
    const std::vector<NodeSpan> selectItems = splitAtCommas(list);
    if (std::any_of(selectItems.begin(), selectItems.end(), isStarItem))
        return {};

    std::vector<ColumnCut> cuts;
    Items rewritten(items.begin(), items.begin() + std::ptrdiff_t(listStart));
    int place = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Node &node = list[i];
        // Only a call that makes up its whole select item qualifies; a call followed by an alias,
        // or standing beside an operator, is copied as written.
        const bool alone = (i == 0 || isLeaf(list[i - 1], TokenKind::Comma))
            && (i + 1 == list.size() || isLeaf(list[i + 1], TokenKind::Comma));
        const auto length = alone ? columnTextCut(node) : std::nullopt;
        if (length) {
            const Items column = bareColumn(node, place);
            rewritten.insert(rewritten.end(), column.begin(), column.end());
            cuts.push_back({place, *length});
        } else {
            rewritten.push_back(node);
        }
        // Commas count the places. In "A.ID, CONVERT(VARCHAR(10), A.DT, 120)" the three nodes of
        // A.ID are place 0 and the call is place 1, which gives "A.DT AS QX_CUT_1" and the cut {1,
        // 10}.
        if (isLeaf(node, TokenKind::Comma))
            ++place;
    }
    if (cuts.empty())
        return {};
    rewritten.insert(rewritten.end(), items.begin() + std::ptrdiff_t(from), items.end());
    items = std::move(rewritten);
    return cuts;
}

} // namespace qx::sql::detail
