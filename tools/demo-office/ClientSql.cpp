/*
 * Checks and rewrites a client's SQL text token by token, using TokenizeSql. TranslateClientSql
 * refuses anything but one statement that opens with SELECT. It then copies every token back out,
 * turning the pattern after LIKE into SQLite's wildcard form and d/m/yyyy string literals into ISO
 * dates. It also appends the aliases that SelectListAliases works out for the outer select list.
 * QuoteBareWord and QualifyBareWord share ReplaceBareWord, which rewrites a word only where it is
 * neither part of a dotted name nor a call; QualifyBareWord prefixes it with the name MainTable
 * finds after the outer FROM. Each public function tokenizes its own input.
 */
#include "ClientSql.h"

#include "SqlTokens.h"
#include "core/ConversionError.h"
#include "core/DateTime.h"

#include <algorithm>
#include <cctype>

namespace orvalis::demo {
namespace {

using Kind = SqlToken::Kind;
using Tokens = std::vector<SqlToken>;

// The index of the next significant token from `i` on, or tokens.size().
std::size_t NextSignificant(const Tokens& tokens, std::size_t i) {
    // Skips every token that is not significant; callers compare the result with tokens.size()
    // before indexing.
    while (i < tokens.size() && !tokens[i].significant())
        ++i;
    return i;
}

// 'd/m/yyyy' with a date that exists -> 'yyyy-mm-dd'; anything else unchanged.
std::string DateLiteral(std::string_view literal) {
    // Drops the first and last characters, the literal's quotes.
    const std::string_view inner = literal.substr(1, literal.size() - 2);
    int slashes = 0;
    for (const char c : inner) {
        if (c == '/')
            ++slashes;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::string(literal);
    }
    const std::size_t lastSlash = inner.rfind('/');
    // Needs exactly two slashes, a four-digit year after the last one and at least 8 characters,
    // which one-digit day and month plus that year give; a two- or five-digit year is kept as
    // written.
    if (slashes != 2 || inner.size() < 8 || inner.size() - lastSlash - 1 != 4) return std::string(literal);
    try {
        // A date ParseDate cannot read throws ConversionError, and the literal then goes out
        // unchanged.
        return "'" + FormatIsoDate(ParseDate(inner)) + "'";
    } catch (const ConversionError&) {
        return std::string(literal);
    }
}

// Turns every '*' into SQL's '%' wildcard; every other character, '%' included, is kept.
std::string LikePattern(std::string_view literal) {
    std::string out(literal);
    for (char& c : out)
        if (c == '*') c = '%';
    return out;
}

// Doubles each double quote inside the name, so a"b becomes "a""b" and cannot end the identifier
// early.
std::string AliasText(std::string_view name) {
    std::string out = " AS \"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Plain words and quoted identifiers both count as names.
bool IsName(const SqlToken& token) {
    return token.kind == Kind::Word || token.kind == Kind::QuotedName;
}

// The alias each select-list item of the outer SELECT gets, by the index of its last token; items
// that keep SQLite's own naming have none.
std::vector<std::pair<std::size_t, std::string>> SelectListAliases(const Tokens& tokens, std::size_t select) {
    // Starts with one empty item; each top-level comma opens the next.
    std::vector<std::vector<std::size_t>> items(1); // significant token indexes of each item
    int depth = 0;
    for (std::size_t i = NextSignificant(tokens, select + 1); i < tokens.size();
         i = NextSignificant(tokens, i + 1)) {
        const SqlToken& token = tokens[i];
        // A DISTINCT or ALL before any token of the first item is skipped, so it does not become
        // part of that item.
        if (depth == 0 && items.size() == 1 && items[0].empty() && (token.is("DISTINCT") || token.is("ALL")))
            continue;
        // Only a FROM or semicolon at depth 0 ends the list; one inside parentheses belongs to a
        // subquery.
        if (depth == 0 && (token.is("FROM") || token.isSymbol(';'))) break;
        if (token.isSymbol('(')) ++depth;
        if (token.isSymbol(')')) --depth;
        // Commas inside calls or subqueries stay part of their item.
        if (depth == 0 && token.isSymbol(',')) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(i);
    }
    // A star item is a lone * or name.*; one anywhere in the list makes every Table.Column alias
    // its bare column name.
    auto isStar = [&](const std::vector<std::size_t>& item) {
        return (item.size() == 1 && tokens[item[0]].isSymbol('*')) ||
               (item.size() == 3 && IsName(tokens[item[0]]) && tokens[item[1]].isSymbol('.') &&
                tokens[item[2]].isSymbol('*'));
    };
    bool star = false;
    for (const auto& item : items)
        star = star || isStar(item);

    std::vector<std::pair<std::size_t, std::string>> aliases;
    for (const auto& item : items) {
        // Only a lone name or name.name gets an alias; x AS y has AS where the dot would be, and
        // expressions have other shapes, so they keep SQLite's naming. With no star, T.Col is
        // aliased "T.Col", and with a star elsewhere it is aliased "Col".
        if (item.size() == 1 && IsName(tokens[item[0]])) {
            // The alias is keyed by the item's last token index, so the translator appends it
            // right after that token.
            aliases.emplace_back(item[0], UnquotedName(tokens[item[0]]));
        } else if (item.size() == 3 && IsName(tokens[item[0]]) && tokens[item[1]].isSymbol('.') &&
                   IsName(tokens[item[2]])) {
            const std::string column = UnquotedName(tokens[item[2]]);
            aliases.emplace_back(item[2], star ? column : UnquotedName(tokens[item[0]]) + "." + column);
        }
    }
    return aliases;
}

} // namespace

std::variant<std::string, SqlRefusal> TranslateClientSql(std::string_view sql) {
    const std::optional<Tokens> parsed = TokenizeSql(sql);
    // Unclosed quotes, brackets or comments make TokenizeSql give nothing.
    if (!parsed) return SqlRefusal{"Texto SQL inválido: aspas, colchetes ou comentário sem fechamento"};
    const Tokens& tokens = *parsed;

    const std::size_t first = NextSignificant(tokens, 0);
    // The first significant token must be SELECT: leading comments pass, and WITH or INSERT is
    // refused.
    if (first == tokens.size() || !tokens[first].is("SELECT"))
        return SqlRefusal{"Somente consultas (SELECT) são aceitas pelo consultório"};
    // A semicolon with any significant token after it means a second statement; a trailing one is
    // accepted.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(';') && NextSignificant(tokens, i + 1) != tokens.size())
            return SqlRefusal{"Somente um comando SQL por tarefa é aceito"};
    }

    // Aliases are in ascending token order, so the single cursor nextAlias walks them alongside
    // the copy loop.
    const auto aliases = SelectListAliases(tokens, first);
    std::string out;
    out.reserve(sql.size() + 64);
    bool afterLike = false;
    std::size_t nextAlias = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        if (token.isSymbol(';')) continue; // a lone trailing one
        // Every string literal goes through the date rewrite, and only the one right after LIKE
        // also gets '*' turned into '%': LIKE 'JO*' becomes LIKE 'JO%'.
        if (token.kind == Kind::String)
            out += afterLike ? DateLiteral(LikePattern(token.text)) : DateLiteral(token.text);
        else
            out += token.text;
        // afterLike follows the last significant token, so whitespace or comments between LIKE and
        // the pattern keep it set.
        if (token.significant()) afterLike = token.is("LIKE");
        // The alias lands right after the item's last token, before any following whitespace or
        // comma.
        if (nextAlias < aliases.size() && aliases[nextAlias].first == i)
            out += AliasText(aliases[nextAlias++].second);
    }
    return out;
}

namespace {

// The text with each bare use of `word` replaced by what `replace` makes of it.
template <class Replace>
std::string ReplaceBareWord(const Tokens& tokens, std::string_view word, Replace replace) {
    std::string out;
    const SqlToken* previous = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        const std::size_t next = NextSignificant(tokens, i + 1);
        // A use is bare unless a '.' comes before it (a column of some table) or a '.' or '('
        // comes after it (a table name or a call); matching the word is left to token.is.
        const bool bare =
            token.is(word) && !(previous && previous->isSymbol('.')) &&
            !(next < tokens.size() && (tokens[next].isSymbol('.') || tokens[next].isSymbol('(')));
        out += bare ? replace(token.text) : std::string(token.text);
        // previous tracks only significant tokens, so "T . word" with spaces still counts as
        // qualified.
        if (token.significant()) previous = &token;
    }
    return out;
}

// The name the first table of the outer FROM goes by: its alias, else its name as written.
std::optional<std::string> MainTable(const Tokens& tokens) {
    // These are words that may follow the table name without being its alias; any other name there
    // is taken as the alias.
    static constexpr std::string_view kNotAlias[] = {"WHERE", "LEFT",  "RIGHT",   "INNER", "OUTER",
                                                     "CROSS", "JOIN",  "NATURAL", "ON",    "GROUP",
                                                     "ORDER", "LIMIT", "UNION",   "HAVING"};
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Depth counting skips the FROM of subqueries, so only a FROM at the outer level is used.
        if (tokens[i].isSymbol('(')) ++depth;
        if (tokens[i].isSymbol(')')) --depth;
        if (depth != 0 || !tokens[i].is("FROM")) continue;
        const std::size_t table = NextSignificant(tokens, i + 1);
        // A FROM followed by a subquery or by nothing gives no main table, and QualifyBareWord
        // then returns the query unchanged.
        if (table == tokens.size() || !IsName(tokens[table])) return std::nullopt;
        std::size_t alias = NextSignificant(tokens, table + 1);
        // An optional AS is skipped before the alias is read.
        if (alias < tokens.size() && tokens[alias].is("AS")) alias = NextSignificant(tokens, alias + 1);
        if (alias < tokens.size() && IsName(tokens[alias]) &&
            std::none_of(std::begin(kNotAlias), std::end(kNotAlias),
                         [&](std::string_view keyword) { return tokens[alias].is(keyword); }))
            return std::string(tokens[alias].text);
        // Both the alias and the table name are returned as written, quotes included.
        return std::string(tokens[table].text);
    }
    return std::nullopt;
}

} // namespace

std::string QuoteBareWord(std::string_view sql, std::string_view word) {
    const std::optional<Tokens> tokens = TokenizeSql(sql);
    if (!tokens) return std::string(sql);
    return ReplaceBareWord(*tokens, word,
                           [](std::string_view text) { return "'" + std::string(text) + "'"; });
}

std::string QualifyBareWord(std::string_view sql, std::string_view word) {
    const std::optional<Tokens> tokens = TokenizeSql(sql);
    if (!tokens) return std::string(sql);
    const std::optional<std::string> table = MainTable(*tokens);
    if (!table) return std::string(sql);
    // With FROM Pacientes P, a bare CodPaciente becomes P.CodPaciente; without an alias the table
    // name is used as the prefix.
    return ReplaceBareWord(*tokens, word,
                           [&](std::string_view text) { return *table + "." + std::string(text); });
}

} // namespace orvalis::demo
