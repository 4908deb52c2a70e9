/*
 * Builds small action trees out of the platform's actions and hands them back without running
 * them. The touch and click effects are reused by the variants with a handler, which append it
 * through qtn_afterAction, so it runs only once the whole visual effect has ended.
 */
#include "engine/SKAction+QTNExtras.h"

#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKAction+SKTExtras.h"
#include "platform/sprite/SKAction.h"

namespace SKActionQTNExtras {

namespace {

// Sets the mode on the action it was handed and returns the same object, so that steps can be
// written inline.
std::shared_ptr<SKAction> timed(std::shared_ptr<SKAction> action, SKActionTimingMode mode) {
    action->setTimingMode(mode);
    return action;
}

} // namespace

std::shared_ptr<SKAction> qtn_afterDelay(double delay, std::function<void()> performSelector) {
    return SKActionSKTExtras::afterDelayPerform(delay, SKAction::performSelector(std::move(performSelector)));
}

std::shared_ptr<SKAction> qtn_afterAction(const std::shared_ptr<SKAction>& action,
                                          std::function<void()> performSelector) {
    return SKAction::sequence({action, SKAction::performSelector(std::move(performSelector))});
}

std::shared_ptr<SKAction> qtn_touchAction() {
    return SKAction::sequence(
        {timed(SKAction::colorizeWithColor(UIColor::grayColor(), 0.9, 0.08), SKActionTimingMode::EaseOut),
         timed(SKAction::colorizeWithColorBlendFactor(0, 0.08), SKActionTimingMode::EaseIn)});
}

std::shared_ptr<SKAction> qtn_clickAction() {
    // Both scales are absolute, so a node shown at another scale ends at 1.0.
    auto press = SKAction::sequence({timed(SKAction::scaleTo(0.95, 0.08), SKActionTimingMode::EaseOut),
                                     timed(SKAction::scaleTo(1.0, 0.08), SKActionTimingMode::EaseIn)});
    // Both parts take 0.16 s, so neither delays a handler that follows the group.
    return SKAction::group({press, qtn_touchAction()});
}

std::shared_ptr<SKAction> qtn_afterTouchPerformSelector(std::function<void()> performSelector) {
    return qtn_afterAction(qtn_touchAction(), std::move(performSelector));
}

std::shared_ptr<SKAction> qtn_afterClickPerformSelector(std::function<void()> performSelector) {
    return qtn_afterAction(qtn_clickAction(), std::move(performSelector));
}

} // namespace SKActionQTNExtras
