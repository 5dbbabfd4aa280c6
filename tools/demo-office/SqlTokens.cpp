/*
 * Cuts an SQL text into tokens by scanning left to right. At each position the first character
 * picks one form, the scan finds where that form ends, and that slice of the input becomes a
 * token, so the input must outlive the tokens. A character that starts no other form becomes a
 * one-character Symbol. Quoted forms end through QuotedEnd, and an unclosed quote or block comment
 * empties the whole result. UnquotedName turns a QuotedName token back into its plain text.
 */
#include "SqlTokens.h"

#include <cctype>

namespace orvalis::demo {
namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name in any script stays one Word.
bool IsWordStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    // '$' may continue a word but never begin one.
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// The end of a quoted piece that starts at `at` with `open` and ends with `close`; a doubled close
// character stays inside. npos when it never closes.
std::size_t QuotedEnd(std::string_view sql, std::size_t at, char close, bool doubling) {
    // Scanning starts after the opening character. Example: in 'it''s' the middle '' is skipped as
    // one pair, and the end is just past the last quote.
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != close) continue;
        // Bracket names pass doubling false, so "]]" ends the name at the first ']'.
        if (doubling && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string_view::npos;
}

} // namespace

bool SqlToken::is(std::string_view keyword) const {
    // Bytes are compared after toupper, so "select" matches "SELECT"; only ASCII letters fold.
    if (kind != Kind::Word || text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

std::optional<std::vector<SqlToken>> TokenizeSql(std::string_view sql) {
    using Kind = SqlToken::Kind;
    std::vector<SqlToken> tokens;
    std::size_t at = 0;
    while (at < sql.size()) {
        const auto c = static_cast<unsigned char>(sql[at]);
        // A character that matches no branch below keeps end one past it and kind Symbol, so "<="
        // gives two tokens, '<' and '='.
        std::size_t end = at + 1;
        Kind kind = Kind::Symbol;
        if (std::isspace(c)) {
            while (end < sql.size() && std::isspace(static_cast<unsigned char>(sql[end])))
                ++end;
            kind = Kind::Blank;
        } else if (sql.substr(at, 2) == "--") {
            // A line comment stops before its newline, which then starts the next Blank token;
            // without a newline it runs to the end of the text.
            end = sql.find('\n', at);
            end = end == std::string_view::npos ? sql.size() : end;
            kind = Kind::Comment;
        } else if (sql.substr(at, 2) == "/*") {
            end = sql.find("*/", at + 2);
            if (end == std::string_view::npos) return std::nullopt;
            end += 2;
            kind = Kind::Comment;
        } else if (c == '\'') {
            end = QuotedEnd(sql, at, '\'', true);
            kind = Kind::String;
        } else if (c == '"' || c == '`') {
            end = QuotedEnd(sql, at, static_cast<char>(c), true);
            kind = Kind::QuotedName;
        } else if (c == '[') {
            end = QuotedEnd(sql, at, ']', false);
            kind = Kind::QuotedName;
        } else if (std::isdigit(c) || (c == '.' && at + 1 < sql.size() &&
                                       std::isdigit(static_cast<unsigned char>(sql[at + 1])))) {
            // ".5" starts a number, while a lone '.' is a Symbol. Letters and dots are taken too,
            // so "1e5" and "0x1F" stay one token, but "1e-5" splits at '-'.
            while (end < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '.'))
                ++end;
            kind = Kind::Number;
        } else if (IsWordStart(c)) {
            while (end < sql.size() && IsWordChar(static_cast<unsigned char>(sql[end])))
                ++end;
            kind = Kind::Word;
        }
        // Only the quoted branches can leave npos here; the block comment returned above.
        if (end == std::string_view::npos) return std::nullopt;
        tokens.push_back({kind, sql.substr(at, end - at)});
        at = end;
    }
    return tokens;
}

std::string UnquotedName(const SqlToken& token) {
    if (token.kind != SqlToken::Kind::QuotedName) return std::string(token.text);
    // Drops the first and last characters, which the tokenizer guarantees are the opening and
    // closing quote.
    const std::string_view inner = token.text.substr(1, token.text.size() - 2);
    if (token.text.front() == '[') return std::string(inner);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        // Only the opening quote's own character is undoubled: "a""b" gives a"b, while a ' inside
        // stays as written.
        if (inner[i] == token.text.front() && i + 1 < inner.size() && inner[i + 1] == inner[i]) ++i;
    }
    return out;
}

} // namespace orvalis::demo
