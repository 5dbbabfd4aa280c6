/*
 * Turns date-field keystrokes and typed digits into new dates, using the date helpers from
 * core/DateTime.
 */
#include "core/DateFieldKeys.h"

#include <string>

namespace orvalis {

DateTime ApplyDateFieldKey(DateTime current, DateFieldKey key, DateTime today) {
    // Every case is built from DatePart of its input, not from `current` itself.
    const DateTime day = DatePart(current);
    switch (key) {
    case DateFieldKey::NextDay:
        return DateTime(day.days + 1);
    case DateFieldKey::PreviousDay:
        return DateTime(day.days - 1);
    case DateFieldKey::NextMonth:
        return AddMonths(day, 1);
    case DateFieldKey::PreviousMonth:
        return AddMonths(day, -1);
    case DateFieldKey::Today:
        return DatePart(today);
    }
    // This is reached only for a value outside the enumerators; the date part then comes back as
    // it was.
    return day;
}

std::optional<DateTime> DateFromTypedDigits(DateTime current, std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    // The current date becomes eight digits, which the typed ones overwrite from the left. For
    // example, "1503" over 04032026 gives 15032026.
    std::string text = FormatDateTime("ddmmyyyy", current);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
        text[i] = digits[i];
    }
    DateTime date;
    // Positions 0 to 1 hold the day, 2 to 3 the month, and 4 to 7 the year. TryEncodeDate turns
    // down combinations that are not dates, such as day 34.
    if (!TryEncodeDate(std::stoi(text.substr(4, 4)), std::stoi(text.substr(2, 2)),
                       std::stoi(text.substr(0, 2)), date))
        return std::nullopt;
    return date;
}

} // namespace orvalis
