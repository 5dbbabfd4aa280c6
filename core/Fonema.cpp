#include "core/Fonema.h"

#include "core/Cp1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <vector>

namespace orvalis {
namespace {

// Linking particles, removed in this order, each with the spaces around it.
constexpr std::array<std::string_view, 6> kParticles = {" DO ", " DA ", " DE ", " E ", " NO ", " NA "};
constexpr std::string_view kRemoved = " .,()_-%$#@&^!~`|\\=\"";
// Windows-1252; Y stands twice and its first place wins.
constexpr std::string_view kSource = "\xC1\xC9\xCD\xD3\xDA\xC3\xD5\xD4\xCA\xC0\xC7\xDC"
                                     "YWZYX\xC2KN";
constexpr std::string_view kTarget = "AEIOUAOOEASUIVSISACM";
static_assert(kRemoved.size() == 20 && kSource.size() == 20 && kTarget.size() == 20);

constexpr auto kIsRemoved = [] {
    std::array<bool, 256> table{};
    for (const char c : kRemoved)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

constexpr auto kSoundOf = [] {
    std::array<char, 256> table{};
    std::array<bool, 256> mapped{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char>(b);
    for (std::size_t p = 0; p < kSource.size(); ++p) {
        const auto c = static_cast<unsigned char>(kSource[p]);
        if (!mapped[c]) table[c] = kTarget[p];
        mapped[c] = true;
    }
    return table;
}();

// For each character, a bit for every particle whose second character it is. A space followed by
// any other character starts no particle, and that is nearly every space of a name.
constexpr auto kParticlesAfterSpace = [] {
    std::array<unsigned, 256> table{};
    for (std::size_t p = 0; p < kParticles.size(); ++p) {
        table[static_cast<unsigned char>(kParticles[p][1])] |= 1u << p;
    }
    return table;
}();

bool ParticleAt(const char* s, std::size_t available, std::string_view particle) {
    if (available < particle.size()) return false;
    for (std::size_t k = 0; k < particle.size(); ++k) {
        if (s[k] != particle[k]) return false;
    }
    return true;
}

// Bits of the particles that begin at the given positions, each of which holds a space.
unsigned ParticlesAtSpaces(const char* s, std::size_t size, std::span<const std::size_t> spaces) {
    unsigned found = 0;
    for (const std::size_t at : spaces) {
        if (at + 1 >= size) break;
        for (unsigned candidates = kParticlesAfterSpace[static_cast<unsigned char>(s[at + 1])];
             candidates != 0; candidates &= candidates - 1) {
            const auto p = static_cast<std::size_t>(std::countr_zero(candidates));
            if (ParticleAt(s + at, size - at, kParticles[p])) found |= 1u << p;
        }
    }
    return found;
}

// Bit p is set when particle p occurs in s[0, size).
unsigned ParticlesIn(const char* s, std::size_t size) {
    unsigned found = 0;
    std::array<std::size_t, 64> spaces;
    for (std::size_t block = 0; block < size; block += spaces.size()) {
        std::size_t count = 0;
        for (std::size_t i = block; i < std::min(size, block + spaces.size()); ++i) {
            spaces[count] = i;
            count += s[i] == ' ' ? 1 : 0;
        }
        found |= ParticlesAtSpaces(s, size, std::span(spaces.data(), count));
    }
    return found;
}

// Removes every occurrence, from left to right without overlap, the search going on after a
// removed one. Returns the new size.
std::size_t RemoveParticle(char* s, std::size_t size, std::string_view particle) {
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < size) {
        if (s[r] == ' ' && ParticleAt(s + r, size - r, particle)) {
            r += particle.size();
        } else {
            s[w++] = s[r++];
        }
    }
    return w;
}

// Each particle that is present, in turn, over the text that the previous ones left: a removal joins two
// pieces of text and may form an occurrence of a later particle, so the search is redone after one.
std::size_t RemoveParticles(char* s, std::size_t size, unsigned present) {
    for (std::size_t p = 0; p < kParticles.size() && present != 0; ++p) {
        if ((present & (1u << p)) == 0) continue;
        size = RemoveParticle(s, size, kParticles[p]);
        present = ParticlesIn(s, size) & ~((2u << p) - 1);
    }
    return size;
}

// The character steps in one pass: removed characters go; TH becomes T and CH becomes X; runs of
// equal characters collapse; every H goes unless the text is a lone H; each character is mapped
// once. A character is held back until the next one shows whether the two form TH or CH. Writes at
// or behind where it reads and returns the new size.
std::size_t WriteSounds(char* s, std::size_t size) {
    std::size_t w = 0;
    char previous = 0;
    bool started = false;
    bool onlyH = true;
    // Receives the text with TH and CH replaced.
    const auto emit = [&](char c) {
        if (started && c == previous) return;
        started = true;
        previous = c;
        if (c == 'H') return;
        onlyH = false;
        s[w++] = kSoundOf[static_cast<unsigned char>(c)];
    };
    char held = 0;
    bool holding = false;
    for (std::size_t r = 0; r < size; ++r) {
        const char c = s[r];
        if (kIsRemoved[static_cast<unsigned char>(c)]) continue;
        if (holding) {
            if (c == 'H' && (held == 'T' || held == 'C')) {
                emit(held == 'T' ? 'T' : 'X');
                holding = false;
                continue;
            }
            emit(held);
        }
        held = c;
        holding = true;
    }
    if (holding) emit(held);
    if (started && onlyH) {
        s[0] = 'H';
        return 1;
    }
    return w;
}

} // namespace

std::string GerarFonetica(std::string_view name) {
    if (name.empty()) return {};
    // Typical names fit the local buffers and their keys the string's own small buffer, so a key
    // seldom costs an allocation.
    std::array<char, 128> localText;
    std::array<std::size_t, 128> localSpaces;
    std::string largeText;
    std::vector<std::size_t> largeSpaces;
    char* s = localText.data();
    std::size_t* spaces = localSpaces.data();
    if (name.size() > localText.size()) {
        largeText.resize(name.size());
        largeSpaces.resize(name.size());
        s = largeText.data();
        spaces = largeSpaces.data();
    }
    // Upper-cases into the buffer and notes on the way where the spaces are, as every particle
    // begins with one; gathered without a branch, as spaces come at unpredictable places.
    const std::array<char, 256>& upper = UpperCaseTable1252();
    std::size_t spaceCount = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = upper[static_cast<unsigned char>(name[i])];
        s[i] = c;
        spaces[spaceCount] = i;
        spaceCount += c == ' ' ? 1 : 0;
    }
    const unsigned present = ParticlesAtSpaces(s, name.size(), std::span(spaces, spaceCount));
    std::size_t size = WriteSounds(s, RemoveParticles(s, name.size(), present));
    if (size > 0 && s[size - 1] == 'S') --size;
    return std::string(s, size);
}

} // namespace orvalis
