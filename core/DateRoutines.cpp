/*
 * Converts between the database's yyyymmdd and hh:mm:ss texts, the dd/mm/yyyy screen text, and
 * DateTime values. Texts are cut with the one-based FieldAt, SubText and LeadingIntAt helpers, and
 * dates are built through EncodeDate or TryEncodeDate. DateFromParts is the common step:
 * NormalizeDate and YmdToDateOrNull both feed it, and its text branch goes through DmyToDate.
 * Depending on the routine, a failure either throws ConversionError or turns into day 0 or null.
 */
#include "core/DateRoutines.h"

#include "core/ConversionError.h"
#include "core/Text.h"

#include <climits>

namespace orvalis {
namespace {

bool IsIntegerOrNull(const FieldValue& value) {
    return value.isNull() || value.kind() == FieldValue::Kind::Integer;
}

int IntegerOrZero(const FieldValue& value) {
    if (value.isNull()) return 0;
    // A value outside 32 bits becomes 0, which TryEncodeDate can never accept as a day, month or
    // year.
    const std::int64_t number = value.integer();
    // Beyond 32 bits no date exists; 0 keeps it impossible.
    return number < INT_MIN || number > INT_MAX ? 0 : static_cast<int>(number);
}

} // namespace

std::string NormalizeDate(std::string_view text) {
    // The fields are passed as integers, so the text branch's two-digit-year rule does not apply
    // here. For example, "4/3/26" asks for year 26, not 1926.
    const FieldValue day = FieldValue::Integer(ToInteger(FieldAt(text, 1, "/")));
    const FieldValue month = FieldValue::Integer(ToInteger(FieldAt(text, 2, "/")));
    const FieldValue year = FieldValue::Integer(ToInteger(FieldAt(text, 3, "/")));
    return FormatDate(DateFromParts(day, month, year).dateTime());
}

std::string YmdToDmy(std::string_view ymd) {
    // Worked example: "20260304" gives "04" + "03" + "2026" = "04032026".
    return std::string(SubText(ymd, 7, 2)) + std::string(SubText(ymd, 5, 2)) +
           std::string(SubText(ymd, 1, 4));
}

std::string DmyToYmd(std::string_view dmy) {
    const std::string digits = RemoveAll(dmy, "/");
    return std::string(SubText(digits, 5, 4)) + std::string(SubText(digits, 3, 2)) +
           std::string(SubText(digits, 1, 2));
}

DateTime DmyToDate(std::string_view dmy) {
    const std::string digits = RemoveAll(dmy, "/");
    return EncodeDate(LeadingIntAt(digits, 5, 4), LeadingIntAt(digits, 3, 2), LeadingIntAt(digits, 1, 2));
}

FieldValue DateFromParts(const FieldValue& day, const FieldValue& month, const FieldValue& year) {
    // Only three nulls give null. With one or two nulls, each null counts as 0 in the integer
    // branch.
    if (day.isNull() && month.isNull() && year.isNull()) return FieldValue();
    if (IsIntegerOrNull(day) && IsIntegerOrNull(month) && IsIntegerOrNull(year)) {
        DateTime date;
        if (!TryEncodeDate(IntegerOrZero(year), IntegerOrZero(month), IntegerOrZero(day), date))
            date = DateTime(0);
        return FieldValue::Date(date);
    }
    if (day.isText() && month.isText() && year.isText()) {
        std::string yearText = year.text();
        const int shortYear = LeadingInt(yearText);
        // Worked example: "05" reads as 5 and becomes "1905". A year of 0, or of 100 and above,
        // stays as typed.
        if (shortYear >= 1 && shortYear <= 99) yearText = std::to_string(shortYear + 1900);
        // The parts are joined without separators because DmyToDate cuts by position. Day and
        // month must therefore each be two characters.
        return FieldValue::Date(DmyToDate(day.text() + month.text() + yearText));
    }
    return FieldValue::Date(DateTime(0));
}

FieldValue YmdToDateOrNull(std::string_view ymd) {
    try {
        return DateFromParts(FieldValue::Text(std::string(SubText(ymd, 7, 2))),
                             FieldValue::Text(std::string(SubText(ymd, 5, 2))),
                             FieldValue::Text(std::string(SubText(ymd, 1, 4))));
    } catch (const ConversionError&) {
        return FieldValue();
    }
}

DateTime YmdToDayNumber(std::string_view ymd) {
    try {
        const DateTime date = DatePart(DmyToDate(YmdToDmy(ymd)));
        // Negative day numbers, for dates before day 0, become 0 just like a failed conversion.
        return date.days < 0 ? DateTime(0) : date;
    } catch (const ConversionError&) {
        return DateTime(0);
    }
}

FieldValue TimeTextToTime(const FieldValue& value) {
    if (!value.isText()) return value;
    // Worked example: "14:30:05" becomes "143005", and its digits are read in pairs from positions
    // 1, 3 and 5.
    const std::string digits = RemoveAll(value.text(), ":");
    return FieldValue::Date(
        EncodeTime(LeadingIntAt(digits, 1, 2), LeadingIntAt(digits, 3, 2), LeadingIntAt(digits, 5, 2), 0));
}

DateTime LastDayOfMonth(DateTime value) {
    // A month on, cut to that month's length, then back day by day to the value's own month: that
    // always lands on the month's last day, so go there directly and keep the time of day.
    const DateParts date = DecodeDate(value);
    const TimeParts time = DecodeTime(value);
    return CombineDateTime(EncodeDate(date.year, date.month, DaysInMonth(date.year, date.month)),
                           EncodeTime(time.hour, time.minute, time.second, time.millisecond));
}

int TimeToSeconds(std::string_view text) {
    // Each field is held as an unsigned 16-bit number, so a negative or larger field wraps around.
    const auto field = [text](int n) { return static_cast<std::uint16_t>(IntOrZero(FieldAt(text, n, ":"))); };
    // Worked example: "1:90:0" gives 3600 + 5400 = 8100, and a field of "-1" wraps to 65535. The
    // largest possible sum, 65535 × 3661 = 239923635, still fits in an int.
    return field(1) * 3600 + field(2) * 60 + field(3);
}

std::string SecondsToTime(std::int64_t seconds) {
    // Worked example: 3661 gives 1, 1 and 1, which becomes "01:01:01". 360000 gives 100 hours,
    // which is padded to four digits as "0100:00:00".
    const std::int64_t hours = seconds / 3600;
    const std::int64_t rest = seconds % 3600;
    return PadText(std::to_string(hours), hours <= 99 ? 2 : 4, '0', false) + ":" +
           PadText(std::to_string(rest / 60), 2, '0', false) + ":" +
           PadText(std::to_string(rest % 60), 2, '0', false);
}

} // namespace orvalis
