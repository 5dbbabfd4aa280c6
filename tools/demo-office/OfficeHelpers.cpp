/*
 * Small generators shared by the office parts: people's names, phone numbers, RTF text, upper case
 * and working days. Every random value comes from the caller's DemoRandom, so the results follow
 * its seed.
 */
#include "Names.h"
#include "OfficeParts.h"
#include "core/Cp1252.h"

namespace orvalis::demo {

// Gives one first name, or two 25% of the time, then `surnames` surnames; each surname after the
// first is preceded by " de" or " da" 30% of the time.
std::string PersonName(DemoRandom& random, bool female, int surnames) {
    std::string name = random.Pick(female ? FemaleFirstNames() : MaleFirstNames());
    if (random.Chance(25)) name += " " + random.Pick(female ? FemaleFirstNames() : MaleFirstNames());
    for (int i = 0; i < surnames; ++i) {
        if (i > 0 && random.Chance(30)) name += random.Chance(50) ? " de" : " da";
        name += " " + random.Pick(Surnames());
    }
    return name;
}

// Sizes are measured in Windows-1252 bytes, the size of the office fields: "Ana Maria Souza" with
// 9 gives "Ana Maria". A single word that is still too long is cut.
std::string FitName(std::string utf8Name, std::size_t maxCharacters) {
    while (Utf8ToCp1252(utf8Name).size() > maxCharacters) {
        const auto blank = utf8Name.rfind(' ');
        if (blank == std::string::npos) return utf8Name.substr(0, maxCharacters);
        utf8Name.erase(blank);
    }
    return utf8Name;
}

// With a two-digit area code, mobile and landline both come out at 14 characters, e.g.
// (11)91234-5678 and (11) 3123-4567. A landline's first digit is 2 to 5, and Missing gives an
// empty text.
std::string PhoneNumber(DemoRandom& random, const std::string& areaCode, PhoneKind kind) {
    auto digits = [&random](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += static_cast<char>('0' + random.Below(10));
        return out;
    };
    switch (kind) {
    case PhoneKind::Mobile: {
        // No blank after the area code: the office keeps phones in 14 characters.
        std::string number = "(" + areaCode + ")9" + digits(4);
        return number + "-" + digits(4);
    }
    case PhoneKind::Landline: {
        std::string number = "(" + areaCode + ") " + std::to_string(random.Between(2, 5));
        number += digits(3);
        return number + "-" + digits(4);
    }
    case PhoneKind::Missing:
        break;
    }
    return "";
}

std::string RtfDocument(const std::vector<std::string>& utf8Lines) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const std::string& line : utf8Lines) {
        // Each character goes in as its Windows-1252 byte, so ç (0xE7) becomes \'e7. Backslash and
        // braces are escaped so that they stay text.
        for (const char c : Utf8ToCp1252(line)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80) {
                out += "\\'";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += c;
            } else {
                out += c;
            }
        }
        out += "\\par\r\n";
    }
    out += "}";
    return out;
}

std::string UpperUtf8(const std::string& utf8) {
    return Cp1252ToUtf8(UpperCase1252(Utf8ToCp1252(utf8)));
}

DateTime NextWorkingDay(DateTime day) {
    DateTime next(DatePart(day).days + 1);
    // DayOfWeek values 1 and 7 are skipped, so a Friday gives the next Monday; the time of day is
    // dropped.
    while (DayOfWeek(next) == 1 || DayOfWeek(next) == 7)
        next.days += 1;
    return next;
}

} // namespace orvalis::demo
