/*
 * Checks the calendar arithmetic behind DateTime, whose days value counts whole days from
 * 30/12/1899 and stores the time of day as a fraction. The tests encode parts to a day number and
 * decode it back. They check that dates and times that do not exist are rejected both by the Try
 * form, which returns false and leaves its output untouched, and by the throwing form, which
 * raises ConversionError. Further tests cover week days, month arithmetic, the Portuguese format
 * tokens, the fixed text forms, the parsers and the clock. The PrintTo overloads from Printers.h
 * make a failed comparison of two DateTime values show the number and the formatted text.
 */
#include "core/DateTime.h"

#include "Printers.h"
#include "core/ConversionError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

// A hex escape swallows every hex digit after it, hence the split literals.
// clang-format off
const std::string kTercaFeira = "ter\xE7" "a-feira";
const std::string kSabado = "s\xE1" "bado";
const std::string kSab = "s\xE1" "b";
// clang-format on

std::string Label(const DateParts& d) {
    // Writes the parts day first, without zero padding, to label each case in SCOPED_TRACE.
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
}

TEST(Calendar, KnowsLeapYearsAndMonthLengths) {
    // The leap years here are the multiples of 4, except multiples of 100 that are not multiples
    // of 400. So 1900 and 1700 are not leap years, while 1600 and 2000 are.
    for (const int year : {4, 400, 1600, 2000, 2024})
        EXPECT_TRUE(IsLeapYear(year)) << year;
    for (const int year : {1, 100, 1700, 1800, 1900, 2023, 2100})
        EXPECT_FALSE(IsLeapYear(year)) << year;
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    // Months outside 1..12 give 0 rather than failing.
    EXPECT_EQ(DaysInMonth(2023, 0), 0);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST(EncodeDate, CountsDaysFrom30December1899) {
    struct Case {
        DateParts date;
        double days;
    };
    // Worked example for 1/3/1900: 30/12/1899 is 0, 31/12 is 1 and 1/1/1900 is 2. January's 31
    // days bring 1/2 to 33, and the 28 days of a non-leap February bring 1/3 to 61. The first and
    // last cases mark the supported range, 1/1/1 to 31/12/9999.
    const std::vector<Case> cases = {
        {{1899, 12, 30}, 0},  {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},        {{1900, 3, 1}, 61},
        {{1899, 12, 29}, -1}, {{1899, 1, 1}, -363},      {{2024, 3, 5}, 45356},    {{2000, 2, 29}, 36585},
        {{1, 1, 1}, -693593}, {{9999, 12, 31}, 2958465}, {{1600, 2, 29}, -109512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Label(c.date));
        // Each case checks both directions: the parts encode to the number, and the number decodes
        // to the parts.
        EXPECT_EQ(EncodeDate(c.date.year, c.date.month, c.date.day), DateTime(c.days));
        const DateParts decoded = DecodeDate(DateTime(c.days));
        EXPECT_EQ(decoded.year, c.date.year);
        EXPECT_EQ(decoded.month, c.date.month);
        EXPECT_EQ(decoded.day, c.date.day);
    }
}

TEST(EncodeDate, RejectsDatesThatDoNotExist) {
    // The cases cover years outside 1..9999, months outside 1..12, day 0, and days past the
    // month's length, including 29/2 in a non-leap year.
    const std::vector<DateParts> cases = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                                          {0, 1, 1},     {10000, 1, 1}, {2024, 4, 31}, {2024, 1, 0},
                                          {-5, 1, 1},    {2024, 1, 32}};
    for (const DateParts& d : cases) {
        SCOPED_TRACE(Label(d));
        // out starts at 123 so that the next check can see a failed TryEncodeDate leave it
        // unchanged.
        DateTime out(123);
        EXPECT_FALSE(TryEncodeDate(d.year, d.month, d.day, out));
        EXPECT_EQ(out, DateTime(123));
        EXPECT_THROW(EncodeDate(d.year, d.month, d.day), ConversionError);
    }
}

// Walks every day of years 1 to 9999: each decodes to the calendar successor of the day before,
// and encodes back to its own number.
TEST(EncodeDate, RoundTripsEveryDayOfTheCalendar) {
    DateParts expected{1, 1, 1};
    // The bounds are the first and last encodable days from the cases above, so the loop visits
    // 3652059 days.
    for (int day = -693593; day <= 2958465; ++day) {
        const DateParts decoded = DecodeDate(DateTime(day));
        if (decoded.year != expected.year || decoded.month != expected.month || decoded.day != expected.day) {
            // FAIL() is fatal and returns from the test, so the first wrong decode stops the walk
            // instead of reporting every later day.
            FAIL() << "day " << day << " decodes to " << Label(decoded) << ", expected " << Label(expected);
        }
        DateTime encoded;
        ASSERT_TRUE(TryEncodeDate(decoded.year, decoded.month, decoded.day, encoded)) << day;
        ASSERT_EQ(encoded, DateTime(day));
        // expected is advanced with DaysInMonth alone, so the successor does not depend on the
        // encoder under test.
        if (++expected.day > DaysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
    }
    // The successor of 31/12/9999 is 1/1/10000, which shows that the walk reached the last day.
    EXPECT_EQ(expected.year, 10000);
}

TEST(EncodeTime, DecodesBackExactlyForEveryMinuteAndSampledMilliseconds) {
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            // Seconds and milliseconds are sampled at their ends and at a middle value instead of
            // being walked in full.
            for (const int second : {0, 1, 29, 59}) {
                for (const int ms : {0, 1, 500, 999}) {
                    const TimeParts t = DecodeTime(EncodeTime(hour, minute, second, ms));
                    ASSERT_EQ(t.hour, hour);
                    ASSERT_EQ(t.minute, minute);
                    ASSERT_EQ(t.second, second);
                    ASSERT_EQ(t.millisecond, ms);
                }
            }
        }
    }
}

TEST(EncodeTime, RejectsImpossibleTimes) {
    // Each field fails one past its upper bound, and also at -1.
    const std::vector<TimeParts> cases = {{24, 0, 0, 0}, {23, 60, 0, 0}, {23, 59, 60, 0}, {0, 0, 0, 1000},
                                          {-1, 0, 0, 0}, {0, -1, 0, 0},  {0, 0, -1, 0},   {0, 0, 0, -1}};
    for (const TimeParts& t : cases) {
        SCOPED_TRACE(std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
                     std::to_string(t.second) + "." + std::to_string(t.millisecond));
        DateTime out;
        EXPECT_FALSE(TryEncodeTime(t.hour, t.minute, t.second, t.millisecond, out));
        EXPECT_THROW(EncodeTime(t.hour, t.minute, t.second, t.millisecond), ConversionError);
    }
}

TEST(DateTimeValue, CountsTheTimeForwardFromMidnightAlsoBeforeDayZero) {
    const DateTime value = CombineDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0));
    // Day -1 plus six hours is stored as -1.25, not -0.75. For negative days the fraction moves
    // away from zero, yet TimeFraction still reports 0.25 and DatePart reports -1.
    EXPECT_EQ(value, DateTime(-1.25));
    EXPECT_EQ(DatePart(value), DateTime(-1));
    EXPECT_DOUBLE_EQ(TimeFraction(value), 0.25);
    EXPECT_EQ(FormatDateTimeText(value), "29/12/1899 06:00:00");
    EXPECT_EQ(FormatDateTimeText(DateTime(45356.75)), "05/03/2024 18:00:00");
    // CombineDateTime keeps only the whole day of its first argument, so the .9 of 45356.9 is
    // dropped before 08:30 is added.
    EXPECT_EQ(CombineDateTime(DateTime(45356.9), EncodeTime(8, 30, 0)),
              DateTime(45356 + EncodeTime(8, 30, 0).days));
}

TEST(DateTimeValue, RoundsTheTimeToTheMillisecondAndCarriesMidnightIntoTheDay) {
    // 0.9999999999 of a day is about 86399999.99 ms. That rounds to a full day and carries, so day
    // 1 becomes day 2, which is 01/01/1900 at midnight.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", DateTime(1.9999999999)), "01/01/1900 00:00:00.000");
    // The same carry moves day -2 forward to day -1, 29/12/1899, because time counts forward from
    // midnight even on negative days.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", DateTime(-2.9999999999)), "29/12/1899 00:00:00.000");
    // DayOfWeek uses the carried day: day 2 is a Monday.
    EXPECT_EQ(DayOfWeek(DateTime(1.9999999999)), 2);
    // 30600 s is 08:30:00, and the extra 0.4 ms rounds away rather than showing as a millisecond.
    const TimeParts t = DecodeTime(DateTime(45356.0 + 30600.0004 / 86400.0));
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.millisecond, 0);
}

TEST(DayOfWeek, CountsFromSundayAsOne) {
    EXPECT_EQ(DayOfWeek(DateTime(0)), 7);            // Saturday 30/12/1899
    EXPECT_EQ(DayOfWeek(DateTime(1)), 1);            // Sunday
    // -1.5 lies in day -1, so its fraction does not pull it back to day -2.
    EXPECT_EQ(DayOfWeek(DateTime(-1.5)), 6);         // Friday 29/12/1899
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);    // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(1822, 9, 7)), 7); // Saturday
}

TEST(AddMonths, CutsTheDayToTheTargetMonthAndKeepsTheTime) {
    const DateTime time = EncodeTime(8, 30, 0);
    const auto at = [&](int y, int m, int d) { return CombineDateTime(EncodeDate(y, m, d), time); };
    // 2024 is a leap year, so 31/1 cuts to 29/2. Going back from 31/3 lands on the same day.
    EXPECT_EQ(AddMonths(at(2024, 1, 31), 1), at(2024, 2, 29));
    EXPECT_EQ(AddMonths(at(2024, 3, 31), -1), at(2024, 2, 29));
    EXPECT_EQ(AddMonths(at(2023, 12, 15), 1), at(2024, 1, 15));
    // -13 months crosses a year boundary backwards: January 2024 becomes December 2022.
    EXPECT_EQ(AddMonths(at(2024, 1, 15), -13), at(2022, 12, 15));
    EXPECT_EQ(AddMonths(at(1899, 11, 30), 2), at(1900, 1, 30));
    EXPECT_EQ(AddMonths(at(2024, 5, 31), 0), at(2024, 5, 31));
    // Results outside years 1..9999 raise ConversionError, like EncodeDate.
    EXPECT_THROW(AddMonths(at(9999, 12, 31), 1), ConversionError);
    EXPECT_THROW(AddMonths(at(1, 1, 1), -1), ConversionError);
}

TEST(FormatDateTime, WritesEveryTokenAndQuotedLiterals) {
    const DateTime value = CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(8, 7, 6, 45));
    struct Case {
        std::string format;
        std::string expected;
    };
    // Tokens match in any case, and single letters print without padding. Text in double or single
    // quotes is copied without its quotes, and an unclosed quote runs to the end. Characters that
    // form no token, such as brackets, pass through.
    const std::vector<Case> cases = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"DD/MM/YYYY", "05/03/2024"},
        {"ddd dddd", "ter " + kTercaFeira},
        {"mmm mmmm", "mar mar\xE7o"},
        {"hh:nn:ss.zzz", "08:07:06.045"},
        {"h:n:s.z", "8:7:6.45"},
        {"yyyymmdd", "20240305"},
        {"\"dd\" 'mm' dd", "dd mm 05"},
        {"dd 'open", "05 open"},
        {"[dd]", "[05]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, value), c.expected);
    }
    // yyyy pads year 15 to four digits, while yy gives its last two.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy yy", EncodeDate(15, 2, 1)), "01/02/0015 15");
}

TEST(FormatDateTime, NamesEveryWeekdayAndMonthInPortuguese) {
    // 01/01/2023 was a Sunday.
    const std::vector<std::string> weekdays = {"domingo",      "segunda-feira", kTercaFeira, "quarta-feira",
                                               "quinta-feira", "sexta-feira",   kSabado};
    const std::vector<std::string> shortWeekdays = {"dom", "seg", "ter", "qua", "qui", "sex", kSab};
    for (int i = 0; i < 7; ++i) {
        // Day 1 + i is i days after that Sunday, so it lines up with index i of the Sunday-first
        // lists.
        const DateTime day = EncodeDate(2023, 1, 1 + i);
        EXPECT_EQ(FormatDateTime("dddd", day), weekdays[static_cast<std::size_t>(i)]);
        EXPECT_EQ(FormatDateTime("ddd", day), shortWeekdays[static_cast<std::size_t>(i)]);
    }
    const std::vector<std::string> months = {"janeiro",  "fevereiro", "mar\xE7o", "abril",
                                             "maio",     "junho",     "julho",    "agosto",
                                             "setembro", "outubro",   "novembro", "dezembro"};
    const std::vector<std::string> shortMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                  "jul", "ago", "set", "out", "nov", "dez"};
    for (int m = 1; m <= 12; ++m) {
        const DateTime day = EncodeDate(2023, m, 10);
        EXPECT_EQ(FormatDateTime("mmmm", day), months[static_cast<std::size_t>(m - 1)]);
        EXPECT_EQ(FormatDateTime("mmm", day), shortMonths[static_cast<std::size_t>(m - 1)]);
    }
}

TEST(FixedForms, WriteTheProgramsDateAndTimeTexts) {
    const DateTime value = CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(8, 30, 15));
    EXPECT_EQ(FormatDate(value), "05/03/2024");
    EXPECT_EQ(FormatTime(value), "08:30:15");
    EXPECT_EQ(FormatShortTime(value), "08:30");
    EXPECT_EQ(FormatDateTimeText(value), "05/03/2024 08:30:15");
    EXPECT_EQ(FormatYmd(value), "20240305");
    EXPECT_EQ(FormatIsoDate(value), "2024-03-05");
    // The long form puts a space before the comma that follows the weekday name.
    EXPECT_EQ(FormatLongDate(value), kTercaFeira + " , 05 de mar\xE7o de 2024");
    EXPECT_EQ(FormatLongDate(EncodeDate(1899, 12, 30)), kSabado + " , 30 de dezembro de 1899");
}

TEST(ParseDate, ReadsOnlyDayMonthAndAFourDigitYear) {
    EXPECT_EQ(ParseDate("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseDate("  5/3/2024 "), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseDate("29/12/1899"), DateTime(-1));
    // A two-digit year, other separators, a trailing character, a field that is too long or empty,
    // a space inside the text and a date that does not exist all fail. Blanks around the whole
    // text are accepted.
    for (const std::string text : {"", "5/3/24", "31/02/2020", "05-03-2024", "05/03/2024x", "005/03/2024",
                                   "05/03/20245", "/03/2024", "05/03/ 2024"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(ParseDate(text), ConversionError);
    }
}

TEST(ParseTime, ReadsHourMinuteAndAnOptionalSecond) {
    EXPECT_EQ(ParseTime("8:30"), EncodeTime(8, 30, 0));
    EXPECT_EQ(ParseTime(" 08:30:15 "), EncodeTime(8, 30, 15));
    EXPECT_EQ(ParseTime("23:59:59"), EncodeTime(23, 59, 59));
    // The seconds are optional, but once their colon is written the digits must follow. Only ':'
    // separates the fields, and hour 24, minute 60 and second 60 fail.
    for (const std::string text :
         {"", "8", "8:30:", "24:00", "8:60", "8:30:60", "0830", "8:30:15:1", "8.30"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(ParseTime(text), ConversionError);
    }
}

TEST(ParseDateTimeText, ReadsADateWithAnOptionalTime) {
    EXPECT_EQ(ParseDateTimeText("05/03/2024 08:30:15"),
              CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(8, 30, 15)));
    EXPECT_EQ(ParseDateTimeText("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseDateTimeText("29/12/1899 06:00"), DateTime(-1.25));
    // The date must come first, and a time after it is checked like ParseTime, so 25:00 fails.
    for (const std::string text : {"", "05/03/2024 x", "08:30 05/03/2024", "05/03/2024 25:00"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(ParseDateTimeText(text), ConversionError);
    }
}

TEST(Clock, TodayIsTheWholeDayOfNow) {
    const DateTime today = Today();
    const DateTime now = Now();
    // Today carries no time fraction.
    EXPECT_EQ(TimeFraction(today), 0.0);
    EXPECT_GE(now.days, today.days);
    EXPECT_LT(now.days, today.days + 1.001); // may cross midnight between the two calls
    // This lower bound fails for a clock that returns zero or a day far in the past.
    EXPECT_GT(today.days, EncodeDate(2020, 1, 1).days);
}

} // namespace
} // namespace orvalis
