#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis::demo {

// One lexical piece of an SQL text; the pieces joined give the text back unchanged.
struct SqlToken {
    enum class Kind { Blank, Comment, Word, QuotedName, String, Number, Symbol };
    Kind kind;
    std::string_view text;

    bool significant() const { return kind != Kind::Blank && kind != Kind::Comment; }
    // A word equal to `keyword`, letter case ignored (ASCII).
    bool is(std::string_view keyword) const;
    bool isSymbol(char c) const { return kind == Kind::Symbol && text.size() == 1 && text[0] == c; }
};

// Splits SQLite's lexical forms: blanks, -- and /* */ comments, words, "..." [...] `...` names, '...'
// strings (with '' inside), numbers and single-character symbols. Nothing for an unterminated
// string, name or comment.
std::optional<std::vector<SqlToken>> TokenizeSql(std::string_view sql);

// The text of a name without its quotes (doubled quotes inside made single).
std::string UnquotedName(const SqlToken& token);

} // namespace orvalis::demo
