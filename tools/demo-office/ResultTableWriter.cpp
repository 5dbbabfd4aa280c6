/*
 * Turns the rows of a SQLite statement into pipe-separated result table text with a typed header.
 * HeaderTypeOf maps each column's declared type to a header name and size, ValueText renders each
 * cell according to that type, and AppendEscapedValue escapes line breaks and pipes.
 * WriteResultTable drives these in order. It steps through all rows first, because columns without
 * a declared size can only be measured once every value is known, and then writes the header in
 * front of the rows. An optional override can replace any cell's text before it is measured and
 * escaped.
 */
#include "ResultTableWriter.h"

#include "OfficeError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sqlite3.h>
#include <vector>

namespace orvalis::demo {
namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes with the high bit set from reaching toupper as
    // negative values. The conversion works byte by byte, so each byte of a multi-byte character
    // is passed through toupper on its own.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// yyyy-mm-dd[ rest] -> dd/mm/yyyy[ rest]; other texts unchanged.
std::string DmyDate(std::string_view stored, bool keepTime) {
    auto digits = [&](std::size_t at, std::size_t count) {
        return std::all_of(stored.begin() + static_cast<std::ptrdiff_t>(at),
                           stored.begin() + static_cast<std::ptrdiff_t>(at + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // Digits must sit at positions 0-3, 5-6 and 8-9, with dashes at 4 and 7. The size test comes
    // first in the || chain, so digits() never reads past the end of a short text.
    if (stored.size() < 10 || stored[4] != '-' || stored[7] != '-' || !digits(0, 4) || !digits(5, 2) ||
        !digits(8, 2))
        return std::string(stored);
    std::string out;
    out.append(stored.substr(8, 2))
        .append("/")
        .append(stored.substr(5, 2))
        .append("/")
        .append(stored.substr(0, 4));
    // The rest starts at index 10, so it keeps its leading blank and becomes the " hh:mm..." after
    // the date. DATE columns drop it.
    if (keepTime && stored.size() > 10) out.append(stored.substr(10));
    return out;
}

std::string NumberText(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes the shortest text that reads back as the same double, so 2.5 gives "2.5" and
    // 3.0 gives "3". If the conversion fails, the cell is empty.
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count measures
    // the text form. The view points into SQLite's buffer, which stays valid only until the
    // statement is stepped again, so callers copy it at once.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

// The value of one column as written in a row (before the escapes).
std::string ValueText(sqlite3_stmt* statement, int column, const std::string& type) {
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL || stored == SQLITE_BLOB) return {}; // bytes travel only through IMAGEM
    if (type == "BOOLEAN") {
        // Numeric booleans are tested against zero, so 1 becomes "True" and 0 becomes "False".
        // Booleans stored as text are written unchanged.
        if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
            return sqlite3_column_double(statement, column) != 0 ? "True" : "False";
        return std::string(ColumnText(statement, column));
    }
    if (type == "DATE") return DmyDate(ColumnText(statement, column), false);
    if (type == "DATETIME") return DmyDate(ColumnText(statement, column), true);
    // Floating values go through NumberText whatever their declared type. Integers and text are
    // read back through SQLite's text form.
    if (stored == SQLITE_FLOAT) return NumberText(sqlite3_column_double(statement, column));
    return std::string(ColumnText(statement, column));
}

} // namespace

// The declared type is upper-cased and split at the first '('. For example, "varchar(60)" gives
// the base "VARCHAR" and the size 60, and "VARCHAR" alone gives size 0. Empty and unknown types
// fall through to STRING,0.
HeaderType HeaderTypeOf(std::string_view declared) {
    const std::string upper = Upper(declared);
    const std::size_t paren = upper.find('(');
    const std::string base = upper.substr(0, paren);
    if (base == "VARCHAR" || base == "CHAR" || base == "NVARCHAR") {
        int size = 0;
        if (paren != std::string::npos) {
            const char* from = upper.data() + paren + 1;
            // from_chars stops at the first non-digit, so ")" ends the number. If no digits
            // follow, size stays 0.
            std::from_chars(from, upper.data() + upper.size(), size);
        }
        return {"STRING", size};
    }
    if (base == "INTEGER" || base == "INT") return {"INTEGER", 0};
    if (base == "DOUBLE" || base == "REAL") return {"FLOAT", 0};
    if (base == "TEXT") return {"MEMO", 0};
    // These names are already header type names, so they pass through unchanged.
    for (const char* same :
         {"SMALLINT", "FLOAT", "CURRENCY", "BOOLEAN", "DATE", "DATETIME", "TIME", "MEMO", "BLOB"})
        if (base == same) return {base, 0};
    return {"STRING", 0};
}

// Characters are copied one at a time, and only the three escaped characters grow. For example,
// "a|b" becomes "a<PI>b".
void AppendEscapedValue(std::string& out, std::string_view value) {
    for (const char c : value) {
        if (c == '\n')
            out += "<CR>";
        else if (c == '\r')
            out += "<LF>";
        else if (c == '|')
            out += "<PI>";
        else
            out += c;
    }
}

std::string WriteResultTable(sqlite3_stmt* statement, std::size_t maxBytes, const ValueOverride& override) {
    const int columns = sqlite3_column_count(statement);
    std::vector<HeaderType> types;
    std::vector<bool> measured; // text columns sized by their longest value
    for (int c = 0; c < columns; ++c) {
        const char* declared = sqlite3_column_decltype(statement, c);
        types.push_back(HeaderTypeOf(declared ? declared : ""));
        // Only STRING columns without a declared size are measured. A VARCHAR(n) column keeps n
        // even when a value is longer.
        measured.push_back(types.back().name == "STRING" && types.back().size == 0);
    }

    std::string rows;
    std::string value;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) rows += '|';
            // A value from the override wins. When the override gives nullopt, ValueText renders
            // the stored value. The length measured on the next line is taken before escaping, so
            // "a|b" counts as 3 although 7 bytes are written.
            std::optional<std::string> replaced = override ? override(statement, c) : std::nullopt;
            value = replaced ? std::move(*replaced) : ValueText(statement, c, types[c].name);
            if (measured[c]) types[c].size = std::max(types[c].size, static_cast<int>(value.size()));
            AppendEscapedValue(rows, value);
        }
        rows += "\r\n";
        // The limit is checked after each whole row, so the text can exceed maxBytes by up to one
        // row before the error is thrown. The message rounds down to whole MiB: 5.9 MiB shows as
        // 5.
        if (rows.size() > maxBytes)
            throw OfficeError("Resultado grande demais: mais de " + std::to_string(maxBytes / (1024 * 1024)) +
                              " MB. Restrinja a consulta.");
    }
    // Any step result other than SQLITE_ROW ends the loop, and only SQLITE_DONE counts as success.
    if (step != SQLITE_DONE) throw OfficeError(sqlite3_errmsg(sqlite3_db_handle(statement)));

    std::string text;
    text.reserve(rows.size() + 32 * static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        if (c > 0) text += '|';
        const char* name = sqlite3_column_name(statement, c);
        AppendEscapedValue(text, name ? name : "");
        // Each header cell reads "name,TYPE,size", for example "Nome,STRING,40".
        text.append(",").append(types[c].name).append(",").append(std::to_string(types[c].size));
    }
    text += "\r\n";
    text += rows;
    return text;
}

} // namespace orvalis::demo
