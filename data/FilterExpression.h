#pragma once

#include "core/FieldValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

class Table;
class Field;

// A filter text: comparisons of a field with a literal, joined by "and", e.g.
//   NomeAgenda='DR''S'        TipoMedicamento = 'ORAL' and Sucesso <> 'S'        Codigo>=10
// Literals are SQL string literals (inner quotes doubled) or bare numbers. Text fields compare byte by
// byte with letter case counting, a null text reading as ''; other fields compare by value after the
// literal is converted as the field converts text, and a null never matches.
class FilterExpression {
public:
    enum class Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };
    struct Comparison {
        std::string fieldName;
        Op op = Op::Equal;
        std::string literal;
    };

    FilterExpression() = default;
    // Throws TableError with a readable message for a text it cannot read.
    static FilterExpression Parse(std::string_view text);

    bool empty() const { return comparisons_.empty(); }
    const std::vector<Comparison>& comparisons() const { return comparisons_; }

    // Resolves field names and converts literals for this table; throws TableError for an unknown
    // field or a literal the field cannot take.
    void bind(Table& table);
    // Needs bind() first.
    bool matches(std::uint32_t row) const;

private:
    struct Bound {
        const Field* field;
        Op op;
        FieldValue value;
    };
    std::vector<Comparison> comparisons_;
    std::vector<Bound> bound_;
};

} // namespace orvalis
