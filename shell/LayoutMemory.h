#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// Where a user left the windows, kept from one day to the next in Orvalis.ini: a section of its own per
// account ("Layout DEMO RECEPCAO"), a key per window, grid or choice. A value that is missing, damaged
// or out of range reads as nothing, without a message, and the window keeps its defaults.
class LayoutMemory {
public:
    LayoutMemory(std::string settingsPath, std::string_view ns, std::string_view usuario);

    const std::string& section() const { return section_; }

    // Left, top, width, height; width and height from 50 to 20000, places from -20000 to 20000.
    std::optional<std::vector<int>> geometry(std::string_view key) const;
    // Widths of `count` columns, each from 1 to 5000 pixels.
    std::optional<std::vector<int>> columnWidths(std::string_view key, std::size_t count) const;
    // An order of `count` columns: each of 0 to count - 1 once.
    std::optional<std::vector<int>> columnOrder(std::string_view key, std::size_t count) const;
    // A text chosen from a list (an agenda, a waiting list, a tab); "" reads as nothing.
    std::optional<std::string> choice(std::string_view key) const;

    // Each stores one value; false when the file could not be written (the layout is then as it was).
    bool setNumbers(std::string_view key, const std::vector<int>& numbers) const;
    bool setChoice(std::string_view key, std::string_view text) const;

private:
    std::optional<std::vector<int>> numbers(std::string_view key, std::size_t count, int min, int max) const;

    std::string path_;
    std::string section_;
};

} // namespace orvalis
