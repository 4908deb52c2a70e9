#pragma once
// A stack of view controllers showing the top one. Pushes and pops slide the views sideways unless the
// delegate supplies its own transition animator for the operation. No bar is drawn; the bar and
// toolbar flags are kept for the screens that read them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIViewControllerAnimatedTransitioning.h"

class UINavigationController;

enum class UINavigationControllerOperation { None, Push, Pop };

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(UINavigationController& navigation,
                                                            UIViewController& controller, bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
    virtual void navigationControllerDidShowViewController(UINavigationController& navigation,
                                                           UIViewController& controller, bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
    // A custom animated transition, or null for the standard slide.
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(UINavigationController& navigation,
                                                        UINavigationControllerOperation operation,
                                                        UIViewController& from, UIViewController& to) {
        (void)navigation, (void)operation, (void)from, (void)to;
        return nullptr;
    }
};

class UINavigationController : public UIViewController {
public:
    static constexpr double kTransitionDuration = 0.35;

    UINavigationController() = default;
    static std::shared_ptr<UINavigationController>
    create(const std::shared_ptr<UIViewController>& root = nullptr);
    void initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // The popped controllers, bottom first; empty (logged) when the controller is not on the stack.
    std::vector<std::shared_ptr<UIViewController>>
    popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated);

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    // Kept strongly for delegates nobody else owns (the transition kit's).
    void setStrongDelegate(std::shared_ptr<UINavigationControllerDelegate> delegate);

    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);
    bool isTransitioning() const { return static_cast<bool>(finishTransition_); }

    void loadView() override;

private:
    void transition(const std::shared_ptr<UIViewController>& from,
                    const std::shared_ptr<UIViewController>& to, UINavigationControllerOperation operation,
                    bool animated, std::function<void()> done);
    void finishRunningTransition();
    bool isShowing() const;

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    std::shared_ptr<UINavigationControllerDelegate> strongDelegate_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::function<void(bool)> finishTransition_;
    // Numbers each transition, so the late completion of one that was cut short can't end a newer one.
    std::uint64_t transitionGeneration_ = 0;
};
