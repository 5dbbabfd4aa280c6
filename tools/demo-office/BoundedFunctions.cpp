#include "BoundedFunctions.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace orvalis::demo {
namespace {

constexpr std::size_t kLongestTrimSet = 100000;

// Steps between two looks at the clock.
constexpr std::size_t kStepsPerLook = 1u << 20;

class Watch {
public:
    explicit Watch(sqlite3_context* context)
        : context_(context), clock_(*static_cast<TaskClock*>(sqlite3_user_data(context))) {}
    // Counts `work` steps (a character, or a byte compared); false, with the function's error set, when
    // the task's time ran out.
    bool tick(std::size_t work = 1) {
        steps_ += work;
        if (steps_ < kStepsPerLook) return true;
        steps_ = 0;
        if (!clock_.expired()) return true;
        sqlite3_result_error(context_, "Tempo de espera esgotado", -1);
        return false;
    }

private:
    sqlite3_context* context_;
    TaskClock& clock_;
    std::size_t steps_ = 0;
};

// The first `pattern` in `text` at or after `from` (npos when none), found as SQLite does it, a first
// byte then a comparison, with every comparison counted on the watch. Null when the time ran out.
std::optional<std::size_t> Find(std::string_view text, std::string_view pattern, std::size_t from,
                                Watch& watch) {
    while (from + pattern.size() <= text.size()) {
        const void* hit =
            std::memchr(text.data() + from, pattern[0], text.size() - pattern.size() + 1 - from);
        if (!hit) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (!watch.tick(pattern.size())) return std::nullopt;
        if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) == 0) return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

std::string_view Text(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// The text up to its first zero byte, where SQLite's own pattern matching stops.
std::string_view UpToZero(std::string_view text) {
    return text.empty() ? text : text.substr(0, std::strlen(text.data()));
}

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// One character as SQLite reads it: a lead byte and the continuation bytes after it; malformed
// sequences read as U+FFFD.
std::uint32_t ReadChar(std::string_view text, std::size_t& at) {
    std::uint32_t c = static_cast<unsigned char>(text[at++]);
    if (c < 0xC0) return c;
    const std::uint32_t lead = c - 0xC0;
    c = lead < 32   ? lead
        : lead < 48 ? lead - 32
        : lead < 56 ? lead - 48
        : lead < 60 ? lead - 56
        : lead < 62 ? lead - 60
                    : 0;
    while (at < text.size() && Continuation(static_cast<unsigned char>(text[at])))
        c = (c << 6) + (0x3Fu & static_cast<unsigned char>(text[at++]));
    if (c < 0x80 || (c & 0xFFFFF800u) == 0xD800 || (c & 0xFFFFFFFEu) == 0xFFFE) c = 0xFFFD;
    return c;
}

std::uint32_t Fold(std::uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// LIKE: "%" any run of characters, "_" one character, letters compared without case (ASCII only, as
// SQLite does), and an optional escape character. Greedy with a return to the last "%": at worst the
// product of the lengths, watched by the clock.
struct PatternItem {
    enum Kind { Any, One, Char } kind;
    std::uint32_t c = 0;
};

void Like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const std::string_view pattern = UpToZero(Text(argv[0]));
    const bool patternNull = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const std::string_view subject = UpToZero(Text(argv[1]));
    const bool subjectNull = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    sqlite3* db = sqlite3_context_db_handle(context);
    if (static_cast<std::int64_t>(sqlite3_value_bytes(argv[0])) >
        sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    std::uint32_t escape = 0;
    bool hasEscape = false;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return;
        const std::string_view text = Text(argv[2]);
        std::size_t at = 0;
        if (text.empty() || (ReadChar(text, at), at != text.size())) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        at = 0;
        escape = ReadChar(text, at);
        hasEscape = true;
    }
    if (patternNull || subjectNull) return;

    std::vector<PatternItem> items;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::uint32_t c = ReadChar(pattern, at);
        if (hasEscape && c == escape) {
            if (at >= pattern.size()) { // an escape with nothing after it matches nothing
                sqlite3_result_int(context, 0);
                return;
            }
            items.push_back({PatternItem::Char, ReadChar(pattern, at)});
        } else if (c == '%') {
            if (items.empty() || items.back().kind != PatternItem::Any) items.push_back({PatternItem::Any});
        } else if (c == '_') {
            items.push_back({PatternItem::One});
        } else {
            items.push_back({PatternItem::Char, c});
        }
    }

    Watch watch(context);
    std::size_t item = 0, at = 0;
    std::size_t starItem = SIZE_MAX, starAt = 0;
    while (at < subject.size()) {
        if (!watch.tick()) return;
        std::size_t next = at;
        const std::uint32_t c = ReadChar(subject, next);
        if (item < items.size() && items[item].kind == PatternItem::Any) {
            starItem = item++;
            starAt = at;
        } else if (item < items.size() &&
                   (items[item].kind == PatternItem::One || items[item].c == c ||
                    (c < 0x80 && items[item].c < 0x80 && Fold(items[item].c) == Fold(c)))) {
            ++item;
            at = next;
        } else if (starItem != SIZE_MAX) {
            item = starItem + 1;
            ReadChar(subject, starAt);
            at = starAt;
        } else {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    while (item < items.size() && items[item].kind == PatternItem::Any)
        ++item;
    sqlite3_result_int(context, item == items.size() ? 1 : 0);
}

// instr(X, Y): the place of the first Y in X, in characters for texts and bytes for blobs; 0 when none.
void Instr(sqlite3_context* context, int, sqlite3_value** argv) {
    const int haystackType = sqlite3_value_type(argv[0]);
    const int needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL) return;
    const bool bytes = haystackType == SQLITE_BLOB && needleType == SQLITE_BLOB;
    std::string_view haystack, needle;
    if (bytes) {
        haystack = {static_cast<const char*>(sqlite3_value_blob(argv[0])),
                    static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))};
        needle = {static_cast<const char*>(sqlite3_value_blob(argv[1])),
                  static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))};
    } else {
        haystack = Text(argv[0]);
        needle = Text(argv[1]);
    }
    if (needle.empty()) {
        sqlite3_result_int(context, 1);
        return;
    }
    Watch watch(context);
    for (std::size_t from = 0;;) {
        const std::optional<std::size_t> found = Find(haystack, needle, from, watch);
        if (!found) return;
        if (*found == std::string_view::npos) {
            sqlite3_result_int(context, 0);
            return;
        }
        // A text is searched character by character: a match inside a character does not count.
        if (bytes || !Continuation(static_cast<unsigned char>(haystack[*found]))) {
            std::int64_t position = 1;
            for (std::size_t i = 0; i < *found; ++i)
                if (bytes || !Continuation(static_cast<unsigned char>(haystack[i]))) ++position;
            sqlite3_result_int64(context, position);
            return;
        }
        from = *found + 1;
    }
}

// replace(X, Y, Z): every Y in X, left to right without overlap, replaced by Z.
void Replace(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    const std::string_view text = Text(argv[0]);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    const std::string_view pattern = Text(argv[1]);
    if (pattern.empty() || pattern[0] == '\0') {
        sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return;
    const std::string_view replacement = Text(argv[2]);

    // Counted first, then written: the places themselves could take more memory than the text.
    Watch watch(context);
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
        const std::optional<std::size_t> found = Find(text, pattern, from, watch);
        if (!found) return;
        if (*found == std::string_view::npos) break;
        ++count;
        from = *found + pattern.size();
    }
    const std::size_t size = text.size() + count * replacement.size() - count * pattern.size();
    sqlite3* db = sqlite3_context_db_handle(context);
    if (size > static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))) {
        sqlite3_result_error_toobig(context);
        return;
    }
    auto* out = static_cast<char*>(sqlite3_malloc64(size + 1));
    if (!out) {
        sqlite3_result_error_nomem(context);
        return;
    }
    std::size_t written = 0, copied = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const std::optional<std::size_t> found = Find(text, pattern, copied, watch);
        if (!found) { // the time ran out: the error is set
            sqlite3_free(out);
            return;
        }
        const std::size_t at = *found; // counted before, so found again
        std::memcpy(out + written, text.data() + copied, at - copied);
        written += at - copied;
        std::memcpy(out + written, replacement.data(), replacement.size());
        written += replacement.size();
        copied = at + pattern.size();
    }
    std::memcpy(out + written, text.data() + copied, text.size() - copied);
    sqlite3_result_text64(context, out, size, sqlite3_free, SQLITE_UTF8);
}

// trim(X, Y), ltrim(X, Y), rtrim(X, Y): the characters of Y taken off X's ends, as SQLite does it
// (each step takes the first character of Y that matches), watched by the clock.
enum TrimSides { kLeft = 1, kRight = 2 };

template <int Sides> void Trim(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    std::string_view text = Text(argv[0]);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    const std::string_view set = Text(argv[1]);
    // Like the length of a LIKE pattern, the set is bounded: its characters are listed in memory.
    if (set.size() > kLongestTrimSet) {
        sqlite3_result_error(context, "Conjunto de caracteres de trim longo demais", -1);
        return;
    }
    std::vector<std::string_view> chars;
    for (std::size_t at = 0; at < set.size() && set[at] != '\0';) {
        const std::size_t start = at;
        if (static_cast<unsigned char>(set[at++]) >= 0xC0)
            while (at < set.size() && Continuation(static_cast<unsigned char>(set[at])))
                ++at;
        chars.push_back(set.substr(start, at - start));
    }
    Watch watch(context);
    auto take = [&](bool left) {
        while (!text.empty()) {
            std::size_t taken = 0;
            for (const std::string_view c : chars) {
                if (!watch.tick(c.size())) return false;
                if (c.size() <= text.size() && (left ? text.starts_with(c) : text.ends_with(c))) {
                    taken = c.size();
                    break;
                }
            }
            if (taken == 0) break;
            text = left ? text.substr(taken) : text.substr(0, text.size() - taken);
        }
        return true;
    };
    if ((Sides & kLeft) && !take(true)) return;
    if ((Sides & kRight) && !take(false)) return;
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

bool TaskClock::expired() {
    if (!timedOut && std::chrono::steady_clock::now() >= deadline) timedOut = true;
    return timedOut;
}

void RegisterBoundedFunctions(sqlite3* db, TaskClock& clock) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"like", 2, Like},
        {"like", 3, Like},
        {"instr", 2, Instr},
        {"replace", 3, Replace},
        {"trim", 2, Trim<kLeft | kRight>},
        {"ltrim", 2, Trim<kLeft>},
        {"rtrim", 2, Trim<kRight>},
    };
    for (const Function& f : functions)
        sqlite3_create_function_v2(db, f.name, f.arguments, kFlags, &clock, f.call, nullptr, nullptr,
                                   nullptr);
}

} // namespace orvalis::demo
