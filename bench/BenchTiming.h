#pragma once
// Timing helpers the frame benchmarks share: wall-clock spans in milliseconds and the median of a run.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// 0 for no values; the upper middle value of an even count.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace benchtiming
