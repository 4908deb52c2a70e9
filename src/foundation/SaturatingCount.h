#pragma once
// Counters read back from stored data (use counts, played counts, scores) hold whatever the file held:
// counting on from the largest value stays at it instead of overflowing.

#include <cstdint>
#include <limits>

namespace SaturatingCount {

constexpr std::int64_t increment(std::int64_t count) {
    return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

} // namespace SaturatingCount
