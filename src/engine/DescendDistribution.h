#pragma once
// Bell-curve weights from the falling half [0, radius]: the weights shrink with the index.

#include "engine/NormalDistribution.h"

class DescendDistribution : public NormalDistribution {
public:
    std::vector<double> calcDistribute(std::int64_t n) const override;
};
