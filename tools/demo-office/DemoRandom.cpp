#include "DemoRandom.h"

namespace orvalis::demo {

int DemoRandom::Below(int n) {
    if (n <= 1) return 0;
    const auto range = static_cast<std::uint32_t>(n);
    // Largest multiple of range that fits; draws above it are thrown away.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    std::uint32_t draw = 0;
    do {
        draw = static_cast<std::uint32_t>(engine_());
    } while (draw >= limit);
    return static_cast<int>(draw % range);
}

} // namespace orvalis::demo
