/*
 * Computes easing curves as stateless functions of t that run from 0 at t = 0 to 1 at t = 1, up to
 * rounding. The Out forms are the In forms turned about the centre, 1 - in(1 - t), and the InOut
 * forms join a half-size copy of each at t = 0.5. In between, the elastic and back curves leave
 * the 0...1 range, so callers must accept progress below 0 or above 1.
 */
#include "platform/sprite/SKTTimingFunctions.h"

#include <cmath>
#include <numbers>

namespace SKTTimingFunctions {
namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kElastic = 13 * std::numbers::pi / 2; // 6.5 half-turns: the ringing of the elastic curves
constexpr float kBack = 1.70158f;                      // about 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;           // the same overshoot on each half
} // namespace

float linear(float t) {
    return t;
}
// The slope is zero at both ends; t = 0.25 gives 0.0625 * 2.5 = 0.15625.
float smoothstep(float t) {
    return t * t * (3 - 2 * t);
}

float quadraticEaseIn(float t) {
    return t * t;
}
float quadraticEaseOut(float t) {
    return -(t * (t - 2));
}
// Both branches give 0.5 at t = 0.5, so the curve has no jump there; 0.75 gives 0.875.
float quadraticEaseInOut(float t) {
    return t < 0.5f ? 2 * t * t : -2 * t * t + 4 * t - 1;
}

float cubicEaseIn(float t) {
    return t * t * t;
}
float cubicEaseOut(float t) {
    const float f = t - 1;
    return f * f * f + 1;
}
float cubicEaseInOut(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    const float f = 2 * t - 2;
    return 0.5f * f * f * f + 1;
}

float quarticEaseIn(float t) {
    return t * t * t * t;
}
float quarticEaseOut(float t) {
    const float f = t - 1;
    // An even power loses the sign of f, hence the subtraction from 1 where the cubic and quintic
    // forms add.
    return 1 - f * f * f * f;
}
float quarticEaseInOut(float t) {
    if (t < 0.5f) return 8 * t * t * t * t;
    const float f = t - 1;
    return 1 - 8 * f * f * f * f;
}

float quinticEaseIn(float t) {
    return t * t * t * t * t;
}
float quinticEaseOut(float t) {
    const float f = t - 1;
    return f * f * f * f * f + 1;
}
float quinticEaseInOut(float t) {
    if (t < 0.5f) return 16 * t * t * t * t * t;
    const float f = 2 * t - 2;
    return 0.5f * f * f * f * f * f + 1;
}

float sineEaseIn(float t) {
    return std::sin(float((t - 1) * kHalfPi)) + 1;
}
float sineEaseOut(float t) {
    return std::sin(float(t * kHalfPi));
}
float sineEaseInOut(float t) {
    return 0.5f * (1 - std::cos(float(t * kPi)));
}

// Needs t no greater than 1: beyond that the root's argument is negative and the result is NaN.
float circularEaseIn(float t) {
    return 1 - std::sqrt(1 - t * t);
}
float circularEaseOut(float t) {
    return std::sqrt((2 - t) * t);
}
float circularEaseInOut(float t) {
    if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
    return 0.5f * (std::sqrt(-(2 * t - 3) * (2 * t - 1)) + 1);
}

float exponentialEaseIn(float t) {
    return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
}
float exponentialEaseOut(float t) {
    return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
}
float exponentialEaseInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 20 * t - 10);
    return 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
}

// The sine is 1 at t = 1, because 6.5 half-turns end on a peak, so the curve lands on 1.
float elasticEaseIn(float t) {
    return std::sin(float(kElastic * t)) * std::pow(2.0f, 10 * (t - 1));
}
float elasticEaseOut(float t) {
    return std::sin(float(-kElastic * (t + 1))) * std::pow(2.0f, -10 * t) + 1;
}
float elasticEaseInOut(float t) {
    if (t < 0.5f) return 0.5f * std::sin(float(kElastic * (2 * t))) * std::pow(2.0f, 10 * (2 * t - 1));
    return 0.5f * (std::sin(float(-kElastic * (2 * t))) * std::pow(2.0f, -10 * (2 * t - 1)) + 2);
}

// Dips to about -0.1 near t = 0.42 before rising to 1.
float backEaseIn(float t) {
    return t * t * ((kBack + 1) * t - kBack);
}
float backEaseOut(float t) {
    const float f = t - 1;
    return f * f * ((kBack + 1) * f + kBack) + 1;
}
float backEaseInOut(float t) {
    if (t < 0.5f) {
        const float f = 2 * t;
        return 0.5f * f * f * ((kBackInOut + 1) * f - kBackInOut);
    }
    const float f = 2 * t - 2;
    return 0.5f * (f * f * ((kBackInOut + 1) * f + kBackInOut) + 2);
}

float bounceEaseOut(float t) {
    // Four parabolic arcs, each a quarter as high as the one before.
    constexpr float k = 7.5625f;
    // k is 2.75 squared, so this arc reaches exactly 1 at t = 1 / 2.75. The later arcs shift t to
    // their own centre and add their lowest value: 0.75 + 0.25 is again 1 where the second one
    // starts and ends.
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
float bounceEaseIn(float t) {
    return 1 - bounceEaseOut(1 - t);
}
float bounceEaseInOut(float t) {
    if (t < 0.5f) return 0.5f * bounceEaseIn(2 * t);
    return 0.5f * bounceEaseOut(2 * t - 1) + 0.5f;
}

} // namespace SKTTimingFunctions
