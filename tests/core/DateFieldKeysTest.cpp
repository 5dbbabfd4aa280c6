/*
 * Checks two date-field helpers: ApplyDateFieldKey moves a date by a day or a month or sets it to
 * today, and DateFromTypedDigits fills day, month and year from typed digits on top of a current
 * date.
 */
#include "core/DateFieldKeys.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

TEST(DateFieldKeys, KeysMoveByDayMonthOrToToday) {
    struct Case {
        DateTime from;
        DateFieldKey key;
        DateTime expected;
    };
    const DateTime today = EncodeDate(2026, 3, 4);
    for (const Case& c : {
             // Month steps clamp to the last day: 31 January 2026 goes to 28 February, and 31
             // March 2024 goes back to 29 February. The current moment passed in carries half a
             // day, yet the Today case must give the bare date.
             Case{EncodeDate(2026, 2, 28), DateFieldKey::NextDay, EncodeDate(2026, 3, 1)},
             Case{EncodeDate(2026, 1, 1), DateFieldKey::PreviousDay, EncodeDate(2025, 12, 31)},
             Case{EncodeDate(2026, 1, 31), DateFieldKey::NextMonth, EncodeDate(2026, 2, 28)},
             Case{EncodeDate(2024, 3, 31), DateFieldKey::PreviousMonth, EncodeDate(2024, 2, 29)},
             Case{EncodeDate(2026, 12, 15), DateFieldKey::NextMonth, EncodeDate(2027, 1, 15)},
             Case{EncodeDate(1999, 7, 9), DateFieldKey::Today, today},
             // A date field holding a time of day still moves by whole days.
             Case{DateTime(EncodeDate(2026, 3, 4).days + 0.75), DateFieldKey::NextDay,
                  EncodeDate(2026, 3, 5)},
         })
        EXPECT_EQ(ApplyDateFieldKey(c.from, c.key, DateTime(today.days + 0.5)).days, c.expected.days)
            << FormatDateTime("dd/mm/yyyy", c.from) << " key " << static_cast<int>(c.key);
}

TEST(DateFieldKeys, TypedDigitsFillDayMonthYearFromTheLeft) {
    const DateTime current = EncodeDate(2026, 3, 4);
    struct Case {
        const char* digits;
        const char* expected; // "" for no date
    };
    // Digits fill ddmmyyyy from the left and the remaining places come from the current date
    // 04/03/2026: "1" keeps the day's 4 and gives 14, "3" gives day 34 and so no date, and
    // "150320" gives year 20 followed by 26, that is 2026.
    for (const Case& c :
         {Case{"1", "14/03/2026"}, Case{"15", "15/03/2026"}, Case{"1503", "15/03/2026"},
          Case{"150320", "15/03/2026"}, Case{"15032027", "15/03/2027"}, Case{"3", ""},
          Case{"31", "31/03/2026"}, Case{"3102", ""}, Case{"29022028", "29/02/2028"}, Case{"29022027", ""},
          Case{"00", ""}, Case{"150320270", ""}, Case{"1a", ""}, Case{"", ""}}) {
        const std::optional<DateTime> date = DateFromTypedDigits(current, c.digits);
        EXPECT_EQ(date ? FormatDateTime("dd/mm/yyyy", *date) : std::string(), c.expected) << c.digits;
    }
}

} // namespace
} // namespace orvalis
