/*
 * Reads and writes window layout values in a per-account section of the settings file. Each read
 * goes through ReadSetting and each write through WriteSetting, so every call opens the file
 * afresh. Numbers are stored as comma-separated integers, and the readers check their count and
 * range, returning nothing on any mismatch. The writers catch system_error and report the failure
 * as false.
 */
#include "shell/LayoutMemory.h"

#include "shell/Settings.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace orvalis {

LayoutMemory::LayoutMemory(std::string settingsPath, std::string_view ns, std::string_view usuario)
    : path_(std::move(settingsPath)), section_("Layout " + std::string(ns) + " " + std::string(usuario)) {}

std::optional<std::vector<int>> LayoutMemory::numbers(std::string_view key, std::size_t count, int min,
                                                      int max) const {
    const std::string text = ReadSetting(path_, section_, key, "");
    std::vector<int> values;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // Parsing is strict, with no blanks and a comma as the only separator: "10,20" gives {10,20},
    // but "10, 20" fails because from_chars rejects the leading blank.
    while (at < end) {
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || value < min || value > max) return std::nullopt;
        values.push_back(value);
        if (next == end) break;
        if (*next != ',') return std::nullopt;
        at = next + 1;
        if (at == end) return std::nullopt; // a trailing comma: a value cut short
    }
    // An empty or missing value yields no numbers, which passes only when count is 0.
    if (values.size() != count) return std::nullopt;
    return values;
}

std::optional<std::vector<int>> LayoutMemory::geometry(std::string_view key) const {
    std::optional<std::vector<int>> g = numbers(key, 4, -20000, 20000);
    // The minimum of 50 applies only to width and height; left and top just need to fall within
    // the common range.
    if (g && ((*g)[2] < 50 || (*g)[3] < 50)) return std::nullopt;
    return g;
}

std::optional<std::vector<int>> LayoutMemory::columnWidths(std::string_view key, std::size_t count) const {
    return numbers(key, count, 1, 5000);
}

std::optional<std::vector<int>> LayoutMemory::columnOrder(std::string_view key, std::size_t count) const {
    // With count 0 the maximum becomes -1, but an empty value still returns an empty order.
    std::optional<std::vector<int>> order = numbers(key, count, 0, static_cast<int>(count) - 1);
    if (!order) return order;
    // The range check alone lets repeats such as {0,0,2} through. Sorting a copy exposes them as
    // adjacent equal values, and the unsorted order is what is returned.
    std::vector<int> sorted = *order;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
    return order;
}

std::optional<std::string> LayoutMemory::choice(std::string_view key) const {
    std::string text = ReadSetting(path_, section_, key, "");
    if (text.empty()) return std::nullopt;
    return text;
}

bool LayoutMemory::setNumbers(std::string_view key, const std::vector<int>& numbers) const {
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(n);
    // Only system_error from the write is caught, and each call rewrites the whole settings file.
    try {
        WriteSetting(path_, section_, key, text);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool LayoutMemory::setChoice(std::string_view key, std::string_view text) const {
    try {
        WriteSetting(path_, section_, key, text);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace orvalis
