#pragma once
// Joins SQL pieces, keeping the source's spacing where it had some and
// adding a space wherever two pieces would otherwise fuse into a different
// token (two names, a '--' comment, a prefixed literal such as E'...').
#include <string>
#include <string_view>

namespace qx::sql::detail {

class SqlWriter {
public:
    explicit SqlWriter(std::string start = {}) : m_text(std::move(start)) {}
    void add(std::string_view piece, bool spaceBefore = false);
    const std::string &text() const { return m_text; }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

} // namespace qx::sql::detail
