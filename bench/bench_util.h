// What the benchmarks share: a fixed pseudo-random sequence, so every run
// writes the same synthetic log, and the median of repeated timings.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

/// A number below `below` from a xorshift sequence with a fixed start.
inline uint32_t Random(uint32_t below) {
    static uint64_t seed = 0x9E3779B97F4A7C15ull;
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<uint32_t>(seed % below);
}

/// The median of `values`.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
