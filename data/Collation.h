#pragma once

#include <cstdint>
#include <string_view>

namespace orvalis {

// Sort order of Windows-1252 text as a Brazilian user reads it: letters compare by their plain
// upper-case form (á, Á and A alike), then, unless case is ignored, byte by byte to break ties.
unsigned char CollationWeight(unsigned char c);
int CompareCollated(std::string_view a, std::string_view b, bool caseInsensitive);
// The first eight weights packed big-endian, so integer order agrees with CompareCollated's first pass.
std::uint64_t CollationPrefix(std::string_view text);

} // namespace orvalis
