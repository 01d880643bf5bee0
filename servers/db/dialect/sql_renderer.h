#pragma once
// Renders the statement tree as SQL of the target backend. Every expression
// comes back with what is known of its type, because `+` joins text and adds
// numbers on the source server, and the backends need to be told which.
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/dialect/sql_tree.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace qx::sql::detail {

enum class ValueType { Unknown, Text, Number, Money, DateTime };

struct Rendered {
    std::string sql;
    ValueType type = ValueType::Unknown;
};

// Thrown for anything the rewriter cannot translate faithfully.
class TranslateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Renderer {
public:
    // With `bound`, literals become "?N" and their values go there.
    Renderer(Dialect dialect, const ColumnLookup &isText, std::vector<BoundValue> *bound = nullptr);

    std::string statement(const Items &items);
    // A statement, subquery, argument or any run of items at one level.
    Rendered sequence(NodeSpan items);
    Dialect dialect() const { return m_dialect; }
    std::string quoteName(const std::string &name) const;

private:
    struct Chain;
    Rendered member(NodeSpan items, bool compound, bool last);
    std::string topLimit(NodeSpan items, std::size_t at);
    Rendered run(NodeSpan items);
    Rendered chain(NodeSpan items, const Chain &chain);
    void applyShift(Rendered &dateTime, std::string &days) const;
    void append(Rendered &left, const Node &op, const Rendered &right, bool rightSpace, bool concatenation) const;
    Rendered term(NodeSpan items);
    Rendered primary(NodeSpan items);
    Rendered name(NodeSpan items);
    std::string leaf(const Node &node) const;
    std::string literal(const Token &token);
    ValueType columnType(const Node &node) const;

    Dialect m_dialect;
    const ColumnLookup &m_isText;
    int m_subqueryCount = 0;
    std::vector<BoundValue> *m_bound;
    bool m_literalsKept = false; // in ORDER BY or GROUP BY
};

// Typing and backend-specific conversion helpers shared with the function rewrites.
std::string castToText(const Rendered &value, Dialect dialect);
std::string castToNumeric(const Rendered &value, Dialect dialect);

} // namespace qx::sql::detail
