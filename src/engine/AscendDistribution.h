#pragma once
// Bell-curve weights from the rising half [-radius, 0]: the weights grow with the index.

#include "engine/NormalDistribution.h"

class AscendDistribution : public NormalDistribution {
public:
    std::vector<double> calcDistribute(std::int64_t n) const override;
};
