/*
 * Holds one field value as a tagged union whose active alternative is its kind. The static
 * constructors place each payload at a fixed variant index, kind() reads that index back as Kind,
 * and each accessor fetches the payload at the same index. A default-constructed value is Null.
 */
#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>

namespace orvalis {

// The value of one field of an in-memory table: null, integer, float, text, boolean or date-time.
class FieldValue {
public:
    // Must list the kinds in the same order as the alternatives of Storage, because kind() casts
    // the variant index directly.
    enum class Kind { Null, Integer, Float, Text, Boolean, DateTime };

    FieldValue() = default;
    static FieldValue Integer(std::int64_t v) { return FieldValue(Storage(std::in_place_index<1>, v)); }
    static FieldValue Float(double v) { return FieldValue(Storage(std::in_place_index<2>, v)); }
    static FieldValue Text(std::string v) {
        return FieldValue(Storage(std::in_place_index<3>, std::move(v)));
    }
    static FieldValue Boolean(bool v) { return FieldValue(Storage(std::in_place_index<4>, v)); }
    static FieldValue Date(orvalis::DateTime v) { return FieldValue(Storage(std::in_place_index<5>, v)); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }

    // Each accessor requires the matching kind.
    std::int64_t integer() const { return std::get<1>(storage_); }
    // std::get throws std::bad_variant_access when the kind differs, for example floating() on an
    // Integer.
    double floating() const { return std::get<2>(storage_); }
    const std::string& text() const { return std::get<3>(storage_); }
    bool boolean() const { return std::get<4>(storage_); }
    orvalis::DateTime dateTime() const { return std::get<5>(storage_); }

    // Equal only when both kind and payload match, so Integer(1) differs from Float(1.0), and two
    // Nulls are equal.
    friend bool operator==(const FieldValue&, const FieldValue&) = default;

private:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, bool, orvalis::DateTime>;
    explicit FieldValue(Storage s) : storage_(std::move(s)) {}
    Storage storage_;
};

} // namespace orvalis
