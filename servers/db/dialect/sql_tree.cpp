/*
 * Builds a shallow tree from one statement's tokens and answers queries that look at a single
 * level of it. buildTree drops one trailing ';', then parseItems reads nodes until the end of the
 * text, a ')' or END, recursing through parseEnclosed for each '(', CASE or function call, which
 * also consumes the closing token. The first error ends the parse, and no items are returned with
 * it. The helpers below never descend into a node's items, so a word inside parentheses is
 * invisible to findWord or splitAtCommas at the outer level.
 */
#include "servers/db/dialect/sql_tree.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qx::sql::detail {

namespace {

constexpr int kMaxDepth = 128; // deeper nesting is refused rather than risking the stack

// Sorted, for binary search.
constexpr std::array<std::string_view, 55> kKeywords = {
    "ALL", "AND", "ANY", "AS", "ASC", "BETWEEN", "BY", "CASE", "COLLATE", "CROSS", "DELETE",
    "DESC", "DISTINCT", "ELSE", "END", "ESCAPE", "EXCEPT", "EXISTS", "FETCH", "FOR", "FROM",
    "FULL", "GROUP", "HAVING", "IN", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN",
    "LIKE", "NOT", "NULL", "OFFSET", "ON", "OPTION", "OR", "ORDER", "OUTER", "OVER",
    "PARTITION", "PERCENT", "SELECT", "SET", "SOME", "THEN", "TIES", "TOP", "UNION", "UPDATE",
    "VALUES", "WHEN", "WHERE", "WITH",
};

class TreeBuilder {
public:
    explicit TreeBuilder(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    TreeResult run()
    {
        dropFinalSemicolon();
        Items items = parseItems(Stop::EndOfText, 0);
        if (!m_error.empty())
            return {{}, m_error};
        if (items.empty())
            return {{}, "empty statement"};
        return {std::move(items), {}};
    }

private:
    enum class Stop { EndOfText, CloseParen, End };

    void dropFinalSemicolon()
    {
        // Only one final ';' is dropped; any other ';' later fails in parseItems.
        if (!m_tokens.empty() && m_tokens.back().kind == TokenKind::Semicolon)
            m_tokens.pop_back();
    }

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token &current() const { return m_tokens[m_pos]; }

    bool currentIsWord(std::string_view upper) const
    {
        return !atEnd() && current().kind == TokenKind::Word && upperAscii(current().text) == upper;
    }

    Items parseItems(Stop stop, int depth)
    {
        Items items;
        if (depth > kMaxDepth) {
            m_error = "statement nested too deeply";
            return items;
        }
        while (m_error.empty()) {
            if (atEnd()) {
                if (stop == Stop::CloseParen)
                    m_error = "unbalanced parentheses: missing ')'";
                else if (stop == Stop::End)
                    m_error = "CASE without END";
                return items;
            }
            const Token &token = current();
            // A ')' is left unconsumed so that parseEnclosed can consume it; inside a CASE it
            // means the CASE closed before its END, as in (CASE WHEN A THEN 1).
            if (token.kind == TokenKind::CloseParen) {
                if (stop == Stop::End)
                    m_error = "CASE without END";
                else if (stop != Stop::CloseParen)
                    m_error = "unbalanced parentheses: unexpected ')' at offset " + std::to_string(token.offset);
                return items;
            }
            // END is likewise left for parseEnclosed; at the outer level or directly inside
            // parentheses it has no CASE to close.
            if (currentIsWord("END")) {
                if (stop != Stop::End)
                    m_error = "END without CASE at offset " + std::to_string(token.offset);
                return items;
            }
            if (token.kind == TokenKind::Semicolon) {
                m_error = "only one statement is accepted (';' at offset " + std::to_string(token.offset) + ")";
                return items;
            }
            items.push_back(parseItem(depth));
        }
        return items;
    }

    Node parseItem(int depth)
    {
        Node node;
        node.token = m_tokens[m_pos++];
        if (node.token.kind == TokenKind::OpenParen) {
            node.kind = Node::Kind::Group;
            node.items = parseEnclosed(Stop::CloseParen, depth);
        } else if (node.token.kind == TokenKind::Word && upperAscii(node.token.text) == "CASE") {
            node.kind = Node::Kind::Case;
            node.items = parseEnclosed(Stop::End, depth);
        } else if (node.token.kind == TokenKind::Word && !isKeyword(node.token) && !atEnd()
                   && current().kind == TokenKind::OpenParen) {
            node.kind = Node::Kind::Call;
            ++m_pos;
            node.items = parseEnclosed(Stop::CloseParen, depth);
        }
        return node;
    }

    // Parses up to the closing ')' or END and consumes it.
    Items parseEnclosed(Stop stop, int depth)
    {
        Items items = parseItems(stop, depth + 1);
        // The closing ')' or END is consumed only on success; after an error the position no
        // longer matters.
        if (m_error.empty())
            ++m_pos;
        return items;
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    std::string m_error;
};

} // namespace

TreeResult buildTree(std::vector<Token> tokens)
{
    return TreeBuilder(std::move(tokens)).run();
}

bool isKeyword(const Token &token)
{
    if (token.kind != TokenKind::Word)
        return false;
    // The comparison is made upper-cased, so select and Select are keywords as well.
    return std::binary_search(kKeywords.begin(), kKeywords.end(), upperAscii(token.text));
}

bool isLeaf(const Node &node, TokenKind kind)
{
    return node.kind == Node::Kind::Leaf && node.token.kind == kind;
}

bool isName(const Node &node)
{
    return isLeaf(node, TokenKind::QuotedName) || (isLeaf(node, TokenKind::Word) && !isKeyword(node.token));
}

bool isWord(const Node &node, std::string_view upperWord)
{
    return node.kind == Node::Kind::Leaf && node.token.kind == TokenKind::Word
        && upperAscii(node.token.text) == upperWord;
}

bool isSetOperator(const Node &node)
{
    return isWord(node, "UNION") || isWord(node, "EXCEPT") || isWord(node, "INTERSECT");
}

std::size_t findWord(NodeSpan items, std::size_t from, std::string_view word)
{
    while (from < items.size() && !isWord(items[from], word))
        ++from;
    return from;
}

std::size_t selectListStart(NodeSpan items, std::size_t select)
{
    std::size_t at = select + 1;
    if (at < items.size() && (isWord(items[at], "DISTINCT") || isWord(items[at], "ALL")))
        ++at;
    // TOP skips two items, the word and its count, which is one Number leaf or one Group, as in
    // TOP 10 or TOP (10).
    if (at < items.size() && isWord(items[at], "TOP"))
        at += 2;
    return at;
}

bool isColumnReference(NodeSpan term)
{
    // Only one or three nodes match, so a three-part name or any expression is not a column
    // reference.
    return (term.size() == 1 && isName(term[0]))
        || (term.size() == 3 && isName(term[0]) && isLeaf(term[1], TokenKind::Dot) && isName(term[2]));
}

bool isStarItem(NodeSpan item)
{
    // Only the last node is checked, so both * and T.* match.
    return !item.empty() && isLeaf(item.back(), TokenKind::Operator) && item.back().token.text == "*";
}

std::vector<NodeSpan> splitAtCommas(NodeSpan items)
{
    std::vector<NodeSpan> runs;
    std::size_t start = 0;
    // The loop runs to items.size() inclusive so that the last run is flushed: A,,B gives A, an
    // empty run and B, and empty input gives one empty run.
    for (std::size_t i = 0; i <= items.size(); ++i) {
        if (i == items.size() || isLeaf(items[i], TokenKind::Comma)) {
            runs.push_back(items.subspan(start, i - start));
            start = i + 1;
        }
    }
    return runs;
}

// Locking hints only steer the source server's lock manager; the backends
// have nothing to match them, and reads there never block on writers anyway.
bool isTableHintList(const Items &items)
{
    static constexpr std::array kHints = {"NOLOCK", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK",
                                          "HOLDLOCK", "READPAST", "TABLOCK", "PAGLOCK", "XLOCK"};
    // Hints and commas must alternate, starting and ending with a hint: NOLOCK or ROWLOCK, UPDLOCK
    // pass, while an empty list, a trailing comma or an unknown word fail.
    bool expectHint = true;
    for (const Node &node : items) {
        if (expectHint) {
            const std::string word = upperAscii(node.token.text);
            if (!isLeaf(node, TokenKind::Word)
                || std::find(kHints.begin(), kHints.end(), word) == kHints.end())
                return false;
        } else if (!isLeaf(node, TokenKind::Comma)) {
            return false;
        }
        expectHint = !expectHint;
    }
    return !items.empty() && !expectHint;
}

} // namespace qx::sql::detail
