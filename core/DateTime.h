#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// A date-time value: days since 30/12/1899 00:00, the time of day as the fraction.
// Day number 0 is 30/12/1899. Dates before it are negative; their time fraction still
// counts forward from midnight (the absolute value of the fraction).
struct DateTime {
    double days = 0.0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(double d) : days(d) {}

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.days <=> b.days; }
};

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// False when no such date exists (years 1 to 9999).
bool TryEncodeDate(int year, int month, int day, DateTime& out);
// Throws ConversionError when no such date exists.
DateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, DateTime& out);
// Throws ConversionError for an hour of 24 or more, a minute or second of 60 or more.
DateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

DateParts DecodeDate(DateTime value);
TimeParts DecodeTime(DateTime value);
// The whole-day part (truncated toward zero) and the time of day as a fraction in [0, 1).
DateTime DatePart(DateTime value);
double TimeFraction(DateTime value);
// Joins a date and a time of day the way the date-time value counts them.
DateTime CombineDateTime(DateTime date, DateTime timeOfDay);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(DateTime value);
// Adds calendar months; a day the target month lacks is cut to its last day. Keeps the time.
DateTime AddMonths(DateTime value, int months);

// Formats with the tokens d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss zzz, and literal text in
// double or single quotes. Names of weekdays and months are Portuguese (Brazil), Windows-1252, from
// our own tables: the output never depends on the machine's locale.
std::string FormatDateTime(std::string_view format, DateTime value);

// The fixed forms used across the program.
std::string FormatDate(DateTime value);         // dd/mm/yyyy
std::string FormatTime(DateTime value);         // hh:nn:ss
std::string FormatShortTime(DateTime value);    // hh:nn
std::string FormatDateTimeText(DateTime value); // dd/mm/yyyy hh:nn:ss
std::string FormatYmd(DateTime value);          // yyyymmdd
std::string FormatIsoDate(DateTime value);      // yyyy-mm-dd
std::string FormatLongDate(DateTime value);     // terça-feira , 05 de março de 2024

// Strict readers of the fixed forms; each throws ConversionError on anything else.
DateTime ParseDate(std::string_view text);         // d/m/yyyy, leading and trailing blanks allowed
DateTime ParseTime(std::string_view text);         // h:n or h:n:s
DateTime ParseDateTimeText(std::string_view text); // a date, optionally a blank and a time

// Today and now on the local clock.
DateTime Now();
DateTime Today();

} // namespace orvalis
