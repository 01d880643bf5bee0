/*
 * Turns statement text into a flat list of tokens in one left-to-right pass. tokenize builds a
 * Tokenizer whose run alternates between skipping whitespace and comments and reading one token,
 * whose kind is chosen by its first one or two characters. The first error stops the pass, and the
 * result then carries only the message, never a partial token list. Each token records whether a
 * gap preceded it, so a writer can keep the source's spacing; stringValue and the case helpers
 * serve the later stages.
 */
#include "servers/db/dialect/sql_tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace qx::sql::detail {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c)
{
    // Every byte from 0x80 up counts as a letter, so each byte of a UTF-8 sequence stays inside a
    // name and never reaches the unexpected-character error.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
        || static_cast<unsigned char>(c) >= 0x80; // non-ASCII letters (Hangul names)
}
bool isNamePart(char c) { return isNameStart(c) || isDigit(c) || c == '$'; }

std::string at(std::size_t offset) { return " at offset " + std::to_string(offset); }

// Printable ASCII is shown in quotes, for example '#'; anything else is shown as 0x and two hex
// digits, so a NUL byte appears as 0x00.
std::string describe(char c)
{
    if (c > ' ' && c < 0x7f)
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
    return code;
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view sql) : m_sql(sql) {}

    TokenizeResult run()
    {
        TokenizeResult result;
        // A reader returns nothing only when it failed, and the error then replaces the whole
        // result, so no caller sees tokens from a text that did not tokenize.
        while (m_error.empty() && skipSpaceAndComments()) {
            if (auto token = next())
                result.tokens.push_back(std::move(*token));
        }
        if (!m_error.empty())
            return {{}, m_error};
        return result;
    }

private:
    char peek(std::size_t ahead = 0) const
    {
        return m_pos + ahead < m_sql.size() ? m_sql[m_pos + ahead] : '\0';
    }

    void fail(std::string message) { m_error = std::move(message); }

    // Returns false at the end of the text.
    bool skipSpaceAndComments()
    {
        while (m_pos < m_sql.size()) {
            if (isSpace(peek())) {
                ++m_pos;
            } else if (peek() == '-' && peek(1) == '-') {
                // A line comment runs up to and including its newline, or to the end of the text
                // when it is on the last line.
                const auto eol = m_sql.find('\n', m_pos);
                m_pos = eol == std::string_view::npos ? m_sql.size() : eol + 1;
            } else if (peek() == '/' && peek(1) == '*') {
                if (!skipBlockComment())
                    return false;
            } else {
                return true;
            }
            // Set after any skipped space or comment and cleared by next() once copied into the
            // token, so spaceBefore is true exactly for the token that follows a gap.
            m_sawSpace = true;
        }
        return false;
    }

    // Block comments nest, as on the server the statements were written for.
    bool skipBlockComment()
    {
        const std::size_t start = m_pos;
        int depth = 0;
        while (m_pos < m_sql.size()) {
            if (peek() == '/' && peek(1) == '*') {
                ++depth;
                m_pos += 2;
            } else if (peek() == '*' && peek(1) == '/') {
                m_pos += 2;
                if (--depth == 0)
                    return true;
            } else {
                ++m_pos;
            }
        }
        fail("unterminated comment" + at(start));
        return false;
    }

    std::optional<Token> next()
    {
        // The offset is taken before any prefix is skipped, so an N'...' literal reports the
        // position of its N.
        Token token{TokenKind::Operator, {}, m_sawSpace, m_pos};
        m_sawSpace = false;
        const char c = peek();
        bool ok = true;
        if ((c == 'N' || c == 'n') && peek(1) == '\'') {
            ++m_pos; // a Unicode literal is an ordinary literal here: both backends store UTF-8
            ok = readQuoted(token, '\'', TokenKind::String);
        } else if (c == '\'') {
            ok = readQuoted(token, '\'', TokenKind::String);
        } else if (c == '"') {
            ok = readQuoted(token, '"', TokenKind::QuotedName);
        } else if (c == '[') {
            ok = readQuoted(token, ']', TokenKind::QuotedName);
        } else if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
            ok = readNumber(token);
        } else if (isNameStart(c)) {
            readWord(token);
        } else if (c == ':' && isNameStart(peek(1))) {
            ++m_pos;
            readWord(token);
            token.kind = TokenKind::Parameter;
            token.text.insert(0, 1, ':');
        } else {
            ok = readPunctuation(token);
        }
        if (!ok)
            return std::nullopt;
        return token;
    }

    bool readQuoted(Token &token, char close, TokenKind kind)
    {
        const std::size_t start = m_pos;
        std::string body;
        ++m_pos; // past the opening quote or bracket
        while (m_pos < m_sql.size()) {
            const char c = m_sql[m_pos++];
            if (c != close) {
                body += c;
                continue;
            }
            // Example: in 'it''s' the doubled quote keeps the literal open; the raw token text
            // keeps both quotes, and stringValue collapses them later.
            if (peek() == close) { // doubled closing quote stands for itself
                body += c;
                ++m_pos;
                continue;
            }
            token.kind = kind;
            // String tokens keep the exact source slice, quotes included, so the literal can be
            // written back unchanged; quoted names keep only the unescaped body, so [a]]b] becomes
            // a]b.
            token.text = kind == TokenKind::String ? std::string(m_sql.substr(start, m_pos - start)) : body;
            if (kind == TokenKind::QuotedName && body.empty()) {
                fail("empty quoted name" + at(start));
                return false;
            }
            return true;
        }
        fail(std::string(kind == TokenKind::String ? "unterminated string literal" : "unterminated quoted name")
             + at(start));
        return false;
    }

    bool readNumber(Token &token)
    {
        const std::size_t start = m_pos;
        // A 0x prefix is refused outright instead of being read as the number 0 followed by a
        // word.
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            fail("binary literals are not supported" + at(start));
            return false;
        }
        while (isDigit(peek()))
            ++m_pos;
        if (peek() == '.') {
            ++m_pos;
            while (isDigit(peek()))
                ++m_pos;
        }
        // An exponent is taken only when a digit follows the e or its sign: 1.5e+3 is one number,
        // while in 1e the number ends at 1 and e is read next as a word.
        if ((peek() == 'e' || peek() == 'E')
            && (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            // Skips the e together with its sign or first digit; the loop below takes the
            // remaining digits.
            m_pos += 2;
            while (isDigit(peek()))
                ++m_pos;
        }
        token.kind = TokenKind::Number;
        token.text = std::string(m_sql.substr(start, m_pos - start));
        return true;
    }

    void readWord(Token &token)
    {
        const std::size_t start = m_pos;
        while (isNamePart(peek()))
            ++m_pos;
        token.kind = TokenKind::Word;
        token.text = std::string(m_sql.substr(start, m_pos - start));
    }

    bool readPunctuation(Token &token)
    {
        static constexpr std::string_view twoChar[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
        const std::string_view rest = m_sql.substr(m_pos);
        for (auto op : twoChar) {
            if (rest.substr(0, 2) == op) {
                token.text = std::string(op);
                m_pos += 2;
                return true;
            }
        }
        const char c = peek();
        token.text = std::string(1, c);
        switch (c) {
        case ',': token.kind = TokenKind::Comma; break;
        case '.': token.kind = TokenKind::Dot; break;
        case '(': token.kind = TokenKind::OpenParen; break;
        case ')': token.kind = TokenKind::CloseParen; break;
        case ';': token.kind = TokenKind::Semicolon; break;
        case '?': token.kind = TokenKind::Parameter; break;
        case '=': case '<': case '>': case '+': case '-': case '*':
        case '/': case '%': case '&': case '|': case '^': case '~':
            token.kind = TokenKind::Operator;
            break;
        // A leading @ always fails here, so a variable such as @name never becomes a token.
        case '@':
            fail("variables are not supported" + at(m_pos));
            return false;
        default:
            fail("unexpected character " + describe(c) + at(m_pos));
            return false;
        }
        ++m_pos;
        return true;
    }

    std::string_view m_sql;
    std::size_t m_pos = 0;
    bool m_sawSpace = false;
    std::string m_error;
};

} // namespace

TokenizeResult tokenize(std::string_view sql)
{
    return Tokenizer(sql).run();
}

std::string stringValue(const Token &token)
{
    std::string value;
    // Expects a String token, whose text begins and ends with a quote; substr strips them before
    // doubled quotes are collapsed.
    const std::string_view inner = std::string_view(token.text).substr(1, token.text.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        value += inner[i];
        // Example: the token 'it''s' has the inner text it''s and yields it's.
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
            ++i;
    }
    return value;
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    // Only a to z change, so the bytes of UTF-8 names pass through untouched.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return out;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return out;
}

} // namespace qx::sql::detail
