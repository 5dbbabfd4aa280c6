/*
 * Converts between the day-count date-time value and calendar dates, clock times, text and the
 * local clock. Most readers first pass a value through Split, which rounds it to a whole day plus
 * milliseconds into that day. The day then goes through the calendar arithmetic to year, month and
 * day, and the milliseconds go to hour, minute and second. Encoding runs the other way through
 * DayNumberOf and Join. The public Parse functions read the fixed d/m/yyyy and h:n[:s] forms with
 * small cursor readers and throw ConversionError, while FormatDateTime expands letter runs from a
 * format string.
 */
#include "core/DateTime.h"

#include "core/ConversionError.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace orvalis {
namespace {

// Split and Join scale the day fraction by this, so 0.25 of a day is 21,600,000 ms, which is
// 06:00.
constexpr std::int64_t kMsPerDay = 86'400'000;
// 01/01/1970 is day 25569 of the date-time value.
constexpr std::int64_t kUnixEpochDay = 25'569;
// Far beyond year 9999 yet small enough that the calendar arithmetic and the year stay in range.
constexpr double kDayLimit = 1e11;

// Windows-1252. A hex escape swallows every hex digit after it, hence the split literals.
// clang-format off
constexpr std::array<const char*, 7> kWeekdayNames = {
    "domingo", "segunda-feira", "ter\xE7" "a-feira", "quarta-feira", "quinta-feira", "sexta-feira", "s\xE1" "bado"};
// Indexed like kWeekdayNames by DayOfWeek minus 1, so Sunday is 0 and Saturday is 6.
constexpr std::array<const char*, 7> kWeekdayAbbreviations = {"dom", "seg", "ter", "qua", "qui", "sex", "s\xE1" "b"};
// Indexed by month minus 1, as are the abbreviations below.
constexpr std::array<const char*, 12> kMonthNames = {"janeiro", "fevereiro", "mar\xE7o", "abril", "maio", "junho",
                                                     "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
// clang-format on
constexpr std::array<const char*, 12> kMonthAbbreviations = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                             "jul", "ago", "set", "out", "nov", "dez"};

// Proleptic Gregorian calendar on day numbers (after H. Hinnant's days_from_civil / civil_from_days).
std::int64_t DayNumberOf(std::int64_t year, int month, int day) {
    // Counts years from March, so January and February belong to the previous year and the leap
    // day falls at the end of the shifted year; 01/01/1970 becomes year 1969 here.
    year -= month <= 2 ? 1 : 0;
    // Floors toward negative infinity for negative years, so each 400-year era of 146097 days
    // starts on an era boundary.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Day within the March-based year: (153*m + 2)/5 gives the days before shifted month m, so
    // January (m = 10) starts at day 306.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Trace for 01/01/1970: era 4, yearOfEra 369, dayOfEra 135080, and 4*146097 + 135080 = 719468
    // cancels the offset, leaving 25569.
    return era * 146097 + dayOfEra - 719468 + kUnixEpochDay;
}

DateParts DatePartsOf(std::int64_t dayNumber) {
    // Undoes DayNumberOf: after this shift, 0 is 1 March of year 0 in the March-based count.
    const std::int64_t z = dayNumber - kUnixEpochDay + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    DateParts parts;
    parts.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    parts.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // Gives back the year that DayNumberOf took away for January and February.
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
    return parts;
}

// A value as its calendar day and the milliseconds into that day. The time is rounded to the
// millisecond, so a fraction a hair below midnight belongs to the next day.
struct DayAndMs {
    std::int64_t day = 0;
    // Always in [0, 86,400,000) once Split has carried a full day over.
    std::int64_t ms = 0;
};

DayAndMs Split(DateTime value) {
    // A non-finite value has no day; it reads as day 0 rather than as undefined arithmetic.
    const double days = std::isfinite(value.days) ? std::clamp(value.days, -kDayLimit, kDayLimit) : 0.0;
    const double whole = std::trunc(days);
    // The fraction is taken as an absolute value, so a negative day still counts its time forward:
    // -1.25 gives day -1 and 21,600,000 ms, which is 06:00.
    DayAndMs split{static_cast<std::int64_t>(whole),
                   static_cast<std::int64_t>(std::llround(std::fabs(days - whole) * kMsPerDay))};
    // Rounding can reach a whole day: 1.9999999999 rounds to 86,400,000 ms and becomes day 2 at 0
    // ms.
    if (split.ms == kMsPerDay) {
        ++split.day;
        split.ms = 0;
    }
    return split;
}

DateTime Join(std::int64_t day, std::int64_t ms) {
    const auto whole = static_cast<double>(day);
    const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // Reverses Split: for a negative day the fraction is subtracted, so day -1 with 21,600,000 ms
    // gives -1.25.
    return DateTime(whole >= 0 ? whole + fraction : whole - fraction);
}

// Expects ms as Split gives it; 45,296,789 ms yields 12:34:56.789.
TimeParts TimePartsOf(std::int64_t ms) {
    TimeParts parts;
    parts.hour = static_cast<int>(ms / 3'600'000);
    parts.minute = static_cast<int>(ms / 60'000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.millisecond = static_cast<int>(ms % 1000);
    return parts;
}

std::string Digits(int value, std::size_t width) {
    std::string text = std::to_string(value);
    // Longer text is kept whole, so Digits(12345, 4) is 12345.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::size_t RunLength(std::string_view format, std::size_t at, char lower) {
    std::size_t end = at;
    // OR-ing with 0x20 folds ASCII capitals, so the run "Dd" counts 2 for 'd'.
    while (end < format.size() && (format[end] | 0x20) == lower)
        ++end;
    return end - at;
}

std::string_view TrimBlanks(std::string_view text) {
    // Strips spaces only, not tabs; an all-space text becomes empty.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads between `minDigits` and `maxDigits` digits at `at`, or returns false.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t minDigits, std::size_t maxDigits,
                int& out) {
    std::size_t count = 0;
    out = 0;
    // Stops at maxDigits even if more digits follow, leaving them for the next read; at has moved
    // even when false is returned, so callers give up on false.
    while (at < text.size() && count < maxDigits && text[at] >= '0' && text[at] <= '9') {
        out = out * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    return count >= minDigits;
}

bool ReadChar(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

bool TryParseDate(std::string_view text, DateTime& out) {
    std::size_t at = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    // Day and month take one or two digits, the year exactly four, and nothing may follow:
    // 5/3/2024 passes, 05/03/24 fails on the year, and 31/02/2024 fails in TryEncodeDate.
    return ReadNumber(text, at, 1, 2, day) && ReadChar(text, at, '/') && ReadNumber(text, at, 1, 2, month) &&
           ReadChar(text, at, '/') && ReadNumber(text, at, 4, 4, year) && at == text.size() &&
           TryEncodeDate(year, month, day, out);
}

bool TryParseTime(std::string_view text, DateTime& out) {
    std::size_t at = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadNumber(text, at, 1, 2, hour) || !ReadChar(text, at, ':') ||
        !ReadNumber(text, at, 1, 2, minute)) {
        return false;
    }
    // Seconds are optional, but a colon after the minutes needs digits after it: 7:05 and 7:05:09
    // pass, 7:05: fails.
    if (at < text.size() && (!ReadChar(text, at, ':') || !ReadNumber(text, at, 1, 2, second))) return false;
    return at == text.size() && TryEncodeTime(hour, minute, second, 0, out);
}

[[noreturn]] void ThrowInvalid(const char* what, std::string_view text) {
    // The message is the given text in quotes, a fixed phrase, then what.
    throw ConversionError("'" + std::string(text) + "' n\xE3o \xE9 " + what);
}

} // namespace

bool IsLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
    // A month outside 1..12 makes DaysInMonth return 0, so every day fails this check and the
    // month needs no test of its own.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
    out = DateTime(static_cast<double>(DayNumberOf(year, month, day)));
    return true;
}

DateTime EncodeDate(int year, int month, int day) {
    DateTime value;
    if (!TryEncodeDate(year, month, day, value)) {
        throw ConversionError("Data inv\xE1lida: dia " + std::to_string(day) + ", m\xEAs " +
                              std::to_string(month) + ", ano " + std::to_string(year));
    }
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return false;
    }
    // The seconds of the day, at most 86,399, are widened to 64 bits before scaling; 23:59:59.999
    // gives 86,399,999 ms on day 0.
    out = Join(0, ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + millisecond);
    return true;
}

DateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    DateTime value;
    if (!TryEncodeTime(hour, minute, second, millisecond, value)) {
        throw ConversionError("Hora inv\xE1lida: " + std::to_string(hour) + ":" + std::to_string(minute) +
                              ":" + std::to_string(second) + "." + std::to_string(millisecond));
    }
    return value;
}

DateParts DecodeDate(DateTime value) {
    return DatePartsOf(Split(value).day);
}

TimeParts DecodeTime(DateTime value) {
    return TimePartsOf(Split(value).ms);
}

DateTime DatePart(DateTime value) {
    // Truncates toward zero, so -1.25 gives -1, the same day that Split reports.
    return DateTime(std::trunc(value.days));
}

double TimeFraction(DateTime value) {
    // -1.25 and 1.25 both give 0.25.
    return std::fabs(value.days - std::trunc(value.days));
}

DateTime CombineDateTime(DateTime date, DateTime timeOfDay) {
    const double day = std::trunc(date.days);
    const double fraction = TimeFraction(timeOfDay);
    // Uses only the whole day of date and only the time of timeOfDay; for a negative day the
    // fraction is subtracted as in Join, so day -1 at 06:00 is -1.25.
    return DateTime(day >= 0 ? day + fraction : day - fraction);
}

int DayOfWeek(DateTime value) {
    // Day 0, 30/12/1899, was a Saturday.
    const std::int64_t day = Split(value).day;
    // Adding 6 sends day 0 to 7 (Saturday) and day 25569, a Thursday, to 5. The +7 and second %7
    // lift C++'s negative remainders into 0..6, so day -1 gives 6, Friday.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

DateTime AddMonths(DateTime value, int months) {
    const DayAndMs split = Split(value);
    const DateParts date = DatePartsOf(split.day);
    // Counts months from year 0 so the sum is one step: 31/01/2024 plus 1 gives 2024*12 + 0 + 1 =
    // 24289, February 2024, and the day is cut to 29.
    const std::int64_t monthIndex = std::int64_t{date.year} * 12 + (date.month - 1) + months;
    // Rejects results before year 1 or after 9999; past this check the index is non-negative, so
    // the division below floors.
    if (monthIndex < 12 || monthIndex >= 10000 * 12) {
        throw ConversionError("Data fora do intervalo: " + std::to_string(months) + " meses a partir de " +
                              FormatDate(value));
    }
    const std::int64_t year = monthIndex / 12;
    const int month = static_cast<int>(monthIndex - year * 12) + 1;
    const int day = std::min(date.day, DaysInMonth(static_cast<int>(year), month));
    // Reuses the original milliseconds, so the time of day is unchanged.
    return Join(DayNumberOf(year, month, day), split.ms);
}

std::string FormatDateTime(std::string_view format, DateTime value) {
    const DayAndMs split = Split(value);
    const DateParts date = DatePartsOf(split.day);
    const TimeParts time = TimePartsOf(split.ms);
    const auto weekday = static_cast<std::size_t>(DayOfWeek(value) - 1);
    const auto month = static_cast<std::size_t>(date.month - 1);
    std::string out;
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if (c == '"' || c == '\'') {
            // Text between quotes is copied without them, and a quote of the other kind inside is
            // literal. An unclosed quote copies the rest of the format.
            const std::size_t close = format.find(c, at + 1);
            const std::size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(at + 1, end - at - 1));
            at = end == format.size() ? end : end + 1;
            continue;
        }
        const char lower = static_cast<char>(c | 0x20);
        // The whole run is one token matched without regard to case; m is always the month and n
        // the minute.
        const std::size_t run = RunLength(format, at, lower);
        switch (lower) {
        case 'd':
            // Runs longer than four still give the full name, as they do for months.
            out += run == 1   ? std::to_string(date.day)
                   : run == 2 ? Digits(date.day, 2)
                   : run == 3 ? kWeekdayAbbreviations[weekday]
                              : kWeekdayNames[weekday];
            break;
        case 'm':
            out += run == 1   ? std::to_string(date.month)
                   : run == 2 ? Digits(date.month, 2)
                   : run == 3 ? kMonthAbbreviations[month]
                              : kMonthNames[month];
            break;
        case 'y':
            // One or two y give the last two digits and three or more give four, so 2024 is 24 or
            // 2024.
            out += run <= 2 ? Digits(date.year % 100, 2) : Digits(date.year, 4);
            break;
        case 'h':
            out += run == 1 ? std::to_string(time.hour) : Digits(time.hour, 2);
            break;
        case 'n':
            out += run == 1 ? std::to_string(time.minute) : Digits(time.minute, 2);
            break;
        case 's':
            out += run == 1 ? std::to_string(time.second) : Digits(time.second, 2);
            break;
        case 'z':
            // One or two z give the milliseconds unpadded, three or more pad to three: 5 ms is 5
            // or 005.
            out += run <= 2 ? std::to_string(time.millisecond) : Digits(time.millisecond, 3);
            break;
        default:
            // Any other character, other letters included, is copied one at a time.
            out += c;
            ++at;
            continue;
        }
        at += run;
    }
    return out;
}

std::string FormatDate(DateTime value) {
    return FormatDateTime("dd/mm/yyyy", value);
}
std::string FormatTime(DateTime value) {
    return FormatDateTime("hh:nn:ss", value);
}
std::string FormatShortTime(DateTime value) {
    return FormatDateTime("hh:nn", value);
}
std::string FormatDateTimeText(DateTime value) {
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", value);
}
std::string FormatYmd(DateTime value) {
    return FormatDateTime("yyyymmdd", value);
}
std::string FormatIsoDate(DateTime value) {
    return FormatDateTime("yyyy-mm-dd", value);
}
std::string FormatLongDate(DateTime value) {
    return FormatDateTime("dddd , dd \"de\" mmmm \"de\" yyyy", value);
}

DateTime ParseDate(std::string_view text) {
    DateTime value;
    // Parses the trimmed text but quotes the text as given in the error.
    if (!TryParseDate(TrimBlanks(text), value)) ThrowInvalid("uma data v\xE1lida", text);
    return value;
}

DateTime ParseTime(std::string_view text) {
    DateTime value;
    if (!TryParseTime(TrimBlanks(text), value)) ThrowInvalid("uma hora v\xE1lida", text);
    return value;
}

DateTime ParseDateTimeText(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    // Only the first space splits the date from the time; extra spaces before the time are trimmed
    // away.
    const std::size_t blank = trimmed.find(' ');
    DateTime date;
    DateTime time;
    if (!TryParseDate(trimmed.substr(0, blank), date) ||
        (blank != std::string_view::npos && !TryParseTime(TrimBlanks(trimmed.substr(blank)), time))) {
        ThrowInvalid("uma data e hora v\xE1lida", text);
    }
    // Without a time part, time stays 0 and the result is midnight of the date.
    return CombineDateTime(date, time);
}

DateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // Taken from the same reading now that gave the seconds.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // A leap second reads as the last second of its minute.
    const int second = std::min(local.tm_sec, 59);
    // EncodeDate and EncodeTime throw outside their ranges; the clamp above keeps a leap second
    // from triggering that.
    return CombineDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                           EncodeTime(local.tm_hour, local.tm_min, second, static_cast<int>(ms)));
}

DateTime Today() {
    // Drops the time of day, leaving midnight of the local date.
    return DatePart(Now());
}

} // namespace orvalis
