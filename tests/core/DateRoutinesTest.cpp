/*
 * Checks the routines that turn text, integer parts and second counts into dates and times and
 * back again. Day zero, DateTime(0), is 30/12/1899. For a date that does not exist, some routines
 * give day zero, some give null or 0, and some throw ConversionError, and each test pins down
 * which. The small helpers build FieldValue dates, times, texts and integers so that the case
 * tables stay short.
 */
#include "core/DateRoutines.h"

#include "Printers.h"
#include "core/ConversionError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

FieldValue DateValue(int year, int month, int day) {
    return FieldValue::Date(EncodeDate(year, month, day));
}
FieldValue TimeValue(int hour, int minute, int second) {
    return FieldValue::Date(EncodeTime(hour, minute, second));
}
FieldValue Text(const char* text) {
    return FieldValue::Text(text);
}
FieldValue Int(int value) {
    return FieldValue::Integer(value);
}
// A default-constructed FieldValue serves as the null value.
const FieldValue kNull;
const FieldValue kDayZero = FieldValue::Date(DateTime(0));

TEST(NormalizeDate, WidensFieldsAndGivesDayZeroForADateThatDoesNotExist) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A two-digit year is padded rather than widened to a century, so 1/2/15 becomes year 0015.
    // Leading spaces, leading zeros and a fourth field are all accepted, while a year past 9999
    // gives day zero.
    const std::vector<Case> cases = {
        {"5/3/2024", "05/03/2024"},    {"05/03/2024", "05/03/2024"}, {"1/2/15", "01/02/0015"},
        {"29/2/2024", "29/02/2024"},   {"31/2/2020", "30/12/1899"},  {"29/2/2023", "30/12/1899"},
        {"0/1/2020", "30/12/1899"},    {"1/13/2020", "30/12/1899"},  {"1/1/0", "30/12/1899"},
        {" 5/ 3/ 2024", "05/03/2024"}, {"5/3/2024/9", "05/03/2024"}, {"005/0003/02024", "05/03/2024"},
        {"31/12/9999", "31/12/9999"},  {"1/1/10000", "30/12/1899"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(NormalizeDate(c.text), c.expected);
    }
}

TEST(NormalizeDate, FailsOnAMissingOrNonIntegerField) {
    // Leading spaces pass the normalizer but a trailing one does not, so "5/3/2024 " throws.
    for (const std::string text : {"5/3", "", "a/3/2024", "5/3/20x4", "5//2024", "5-3-2024", "5/3/2024 "}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(NormalizeDate(text), ConversionError);
    }
}

TEST(YmdToDmyAndBack, MoveCharacterStretchesWithoutChecking) {
    EXPECT_EQ(YmdToDmy("20240305"), "05032024");
    EXPECT_EQ(YmdToDmy("2024"), "2024");
    EXPECT_EQ(YmdToDmy(""), "");
    // The results fit the slashes being dropped first: "5/3/2024" becomes "532024", so the year is
    // "24", the month "20" and the day "53", giving "242053".
    EXPECT_EQ(DmyToYmd("05/03/2024"), "20240305");
    EXPECT_EQ(DmyToYmd("05032024"), "20240305");
    // Day and month need two digits: the stretches are taken by position.
    EXPECT_EQ(DmyToYmd("5/3/2024"), "242053");
}

TEST(DmyToDate, ReadsTwoDigitDayAndMonthAndAFourDigitYear) {
    EXPECT_EQ(DmyToDate("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(DmyToDate("05032024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(DmyToDate("29/02/2024"), EncodeDate(2024, 2, 29));
    // A date before day zero, such as 1850, is still read.
    EXPECT_EQ(DmyToDate("30/12/1899"), DateTime(0));
    EXPECT_EQ(DmyToDate("01/01/1850"), EncodeDate(1850, 1, 1));
    // Unlike NormalizeDate, this rejects a one-digit day.
    for (const std::string text :
         {"", "31/02/2020", "5/3/2024", "00/01/2020", "01/13/2020", "0503", "aa/bb/cccc"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(DmyToDate(text), ConversionError);
    }
}

TEST(DateFromParts, BuildsTheDateFromIntegersOrTexts) {
    struct Case {
        const char* label;
        FieldValue day, month, year;
        FieldValue expected;
    };
    // Integer parts keep the year as given, while text parts widen a two-digit year into the 1900s
    // ("15" and "0099" give 1915 and 1999, "0100" stays 100). Mixed kinds, floats, one null or a
    // value past 32 bits give day zero; all nulls give null.
    const std::vector<Case> cases = {
        {"all null", kNull, kNull, kNull, kNull},
        {"integers", Int(5), Int(3), Int(2024), DateValue(2024, 3, 5)},
        {"impossible integers", Int(31), Int(2), Int(2020), kDayZero},
        {"integer year 15 stays 15", Int(1), Int(2), Int(15), DateValue(15, 2, 1)},
        {"null among integers counts 0", kNull, Int(3), Int(2024), kDayZero},
        {"beyond 32 bits", FieldValue::Integer(4294967301), Int(3), Int(2024), kDayZero},
        {"texts", Text("05"), Text("03"), Text("2024"), DateValue(2024, 3, 5)},
        {"two-digit year text", Text("05"), Text("03"), Text("15"), DateValue(1915, 3, 5)},
        {"year text 0099", Text("05"), Text("03"), Text("0099"), DateValue(1999, 3, 5)},
        {"year text 100 stays", Text("05"), Text("03"), Text("0100"), DateValue(100, 3, 5)},
        {"mixed kinds", Int(5), Text("03"), Int(2024), kDayZero},
        {"floats", FieldValue::Float(5), FieldValue::Float(3), FieldValue::Float(2024), kDayZero},
        {"text with a null", Text("05"), Text("03"), kNull, kDayZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DateFromParts(c.day, c.month, c.year), c.expected);
    }
}

TEST(DateFromParts, FailsForTextsOfADateThatDoesNotExist) {
    EXPECT_THROW(DateFromParts(Text("31"), Text("02"), Text("2020")), ConversionError);
    // The texts are joined before reading, so a one-digit day shifts every stretch.
    EXPECT_THROW(DateFromParts(Text("5"), Text("3"), Text("15")), ConversionError);
    // Three empty texts join into empty text, which cannot be read as a date.
    EXPECT_THROW(DateFromParts(Text(""), Text(""), Text("")), ConversionError);
}

TEST(YmdToDateOrNull, GivesNullForAnyTextThatIsNoValidDate) {
    struct Case {
        std::string ymd;
        FieldValue expected;
    };
    // The year text "0015" widens to 1915, just as in DateFromParts.
    const std::vector<Case> cases = {
        {"20240305", DateValue(2024, 3, 5)},
        {"19000101", DateValue(1900, 1, 1)},
        {"00150305", DateValue(1915, 3, 5)},
        {"", kNull},
        {"20241332", kNull},
        {"20230229", kNull},
        {"2024030", kNull},
        {"2024", kNull},
        {"abcdefgh", kNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.ymd + "'");
        EXPECT_EQ(YmdToDateOrNull(c.ymd), c.expected);
    }
}

TEST(YmdToDayNumber, GivesWholeDaysAndZeroForNoDateOrADateBeforeDayZero) {
    struct Case {
        std::string ymd;
        double expected;
    };
    // 31/12/1899 is day 1, so 01/01/1900 is day 2; dates before day zero, and text that is no
    // date, both give 0.
    const std::vector<Case> cases = {
        {"20240305", 45356}, {"19000101", 2}, {"18991230", 0}, {"18991229", 0},
        {"00010101", 0},     {"", 0},         {"20241332", 0}, {"2024", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.ymd + "'");
        EXPECT_EQ(YmdToDayNumber(c.ymd), DateTime(c.expected));
    }
}

TEST(TimeTextToTime, ReadsHourMinuteAndSecondByPosition) {
    struct Case {
        std::string text;
        FieldValue expected;
    };
    // The fields are read by position, so "083015" and "08:30:15" give the same time, and empty
    // text gives midnight.
    const std::vector<Case> cases = {
        {"08:30", TimeValue(8, 30, 0)},   {"08:30:15", TimeValue(8, 30, 15)},
        {"083015", TimeValue(8, 30, 15)}, {"23:59:59", TimeValue(23, 59, 59)},
        {"", TimeValue(0, 0, 0)},         {"0:0:0", TimeValue(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(TimeTextToTime(FieldValue::Text(c.text)), c.expected);
    }
}

TEST(TimeTextToTime, FailsOnAnImpossibleTime) {
    // "8:30" loses its colon and reads as hour 83.
    for (const std::string text : {"8:30", "24:00", "23:60", "23:59:60", "99:99:99"}) {
        SCOPED_TRACE("'" + text + "'");
        EXPECT_THROW(TimeTextToTime(FieldValue::Text(text)), ConversionError);
    }
}

// Null, integer, date and boolean values all come back equal to what went in.
TEST(TimeTextToTime, ReturnsAValueThatIsNoTextUnchanged) {
    for (const FieldValue& value :
         {kNull, Int(830), FieldValue::Date(DateTime(45356.5)), FieldValue::Boolean(true)}) {
        EXPECT_EQ(TimeTextToTime(value), value);
    }
}

TEST(LastDayOfMonth, KeepsTheYearAndTheTimeOfDay) {
    struct Case {
        DateParts date;
        DateParts expected;
    };
    const std::vector<Case> cases = {
        {{2024, 1, 31}, {2024, 1, 31}},   {{2024, 2, 15}, {2024, 2, 29}}, {{2023, 2, 15}, {2023, 2, 28}},
        {{2023, 12, 15}, {2023, 12, 31}}, {{2024, 4, 1}, {2024, 4, 30}},  {{1899, 11, 15}, {1899, 11, 30}},
        {{1899, 12, 1}, {1899, 12, 31}},  {{1900, 2, 10}, {1900, 2, 28}}, {{9999, 12, 15}, {9999, 12, 31}},
    };
    // The given dates carry 08:30, and the result must keep that same time of day.
    const DateTime time = EncodeTime(8, 30, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.day) + "/" + std::to_string(c.date.month) + "/" +
                     std::to_string(c.date.year));
        const DateTime given = CombineDateTime(EncodeDate(c.date.year, c.date.month, c.date.day), time);
        EXPECT_EQ(LastDayOfMonth(given),
                  CombineDateTime(EncodeDate(c.expected.year, c.expected.month, c.expected.day), time));
    }
}

TEST(TimeToSeconds, AddsUpFieldsOfAnyWidthCountingBadOnesAsZero) {
    struct Case {
        std::string text;
        int expected;
    };
    // Fields are hours, minutes and seconds with no upper limit, and anything past the third is
    // ignored: "1:2:3" is 3600 + 120 + 3 = 3723, and "0:90" is 90 minutes, or 5400.
    const std::vector<Case> cases = {
        {"01:30", 5400},
        {"1:2:3", 3723},
        {"", 0},
        {"ab:10", 600},
        {"0:0:75", 75},
        {"0:90", 5400},
        {"1:2:3:4", 3723},
        {" 1: 2", 3720},
        {"100", 360000},
        {"::5", 5},
        {"1:x:5", 3605},
        // Each field wraps as an unsigned 16-bit number.
        {"-1", 65535 * 3600},
        {"65536", 0},
        {"0:65537", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(TimeToSeconds(c.text), c.expected);
    }
}

TEST(SecondsToTime, PadsHoursToTwoOrFourDigitsAndTruncatesTowardZero) {
    struct Case {
        std::int64_t seconds;
        std::string expected;
    };
    // Hours get at least two digits, and four once past 99 (360000 s is 100 h, "0100"). Each part
    // is truncated toward zero on its own: -90 s gives 0 h, -1 min and -30 s, so "00:-1:-30".
    const std::vector<Case> cases = {
        {3723, "01:02:03"},        {0, "00:00:00"},
        {359999, "99:59:59"},      {360000, "0100:00:00"},
        {-90, "00:-1:-30"},        {-7200, "-2:00:00"},
        {-3661, "-1:-1:-1"},       {59, "00:00:59"},
        {36000000, "10000:00:00"}, {3600000000, "1000000:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds));
        EXPECT_EQ(SecondsToTime(c.seconds), c.expected);
    }
}

} // namespace
} // namespace orvalis
