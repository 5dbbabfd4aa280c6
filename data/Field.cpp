/*
 * Reads and writes one field's value, either from its own column by physical row or through the
 * owning table, which supplies the current read row and accepts writes. A negative read row sends
 * reads to the table's buffer slot for this field's index instead of the column. The typed getters
 * pass the value through CoerceValue, so they follow the same text rules as ValueFromText. The
 * setters coerce to the field's own type and size first, so a ConversionError is thrown before
 * Table::writeValue is ever called.
 */
#include "data/Field.h"

#include "core/ConversionError.h"
#include "data/FieldConversion.h"
#include "data/Table.h"

namespace orvalis {

FieldValue Field::valueAtRow(std::size_t row) const {
    if (column_.isNull(row)) return {};
    switch (column_.kind()) {
    case StorageKind::Integer:
        return FieldValue::Integer(column_.integerAt(row));
    case StorageKind::Float:
        return FieldValue::Float(column_.floatAt(row));
    case StorageKind::Boolean:
        return FieldValue::Boolean(column_.booleanAt(row));
    case StorageKind::Date:
        // Dates sit in the column as a float count of days, the same slot that storeAtRow fills
        // from DateTime::days.
        return FieldValue::Date(DateTime(column_.floatAt(row)));
    case StorageKind::Text:
    case StorageKind::Binary:
        // Binary values come back as text values, the same kind that ValueFromText builds for
        // them.
        return FieldValue::Text(std::string(column_.textAt(row)));
    }
    return {};
}

void Field::storeAtRow(std::size_t row, const FieldValue& v) {
    switch (v.kind()) {
    case FieldValue::Kind::Null:
        column_.setNull(row);
        break;
    case FieldValue::Kind::Integer:
        column_.setInteger(row, v.integer());
        break;
    case FieldValue::Kind::Float:
        column_.setFloat(row, v.floating());
        break;
    case FieldValue::Kind::Boolean:
        column_.setBoolean(row, v.boolean());
        break;
    case FieldValue::Kind::DateTime:
        column_.setFloat(row, v.dateTime().days);
        break;
    case FieldValue::Kind::Text:
        column_.setText(row, v.text());
        break;
    }
}

bool Field::isNull() const {
    const std::int64_t row = table_->readRow();
    if (row < 0) return table_->bufferValue(index_).isNull();
    return column_.isNull(static_cast<std::size_t>(row));
}

FieldValue Field::value() const {
    const std::int64_t row = table_->readRow();
    if (row < 0) return table_->bufferValue(index_);
    return valueAtRow(static_cast<std::size_t>(row));
}

std::string Field::asString() const {
    const std::int64_t row = table_->readRow();
    // Text and binary columns are read straight from the column, with no FieldValue copy, and a
    // null reads as an empty string.
    if (row >= 0 && (column_.kind() == StorageKind::Text || column_.kind() == StorageKind::Binary))
        return column_.isNull(row) ? std::string() : std::string(column_.textAt(row));
    return DisplayText(def_.type, value());
}

std::int64_t Field::asInteger() const {
    // Size 0 sets no size limit here. An empty text reads as null and so gives 0, while 2.5 or a
    // date value throws ConversionError.
    const FieldValue v = CoerceValue(FieldType::LargeInt, 0, value());
    return v.isNull() ? 0 : v.integer();
}

double Field::asFloat() const {
    const FieldValue v = CoerceValue(FieldType::Float, 0, value());
    return v.isNull() ? 0.0 : v.floating();
}

bool Field::asBoolean() const {
    const FieldValue v = CoerceValue(FieldType::Boolean, 0, value());
    return !v.isNull() && v.boolean();
}

DateTime Field::asDateTime() const {
    const FieldValue v = CoerceValue(FieldType::DateTime, 0, value());
    return v.isNull() ? DateTime() : v.dateTime();
}

void Field::setValue(const FieldValue& v) {
    table_->writeValue(index_, CoerceValue(def_.type, def_.size, v));
}

void Field::setAsString(std::string_view text) {
    table_->writeValue(index_, ValueFromText(def_.type, def_.size, text));
}

} // namespace orvalis
