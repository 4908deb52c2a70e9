#pragma once
// What a transition animator works with: the container view, the two controllers and their views
// (the to view is already in the container), the frames they end at, and the call that ends it.

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class UIView;
class UIViewController;

class UIViewControllerContextTransitioning {
public:
    UIViewControllerContextTransitioning(std::shared_ptr<UIView> containerView,
                                         std::shared_ptr<UIViewController> fromViewController,
                                         std::shared_ptr<UIViewController> toViewController, bool animated,
                                         std::function<void(bool completed)> onComplete);

    const std::shared_ptr<UIView>& containerView() const { return container_; }
    const std::shared_ptr<UIViewController>& fromViewController() const { return from_; }
    const std::shared_ptr<UIViewController>& toViewController() const { return to_; }
    std::shared_ptr<UIView> fromView() const;
    std::shared_ptr<UIView> toView() const;
    bool isAnimated() const { return animated_; }
    CGRect initialFrameForViewController(const UIViewController* controller) const;
    CGRect finalFrameForViewController(const UIViewController* controller) const;

    // Ends the transition once; false puts the from controller back.
    void completeTransition(bool didComplete);
    bool transitionWasCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }

private:
    std::shared_ptr<UIView> container_;
    std::shared_ptr<UIViewController> from_;
    std::shared_ptr<UIViewController> to_;
    bool animated_;
    std::function<void(bool)> onComplete_;
    bool cancelled_ = false;
    bool finished_ = false;
};
