/*
 * Maps table field types to spreadsheet cell types. Integer types, float and BCD, currency, date,
 * date-time and time each map to their own cell type, and any other type becomes text.
 */
#include "listing/GridContent.h"

namespace orvalis {

CellType CellTypeOf(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return CellType::Integer;
    case FieldType::Float:
    case FieldType::BCD:
        return CellType::Number;
    case FieldType::Currency:
        return CellType::Money;
    case FieldType::Date:
        return CellType::Date;
    case FieldType::DateTime:
        return CellType::DateTime;
    case FieldType::Time:
        return CellType::Time;
    default:
        return CellType::Text;
    }
}

} // namespace orvalis
