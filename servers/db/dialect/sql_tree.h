#pragma once
// Nests the tokens of one statement by parentheses and CASE ... END, and
// recognises function calls, so that rewrites can see whole arguments and
// operands.
#include "servers/db/dialect/sql_tokenizer.h"

#include <span>
#include <string>
#include <vector>

namespace qx::sql::detail {

struct Node {
    enum class Kind { Leaf, Group, Call, Case };
    Kind kind = Kind::Leaf;
    Token token;             // Leaf: itself; Group: "("; Call: the function name; Case: CASE
    std::vector<Node> items; // Group, Call: inside the parentheses; Case: between CASE and END
};

using Items = std::vector<Node>;
using NodeSpan = std::span<const Node>;

struct TreeResult {
    Items items;
    std::string error; // empty on success
};

// One statement only: a ';' is accepted only at the very end.
TreeResult buildTree(std::vector<Token> tokens);

bool isKeyword(const Token &token);          // reserved word, never a column or a function name
bool isLeaf(const Node &node, TokenKind kind);
bool isWord(const Node &node, std::string_view upperWord);
bool isName(const Node &node);               // a table, column or alias name, bare or quoted
bool isSetOperator(const Node &node);        // UNION, EXCEPT or INTERSECT
// The runs between the commas of one level (empty runs included).
std::vector<NodeSpan> splitAtCommas(NodeSpan items);
// Where `word` next stands at this level from `from` on; items.size() when nowhere.
std::size_t findWord(NodeSpan items, std::size_t from, std::string_view word);
// The first select item after the SELECT at `select` (past DISTINCT, ALL, TOP n).
std::size_t selectListStart(NodeSpan items, std::size_t select);
// "COL" or "T.COL".
bool isColumnReference(NodeSpan term);
// A select item "*" or "T.*".
bool isStarItem(NodeSpan item);
// "NOLOCK" or a comma list of such table hints.
bool isTableHintList(const Items &items);

} // namespace qx::sql::detail
