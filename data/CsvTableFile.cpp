/*
 * Saves a Table as CSV text and loads it back. A saved file holds a version marker line and a
 * definition block with one quoted line per stored field and per index. A header row of field
 * labels follows, then one line per record in the table's record order, each value quoted and
 * followed by a comma. Loading reads the same layout through CsvReader: a definition block, when
 * present, rebuilds fields and indexes, and header labels pick the field for each column. Each
 * record's tokens are then converted and appended while the table's controls are disabled.
 */
#include "data/CsvTableFile.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "core/FileIo.h"
#include "data/FieldConversion.h"
#include "data/Table.h"
#include "data/TableError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvalis {

namespace {

constexpr std::string_view kEol = "\r\n";

// Doubles each inner double quote, so a"b becomes "a""b"; CsvReader turns a doubled quote back
// into one.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string Quoted(std::string_view text) {
    std::string s;
    AppendQuoted(s, text);
    return s;
}

// Escapes a text value and quotes it in one pass, copying runs of plain characters whole.
void AppendEscapedQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Escapes keep NUL, line breaks and the percent sign out of the written text, so each
        // record stays on one line and Unescape can tell an escape from a literal percent. For
        // example, 50% followed by LF is written "50%%%n".
        const char* escape = c == '\0'   ? "%0"
                             : c == '\n' ? "%n"
                             : c == '\r' ? "%c"
                             : c == '%'  ? "%%"
                             : c == '"'  ? "\"\""
                                         : nullptr;
        if (!escape) continue;
        // Flushes the plain run before the escape, then resumes after the escaped character.
        out.append(text.data() + run, i - run);
        out.append(escape, 2);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

// Reverses the percent escapes. A percent followed by any other character, or standing last, stays
// as written; 0x7F here only marks an unknown escape letter.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size()) {
            const char e = text[i + 1];
            const char decoded = e == '0' ? '\0' : e == 'n' ? '\n' : e == 'c' ? '\r' : e == '%' ? '%' : 0x7F;
            if (decoded != 0x7F) {
                out.push_back(decoded);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// Writes v in decimal, padded with leading zeros to width. For example, v 7 with width 2 gives
// "07", and v 0 with width 0 still gives "0", since the loop runs once.
void AppendDigits(std::string& out, std::uint64_t v, int width) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 || n < width);
    while (n > 0)
        out.push_back(buf[--n]);
}

// Money keeps at least two decimals and at most four, with "," between thousands.
void AppendCurrency(std::string& out, double value) {
    // Rounds to ten-thousandths. For example, 1234567.5 gives units 12345675000 and whole part
    // 1234567, written "1,234,567"; fraction 5000 is trimmed to two digits, giving "1,234,567.50".
    const double scaled = std::round(value * 10000.0);
    // The bound keeps the cast to int64 in range; infinity and NaN fail the test too and take the
    // fallback.
    if (!(std::fabs(scaled) < 9.2e18)) { // beyond what four decimals can hold exactly
        out += ShortestDecimal(value);
        return;
    }
    const auto units = static_cast<std::int64_t>(scaled);
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    if (units < 0) out.push_back('-');
    char whole[24];
    int n = 0;
    std::uint64_t w = magnitude / 10000;
    do {
        // A comma goes in before every fourth character of the reversed buffer, that is, after
        // each three digits.
        if (n > 0 && n % 4 == 3) whole[n++] = ',';
        whole[n++] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w > 0);
    while (n > 0)
        out.push_back(whole[--n]);
    out.push_back('.');
    std::uint64_t fraction = magnitude % 10000;
    int digits = 4;
    // Trailing zeros drop while more than two digits remain. So 1200 prints as 12, 1230 as 123 and
    // 5 as 0005.
    while (digits > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    AppendDigits(out, fraction, digits);
}

// Date fields get dd/mm/yyyy and Time fields hh:mm:ss; any other date-stored type gets both,
// separated by a space.
void AppendDate(std::string& out, DateTime value, FieldType type) {
    if (type != FieldType::Time) {
        const DateParts d = DecodeDate(value);
        AppendDigits(out, static_cast<std::uint64_t>(d.day), 2);
        out.push_back('/');
        AppendDigits(out, static_cast<std::uint64_t>(d.month), 2);
        out.push_back('/');
        AppendDigits(out, static_cast<std::uint64_t>(d.year), 4);
        if (type == FieldType::Date) return;
        out.push_back(' ');
    }
    const TimeParts t = DecodeTime(value);
    AppendDigits(out, static_cast<std::uint64_t>(t.hour), 2);
    out.push_back(':');
    AppendDigits(out, static_cast<std::uint64_t>(t.minute), 2);
    out.push_back(':');
    AppendDigits(out, static_cast<std::uint64_t>(t.second), 2);
}

// The width saved for a field without one of its own: a sized text field's size, 18 for DateTime,
// 5 for booleans, else 10.
int DefaultDisplayWidth(const FieldDef& d) {
    if (d.displayWidth > 0) return d.displayWidth;
    switch (StorageOf(d.type)) {
    case StorageKind::Text:
        return d.size > 0 ? d.size : 10;
    case StorageKind::Date:
        return d.type == FieldType::DateTime ? 18 : 10;
    case StorageKind::Boolean:
        return 5;
    default:
        return 10;
    }
}

void AppendValue(std::string& out, const Field& f, std::uint32_t row) {
    const Column& c = f.column();
    // A null writes nothing, so it reads back as an empty unquoted token, which ValueFromFile
    // turns into null. Empty text is written as "" and stays distinct from null.
    if (c.isNull(row)) return;
    switch (c.kind()) {
    case StorageKind::Text:
        AppendEscapedQuoted(out, c.textAt(row));
        return;
    case StorageKind::Binary:
        // The six-bit characters can include the double quote and the comma, so the encoded text
        // still needs quoting with doubling.
        AppendQuoted(out, EncodeSixBit(c.textAt(row)));
        return;
    case StorageKind::Boolean:
        out += c.booleanAt(row) ? "\"True\"" : "\"False\"";
        return;
    case StorageKind::Integer: {
        char buf[24];
        // 24 bytes hold any int64, so the conversion cannot run out of room.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c.integerAt(row));
        (void)ec;
        out.push_back('"');
        out.append(buf, end);
        out.push_back('"');
        return;
    }
    case StorageKind::Float:
        out.push_back('"');
        if (f.type() == FieldType::Currency)
            AppendCurrency(out, c.floatAt(row));
        else
            out += ShortestDecimal(c.floatAt(row));
        out.push_back('"');
        return;
    case StorageKind::Date:
        out.push_back('"');
        // Dates sit in the slot as double bits and are read back as a DateTime.
        AppendDate(out, DateTime(c.floatAt(row)), f.type());
        out.push_back('"');
        return;
    }
}

// quoted tells "" (empty text) apart from a bare empty token (null).
struct Token {
    std::string text;
    bool quoted = false;
};

// Reads one record of comma-separated tokens from `pos`; a quoted token may span line breaks. The comma
// that ends the last value of a line is a terminator, not an empty last token.
class CsvReader {
public:
    explicit CsvReader(std::string_view data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    // The current record without its line break; used to skip blank lines and in error messages.
    std::string_view lastLine() const { return data_.substr(start_, end_ - start_); }

    // Tokens are written over the vector's existing strings so their buffers are reused line after line.
    bool read(std::vector<Token>& tokens) {
        std::size_t count = 0;
        if (atEnd()) {
            tokens.clear();
            return false;
        }
        start_ = pos_;
        bool endedWithComma = false;
        for (;;) {
            // Grows the vector only past the longest record seen so far.
            if (count == tokens.size()) tokens.emplace_back();
            Token& t = tokens[count];
            t.text.clear();
            t.quoted = false;
            // Inside quotes a doubled quote yields one quote; a quote that is never closed takes
            // the rest of the data.
            if (pos_ < data_.size() && data_[pos_] == '"') {
                t.quoted = true;
                ++pos_;
                for (;;) {
                    const auto q = data_.find('"', pos_);
                    if (q == std::string_view::npos) {
                        t.text.append(data_.substr(pos_));
                        pos_ = data_.size();
                        break;
                    }
                    t.text.append(data_.substr(pos_, q - pos_));
                    pos_ = q + 1;
                    if (pos_ < data_.size() && data_[pos_] == '"') {
                        t.text.push_back('"');
                        ++pos_;
                    } else {
                        break;
                    }
                }
                // anything between the closing quote and the separator is kept as written
                while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' &&
                       data_[pos_] != '\n')
                    t.text.push_back(data_[pos_++]);
            } else {
                // An unquoted token runs to the next comma or line break.
                const std::size_t s = pos_;
                while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' &&
                       data_[pos_] != '\n')
                    ++pos_;
                t.text.assign(data_.substr(s, pos_ - s));
            }
            // A bare empty token after a comma at the end of a record belongs to the terminator,
            // not to a value. So a,, gives two tokens, a and an empty one, and a,"" also gives
            // two, the second quoted. A blank line gives one empty token.
            const bool emptyAfterComma = endedWithComma && !t.quoted && t.text.empty();
            if (pos_ < data_.size() && data_[pos_] == ',') {
                ++count;
                ++pos_;
                endedWithComma = true;
                continue;
            }
            if (!emptyAfterComma) ++count;
            break;
        }
        tokens.resize(count);
        end_ = pos_;
        // Consumes CR LF, a lone CR or a lone LF as the line break.
        if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// Reads only the first record of the text, for the comma-separated parts of one definition.
std::vector<Token> Tokenize(std::string_view text) {
    CsvReader r(text);
    std::vector<Token> tokens;
    r.read(tokens);
    return tokens;
}

bool IsMarker(const std::vector<Token>& tokens, std::string_view marker) {
    // Markers must be quoted, so an unquoted first token with the same letters is not a marker.
    return !tokens.empty() && tokens[0].quoted && tokens[0].text == marker;
}

// The whole text must be a decimal integer; "12a" or an empty text gives the fallback.
int ToIntOr(std::string_view s, int fallback) {
    int v = fallback;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return (ec == std::errc() && end == s.data() + s.size()) ? v : fallback;
}

// Reads name=type,size,"label","mask",width, then flags, kind and "default". The name is
// everything before the first '='. An unknown type name throws TableError quoting the line.
FieldDef ParseFieldDef(const std::string& text, std::string_view line) {
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        throw TableError("Bad field definition in CSV file. (" + std::string(line) + ")");
    FieldDef d;
    d.name = text.substr(0, eq);
    const auto parts = Tokenize(std::string_view(text).substr(eq + 1));
    const std::string typeName = parts.empty() ? std::string() : parts[0].text;
    const auto type = FieldTypeFromStandardName(typeName);
    if (!type)
        throw TableError("Unknown field type (" + typeName + ") in CSV file. (" + std::string(line) + ")");
    d.type = *type;
    if (parts.size() > 1) d.size = ToIntOr(parts[1].text, 0);
    if (parts.size() > 2) d.label = parts[2].text;
    if (parts.size() > 3) d.editMask = parts[3].text;
    if (parts.size() > 4) d.displayWidth = ToIntOr(parts[4].text, 0);
    // Then the flags, the field kind and the quoted default expression, in that order.
    std::size_t i = 5;
    // Flags and kind words are unquoted, so the first quoted part ends them and is the default
    // expression. Unknown words, such as the Data that saving writes, change nothing. Calculated,
    // internal and lookup kinds all become Calculated, and LoadCsvTable then leaves those fields
    // out.
    for (; i < parts.size() && !parts[i].quoted; ++i) {
        const std::string& p = parts[i].text;
        if (p == "REQ")
            d.required = true;
        else if (p == "RO")
            d.readOnly = true;
        else if (p == "INV")
            d.visible = false;
        else if (p == "Calculated" || p == "InternalCalc" || p == "Lookup")
            d.kind = FieldKind::Calculated;
    }
    if (i < parts.size()) d.defaultExpression = parts[i].text;
    return d;
}

// Reads name="fields","display name" followed by flag words in any order; unknown words are
// ignored and a repeated flag does no harm.
IndexDef ParseIndexDef(const std::string& text, std::string_view line) {
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        throw TableError("Bad index definition in CSV file. (" + std::string(line) + ")");
    IndexDef d;
    d.name = text.substr(0, eq);
    const auto parts = Tokenize(std::string_view(text).substr(eq + 1));
    if (!parts.empty()) d.fields = parts[0].text;
    if (parts.size() > 1) d.displayName = parts[1].text;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string& p = parts[i].text;
        d.descending |= p == "DESC";
        d.caseInsensitive |= p == "CASE";
        d.nonMaintained |= p == "NONMT";
        d.unique |= p == "UNIQ";
    }
    return d;
}

// Takes the token by reference so its text can be moved out rather than copied. LoadCsvTable turns
// a ConversionError from the conversion into a TableError.
FieldValue ValueFromFile(const Field& f, Token& t) {
    if (!t.quoted && t.text.empty()) return {};
    switch (StorageOf(f.type())) {
    case StorageKind::Text:
        return FieldValue::Text(t.text.find('%') == std::string::npos ? std::move(t.text) : Unescape(t.text));
    case StorageKind::Binary:
        return FieldValue::Text(DecodeSixBit(t.text));
    case StorageKind::Boolean:
        // Only the exact word True is true; any other text, False included, is false.
        return FieldValue::Boolean(t.text == "True");
    default:
        return ValueFromText(f.type(), f.size(), t.text);
    }
}

} // namespace

// Packs the bytes low bits first into six-bit groups, each written as a character from 32 to 95.
// For example, the byte 0xFF gives 63+32 ('_') and then the leftover 3+32 ('#'). Every three bytes
// make four characters.
std::string EncodeSixBit(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 8 + 5) / 6);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : bytes) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << count;
        count += 8;
        while (count >= 6) {
            out.push_back(static_cast<char>((bits & 63u) + 32));
            bits >>= 6;
            count -= 6;
        }
    }
    if (count > 0) out.push_back(static_cast<char>((bits & 63u) + 32));
    return out;
}

// The & 63 keeps characters outside 32 to 95 from spilling into other bits. Leftover bits short of
// a byte, the encoder's padding, are dropped, so "_#" decodes back to 0xFF.
std::string DecodeSixBit(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 6 / 8);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        bits |= ((static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - 32u) & 63u) << count;
        count += 6;
        if (count >= 8) {
            out.push_back(static_cast<char>(bits & 0xFFu));
            bits >>= 8;
            count -= 8;
        }
    }
    return out;
}

// Calculated fields are left out of the definitions, the header and the values alike, so only
// stored data is saved.
std::string SaveCsvTable(const Table& table) {
    std::string out;
    out += "\"@@FILE VERSION@@\",\"251\"";
    out += kEol;
    out += "\"@@TABLEDEF START@@\"";
    out += kEol;
    std::vector<const Field*> stored;
    for (std::size_t i = 0; i < table.fieldCount(); ++i)
        if (!table.field(i).isCalculated()) stored.push_back(&table.field(i));
    for (const Field* f : stored) {
        const FieldDef& d = f->def();
        std::string def = d.name + "=" + std::string(StandardTypeName(d.type)) + "," +
                          std::to_string(d.size) + "," + Quoted(d.label) + "," + Quoted(d.editMask) + "," +
                          std::to_string(DefaultDisplayWidth(d));
        if (d.required) def += ",REQ";
        if (d.readOnly) def += ",RO";
        if (!d.visible) def += ",INV";
        // Only stored fields reach here, so the kind written is always Data.
        def += ",Data," + Quoted(d.defaultExpression);
        // The whole definition becomes one quoted token with its inner quotes doubled, so the
        // reader's tokens[0] holds all of it.
        AppendQuoted(out, def);
        out += kEol;
    }
    out += "\"@@INDEXDEF START@@\"";
    out += kEol;
    for (const IndexDef& i : table.indexDefs()) {
        std::string def = i.name + "=" + Quoted(i.fields) + "," + Quoted(i.displayName);
        if (i.descending) def += ",DESC";
        if (i.caseInsensitive) def += ",CASE";
        if (i.nonMaintained) def += ",NONMT";
        if (i.unique) def += ",UNIQ";
        AppendQuoted(out, def);
        out += kEol;
    }
    out += "\"@@INDEXDEF END@@\"";
    out += kEol;
    out += "\"@@TABLEDEF END@@\"";
    out += kEol;
    for (const Field* f : stored) {
        AppendQuoted(out, f->def().displayLabel());
        // Every label and value is followed by a comma, which CsvReader takes as a terminator
        // rather than an empty last field.
        out.push_back(',');
    }
    out += kEol;
    // A closed table writes its definitions and header but no records.
    if (!table.isOpen()) return out;
    for (std::uint32_t row : table.recordOrder()) {
        for (const Field* f : stored) {
            AppendValue(out, *f, row);
            out.push_back(',');
        }
        out += kEol;
    }
    return out;
}

// The version marker and the definition block are each optional, and the version number is not
// checked.
void LoadCsvTable(Table& table, std::string_view content) {
    CsvReader reader(content);
    std::vector<Token> tokens;
    bool haveHeader = reader.read(tokens);

    if (haveHeader && IsMarker(tokens, "@@FILE VERSION@@")) haveHeader = reader.read(tokens);
    if (haveHeader && IsMarker(tokens, "@@TABLEDEF START@@")) {
        std::vector<FieldDef> defs;
        std::vector<IndexDef> indexes;
        bool inIndexes = false;
        for (;;) {
            if (!reader.read(tokens)) throw TableError("CSV file ends inside its table definition.");
            if (IsMarker(tokens, "@@TABLEDEF END@@")) break;
            if (IsMarker(tokens, "@@INDEXDEF START@@")) {
                inIndexes = true;
                continue;
            }
            if (IsMarker(tokens, "@@INDEXDEF END@@")) {
                inIndexes = false;
                continue;
            }
            // Blank lines inside the block are skipped.
            if (reader.lastLine().empty()) continue;
            if (inIndexes)
                indexes.push_back(ParseIndexDef(tokens[0].text, reader.lastLine()));
            else
                defs.push_back(ParseFieldDef(tokens[0].text, reader.lastLine()));
        }
        // The file holds no calculated fields, so the table's own are kept. They are added after
        // the stored ones unless the file defines a field with the same name.
        std::vector<FieldDef> calculated;
        for (std::size_t i = 0; i < table.fieldCount(); ++i)
            if (table.field(i).isCalculated()) calculated.push_back(table.field(i).def());
        table.clearFields();
        for (auto& d : defs)
            if (d.kind == FieldKind::Data) table.addField(std::move(d));
        for (auto& d : calculated)
            if (!table.findField(d.name)) table.addField(std::move(d));
        for (auto& i : indexes)
            table.addIndex(std::move(i));
        haveHeader = reader.read(tokens);
    } else {
        // Without a definition block the current fields stay, and the table is closed before being
        // opened again.
        table.close();
    }
    table.open();
    // Without fields a line holds nothing to keep: records of no fields would not survive a save.
    if (!haveHeader || table.fieldCount() == 0) return;

    // Header columns find their field by label, letter case ignored; fields that share a label take
    // the columns of that label in turn, so none of them is read from another's column.
    std::vector<Field*> columns;
    // Take two fields both labelled Name: the first Name column gets the first field and the
    // second Name column the next. A third Name column, or an unknown label, gets no field and is
    // skipped.
    for (const Token& t : tokens) {
        Field* match = nullptr;
        for (std::size_t i = 0; i < table.fieldCount() && !match; ++i) {
            Field& f = table.field(i);
            if (!f.isCalculated() && SameText1252(f.def().displayLabel(), t.text) &&
                std::find(columns.begin(), columns.end(), &f) == columns.end())
                match = &f;
        }
        columns.push_back(match);
    }

    // Any exception re-enables controls before it propagates, so a failed load does not leave them
    // disabled.
    table.disableControls();
    try {
        std::vector<FieldValue> values(table.fieldCount());
        while (reader.read(tokens)) {
            if (reader.lastLine().empty()) continue;
            // Each record starts with all fields null, so fields missing from the file or from a
            // short line stay null. Tokens beyond the header's columns are ignored.
            std::fill(values.begin(), values.end(), FieldValue());
            for (std::size_t k = 0; k < tokens.size() && k < columns.size(); ++k) {
                if (!columns[k]) continue;
                try {
                    values[columns[k]->index()] = ValueFromFile(*columns[k], tokens[k]);
                } catch (const ConversionError& e) {
                    throw TableError(std::string(e.what()) + " in CSV file. (" +
                                     std::string(reader.lastLine()) + ")");
                }
            }
            table.appendRecord(std::move(values));
            // A moved-from vector is valid but unspecified; resizing gives it back one slot per
            // field for the next record.
            values.resize(table.fieldCount());
        }
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
    table.first();
}

// Builds the whole text in memory before the atomic write; ownerOnly is passed on unchanged.
void SaveCsvTableFile(const Table& table, const std::string& path, bool ownerOnly) {
    WriteFileAtomically(path, SaveCsvTable(table), ownerOnly);
}

// Reads the whole file into memory before parsing.
void LoadCsvTableFile(Table& table, const std::string& path) {
    LoadCsvTable(table, ReadFileBytes(path));
}

} // namespace orvalis
