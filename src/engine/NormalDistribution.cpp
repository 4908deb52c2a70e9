/*
 * Builds a symmetric table of bell-curve weights and hands it to the base class, which makes the
 * choice.
 */
#include "engine/NormalDistribution.h"

#include <cmath>

#include "platform/core/Log.h"

namespace {
constexpr double kSqrtTwoPi = 2.5066282746310002;
}

bool NormalDistribution::initWithCount(std::int64_t n) {
    // Reset first, since calcDistribute reads all three.
    sigma_ = 1;
    radius_ = 2 * sigma_;
    length_ = sigma_ * 4;
    if (n < 1) {
        TLOG_ERROR("NormalDistribution: invalid count {}", n);
        return false;
    }
    return initWithProb(calcDistribute(n));
}

// For n = 4 each slot is 1 wide and the weights are about 0.148, 0.320, 0.320, 0.148; they need
// not add up to 1.
std::vector<double> NormalDistribution::calcDistribute(std::int64_t n) const {
    if (n < 1) return {};
    std::vector<double> weights(std::size_t(n), 0.0);
    const double width = length_ / double(n);
    // Left half and middle only; the curve is symmetric, so each area also goes to the mirrored slot.
    for (std::int64_t i = 0; i <= n / 2; ++i) {
        const double area = slotArea(-radius_ + double(i) * width, width);
        weights[std::size_t(i)] = area;
        // For even n the last pass rewrites the middle pair with equal values.
        weights[std::size_t(n - 1 - i)] = area;
    }
    return weights;
}

double NormalDistribution::heightAt(double x) const {
    const double z = x / sigma_;
    return std::exp(-0.5 * z * z) / kSqrtTwoPi / sigma_;
}

double NormalDistribution::slotArea(double a, double width) const {
    return width * (heightAt(a) + heightAt(a + width)) / 2;
}
