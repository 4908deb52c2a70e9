/*
 * Computes each easing curve in closed form from t alone, without clamping, so a t outside 0 to 1
 * extrapolates.
 */
#include "engine/EasingCurves.h"

#include <cmath>

namespace {
// The products with these are formed in double precision and rounded once before the sine.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kThirteenHalfPi = 20.420352248333657;
constexpr float kBackOvershoot = 1.70158f;
} // namespace

float EaseLinear(float t) {
    return t;
}

float EaseQuadOut(float t) {
    return (2 - t) * t;
}

float EaseCubicIn(float t) {
    return t * t * t;
}

float EaseCubicOut(float t) {
    const float f = t - 1;
    return f * f * f + 1;
}

float EaseSineIn(float t) {
    return std::sin(float((t - 1) * kHalfPi)) + 1;
}

float EaseSineOut(float t) {
    return std::sin(float(t * kHalfPi));
}

float EaseElasticOut(float t) {
    // At t = 0 the sine is -1 and the power 1, giving 0; at t = 1 the sine is about 0, giving 1.
    return std::sin(float(-kThirteenHalfPi * (t + 1))) * std::pow(2.0f, -10 * t) + 1;
}

float EaseBackOut(float t) {
    const float u = 1 - t;
    return 1 - u * u * ((kBackOvershoot + 1) * u - kBackOvershoot);
}

float EaseDampedBounce(float t) {
    // The sine is zero at each third of t, which separates the hops.
    return std::pow(2.0f, -3 * t) * std::fabs(std::sin(float(3 * kPi * t)));
}
