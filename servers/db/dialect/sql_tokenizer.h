#pragma once
// Splits Microsoft SQL Server text into tokens so that the rewriter never
// mistakes the inside of a literal or a comment for SQL.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qx::sql::detail {

enum class TokenKind {
    Word,        // identifier or keyword, unquoted
    QuotedName,  // [name] or "name"; text holds the bare name
    String,      // '...' or N'...'; text holds the literal with its quotes, N dropped
    Number,
    Parameter,   // :name or ?
    Operator,    // + - * / % = <> != < > <= >= & | ^ ~
    Comma,
    Dot,
    OpenParen,
    CloseParen,
    Semicolon,
};

struct Token {
    TokenKind kind;
    std::string text;
    bool spaceBefore = false; // whitespace or a comment preceded it
    std::size_t offset = 0;
};

struct TokenizeResult {
    std::vector<Token> tokens;
    std::string error; // empty on success
};

TokenizeResult tokenize(std::string_view sql);

// The text a String token stands for: without its quotes, '' as one quote.
std::string stringValue(const Token &token);

// ASCII upper-casing: SQL keywords and names compare case-insensitively.
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);

} // namespace qx::sql::detail
