#pragma once
// The tweening kit's standard easing set: normalised time (0...1) to progress, in single precision as the
// kit's users expect. Plain functions, so any of them converts to an SKTTimingFunction.

#include <functional>

// What an effect passes its normalised time through.
using SKTTimingFunction = std::function<float(float)>;

namespace SKTTimingFunctions {

float linear(float t);
float smoothstep(float t);

float quadraticEaseIn(float t);
float quadraticEaseOut(float t);
float quadraticEaseInOut(float t);

float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);

float quarticEaseIn(float t);
float quarticEaseOut(float t);
float quarticEaseInOut(float t);

float quinticEaseIn(float t);
float quinticEaseOut(float t);
float quinticEaseInOut(float t);

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);

float circularEaseIn(float t);
float circularEaseOut(float t);
float circularEaseInOut(float t);

// Exact 0 and 1 at the ends (2^(10(t-1)) alone would leave about 0.001).
float exponentialEaseIn(float t);
float exponentialEaseOut(float t);
float exponentialEaseInOut(float t);

float elasticEaseIn(float t);
float elasticEaseOut(float t);
float elasticEaseInOut(float t);

// Overshoot by the classic 1.70158.
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);

float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

} // namespace SKTTimingFunctions
