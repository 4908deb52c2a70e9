#pragma once
// A node that takes taps from TavikScene: the scene hands it the point in the node's own coordinates.

#include <cstdint>
#include <limits>

#include "platform/graphics/Geometry.h"

class TavikSKTapDelegate {
public:
    // The index answered when nothing was hit.
    static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

    virtual ~TavikSKTapDelegate() = default;
    // The index of what was hit, or kNotFound. The scene ignores the answer.
    virtual std::int64_t clickAt(CGPoint point) = 0;
};
