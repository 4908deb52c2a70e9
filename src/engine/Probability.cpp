/*
 * Two kinds of draw live here: static ones that hold no state, and a choice of index driven by the
 * running sums in accuProb_. Integer draws go through randomIntegerWithMin and fractional ones
 * through randomFloatWithMin. For a weighted draw the sums must be set first; randomValue then
 * scales a fraction by the last sum, and valueForProb finds the entry that point falls in.
 */
#include "engine/Probability.h"

#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

std::int64_t Probability::randomInteger(std::int64_t n) {
    return randomIntegerWithMin(0, n);
}

std::int64_t Probability::randomIntegerWithMin(std::int64_t min, std::int64_t max) {
    // The width in 128 bits, so that no pair of 64-bit bounds overflows; the generator draws below 2^32.
    const __int128 width = __int128(max) - __int128(min);
    if (width < 0 || width > std::numeric_limits<std::uint32_t>::max()) {
        TLOG_ERROR("Probability: invalid range, min={}, max={}", min, max);
        return min;
    }
    // The width fits 32 bits here, so the cast loses nothing. With min -3 and max 2 the draw is 0
    // to 4 and the result -3 to 1.
    return min + std::int64_t(arc4random_uniform(std::uint32_t(width)));
}

double Probability::randomFloat() {
    return randomFloatWithMin(0, 1);
}

double Probability::randomFloat(double x) {
    return randomFloatWithMin(0, x);
}

double Probability::randomFloatWithMin(double min, double max) {
    constexpr std::uint32_t kSteps = 2147483647;
    const double u = arc4random_uniform(kSteps) / double(kSteps);
    return min + (max - min) * u;
}

bool Probability::randomRatio(double p) {
    return randomFloat() < p;
}

bool Probability::initWithProb(const std::vector<double>& weights) {
    calcAccuProb(weights);
    return true;
}

bool Probability::initWithAccuProb(const std::vector<double>& accuProb) {
    accuProb_ = accuProb;
    return true;
}

void Probability::calcAccuProb(const std::vector<double>& weights) {
    if (weights.empty()) return;
    std::vector<double> accumulated;
    accumulated.reserve(weights.size());
    // The first entry is kept as given; the sums are single precision.
    accumulated.push_back(weights.front());
    for (std::size_t i = 1; i < weights.size(); ++i) {
        accumulated.push_back(float(accumulated.back()) + float(weights[i]));
    }
    // The sums are built in a local list, so `weights` may be accuProb_ itself.
    accuProb_ = std::move(accumulated);
}

std::int64_t Probability::valueForProb(double p) const {
    if (accuProb_.empty()) return -1;
    for (std::size_t i = 0; i < accuProb_.size(); ++i) {
        // Weights 1, 0, 3 give sums 1, 1, 4: p = 0.5 answers 0, while p = 1 passes both ones and
        // answers 2.
        if (double(float(accuProb_[i])) > p) return std::int64_t(i);
    }
    return std::int64_t(accuProb_.size() - 1);
}

std::int64_t Probability::randomValue() const {
    if (accuProb_.empty()) return -1;
    return valueForProb(randomFloatWithMin(0, accuProb_.back()));
}
