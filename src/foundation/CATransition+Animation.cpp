/*
 * Maps two caller-supplied indices to transition type and side names through fixed tables, then
 * fills a new transition with them. Both indices are checked before either table is read, so a bad
 * pair yields null and no half-configured transition.
 */
#include "foundation/CATransition+Animation.h"

#include "platform/core/Log.h"
#include "platform/ui/CATransition.h"

#include <array>
#include <string>

namespace CATransitionAnimation {

namespace {

const std::array<std::string, 12>& types() {
    // Position is the index callers pass, so reordering or inserting entries changes which effect
    // existing callers get; new ones belong at the end, with the array size raised to match.
    static const std::array<std::string, 12> table{kCATransitionFade,
                                                   kCATransitionPush,
                                                   kCATransitionReveal,
                                                   kCATransitionMoveIn,
                                                   "cube",
                                                   "suckEffect",
                                                   "oglFlip",
                                                   "rippleEffect",
                                                   "pageCurl",
                                                   "pageUnCurl",
                                                   "cameraIrisHollowOpen",
                                                   "cameraIrisHollowClose"};
    return table;
}

const std::array<std::string, 4>& subtypes() {
    static const std::array<std::string, 4> table{kCATransitionFromLeft, kCATransitionFromBottom,
                                                  kCATransitionFromRight, kCATransitionFromTop};
    return table;
}

} // namespace

std::shared_ptr<CATransition> animatedWithDuration(double duration, std::int32_t animationType,
                                                   std::int32_t animationSubType) {
    // Signed indices are tested for negatives here because the casts below would turn -1 into a
    // huge unsigned position. Type 4 with subtype 2 passes and gives "cube" from the right; type
    // 12 is refused.
    if (animationType < 0 || animationType >= std::int32_t(types().size()) || animationSubType < 0 ||
        animationSubType >= std::int32_t(subtypes().size())) {
        TLOG_ERROR("Transition index error: type={}, subtype={}", animationType, animationSubType);
        return nullptr;
    }
    auto transition = CATransition::animation();
    transition->setDuration(duration);
    transition->setTimingFunction(std::nullopt);
    transition->setType(types()[std::size_t(animationType)]);
    transition->setSubtype(subtypes()[std::size_t(animationSubType)]);
    return transition;
}

} // namespace CATransitionAnimation
