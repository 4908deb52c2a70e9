#pragma once
// The scripted players of the turning-target games (AABB, ZododozuvEdo): how clear the bottom of the target
// is, from the angles (radians, in the scene's frame) of the items stuck in it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gameplayers {

// The closest a stuck item comes to the bottom of the target, in radians.
inline double clearanceAtBottom(const std::vector<double>& angles) {
    double closest = std::numbers::pi;
    for (double angle : angles)
        closest =
            std::min(closest, std::fabs(std::remainder(angle + std::numbers::pi / 2, 2 * std::numbers::pi)));
    return closest;
}

// Half the widest gap between stuck items: the best clearance a shot can have.
inline double bestClearance(std::vector<double> angles) {
    if (angles.size() < 2) return std::numbers::pi;
    for (double& a : angles)
        a = std::remainder(a, 2 * std::numbers::pi);
    std::sort(angles.begin(), angles.end());
    double widest = angles.front() + 2 * std::numbers::pi - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i)
        widest = std::max(widest, angles[i] - angles[i - 1]);
    return widest / 2;
}

// Whether a shot at the bottom sticks as far from the others as a shot can (within `margin` radians).
inline bool bottomIsClear(const std::vector<double>& angles, double margin = 0.03) {
    return clearanceAtBottom(angles) >= std::min(0.5, bestClearance(angles) - margin);
}

} // namespace gameplayers
