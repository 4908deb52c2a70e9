#pragma once
// A custom transition between two view controllers (the navigation delegate supplies one per push or
// pop). It animates the views in the context's container and must call completeTransition at the end.

#include <memory>

class UIViewControllerContextTransitioning;

class UIViewControllerAnimatedTransitioning {
public:
    virtual ~UIViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(const UIViewControllerContextTransitioning& context) const = 0;
    virtual void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
    virtual void animationEnded(bool transitionCompleted) { (void)transitionCompleted; }
};
