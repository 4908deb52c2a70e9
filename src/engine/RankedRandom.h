#pragma once
// One of rankNum evenly spaced values from min to max, each equally likely.

#include <cstdint>

class RankedRandom {
public:
    // False, with an error logged, when min > max or rankNum < 2.
    [[nodiscard]] bool initWithMin(double min, double max, std::int64_t rankNum);

    // One of min, min + step, ..., max.
    double newValue() const;
    // min + i * step, unchecked.
    double valueAt(std::int64_t i) const;

    double min() const { return min_; }
    double max() const { return max_; }
    std::int64_t rankNum() const { return rankNum_; }
    double step() const { return step_; }

private:
    double min_ = 0;
    double max_ = 0;
    std::int64_t rankNum_ = 0;
    double step_ = 0;
};
