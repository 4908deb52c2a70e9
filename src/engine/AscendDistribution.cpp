/*
 * Splits [-radius, 0] into n equal slots weighed by slotArea(), or gives nothing for n below 1;
 * radius 2 and n 4 start slots at -2, -1.5, -1 and -0.5.
 */
#include "engine/AscendDistribution.h"

std::vector<double> AscendDistribution::calcDistribute(std::int64_t n) const {
    if (n < 1) return {};
    std::vector<double> weights;
    weights.reserve(std::size_t(n));
    const double width = radius() / double(n);
    for (std::int64_t i = 0; i < n; ++i) {
        weights.push_back(slotArea(-radius() + double(i) * width, width));
    }
    return weights;
}
