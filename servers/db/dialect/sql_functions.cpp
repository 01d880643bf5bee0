/*
 * Turns each function call node into backend SQL text together with the type of value it yields,
 * which callers use to choose later rewrites such as text casts or date formatting. renderCall
 * builds a CallRewriter per call. It looks the upper-cased name up in its rewrite table and
 * otherwise passes the call through, rendering its arguments back through the Renderer.
 * Unsupported forms throw TranslateError. shiftDays serves date arithmetic, and columnTextCut
 * gives the characters a style 120 CONVERT item keeps.
 */
#include "servers/db/dialect/sql_functions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace qx::sql::detail {

namespace {

constexpr int kFullDateTimeLength = 19; // "yyyy-mm-dd hh:mm:ss"

// Digits only: "1.5" or "1e3" is a Number token but is not accepted.
bool isNumberLiteral(NodeSpan items)
{
    return items.size() == 1 && isLeaf(items[0], TokenKind::Number)
        && items[0].token.text.find_first_not_of("0123456789") == std::string::npos;
}

// A small whole number written in the statement (a length or a style); nullopt otherwise.
std::optional<int> smallNumber(NodeSpan items)
{
    // At most five digits, so std::stoi cannot overflow an int; 99999 is the largest value taken.
    if (!isNumberLiteral(items) || items[0].token.text.size() > 5)
        return std::nullopt;
    return std::stoi(items[0].token.text);
}

std::vector<NodeSpan> splitArguments(const Items &items)
{
    // A call with no arguments, such as GETDATE(), yields an empty list rather than one empty
    // argument.
    if (items.empty())
        return {};
    auto arguments = splitAtCommas(items);
    for (const NodeSpan argument : arguments) {
        // "f(a,,b)" or a trailing comma leaves an empty part and is refused.
        if (argument.empty())
            throw TranslateError("empty function argument");
    }
    return arguments;
}

// A CONVERT or CAST target reduced to how it renders: text with an optional length, an integer
// type by its PostgreSQL name, or money.
struct TargetType {
    enum class Kind { Text, Integer, Money } kind;
    std::string postgresName;      // for integers: integer, bigint or smallint
    std::optional<int> length;     // VARCHAR(n); none for VARCHAR and VARCHAR(MAX)
};

std::optional<int> parseLength(const Node &type)
{
    // A bare VARCHAR is a leaf with no parentheses, and neither it nor VARCHAR(MAX) has a length;
    // anything else inside the parentheses must be a whole number from 1 to 8000.
    if (type.kind != Node::Kind::Call)
        return std::nullopt;
    if (type.items.size() == 1 && isWord(type.items[0], "MAX"))
        return std::nullopt;
    const auto length = smallNumber(type.items);
    if (!length || *length < 1 || *length > 8000)
        throw TranslateError("invalid length in conversion to " + type.token.text);
    return length;
}

TargetType parseTargetType(NodeSpan spec)
{
    // The target must be one word, optionally with parentheses: VARCHAR(10) arrives as a Call
    // node, INT as a Leaf.
    if (spec.size() != 1 || (spec[0].kind != Node::Kind::Leaf && spec[0].kind != Node::Kind::Call)
        || spec[0].token.kind != TokenKind::Word)
        throw TranslateError("unsupported conversion target type");
    const Node &type = spec[0];
    const std::string base = upperAscii(type.token.text);
    // PostgreSQL has no tinyint, so TINYINT takes smallint.
    static const std::array<std::pair<std::string_view, TargetType>, 9> kTypes = {{
        {"VARCHAR", {TargetType::Kind::Text, {}, {}}},
        {"NVARCHAR", {TargetType::Kind::Text, {}, {}}},
        {"INT", {TargetType::Kind::Integer, "integer", {}}},
        {"INTEGER", {TargetType::Kind::Integer, "integer", {}}},
        {"BIGINT", {TargetType::Kind::Integer, "bigint", {}}},
        {"SMALLINT", {TargetType::Kind::Integer, "smallint", {}}},
        {"TINYINT", {TargetType::Kind::Integer, "smallint", {}}},
        {"MONEY", {TargetType::Kind::Money, {}, {}}},
        {"SMALLMONEY", {TargetType::Kind::Money, {}, {}}},
    }};
    for (const auto &[name, target] : kTypes) {
        if (base != name)
            continue;
        TargetType result = target;
        result.length = parseLength(type);
        // INT(4) or MONEY(2) is refused, because only text takes a length.
        if (result.length && result.kind != TargetType::Kind::Text)
            throw TranslateError("a length is only accepted for VARCHAR");
        return result;
    }
    throw TranslateError("unsupported conversion to " + type.token.text);
}

// Result types of the functions passed through unchanged.
enum class Passed { Text, Number, SameAsArgument, Unknown };

std::optional<Passed> passedType(const std::string &upperName)
{
    // Only these names get a known result type; any other passed-through function renders as
    // Unknown.
    static const std::array<std::pair<std::string_view, Passed>, 16> kTypes = {{
        {"REPLACE", Passed::Text}, {"UPPER", Passed::Text}, {"LOWER", Passed::Text},
        {"LTRIM", Passed::Text}, {"RTRIM", Passed::Text}, {"COUNT", Passed::Number},
        {"SUM", Passed::Number}, {"AVG", Passed::Number}, {"ABS", Passed::Number},
        {"ROUND", Passed::Number}, {"CEILING", Passed::Number}, {"FLOOR", Passed::Number},
        {"MAX", Passed::SameAsArgument}, {"MIN", Passed::SameAsArgument},
        {"COALESCE", Passed::SameAsArgument}, {"NULLIF", Passed::SameAsArgument},
    }};
    for (const auto &[name, type] : kTypes) {
        if (upperName == name)
            return type;
    }
    return std::nullopt;
}

// Holds the call by reference, so it must not outlive renderCall. m_name is the upper-cased name
// that the dispatch table and passedType compare against.
class CallRewriter {
public:
    CallRewriter(Renderer &renderer, const Node &call)
        : m_renderer(renderer), m_call(call), m_name(upperAscii(call.token.text)),
          m_postgres(renderer.dialect() == Dialect::Postgres)
    {
    }

    Rendered render()
    {
        using Rewrite = Rendered (CallRewriter::*)();
        // Names match exactly after upper-casing; a name not listed here goes to passThrough.
        static const std::array<std::pair<std::string_view, Rewrite>, 9> kRewrites = {{
            {"GETDATE", &CallRewriter::getDate},
            {"ISNULL", &CallRewriter::isNull},
            {"CONVERT", &CallRewriter::convert},
            {"CAST", &CallRewriter::cast},
            {"SUBSTRING", &CallRewriter::substring},
            {"LEFT", &CallRewriter::left},
            {"RIGHT", &CallRewriter::right},
            {"LEN", &CallRewriter::len},
            {"UNICODE", &CallRewriter::unicode},
        }};
        for (const auto &[name, rewrite] : kRewrites) {
            if (m_name == name)
                return (this->*rewrite)();
        }
        return passThrough();
    }

private:
    // The arguments, checked to number `count`.
    std::vector<NodeSpan> arguments(std::size_t count) const
    {
        // A differing count is refused, e.g. ISNULL(a) fails with "ISNULL needs 2 arguments".
        auto list = splitArguments(m_call.items);
        if (list.size() != count)
            throw TranslateError(m_call.token.text + " needs " + std::to_string(count) + " argument"
                                 + (count == 1 ? "" : "s"));
        return list;
    }

    // Arguments render through the Renderer, so nested calls come back into renderCall.
    Rendered render(NodeSpan items) { return m_renderer.sequence(items); }

    Rendered getDate()
    {
        // Called only to refuse GETDATE(x).
        arguments(0);
        // Server time is Korean time whatever the host's zone; Korea has no daylight saving.
        if (m_postgres)
            return {"date_trunc('second', now() AT TIME ZONE 'Asia/Seoul')", ValueType::DateTime};
        return {"strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours')", ValueType::DateTime};
    }

    Rendered isNull()
    {
        const auto list = arguments(2);
        const Rendered value = render(list[0]);
        const Rendered fallback = render(list[1]);
        // The result takes the value's type when known, else the fallback's, so ISNULL(x, 'none')
        // on an untyped x counts as text.
        return {"COALESCE(" + value.sql + ", " + fallback.sql + ")",
                value.type != ValueType::Unknown ? value.type : fallback.type};
    }

    Rendered convert()
    {
        auto list = splitArguments(m_call.items);
        if (list.size() != 2 && list.size() != 3)
            throw TranslateError("CONVERT needs 2 or 3 arguments");
        std::optional<int> style;
        if (list.size() == 3) {
            // A style that is not a small whole-number literal, such as a column name or 1.5, is
            // refused.
            style = smallNumber(list[2]);
            if (!style)
                throw TranslateError("CONVERT style must be a whole number");
        }
        return convertTo(parseTargetType(list[0]), render(list[1]), style);
    }

    Rendered cast()
    {
        const Items &items = m_call.items;
        std::size_t as = items.size();
        // Keeps the last AS found; with none, `as` stays at items.size() and the check below
        // refuses the call.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (isWord(items[i], "AS"))
                as = i;
        }
        // CAST(AS INT), with AS first, and CAST(x AS), with nothing after AS, are refused.
        if (as == 0 || as + 1 >= items.size())
            throw TranslateError("CAST needs 'value AS type'");
        const NodeSpan all(items);
        // For CAST(x AS INT) the items are x, AS and INT: `as` is 1, the value is the first node
        // and the type the rest.
        return convertTo(parseTargetType(all.subspan(as + 1)), render(all.first(as)), std::nullopt);
    }

    Rendered convertTo(const TargetType &target, const Rendered &value, std::optional<int> style)
    {
        // Styles apply to text only, so CONVERT(INT, x, 1) is refused.
        if (style && target.kind != TargetType::Kind::Text)
            throw TranslateError("a CONVERT style is only supported for VARCHAR");
        switch (target.kind) {
        case TargetType::Kind::Integer:
            return toInteger(value, target.postgresName);
        case TargetType::Kind::Money:
            return toMoney(value);
        case TargetType::Kind::Text:
            break;
        }
        // Styles 20 and 120 give the same date-time text.
        if (style == 120 || style == 20)
            return {dateTimeText(value, target.length), ValueType::Text};
        // Money with no style or a style of 0 to 2 is formatted; money with any other style
        // reaches the refusal below.
        if (value.type == ValueType::Money && (!style || *style <= 2))
            return {cut(moneyText(value.sql, style.value_or(0)), target.length), ValueType::Text};
        if (style)
            throw TranslateError("unsupported CONVERT style " + std::to_string(*style));
        // With no style, the value becomes plain text, cut when a length is given.
        return {cut(plainText(value), target.length), ValueType::Text};
    }

    // Style 120: "yyyy-mm-dd hh:mm:ss", cut to the target length. Values that
    // are not date-times keep their text, as the style then does not apply
    // (an integer column such as OPERATING_TIME stays "15").
    std::string dateTimeText(const Rendered &value, std::optional<int> length) const
    {
        // The target length capped at 19: VARCHAR(10) keeps "yyyy-mm-dd", while VARCHAR or
        // VARCHAR(30) keeps all 19 characters.
        const int cutAt = std::min(length.value_or(kFullDateTimeLength), kFullDateTimeLength);
        if (value.type == ValueType::DateTime) {
            // On SQLite the date-time already is this text, so only PostgreSQL formats it.
            const std::string text = m_postgres ? "to_char(" + value.sql + ", 'YYYY-MM-DD HH24:MI:SS')" : value.sql;
            // No cut at 19, as the text is exactly that long.
            return cutAt < kFullDateTimeLength ? cut(text, cutAt) : text;
        }
        // SQLite keeps date-times as exactly this text; PostgreSQL prints a
        // timestamp so too (ISO date style, its default), fractions cut off,
        // and its cut takes any value through that printed text.
        return cut(value.sql, cutAt);
    }

    // Money as text: style 0 "1234.50", 1 "1,234.50", 2 "1234.5000".
    std::string moneyText(const std::string &money, int style) const
    {
        // convertTo passes only styles 0 to 2 here, so `style` indexes the masks directly.
        if (m_postgres) {
            static constexpr std::array kMasks = {"'FM999999999999990.00'", "'FM999,999,999,999,990.00'",
                                                  "'FM999999999999990.0000'"};
            return "to_char(" + money + ", " + kMasks[style] + ")";
        }
        // For -1234.5 the sign comes from the unrounded value, printf('%,d', 1234) gives "1,234",
        // and the last three characters of "-1234.50" give ".50", so the result is "-1,234.50".
        if (style == 1) {
            const std::string cents = "round(" + money + ", 2)";
            return "(CASE WHEN " + money + " < 0 THEN '-' ELSE '' END || printf('%,d', CAST(abs(" + cents
                + ") AS INTEGER)) || substr(printf('%.2f', " + cents + "), -3))";
        }
        return std::string("printf('") + (style == 2 ? "%.4f" : "%.2f") + "', " + money + ")";
    }

    std::string plainText(const Rendered &value) const
    {
        if (value.type == ValueType::Text)
            return value.sql;
        // A value known to be text is used as is; any other value is cast.
        return "CAST(" + value.sql + (m_postgres ? " AS text)" : " AS TEXT)");
    }

    // `text` cut to `length` characters. PostgreSQL's cast to varchar(n)
    // cuts as substr does in less time: a board's date-times are a few
    // thousand rows of these.
    std::string cut(const std::string &text, std::optional<int> length) const
    {
        // With no length the text is used whole.
        if (!length)
            return text;
        const std::string n = std::to_string(*length);
        return m_postgres ? "CAST(" + text + " AS varchar(" + n + "))" : "substr(" + text + ", 1, " + n + ")";
    }

    Rendered toInteger(const Rendered &value, const std::string &postgresName) const
    {
        // SQLite's CAST to INTEGER drops the fraction itself.
        if (!m_postgres)
            return {"CAST(" + value.sql + " AS INTEGER)", ValueType::Number};
        // The source server drops the fraction; PostgreSQL would round it.
        const bool numeric = value.type == ValueType::Number || value.type == ValueType::Money;
        // Only number and money values are truncated; for text or untyped values the cast alone
        // decides.
        const std::string whole = numeric ? "trunc(" + value.sql + ")" : value.sql;
        return {"CAST(" + whole + " AS " + postgresName + ")", ValueType::Number};
    }

    Rendered toMoney(const Rendered &value) const
    {
        if (m_postgres)
            return {"CAST(" + value.sql + " AS numeric(19,4))", ValueType::Money};
        // Money on SQLite is a REAL rounded to four places, the scale that numeric(19,4) keeps on
        // PostgreSQL.
        return {"round(CAST(" + value.sql + " AS REAL), 4)", ValueType::Money};
    }

    Rendered substring()
    {
        const auto list = arguments(3);
        const std::string text = castToText(render(list[0]), m_renderer.dialect());
        const std::string start = render(list[1]).sql;
        const std::string length = render(list[2]).sql;
        // A literal start of 1 or more behaves alike on both backends; an expression start or a
        // start below 1 takes the clipped form.
        if (m_postgres || (smallNumber(list[1]).value_or(0) >= 1))
            return {"substr(" + text + ", " + start + ", " + length + ")", ValueType::Text};
        // SQLite counts a start below 1 from the end; the source server clips it to the text.
        const std::string from = "max(" + start + ", 1)";
        // SUBSTRING(t, 0, 3) gives a start of 1 and a length of 0 + 3 - 1 = 2, so the first two
        // characters come back. A start of -5 with length 3 gives max(-3, 0) = 0 and empty text.
        return {"substr(" + text + ", " + from + ", max((" + start + ") + (" + length + ") - " + from + ", 0))",
                ValueType::Text};
    }

    Rendered left()
    {
        const auto list = arguments(2);
        const std::string text = castToText(render(list[0]), m_renderer.dialect());
        const std::string count = render(list[1]).sql;
        if (m_postgres)
            return {"left(" + text + ", " + count + ")", ValueType::Text};
        return {"substr(" + text + ", 1, " + count + ")", ValueType::Text};
    }

    Rendered right()
    {
        const auto list = arguments(2);
        const std::string text = castToText(render(list[0]), m_renderer.dialect());
        const std::string count = render(list[1]).sql;
        if (m_postgres)
            return {"right(" + text + ", " + count + ")", ValueType::Text};
        // SQLite's negative start counts from the end, so RIGHT(t, 3) becomes substr(t, -3, 3). An
        // expression count is wrapped so that -(a + b) negates all of it.
        const std::string from = isNumberLiteral(list[1]) ? "-" + count : "-(" + count + ")";
        return {"substr(" + text + ", " + from + ", " + count + ")", ValueType::Text};
    }

    // LEN ignores trailing spaces.
    Rendered len()
    {
        const auto list = arguments(1);
        // rtrim runs before length counts, so LEN('ab  ') is 2.
        return {"length(rtrim(" + castToText(render(list[0]), m_renderer.dialect()) + "))", ValueType::Number};
    }

    Rendered unicode()
    {
        const auto list = arguments(1);
        const std::string text = castToText(render(list[0]), m_renderer.dialect());
        if (m_postgres) // ascii() gives the code point in UTF-8 databases; '' has none
            return {"ascii(NULLIF(" + text + ", ''))", ValueType::Number};
        return {"unicode(" + text + ")", ValueType::Number};
    }

    Rendered passThrough()
    {
        // The hints are dropped and only the name is written: "T (NOLOCK)" renders as "T".
        if (isTableHintList(m_call.items)) // old-style "FROM T (NOLOCK)"
            return {m_call.token.text, ValueType::Unknown};
        std::string sql = m_call.token.text + "(";
        ValueType firstKnown = ValueType::Unknown;
        const auto list = splitArguments(m_call.items);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Rendered argument = render(list[i]);
            sql += (i ? ", " : "") + argument.sql;
            // Keeps the first argument type that is not Unknown, so COALESCE(x, 'none') with x
            // untyped counts as text.
            if (firstKnown == ValueType::Unknown)
                firstKnown = argument.type;
        }
        sql += ")";
        // Functions not in passedType's table yield Unknown.
        switch (passedType(m_name).value_or(Passed::Unknown)) {
        case Passed::Text: return {sql, ValueType::Text};
        case Passed::Number: return {sql, ValueType::Number};
        case Passed::SameAsArgument: return {sql, firstKnown};
        case Passed::Unknown: break;
        }
        return {sql, ValueType::Unknown};
    }

    Renderer &m_renderer;
    const Node &m_call;
    std::string m_name;
    bool m_postgres;
};

} // namespace

Rendered renderCall(Renderer &renderer, const Node &call)
{
    // A fresh rewriter per call node, so nothing carries over between calls.
    return CallRewriter(renderer, call).render();
}

std::string shiftDays(const std::string &dateTime, const std::string &days, Dialect dialect)
{
    // `days` is parenthesised so an expression such as a - b moves the date as a whole.
    if (dialect == Dialect::Postgres)
        return "(" + dateTime + " + (" + days + ") * interval '1 day')";
    // SQLite takes the days as a modifier string: days -3 gives "-3 days", and the result is
    // written back in the same yyyy-mm-dd hh:mm:ss form.
    return "strftime('%Y-%m-%d %H:%M:%S', " + dateTime + ", (" + days + ") || ' days')";
}

std::optional<int> columnTextCut(const Node &call)
{
    // Only CONVERT with three arguments whose value is a column reference counts; a literal or
    // expression value keeps its rendered cut.
    if (call.kind != Node::Kind::Call || upperAscii(call.token.text) != "CONVERT")
        return std::nullopt;
    const auto list = splitArguments(call.items);
    if (list.size() != 3 || !isColumnReference(list[1]))
        return std::nullopt;
    const auto style = smallNumber(list[2]);
    // Callers pass a call that has rendered already, so this type has been accepted once.
    const TargetType target = parseTargetType(list[0]);
    if ((style != 120 && style != 20) || target.kind != TargetType::Kind::Text)
        return std::nullopt;
    // The same length as dateTimeText's cutAt: VARCHAR(10) gives 10, a bare VARCHAR gives 19.
    return std::min(target.length.value_or(kFullDateTimeLength), kFullDateTimeLength);
}

} // namespace qx::sql::detail
