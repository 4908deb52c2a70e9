#pragma once
// A weighted choice whose weights follow the bell curve of the normal distribution (mean 0, sigma 1, cut
// at -2 and +2): the middle indices are favoured. Each weight is the trapezoid area of one slot.

#include <cstdint>
#include <vector>

#include "engine/Probability.h"

class NormalDistribution : public Probability {
public:
    // Two phases, so that a subclass's calcDistribute makes the weights: make, then initWithCount(n).
    // n must be at least 1; otherwise logged, false, and no weights.
    [[nodiscard]] bool initWithCount(std::int64_t n);

    // n weights over [-radius, -radius + length], symmetric and peaking in the middle.
    virtual std::vector<double> calcDistribute(std::int64_t n) const;
    // Density of the normal distribution with mean 0 and standard deviation sigma.
    double heightAt(double x) const;

    // Changing these after initWithCount leaves the weights as they are.
    double sigma() const { return sigma_; }
    void setSigma(double sigma) { sigma_ = sigma; }
    double radius() const { return radius_; }
    void setRadius(double radius) { radius_ = radius; }
    double length() const { return length_; }
    void setLength(double length) { length_ = length; }

protected:
    // Area of the slot [a, a + width] by the trapezoid rule.
    double slotArea(double a, double width) const;

private:
    double sigma_ = 1;
    double radius_ = 2;
    double length_ = 4;
};
