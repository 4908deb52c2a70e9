/*
 * Walks down from a controller to the one on top, so a navigation controller showing A, which
 * presents B, gives B.
 */
#include "foundation/UIViewController+Tavik.h"

#include "platform/ui/UINavigationController.h"

namespace UIViewControllerTavik {

std::shared_ptr<UIViewController> viewControllerHitTest(const std::shared_ptr<UIViewController>& controller) {
    auto current = controller;
    while (current) {
        std::shared_ptr<UIViewController> child;
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(current))
            child = navigation->visibleViewController();
        else
            child = current->presentedViewController();
        // A controller that names itself as its child would otherwise loop forever.
        if (!child || child == current) break;
        current = child;
    }
    return current;
}

} // namespace UIViewControllerTavik
