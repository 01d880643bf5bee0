/*
 * Reduces a source-server statement to a shape. It tokenizes the statement and builds the tree,
 * then ShapeWalker writes a normalised text in which every string and number literal is replaced
 * by ?, words are upper-cased and all-literal IN lists are collapsed. While writing it gathers
 * column-to-literal pairs and the first refusal found. shapeOf adds the statement kind, a 64-bit
 * FNV-1a fingerprint of that text and the select-list places of password columns. It also adds
 * kind-based refusals, which replace the walker's. withComparedLiteral works on tokens alone and
 * swaps the string literal of the single `column = '...'` comparison for a new quoted value.
 */
#include "servers/db/dialect/sql_shape.h"

#include "servers/db/dialect/sql_tokenizer.h"
#include "servers/db/dialect/sql_tree.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace qx::sql {

namespace {

using namespace detail;

bool isLiteral(const Node &node)
{
    return isLeaf(node, TokenKind::String) || isLeaf(node, TokenKind::Number);
}

// A string gives its value through stringValue and a number its text as written, so both are
// stored alike as strings.
std::string literalValue(const Token &token)
{
    return token.kind == TokenKind::String ? stringValue(token) : token.text;
}

bool isOperator(const Node &node, std::string_view op)
{
    return isLeaf(node, TokenKind::Operator) && node.token.text == op;
}

// The same text always gives the same 16 lowercase hex digits. %016llx pads with leading zeros,
// and hex holds those 16 digits plus the terminator.
std::string fingerprintOf(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a, 64 bit
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Decides by the first top-level item only. A statement opening with any other word, such as WITH,
// is Other and is refused in shapeOf.
StatementKind kindOf(const Items &items)
{
    static constexpr std::array<std::pair<std::string_view, StatementKind>, 4> kKinds = {{
        {"SELECT", StatementKind::Select},
        {"INSERT", StatementKind::Insert},
        {"UPDATE", StatementKind::Update},
        {"DELETE", StatementKind::Delete},
    }};
    for (const auto &[word, kind] : kKinds) {
        if (isWord(items.front(), word))
            return kind;
    }
    return StatementKind::Other;
}

// Writes the normalised text and gathers column values and refusals, one
// level of the tree at a time.
class ShapeWalker {
public:
    std::string text;
    std::vector<ColumnValue> columnValues;
    std::string refusal;

    // Gathering runs before writing at every level, and writeNode recurses into calls, groups and
    // CASE, so comparisons inside subqueries and arguments are collected too. afterIn is true only
    // for a group right after IN: "ID IN (1, 2, 3)" writes "ID IN ( ?... )", the same as a
    // one-value list.
    void walk(NodeSpan nodes, bool afterIn = false)
    {
        gatherComparisons(nodes);
        gatherInsertColumns(nodes);
        if (afterIn && onlyLiterals(nodes)) {
            write("?..."); // a list of any length has one shape
            return;
        }
        for (std::size_t i = 0; i < nodes.size(); ++i)
            writeNode(nodes[i], i > 0 && isWord(nodes[i - 1], "IN"));
    }

private:
    // Pieces are always separated by one space, so the text does not follow the input's spacing:
    // "A=1" and "A = 1" both give "A = ?".
    void write(std::string_view piece)
    {
        if (!text.empty())
            text += ' ';
        text += piece;
    }

    void writeNode(const Node &node, bool afterIn)
    {
        switch (node.kind) {
        case Node::Kind::Leaf:
            write(leafText(node.token));
            return;
        case Node::Kind::Call:
            // Only the first system function found is recorded. The call is still written so that
            // the text stays complete.
            if (isSystemFunction(node.token.text) && refusal.empty())
                refusal = "function " + node.token.text + " is not available";
            write(upperAscii(node.token.text));
            write("(");
            walk(node.items);
            write(")");
            return;
        case Node::Kind::Group:
            write("(");
            walk(node.items, afterIn);
            write(")");
            return;
        case Node::Kind::Case:
            write("CASE");
            walk(node.items);
            write("END");
            return;
        }
    }

    // Because literals all become "?", statements that differ only in values share text and
    // fingerprint. Operators, dots and parameters pass through unchanged.
    static std::string leafText(const Token &token)
    {
        switch (token.kind) {
        case TokenKind::String:
        case TokenKind::Number:
            return "?";
        case TokenKind::Word:
            return upperAscii(token.text);
        case TokenKind::QuotedName:
            return quotedNameText(token.text);
        default:
            return token.text;
        }
    }

    // A quoted name keeps its quotes and its own text, so it can never stand
    // for the run of words and literals it may hold.
    static std::string quotedNameText(std::string_view name)
    {
        std::string text = "\"";
        for (const char c : name)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        return text + '"';
    }

    // Each comma-separated run must be exactly one string or number, so a name or an expression
    // anywhere in the list keeps the whole list written out. An empty list does not count as
    // all-literal.
    static bool onlyLiterals(NodeSpan nodes)
    {
        for (const NodeSpan run : splitAtCommas(nodes)) {
            if (run.size() != 1 || !isLiteral(run.front()))
                return false;
        }
        return !nodes.empty();
    }

    void add(const Node &column, const Node &literal)
    {
        // The column is stored upper-cased. Repeated comparisons each add a pair, duplicates
        // included.
        columnValues.push_back({upperAscii(column.token.text), literalValue(literal.token)});
    }

    // The column named at `at`, past an alias and its dot.
    static const Node &columnFrom(NodeSpan nodes, std::size_t at)
    {
        if (at + 2 < nodes.size() && isLeaf(nodes[at + 1], TokenKind::Dot) && isName(nodes[at + 2]))
            return nodes[at + 2];
        return nodes[at];
    }

    // `col = lit`, `lit = col` and `col IN (lit, ...)`; a column qualified
    // by an alias counts by its own name.
    void gatherComparisons(NodeSpan nodes)
    {
        // Starts at 1 and stops before the last node so that both neighbours exist. For `T.ID = 5`
        // the left neighbour is already ID after the dot; for `5 = T.ID` the right neighbour is
        // the alias, which columnFrom steps past.
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
            const Node &left = nodes[i - 1];
            const Node &right = nodes[i + 1];
            if (isOperator(nodes[i], "=")) {
                if (isName(left) && isLiteral(right))
                    add(left, right);
                else if (isLiteral(left) && isName(right))
                    add(columnFrom(nodes, i + 1), left);
            } else if (isWord(nodes[i], "IN") && isName(left) && right.kind == Node::Kind::Group
                       && onlyLiterals(right.items)) {
                // The group's items include its commas; only the literals among them are added,
                // one pair per value.
                for (const Node &item : right.items) {
                    if (isLiteral(item))
                        add(left, item);
                }
            }
        }
    }

    // INSERT INTO T (c1, c2) VALUES (v1, v2): each column with a literal value.
    void gatherInsertColumns(NodeSpan nodes)
    {
        if (nodes.size() < 4 || !isWord(nodes[0], "INSERT") || !isWord(nodes[1], "INTO"))
            return;
        std::size_t at = 2;
        NodeSpan columns;
        // The column list comes either as the items of a call node on the table name or as a group
        // after it. Without a list, at stays on the table name, the VALUES check below fails and
        // nothing is gathered.
        if (nodes[at].kind == Node::Kind::Call) {
            columns = nodes[at].items;
            ++at;
        } else if (at + 1 < nodes.size() && nodes[at + 1].kind == Node::Kind::Group) {
            columns = nodes[at + 1].items;
            at += 2;
        }
        if (at + 1 >= nodes.size() || !isWord(nodes[at], "VALUES") || nodes[at + 1].kind != Node::Kind::Group)
            return;
        const std::vector<NodeSpan> names = splitAtCommas(columns);
        const std::vector<NodeSpan> values = splitAtCommas(nodes[at + 1].items);
        // Columns and values pair by position up to the shorter list. A pair counts only when both
        // sides are a single name and a single literal, so (A, B) VALUES (1, C + 2) records only
        // A.
        for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
            if (names[k].size() == 1 && isName(names[k].front()) && values[k].size() == 1 && isLiteral(values[k].front()))
                add(names[k].front(), values[k].front());
        }
    }
};

// Looks only at the top level, so an INTO inside a parenthesised subquery is not seen.
bool hasTopLevelInto(const Items &items)
{
    for (const Node &node : items) {
        if (isWord(node, "INTO"))
            return true;
    }
    return false;
}

bool isSecretColumn(const Node &name)
{
    const std::string upper = upperAscii(name.token.text);
    return upper == "PASSWD" || upper == "D_PWD";
}

// The places of the top-level select items that start with a reference to a
// password column, aliased or not.
std::vector<int> secretColumnsOf(const Items &items)
{
    // Places are zero-based positions in the select list; a statement not starting with SELECT
    // gives none.
    std::vector<int> places;
    if (items.empty() || !isWord(items.front(), "SELECT"))
        return places;
    const std::size_t start = selectListStart(items, 0);
    if (start >= items.size())
        return places;
    const NodeSpan list = NodeSpan(items).subspan(start, findWord(items, start, "FROM") - start);
    const std::vector<NodeSpan> selectItems = splitAtCommas(list);
    for (std::size_t i = 0; i < selectItems.size(); ++i) {
        const NodeSpan item = selectItems[i];
        // For `a.PASSWD` the column is the third node, and isColumnReference gets the whole
        // leading reference. `D_PWD AS p` counts at 0 and `a.PASSWD` at 2.
        const bool qualified = item.size() >= 3 && isLeaf(item[1], TokenKind::Dot);
        const std::size_t at = qualified ? 2 : 0;
        if (at < item.size() && isColumnReference(item.first(at + 1)) && isSecretColumn(item[at]))
            places.push_back(int(i));
    }
    return places;
}

} // namespace

bool isSystemFunction(std::string_view name)
{
    // Matching is case-insensitive because the name is upper-cased first. A prefix matches any
    // name that starts with it, while kNames must match whole.
    static constexpr std::array<std::string_view, 4> kPrefixes = {"PG_", "LO_", "PRAGMA_", "DBLINK"};
    static constexpr std::array<std::string_view, 12> kNames = {
        "LOAD_EXTENSION", "READFILE", "WRITEFILE", "EDIT", "FTS3_TOKENIZER", "SET_CONFIG",
        "CURRENT_SETTING", "QUERY_TO_XML", "SQLITE_COMPILEOPTION_GET", "SQLITE_OFFSET", "ZIPFILE", "SQLAR_UNCOMPRESS",
    };
    const std::string upper = upperAscii(name);
    for (const std::string_view prefix : kPrefixes) {
        if (upper.starts_with(prefix))
            return true;
    }
    for (const std::string_view known : kNames) {
        if (upper == known)
            return true;
    }
    return false;
}

StatementShape shapeOf(std::string_view mssql)
{
    StatementShape shape;
    TokenizeResult tokens = tokenize(mssql);
    // On a tokenizer or tree error only error is set, and the shape is returned with no text,
    // fingerprint or column values.
    if (!tokens.error.empty()) {
        shape.error = tokens.error;
        return shape;
    }
    TreeResult tree = buildTree(std::move(tokens.tokens));
    if (!tree.error.empty()) {
        shape.error = tree.error;
        return shape;
    }
    ShapeWalker walker;
    walker.walk(tree.items);
    shape.ok = true;
    shape.kind = kindOf(tree.items);
    shape.text = std::move(walker.text);
    shape.fingerprint = fingerprintOf(shape.text);
    shape.columnValues = std::move(walker.columnValues);
    shape.refusal = std::move(walker.refusal);
    shape.secretColumns = secretColumnsOf(tree.items);
    // A kind-based refusal overwrites any refusal the walker found. INTO is checked only for
    // SELECT.
    if (shape.kind == StatementKind::Other)
        shape.refusal = "only SELECT, INSERT, UPDATE and DELETE statements are accepted";
    else if (shape.kind == StatementKind::Select && hasTopLevelInto(tree.items))
        shape.refusal = "SELECT ... INTO is not accepted";
    return shape;
}

std::optional<std::string> withComparedLiteral(std::string_view mssql, std::string_view column, std::string_view value)
{
    const TokenizeResult tokens = tokenize(mssql);
    if (!tokens.error.empty())
        return std::nullopt;
    const std::vector<Token> &t = tokens.tokens;
    const std::string wanted = upperAscii(column);
    std::optional<std::size_t> literalAt;
    // Scans raw tokens, not the tree, for a word, "=" and a string literal. Only those three
    // tokens are checked, so an alias-qualified column also matches. No match or a second match
    // gives nullopt, so the literal to replace is never ambiguous.
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        const bool compared = t[i].kind == TokenKind::Word && upperAscii(t[i].text) == wanted
                           && t[i + 1].kind == TokenKind::Operator && t[i + 1].text == "="
                           && t[i + 2].kind == TokenKind::String;
        if (!compared)
            continue;
        if (literalAt)
            return std::nullopt;
        literalAt = i + 2;
    }
    if (!literalAt)
        return std::nullopt;
    const Token &literal = t[*literalAt];
    // When the source character at the token's offset is not a quote, a prefix precedes the
    // literal and one more character is replaced. The result is therefore always a plain quoted
    // string.
    const bool unicodePrefix = mssql[literal.offset] != '\'';
    const std::size_t length = literal.text.size() + (unicodePrefix ? 1 : 0);
    std::string quoted = "'";
    // Quotes inside the value are doubled: O'Brien becomes 'O''Brien'.
    for (const char c : value)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += '\'';
    std::string out(mssql);
    out.replace(literal.offset, length, quoted);
    return out;
}

} // namespace qx::sql
