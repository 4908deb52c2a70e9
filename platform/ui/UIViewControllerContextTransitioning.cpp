/*
 * Gives a transition animator its container, controllers and frames, and passes the result back to
 * whoever started the transition. The animator reads these, moves the views, and calls
 * completeTransition, which hands over the outcome once.
 */
#include "platform/ui/UIViewControllerContextTransitioning.h"

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

UIViewControllerContextTransitioning::UIViewControllerContextTransitioning(
    std::shared_ptr<UIView> containerView, std::shared_ptr<UIViewController> fromViewController,
    std::shared_ptr<UIViewController> toViewController, bool animated, std::function<void(bool)> onComplete)
    : container_(std::move(containerView)), from_(std::move(fromViewController)),
      to_(std::move(toViewController)), animated_(animated), onComplete_(std::move(onComplete)) {}

std::shared_ptr<UIView> UIViewControllerContextTransitioning::fromView() const {
    // Goes through view(), so asking for it loads a view not loaded yet.
    return from_ ? from_->view() : nullptr;
}

std::shared_ptr<UIView> UIViewControllerContextTransitioning::toView() const {
    return to_ ? to_->view() : nullptr;
}

CGRect UIViewControllerContextTransitioning::initialFrameForViewController(
    const UIViewController* controller) const {
    if (controller && controller == from_.get() && container_) return container_->bounds();
    return CGRectZero;
}

CGRect
UIViewControllerContextTransitioning::finalFrameForViewController(const UIViewController* controller) const {
    // Only the to controller has a final frame; another one, or a missing container, gives
    // CGRectZero.
    if (controller && controller == to_.get() && container_) return container_->bounds();
    return CGRectZero;
}

void UIViewControllerContextTransitioning::completeTransition(bool didComplete) {
    if (finished_) return;
    finished_ = true;
    cancelled_ = !didComplete;
    // The callback is emptied before it runs, so what it captured is released when this call
    // returns, even if the context lives on.
    auto onComplete = std::move(onComplete_);
    onComplete_ = nullptr;
    if (onComplete) onComplete(didComplete);
}
