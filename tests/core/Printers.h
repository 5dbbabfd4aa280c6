/*
 * Gives GoogleTest PrintTo overloads for DateTime, FieldValue and RichText. GoogleTest finds them
 * by argument-dependent lookup in namespace orvalis and uses them to print values when an
 * assertion fails.
 */
#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"
#include "core/RtfReader.h"

#include <ostream>
#include <string_view>

namespace orvalis {

// Readable failure messages for the core value types.
inline void PrintTo(DateTime value, std::ostream* os) {
    *os << value.days << " (" << FormatDateTimeText(value) << "." << DecodeTime(value).millisecond << ")";
}

inline void PrintTo(const FieldValue& value, std::ostream* os) {
    // The kind is printed before the value, so an integer 1 and a float 1 read differently.
    switch (value.kind()) {
    case FieldValue::Kind::Null:
        *os << "null";
        break;
    case FieldValue::Kind::Integer:
        *os << "integer " << value.integer();
        break;
    case FieldValue::Kind::Float:
        *os << "float " << value.floating();
        break;
    case FieldValue::Kind::Text:
        *os << "text '" << value.text() << "'";
        break;
    case FieldValue::Kind::Boolean:
        *os << "boolean " << value.boolean();
        break;
    case FieldValue::Kind::DateTime:
        *os << "date-time ";
        PrintTo(value.dateTime(), os);
        break;
    }
}

inline void PrintTo(const RichText& text, std::ostream* os) {
    // This array is indexed by the alignment's integer value, so its order must follow the
    // enumerators of RichAlignment.
    static constexpr std::string_view kAlignments[] = {"left", "center", "right", "justify"};
    for (const RichParagraph& paragraph : text.paragraphs) {
        *os << "\n  [" << kAlignments[static_cast<int>(paragraph.alignment)] << "]";
        for (const RichRun& run : paragraph.runs) {
            *os << " '" << run.text << "'" << (run.bold ? "b" : "") << (run.italic ? "i" : "")
                << (run.underline ? "u" : "") << " " << run.pointSize << "pt #" << int{run.color.red} << ","
                << int{run.color.green} << "," << int{run.color.blue};
        }
    }
}

} // namespace orvalis
