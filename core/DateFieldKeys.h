#pragma once

#include "core/DateTime.h"

#include <optional>
#include <string_view>

namespace orvalis {

// The keys every date field answers, so a date is changed without the mouse or the calendar.
enum class DateFieldKey {
    NextDay,       // +
    PreviousDay,   // -
    NextMonth,     // PgDn
    PreviousMonth, // PgUp
    Today,         // T (hoje)
};

// The date after the key; a month on keeps the day, or the month's last day when it has fewer.
DateTime ApplyDateFieldKey(DateTime current, DateFieldKey key, DateTime today);

// Digits typed one after another over the field's dd/mm/yyyy, from the left, the rest of the current
// date kept: "1" over 04/03/2026 reads 14/03/2026, "1503" 15/03/2026, "15032027" 15/03/2027. Nothing
// while the text makes no date ("3" over 04/03/2026 reads day 34 until the second digit comes), and
// for more than eight digits.
std::optional<DateTime> DateFromTypedDigits(DateTime current, std::string_view digits);

} // namespace orvalis
