/*
 * Picks the animator for a push or pop from the controller that enters or leaves the stack, and
 * returns null when that controller is no UITransitioningViewController or carries no transition.
 */
#include "platform/ui/UINavigationTransitionDelegate.h"

#include "platform/ui/UINavigationTransition.h"
#include "platform/ui/UITransitioningViewController.h"

std::shared_ptr<UIViewControllerAnimatedTransitioning>
UINavigationTransitionDelegate::navigationControllerAnimationControllerForOperation(
    UINavigationController&, UINavigationControllerOperation operation, UIViewController& from,
    UIViewController& to) {
    if (operation == UINavigationControllerOperation::Push) {
        if (auto* pushed = dynamic_cast<UITransitioningViewController*>(&to)) return pushed->transition();
    } else if (operation == UINavigationControllerOperation::Pop) {
        if (auto* popped = dynamic_cast<UITransitioningViewController*>(&from)) {
            // The check is needed because reversedTransition() is called through the pointer; on a
            // push a null transition can simply be returned.
            if (const auto& transition = popped->transition()) return transition->reversedTransition();
        }
    }
    return nullptr;
}
