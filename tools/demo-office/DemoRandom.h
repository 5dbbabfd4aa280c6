#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace orvalis::demo {

// The generator's only source of chance. The standard distributions differ between library
// implementations, so values are drawn from the raw 32-bit engine output here, which makes the same
// seed give the same office everywhere.
class DemoRandom {
public:
    explicit DemoRandom(unsigned seed) : engine_(seed) {}

    // Uniform in [0, n) for n > 0, without modulo bias.
    int Below(int n);
    // Uniform in [low, high], both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // True with the given chance in percent.
    bool Chance(int percent) { return Below(100) < percent; }

    template <typename T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::mt19937 engine_;
};

} // namespace orvalis::demo
