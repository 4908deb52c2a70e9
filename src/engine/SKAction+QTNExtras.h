#pragma once
// Action recipes that end by calling a handler: a gray touch flash and a click press (scale and flash).
// The colour steps show only on sprite nodes.
#include <functional>
#include <memory>

class SKAction;

namespace SKActionQTNExtras {

// A wait of the delay, then the handler.
std::shared_ptr<SKAction> qtn_afterDelay(double delay, std::function<void()> performSelector);
// The action, then the handler.
std::shared_ptr<SKAction> qtn_afterAction(const std::shared_ptr<SKAction>& action,
                                          std::function<void()> performSelector);
// Gray with blend 0.9 in 0.08 s (ease-out), back to blend 0 in 0.08 s (ease-in).
std::shared_ptr<SKAction> qtn_touchAction();
// Scale to 0.95 and back to 1.0 (0.08 s each), together with the touch flash.
std::shared_ptr<SKAction> qtn_clickAction();
std::shared_ptr<SKAction> qtn_afterTouchPerformSelector(std::function<void()> performSelector);
std::shared_ptr<SKAction> qtn_afterClickPerformSelector(std::function<void()> performSelector);

} // namespace SKActionQTNExtras
