#pragma once
// The engine's nine shared easing curves: normalised time t (0 at the start, 1 at the end) to progress,
// all in single precision. Stateless functions, so every tween may share them; each converts to the
// tweening kit's SKTTimingFunction.

#include <array>

using EasingCurve = float (*)(float);

float EaseLinear(float t);
float EaseQuadOut(float t);
float EaseCubicIn(float t);
float EaseCubicOut(float t);
float EaseSineIn(float t);
float EaseSineOut(float t);
// Rings around 1, the swing halving every 0.1 of t.
float EaseElasticOut(float t);
// Passes 1 near t = 0.37, peaks about 1.10 near t = 0.58, settles on 1.
float EaseBackOut(float t);
// Not an ease from 0 to 1: three decaying hops (about 0.72, 0.36, 0.18) that end back at 0.
float EaseDampedBounce(float t);

// The nine in their fixed order.
inline constexpr std::array<EasingCurve, 9> kEasingCurves = {EaseLinear,     EaseQuadOut, EaseCubicIn,
                                                             EaseCubicOut,   EaseSineIn,  EaseSineOut,
                                                             EaseElasticOut, EaseBackOut, EaseDampedBounce};
