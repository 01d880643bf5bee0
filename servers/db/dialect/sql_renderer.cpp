#include "servers/db/dialect/sql_renderer.h"

#include "servers/db/dialect/sql_functions.h"
#include "servers/db/dialect/sql_order_by.h"
#include "servers/db/dialect/sql_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace qx::sql::detail {

namespace {

bool isOperator(const Node &node, std::string_view op)
{
    return isLeaf(node, TokenKind::Operator) && node.token.text == op;
}

bool isUnary(const Node &node) { return isOperator(node, "+") || isOperator(node, "-") || isOperator(node, "~"); }

bool isMultiplicative(const Node &node)
{
    return isOperator(node, "*") || isOperator(node, "/") || isOperator(node, "%");
}

bool isAdditive(const Node &node) { return isOperator(node, "+") || isOperator(node, "-"); }

bool isNameCalled(const Node &node, std::string_view upper)
{
    return isName(node) && upperAscii(node.token.text) == upper;
}

// End of the operand that starts at `at` (a literal, a name, a call, a
// parenthesised expression or CASE ... END), or `at` when none starts there.
std::size_t primaryEnd(NodeSpan items, std::size_t at)
{
    if (at >= items.size())
        return at;
    const Node &node = items[at];
    if (node.kind != Node::Kind::Leaf)
        return at + 1;
    switch (node.token.kind) {
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Parameter:
        return at + 1;
    case TokenKind::Word:
        if (isWord(node, "NULL"))
            return at + 1;
        if (isKeyword(node.token))
            return at;
        [[fallthrough]];
    case TokenKind::QuotedName: {
        std::size_t end = at + 1;
        while (end + 1 < items.size() && isLeaf(items[end], TokenKind::Dot)) {
            const Node &part = items[end + 1];
            const bool call = part.kind == Node::Kind::Call;
            if (!call && !isName(part) && !isOperator(part, "*"))
                break;
            end += 2;
            if (call || isOperator(part, "*"))
                break;
        }
        return end;
    }
    default:
        return at;
    }
}

std::size_t skipUnary(NodeSpan items, std::size_t at)
{
    while (at < items.size() && isUnary(items[at]))
        ++at;
    return at;
}

// End of a multiplicative term starting at `at`, or `at` when none starts there.
std::size_t termEnd(NodeSpan items, std::size_t at)
{
    std::size_t operand = skipUnary(items, at);
    std::size_t end = primaryEnd(items, operand);
    if (end == operand)
        return at;
    while (end < items.size() && isMultiplicative(items[end])) {
        operand = skipUnary(items, end + 1);
        const std::size_t next = primaryEnd(items, operand);
        if (next == operand)
            break;
        end = next;
    }
    return end;
}

bool isConcatenation(ValueType left, ValueType right)
{
    return (left == ValueType::Text && (right == ValueType::Text || right == ValueType::Unknown))
        || (left == ValueType::Unknown && right == ValueType::Text);
}

bool isNumeric(ValueType type) { return type == ValueType::Number || type == ValueType::Money; }

// "ORDER BY" or "GROUP BY" ends at `at`.
bool isOrderingBy(NodeSpan items, std::size_t at)
{
    return at > 0 && isWord(items[at], "BY") && (isWord(items[at - 1], "ORDER") || isWord(items[at - 1], "GROUP"));
}

template <typename Number>
std::optional<BoundValue> parsedNumber(const std::string &text)
{
    Number value{};
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return BoundValue(value);
}

// The value a literal stands for, as the backend reads the literal: a
// number with a point or an exponent is a real, else an integer. None for
// a whole number past 64 bits, which SQLite reads as a real of its own
// rounding (and, negated, as the smallest integer): it stays written.
std::optional<BoundValue> boundValueOf(const Token &token)
{
    if (token.kind == TokenKind::String)
        return BoundValue(stringValue(token));
    if (token.text.find_first_of(".eE") != std::string::npos)
        return parsedNumber<double>(token.text);
    return parsedNumber<std::int64_t>(token.text);
}

} // namespace

struct Renderer::Chain {
    struct Range {
        std::size_t begin, end;
    };
    std::vector<Range> terms;
    std::vector<std::size_t> operators; // index of the + or - before terms[k + 1]
    std::size_t end = 0;
};

Renderer::Renderer(Dialect dialect, const ColumnLookup &isText, std::vector<BoundValue> *bound)
    : m_dialect(dialect), m_isText(isText), m_bound(bound)
{
}

std::string Renderer::statement(const Items &items)
{
    return sequence(items).sql;
}

Rendered Renderer::sequence(NodeSpan items)
{
    std::vector<std::size_t> setOperators;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (isSetOperator(items[i]))
            setOperators.push_back(i);
    }
    if (setOperators.empty())
        return member(items, false, true);

    SqlWriter out;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= setOperators.size(); ++k) {
        const std::size_t stop = k < setOperators.size() ? setOperators[k] : items.size();
        if (stop > start) {
            out.add(member(items.subspan(start, stop - start), true, k == setOperators.size()).sql,
                    items[start].token.spaceBefore);
        }
        if (k == setOperators.size())
            break;
        out.add(leaf(items[stop]), items[stop].token.spaceBefore);
        start = stop + 1;
        if (start < items.size() && isWord(items[start], "ALL")) {
            out.add(leaf(items[start]), true);
            ++start;
        }
    }
    return {out.take(), ValueType::Unknown};
}

// One SELECT of a statement or of a UNION. TOP n becomes LIMIT n at the
// end of that SELECT; inside a UNION the backends only take LIMIT at the end
// of the whole compound, so such a member is wrapped in a subquery.
Rendered Renderer::member(NodeSpan items, bool compound, bool last)
{
    if (!compound) {
        if (const auto qualified = qualifyOrderByNames(items))
            return member(*qualified, false, last);
    }
    std::size_t select = 0;
    while (select < items.size() && !isWord(items[select], "SELECT"))
        ++select;
    std::size_t top = select + 1;
    if (top < items.size() && (isWord(items[top], "DISTINCT") || isWord(items[top], "ALL")))
        ++top;
    if (top >= items.size() || !isWord(items[top], "TOP"))
        return run(items);

    const std::string limit = topLimit(items, top + 1);
    const std::size_t bodyBegin = top + 2;
    if (bodyBegin < items.size() && (isWord(items[bodyBegin], "PERCENT") || isWord(items[bodyBegin], "WITH")))
        throw TranslateError("TOP ... PERCENT and TOP ... WITH TIES are not supported");
    std::size_t bodyEnd = items.size();
    if (compound && last) { // a trailing ORDER BY sorts the whole compound
        for (std::size_t i = bodyBegin; i + 1 < items.size(); ++i) {
            if (isWord(items[i], "ORDER") && isWord(items[i + 1], "BY")) {
                bodyEnd = i;
                break;
            }
        }
    }
    const NodeSpan body = items.subspan(bodyBegin, bodyEnd - bodyBegin);
    const bool bodySpace = bodyBegin < items.size() && items[bodyBegin].token.spaceBefore;

    SqlWriter out;
    if (!compound) {
        out.add(run(items.first(top)).sql);
        out.add(run(body).sql, bodySpace);
        out.add("LIMIT " + limit, true);
        return {out.take(), ValueType::Unknown};
    }
    out.add(run(items.first(select)).sql);
    out.add("SELECT * FROM (", true);
    out.add(run(items.subspan(select, top - select)).sql);
    out.add(run(body).sql, true);
    out.add("LIMIT " + limit + ") AS qx_top" + std::to_string(++m_subqueryCount), true);
    out.add(run(items.subspan(bodyEnd)).sql, true);
    return {out.take(), ValueType::Unknown};
}

std::string Renderer::topLimit(NodeSpan items, std::size_t at)
{
    if (at < items.size()) {
        const Node &count = items[at];
        if (isLeaf(count, TokenKind::Number) && count.token.text.find_first_not_of("0123456789") == std::string::npos)
            return count.token.text;
        if (count.kind == Node::Kind::Group && !count.items.empty()) {
            std::string parenthesised = "(";
            parenthesised += sequence(count.items).sql;
            parenthesised += ')';
            return parenthesised;
        }
    }
    throw TranslateError("TOP needs a whole row count or a parenthesised expression");
}

Rendered Renderer::run(NodeSpan items)
{
    SqlWriter out;
    ValueType type = ValueType::Unknown;
    const bool literalsKeptBefore = m_literalsKept;
    std::size_t i = 0;
    while (i < items.size()) {
        m_literalsKept = m_literalsKept || isOrderingBy(items, i);
        if (isWord(items[i], "WITH") && i + 1 < items.size() && items[i + 1].kind == Node::Kind::Group
            && isTableHintList(items[i + 1].items)) {
            i += 2;
            continue;
        }
        Chain operands;
        std::size_t end = termEnd(items, i);
        if (end == i) {
            out.add(leaf(items[i]), items[i].token.spaceBefore);
            ++i;
            continue;
        }
        operands.terms.push_back({i, end});
        while (end < items.size() && isAdditive(items[end])) {
            const std::size_t next = termEnd(items, end + 1);
            if (next == end + 1)
                break;
            operands.operators.push_back(end);
            operands.terms.push_back({end + 1, next});
            end = next;
        }
        operands.end = end;
        Rendered expression = chain(items, operands);
        if (i == 0 && end == items.size())
            type = expression.type;
        out.add(expression.sql, items[i].token.spaceBefore);
        i = end;
    }
    m_literalsKept = literalsKeptBefore;
    return {out.take(), type};
}

// Folds `a + b - c ...` from the left as the source server does, deciding
// for every `+` between joining text and adding numbers. The result grows in
// place so that long chains stay linear.
Rendered Renderer::chain(NodeSpan items, const Chain &operands)
{
    const auto &first = operands.terms.front();
    Rendered result = term(items.subspan(first.begin, first.end - first.begin));
    std::string days; // date-time arithmetic counts days; collected into one shift
    bool joinedText = false;
    for (std::size_t k = 0; k < operands.operators.size(); ++k) {
        const auto &next = operands.terms[k + 1];
        const Node &op = items[operands.operators[k]];
        const bool plus = op.token.text == "+";
        const Rendered right = term(items.subspan(next.begin, next.end - next.begin));
        if (result.type == ValueType::DateTime
            && (right.type == ValueType::Number || right.type == ValueType::Unknown)) {
            // Appended piece by piece: GCC 12 misreads chained "+" on strings as overlapping copies.
            if (!days.empty())
                days += ' ';
            days += plus ? "+(" : "-(";
            days += right.sql;
            days += ')';
            continue;
        }
        applyShift(result, days);
        const bool concatenation = plus && isConcatenation(result.type, right.type);
        if (joinedText && !concatenation) // || and + bind differently on the two backends
            result.sql = "(" + result.sql + ")";
        append(result, op, right, items[next.begin].token.spaceBefore, concatenation);
        joinedText = concatenation;
    }
    applyShift(result, days);
    return result;
}

void Renderer::applyShift(Rendered &dateTime, std::string &days) const
{
    if (days.empty())
        return;
    dateTime.sql = shiftDays(dateTime.sql, days, m_dialect);
    days.clear();
}

void Renderer::append(Rendered &left, const Node &op, const Rendered &right, bool rightSpace,
                      bool concatenation) const
{
    if (concatenation) {
        left.sql += " || ";
        left.sql += right.sql;
        left.type = ValueType::Text;
        return;
    }
    // A number meets text: the source server converts the text to a number.
    const bool leftText = left.type == ValueType::Text;
    const std::string rightSql = isNumeric(left.type) && right.type == ValueType::Text
        ? castToNumeric(right, m_dialect)
        : right.sql;
    if (leftText && isNumeric(right.type))
        left.sql = castToNumeric(left, m_dialect);
    SqlWriter out(std::move(left.sql));
    out.add(op.token.text, op.token.spaceBefore);
    out.add(rightSql, rightSpace);
    left = {out.take(), ValueType::Number};
}

Rendered Renderer::term(NodeSpan items)
{
    if (primaryEnd(items, 0) == items.size())
        return primary(items);
    SqlWriter out;
    std::size_t i = 0;
    while (i < items.size()) {
        const std::size_t end = primaryEnd(items, i);
        if (end == i) {
            out.add(leaf(items[i]), items[i].token.spaceBefore);
            ++i;
        } else {
            out.add(primary(items.subspan(i, end - i)).sql, items[i].token.spaceBefore);
            i = end;
        }
    }
    return {out.take(), ValueType::Number};
}

Rendered Renderer::primary(NodeSpan items)
{
    const Node &node = items.front();
    switch (node.kind) {
    case Node::Kind::Group: {
        const Rendered inner = sequence(node.items);
        return {"(" + inner.sql + ")", inner.type};
    }
    case Node::Kind::Call:
        return renderCall(*this, node);
    case Node::Kind::Case: {
        SqlWriter out;
        out.add("CASE");
        out.add(run(node.items).sql, true);
        out.add("END", true);
        return {out.take(), ValueType::Unknown};
    }
    case Node::Kind::Leaf:
        break;
    }
    switch (node.token.kind) {
    case TokenKind::String:
        return {literal(node.token), ValueType::Text};
    case TokenKind::Number:
        return {literal(node.token), ValueType::Number};
    case TokenKind::Parameter:
        return {node.token.text, ValueType::Unknown};
    default:
        return isWord(node, "NULL") ? Rendered{node.token.text, ValueType::Unknown} : name(items);
    }
}

// A dotted name; the schema prefix "dbo." goes, as both backends keep one namespace.
Rendered Renderer::name(NodeSpan items)
{
    if (items.size() >= 3 && isNameCalled(items[0], "DBO"))
        items = items.subspan(2);
    SqlWriter out;
    Rendered last;
    for (const Node &part : items) {
        if (part.kind == Node::Kind::Call) {
            last = renderCall(*this, part);
            out.add(last.sql);
        } else {
            last = {leaf(part), columnType(part)};
            out.add(last.sql);
        }
    }
    return {out.take(), last.type};
}

ValueType Renderer::columnType(const Node &node) const
{
    if (!isName(node) || !m_isText)
        return ValueType::Unknown;
    return m_isText(node.token.text) ? ValueType::Text : ValueType::Unknown;
}

std::string Renderer::leaf(const Node &node) const
{
    const Token &token = node.token;
    if (isWord(node, "TOP"))
        throw TranslateError("TOP is only supported right after SELECT");
    if (token.kind == TokenKind::QuotedName)
        return quoteName(token.text);
    if (token.text == "!<")
        return ">=";
    if (token.text == "!>")
        return "<=";
    return token.text;
}

// A literal as written, or the placeholder of its bound value. A whole
// number in ORDER BY or GROUP BY names a column, so literals there stay.
std::string Renderer::literal(const Token &token)
{
    if (!m_bound || m_literalsKept)
        return token.text;
    std::optional<BoundValue> value = boundValueOf(token);
    if (!value)
        return token.text;
    m_bound->push_back(std::move(*value));
    std::string placeholder = "?"; // appended: GCC 12 misreads "?" + text as overlapping copies
    placeholder += std::to_string(m_bound->size());
    return placeholder;
}

// PostgreSQL folds unquoted names to lower case and the schema is created
// unquoted, so a bracketed name must be quoted in lower case to match it.
std::string Renderer::quoteName(const std::string &name) const
{
    const std::string folded = m_dialect == Dialect::Postgres ? lowerAscii(name) : name;
    std::string quoted = "\"";
    for (char c : folded) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string castToText(const Rendered &value, Dialect dialect)
{
    if (dialect == Dialect::Sqlite || value.type == ValueType::Text)
        return value.sql; // SQLite's text functions take any value
    return "CAST(" + value.sql + " AS text)";
}

std::string castToNumeric(const Rendered &value, Dialect dialect)
{
    if (dialect == Dialect::Sqlite)
        return value.sql; // SQLite's arithmetic converts text itself
    return "CAST(" + value.sql + " AS numeric)";
}

} // namespace qx::sql::detail
