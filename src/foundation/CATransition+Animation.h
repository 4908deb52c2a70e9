#pragma once
// Transitions chosen by two small indices: the type (0 fade, 1 push, 2 reveal, 3 move in, 4 "cube",
// 5 "suckEffect", 6 "oglFlip", 7 "rippleEffect", 8 "pageCurl", 9 "pageUnCurl", 10 "cameraIrisHollowOpen",
// 11 "cameraIrisHollowClose") and the side it comes from (0 left, 1 bottom, 2 right, 3 top).

#include <cstdint>
#include <memory>

class CATransition;

namespace CATransitionAnimation {

// A new transition with linear pacing; nullptr (logged) for an index outside the tables.
std::shared_ptr<CATransition> animatedWithDuration(double duration, std::int32_t animationType,
                                                   std::int32_t animationSubType);

} // namespace CATransitionAnimation
