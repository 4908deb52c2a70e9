#pragma once
// The top-most visible controller under a controller.

#include <memory>

class UIViewController;

namespace UIViewControllerTavik {

// A navigation controller: the hit test of its visible controller; any other controller: the hit test of
// the controller it presents; the controller itself when there is no such child. Null for null.
std::shared_ptr<UIViewController> viewControllerHitTest(const std::shared_ptr<UIViewController>& controller);

} // namespace UIViewControllerTavik
