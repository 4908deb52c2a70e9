#pragma once
// Uniform draws and a weighted choice of an index. All randomness comes from arc4random_uniform, which
// draws without modulo bias (and follows the process's seed).

#include <cstdint>
#include <vector>

class Probability {
public:
    Probability() = default;
    virtual ~Probability() = default;

    // A whole number in [0, n).
    static std::int64_t randomInteger(std::int64_t n);
    // A whole number in [min, max); min when max equals min. A range the 32-bit generator cannot cover
    // (max below min, or 2^32 values or more) is logged and answers min.
    static std::int64_t randomIntegerWithMin(std::int64_t min, std::int64_t max);
    // min + (max - min) * u with u in [0, 1) in steps of 1/2147483647.
    static double randomFloat();
    static double randomFloat(double x);
    static double randomFloatWithMin(double min, double max);
    // Yes with probability p: never for p = 0, always for p >= 1.
    static bool randomRatio(double p);

    // From weights; they are accumulated in single precision. Always succeeds (no weights: an empty list).
    bool initWithProb(const std::vector<double>& weights);
    // From weights already accumulated, copied.
    bool initWithAccuProb(const std::vector<double>& accuProb);
    // Replaces the accumulated weights with those of `weights`; an empty list changes nothing.
    void calcAccuProb(const std::vector<double>& weights);

    // The first index whose accumulated weight (read in single precision) exceeds p; the last index when
    // none does; -1 without weights.
    std::int64_t valueForProb(double p) const;
    // An index drawn by weight: a weight of 0 is never drawn; -1 without weights.
    std::int64_t randomValue() const;

    // The live list: changes to its entries take effect at the next draw.
    std::vector<double>& accuProb() { return accuProb_; }
    const std::vector<double>& accuProb() const { return accuProb_; }
    void setAccuProb(std::vector<double> accuProb) { accuProb_ = std::move(accuProb); }

private:
    std::vector<double> accuProb_;
};
