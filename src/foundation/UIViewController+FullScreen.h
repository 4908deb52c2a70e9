#pragma once
// An edge-layout switch and two flags remembered on each controller (unset flags read false).

#include <memory>

class UIViewController;

namespace UIViewControllerFullScreen {

// The controller's edges for extended layout become none.
void setFullScreenMode(UIViewController& controller);
// Leaves the controller as it is: the full-screen mode needs no undoing.
void restoreFullScreenMode(UIViewController& controller);

bool wasStatusBarHidden(const std::shared_ptr<UIViewController>& controller);
void setWasStatusBarHidden(const std::shared_ptr<UIViewController>& controller, bool hidden);
bool wasFullScreenLayout(const std::shared_ptr<UIViewController>& controller);
void setWasFullScreenLayout(const std::shared_ptr<UIViewController>& controller, bool fullScreen);

} // namespace UIViewControllerFullScreen
