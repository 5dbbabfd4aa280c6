#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"
#include "data/Column.h"
#include "data/FieldDef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

class Table;

// One field of a table: its definition and its column. Reads come from the table's current record
// (or the record being edited); writes need the table in edit or insert mode.
class Field {
public:
    Field(Table& table, std::size_t index, FieldDef def)
        : table_(&table), index_(index), def_(std::move(def)), column_(StorageOf(def_.type)) {}

    const FieldDef& def() const { return def_; }
    FieldDef& def() { return def_; }
    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    std::size_t index() const { return index_; }
    bool isCalculated() const { return def_.kind == FieldKind::Calculated; }

    bool isNull() const;
    FieldValue value() const;
    // The field's text: see DisplayText.
    std::string asString() const;
    // Null reads as 0, false or day 0; text is converted and may throw ConversionError.
    std::int64_t asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    DateTime asDateTime() const;

    void setValue(const FieldValue& value);
    void setAsString(std::string_view text);
    void setAsInteger(std::int64_t v) { setValue(FieldValue::Integer(v)); }
    void setAsFloat(double v) { setValue(FieldValue::Float(v)); }
    void setAsBoolean(bool v) { setValue(FieldValue::Boolean(v)); }
    void setAsDateTime(DateTime v) { setValue(FieldValue::Date(v)); }
    void clear() { setValue(FieldValue()); }

    // Stored values by physical row, for the table's own machinery (sorting, filters, files).
    const Column& column() const { return column_; }
    Column& column() { return column_; }
    FieldValue valueAtRow(std::size_t row) const;
    void storeAtRow(std::size_t row, const FieldValue& coerced);

private:
    Table* table_;
    std::size_t index_;
    FieldDef def_;
    Column column_;
};

} // namespace orvalis
