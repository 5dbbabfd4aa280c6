#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

// Conversions between the office database's date and time texts (yyyymmdd, hh:mm:ss), the screens'
// dd/mm/yyyy and date-time values. Callers rely on their exact behaviour at the edges.

// d/m/y with fields of any width -> "dd/mm/yyyy"; a date that does not exist gives "30/12/1899".
// Throws ConversionError for an empty or non-integer field.
std::string NormalizeDate(std::string_view text);
// yyyymmdd -> ddmmyyyy, without any check.
std::string YmdToDmy(std::string_view ymd);
// dd/mm/yyyy or ddmmyyyy -> yyyymmdd; day and month need two digits.
std::string DmyToYmd(std::string_view dmy);
// dd/mm/yyyy or ddmmyyyy; throws ConversionError when no such date exists.
DateTime DmyToDate(std::string_view dmy);
// Three nulls give null. Integers (null counting as 0) give the date, or day 0 when none exists.
// Texts give the date (a year of 1 to 99 means 19yy) or throw ConversionError. Anything else gives
// day 0.
FieldValue DateFromParts(const FieldValue& day, const FieldValue& month, const FieldValue& year);
// Null when the text is no valid date.
FieldValue YmdToDateOrNull(std::string_view ymd);
// Whole days; 0 for no valid date and for dates before 30/12/1899.
DateTime YmdToDayNumber(std::string_view ymd);
// A text hh:mm:ss or hhmmss becomes a time of day (throws ConversionError for an impossible time);
// any other value comes back unchanged.
FieldValue TimeTextToTime(const FieldValue& value);
// The last day of the value's month, with the same time of day.
DateTime LastDayOfMonth(DateTime value);

// h:m:s with fields of any width; a missing or non-integer field counts as 0, each field is taken
// modulo 65536, and minutes and seconds may pass 59.
int TimeToSeconds(std::string_view text);
// hh:mm:ss, with four hour digits from 100 hours on; divisions truncate toward zero, so negative
// durations carry their signs inside the fields.
std::string SecondsToTime(std::int64_t seconds);

} // namespace orvalis
