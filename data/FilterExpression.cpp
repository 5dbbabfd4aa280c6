/*
 * Parses a filter text into comparisons of a field with a literal, ties them to one table's
 * fields, and tests stored rows against them. Reader keeps a single cursor over the text. Parse
 * calls fieldName, op and literal in that order for each comparison, and repeats while an "and"
 * keyword follows. bind must run after Parse and before matches, because matches reads only the
 * bound list of field pointers and converted literals. A row passes only if every comparison
 * holds, and matches stops at the first one that fails.
 */
#include "data/FilterExpression.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "data/FieldConversion.h"
#include "data/Table.h"
#include "data/TableError.h"

#include <cctype>

namespace orvalis {

namespace {

// Each reading method skips blanks first, moves pos_ past what it reads, and reports bad input
// through fail, which throws TableError.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void skipBlanks() {
        // Any byte at or below space counts as a blank, so tabs, newlines and other control bytes
        // also separate tokens.
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ')
            ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }
    [[noreturn]] void fail(std::string_view what) const {
        // pos_ + 1 gives a 1-based position, so a failure at the first character reports position
        // 1.
        throw TableError("Filter '" + std::string(text_) + "': " + std::string(what) + " at position " +
                         std::to_string(pos_ + 1));
    }

    std::string fieldName() {
        skipBlanks();
        // A bracketed name takes everything up to the next ']' as it is, spaces included, so
        // "[Data Nasc]" yields "Data Nasc". There is no way to put a ']' inside the name.
        if (pos_ < text_.size() && text_[pos_] == '[') {
            const auto close = text_.find(']', pos_);
            if (close == std::string_view::npos) fail("missing ]");
            std::string name(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return name;
        }
        const std::size_t start = pos_;
        // Bytes at or above 0x80 are accepted, so accented single-byte letters can appear in bare
        // names.
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == '_' || static_cast<unsigned char>(text_[pos_]) >= 0x80))
            ++pos_;
        if (pos_ == start) fail("field name expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    FilterExpression::Op op() {
        skipBlanks();
        auto take = [&](std::string_view s) {
            if (text_.substr(pos_, s.size()) != s) return false;
            pos_ += s.size();
            return true;
        };
        using Op = FilterExpression::Op;
        // Two-character operators are tried before their one-character prefixes. Otherwise "<="
        // would be read as "<" and the "=" would then be rejected by literal().
        if (take("<>")) return Op::NotEqual;
        if (take("<=")) return Op::LessOrEqual;
        if (take(">=")) return Op::GreaterOrEqual;
        if (take("=")) return Op::Equal;
        if (take("<")) return Op::Less;
        if (take(">")) return Op::Greater;
        fail("comparison operator expected");
    }

    std::string literal() {
        skipBlanks();
        // In a quoted literal a doubled quote stands for one quote, so 'DR''S' yields DR'S. Any
        // other quote ends the literal.
        if (pos_ < text_.size() && text_[pos_] == '\'') {
            std::string value;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) fail("unterminated text literal");
                const char c = text_[pos_++];
                if (c != '\'') {
                    value.push_back(c);
                } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                    value.push_back('\'');
                    ++pos_;
                } else {
                    return value;
                }
            }
        }
        // A bare literal is any run of digits, '.', '-' and '+', with no check of its shape. "1-2"
        // is taken as it is, and the field's conversion in bind accepts or rejects it.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == '.' || text_[pos_] == '-' || text_[pos_] == '+'))
            ++pos_;
        if (pos_ == start) fail("literal expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    bool keywordAnd() {
        skipBlanks();
        // "and" is matched in any letter case, but only when followed by the end of the text, a
        // blank or '['. So a bare field name such as "Andar" is not taken as the keyword.
        if (pos_ + 3 <= text_.size() && SameText1252(text_.substr(pos_, 3), "and") &&
            (pos_ + 3 == text_.size() || static_cast<unsigned char>(text_[pos_ + 3]) <= ' ' ||
             text_[pos_ + 3] == '[')) {
            pos_ += 3;
            return true;
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Uses the type's own comparison operators; for string_view this is a byte-by-byte comparison.
template <typename T> bool Apply(FilterExpression::Op op, const T& a, const T& b) {
    using Op = FilterExpression::Op;
    switch (op) {
    case Op::Equal:
        return a == b;
    case Op::NotEqual:
        return a != b;
    case Op::Less:
        return a < b;
    case Op::Greater:
        return a > b;
    case Op::LessOrEqual:
        return a <= b;
    case Op::GreaterOrEqual:
        return a >= b;
    }
    return false;
}

} // namespace

FilterExpression FilterExpression::Parse(std::string_view text) {
    FilterExpression e;
    Reader r(text);
    // An empty or all-blank text gives an expression with no comparisons, which empty() reports.
    if (r.atEnd()) return e;
    do {
        Comparison c;
        c.fieldName = r.fieldName();
        c.op = r.op();
        c.literal = r.literal();
        e.comparisons_.push_back(std::move(c));
    } while (r.keywordAnd());
    // After the last comparison, anything other than a valid "and" must be the end of the text.
    if (!r.atEnd()) r.fail("unexpected text");
    return e;
}

void FilterExpression::bind(Table& table) {
    // The bound list is rebuilt from scratch on each call. rebuildView in Table calls bind on
    // every view rebuild, so the stored Field pointers follow the table's current fields.
    bound_.clear();
    for (const auto& c : comparisons_) {
        const Field& f = table.fieldByName(c.fieldName);
        FieldValue v;
        const StorageKind kind = StorageOf(f.type());
        // Text and Binary fields keep the literal as raw text. Other kinds convert it with the
        // field's type and size, and a ConversionError is rethrown as TableError naming the field.
        if (kind == StorageKind::Text || kind == StorageKind::Binary) {
            v = FieldValue::Text(c.literal);
        } else {
            try {
                v = ValueFromText(f.type(), f.size(), c.literal);
            } catch (const ConversionError& e) {
                throw TableError("Filter on '" + f.name() + "': " + e.what());
            }
        }
        bound_.push_back({&f, c.op, std::move(v)});
    }
}

bool FilterExpression::matches(std::uint32_t row) const {
    for (const auto& b : bound_) {
        const Column& col = b.field->column();
        bool ok = false;
        switch (col.kind()) {
        case StorageKind::Text:
        case StorageKind::Binary:
            // A null text cell reads as an empty string, so Name = '' matches both null and empty
            // cells.
            ok = Apply(b.op, col.isNull(row) ? std::string_view() : col.textAt(row),
                       std::string_view(b.value.text()));
            break;
        case StorageKind::Integer:
            // A null on either side makes the comparison false, even for <>, so a null number
            // never passes.
            ok = !col.isNull(row) && !b.value.isNull() && Apply(b.op, col.integerAt(row), b.value.integer());
            break;
        case StorageKind::Float:
            ok = !col.isNull(row) && !b.value.isNull() && Apply(b.op, col.floatAt(row), b.value.floating());
            break;
        case StorageKind::Date:
            // Date cells are read through floatAt and compared with the literal's day count, so
            // both sides are in days.
            ok = !col.isNull(row) && !b.value.isNull() &&
                 Apply(b.op, col.floatAt(row), b.value.dateTime().days);
            break;
        case StorageKind::Boolean:
            ok = !col.isNull(row) && !b.value.isNull() && Apply(b.op, col.booleanAt(row), b.value.boolean());
            break;
        }
        if (!ok) return false;
    }
    return true;
}

} // namespace orvalis
