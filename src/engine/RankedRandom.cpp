/*
 * A draw picks a rank from 0 to rankNum - 1 and valueAt turns it into a value, so initWithMin must
 * succeed first. From 0 to 1 with 5 ranks, the step is 0.25.
 */
#include "engine/RankedRandom.h"

#include "engine/Probability.h"
#include "platform/core/Log.h"

bool RankedRandom::initWithMin(double min, double max, std::int64_t rankNum) {
    // A single rank would make the step's divisor zero.
    if (min > max || rankNum < 2) {
        TLOG_ERROR("invalid arguments, min={}, max={}, rankNum={}", min, max, rankNum);
        return false;
    }
    min_ = min;
    max_ = max;
    rankNum_ = rankNum;
    step_ = (max - min) / double(rankNum - 1);
    return true;
}

double RankedRandom::newValue() const {
    return valueAt(Probability::randomInteger(rankNum_));
}

double RankedRandom::valueAt(std::int64_t i) const {
    return min_ + double(i) * step_;
}
