/*
 * Turns a grid's content into semicolon-separated CSV and into tab-separated text. Both are built
 * in Windows-1252 and converted to UTF-8 at the end. In CSV, a cell with a value is rewritten with
 * a decimal comma and dd/mm/yyyy dates, while the tab text always takes the text as shown.
 */
#include "listing/GridCsv.h"

#include "core/Cp1252.h"
#include "core/Currency.h"
#include "core/DateTime.h"

#include <cstdio>

namespace orvalis {

namespace {

std::string DecimalComma(double value) {
    char text[40];
    // For example, 1234.5 prints as "1234.5" and becomes "1234,5"; very large values can come out
    // in exponent form.
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string s = text;
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// "1234,56" from "R$ 1.234,56", keeping the rounding money is shown with.
std::string MoneyText(double value) {
    std::string s;
    for (const char c : FormatCurrency(value))
        if (c == '-' || c == ',' || (c >= '0' && c <= '9')) s.push_back(c);
    return s;
}

std::string CsvText(const GridColumn& column, const GridCell& cell) {
    // Text cells and blanks have no value and keep the text as shown.
    if (!cell.value) return cell.text;
    const double v = *cell.value;
    switch (column.type) {
    case CellType::Integer:
    case CellType::Number:
        return DecimalComma(v);
    case CellType::Money:
        return MoneyText(v);
    case CellType::Date:
        return FormatDateTime("dd/mm/yyyy", DateTime(v));
    case CellType::DateTime:
        return FormatDateTime("dd/mm/yyyy hh:nn:ss", DateTime(v));
    case CellType::Time:
        return FormatDateTime("hh:nn:ss", DateTime(v));
    case CellType::Text:
        break;
    }
    return cell.text;
}

std::string Quoted(const std::string& text) {
    // Quotes only when the text holds a separator, a quote or a line break, and then doubles inner
    // quotes: a"b becomes "a""b".
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string q = "\"";
    for (const char c : text) {
        if (c == '"') q.push_back('"');
        q.push_back(c);
    }
    return q + '"';
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

std::string GridCsv(const GridContent& content) {
    std::string cp1252;
    for (std::size_t c = 0; c < content.columns.size(); ++c)
        cp1252 += (c ? ";" : "") + Quoted(content.columns[c].title);
    cp1252 += "\r\n";
    for (const auto& row : content.rows) {
        // Cells past the column count are dropped, and a short row simply ends early.
        for (std::size_t c = 0; c < content.columns.size() && c < row.size(); ++c)
            cp1252 += (c ? ";" : "") + Quoted(CsvText(content.columns[c], row[c]));
        cp1252 += "\r\n";
    }
    return "\xEF\xBB\xBF" + Cp1252ToUtf8(cp1252);
}

std::string GridTabText(const GridContent& content) {
    std::string cp1252;
    for (std::size_t c = 0; c < content.columns.size(); ++c)
        cp1252 += (c ? "\t" : "") + OneLine(content.columns[c].title);
    cp1252 += "\n";
    for (const auto& row : content.rows) {
        // Unlike the CSV, every cell of the row is written, whatever the column count.
        for (std::size_t c = 0; c < row.size(); ++c)
            cp1252 += (c ? "\t" : "") + OneLine(row[c].text);
        cp1252 += "\n";
    }
    return Cp1252ToUtf8(cp1252);
}

} // namespace orvalis
