/*
 * Changes the controller stack at once and lets the views catch up. Push, pop and
 * setViewControllers first finish a running transition, then edit stack_ and the parent links, and
 * hand the old and new top to transition. That places the views and stores the closing work in
 * finishTransition_, which runs once: straight away without animation, when the animation ends, or
 * early when another change comes in. While it is stored, isTransitioning is true.
 */
#include "platform/ui/UINavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewControllerContextTransitioning.h"
#include "platform/ui/UIWindow.h"

std::shared_ptr<UINavigationController>
UINavigationController::create(const std::shared_ptr<UIViewController>& root) {
    // The root is set after make_shared because transition calls shared_from_this, which needs an
    // owning shared_ptr and so can't work in a constructor.
    auto navigation = std::make_shared<UINavigationController>();
    if (root) navigation->initWithRootViewController(root);
    return navigation;
}

void UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root) {
    setViewControllers({root}, false);
}

// delegate() reads the weak pointer alone; the strong one just keeps the object alive behind it.
void UINavigationController::setStrongDelegate(std::shared_ptr<UINavigationControllerDelegate> delegate) {
    strongDelegate_ = std::move(delegate);
    delegate_ = strongDelegate_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
}

void UINavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // What the top controller presents wins over what this controller presents itself.
    if (auto presented = top->presentedViewController()) return presented;
    if (auto presented = presentedViewController()) return presented;
    return top;
}

void UINavigationController::loadView() {
    auto view = UIView::create(UIScreen::mainScreen().bounds());
    setView(view);
    // Places the top view that transition left out if the stack was filled before this view was
    // loaded.
    if (auto top = topViewController()) {
        const auto& topView = top->view();
        topView->setFrame(view->bounds());
        topView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view->addSubview(topView);
    }
}

// Decides whether a change animates and whether the controllers get appearance calls.
bool UINavigationController::isShowing() const {
    return isViewLoaded() && viewIfLoaded()->window() && appearanceState() != AppearanceState::Disappeared;
}

void UINavigationController::finishRunningTransition() {
    if (!finishTransition_) return;
    // The member is emptied before the call, so code run by finish sees no transition in progress
    // and can start a new one. A moved-from std::function has no specified state, hence the
    // explicit nullptr.
    auto finish = std::move(finishTransition_);
    finishTransition_ = nullptr;
    finish(true);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller,
                                                bool animated) {
    if (!controller) {
        TLOG_ERROR("pushViewController: no controller");
        return;
    }
    // A controller still sliding out after a pop passes this test: it has left stack_ but has this
    // parent until the finish runs. finishRunningTransition below then detaches it before it is
    // added again.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() ||
        (controller->parentViewController() && controller->parentViewController().get() != this)) {
        TLOG_ERROR("pushViewController: the controller is already on a navigation stack or has a parent");
        return;
    }
    if (controller.get() == this) {
        TLOG_ERROR("pushViewController: a navigation controller can't push itself");
        return;
    }
    // Comes before the top is read, since finishing calls the delegate and the controllers, and
    // their code may change the stack.
    finishRunningTransition();
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    // The closure keeps this controller alive until the transition has finished.
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    transition(from, controller, UINavigationControllerOperation::Push, animated,
               [self, controller] { controller->didMoveToParentViewController(self.get()); });
}

// The stack shrinks at once, so topViewController already answers the new top during the slide;
// the popped controller keeps its parent until the slide is over. An empty stack also answers
// null.
std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    finishRunningTransition();
    if (stack_.size() <= 1) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    from->willMoveToParentViewController(nullptr);
    transition(from, stack_.back(), UINavigationControllerOperation::Pop, animated,
               [from] { from->removeFromParentViewController(); });
    return from;
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    // With the root alone there is nothing above it, so the result is empty.
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToViewController(const std::shared_ptr<UIViewController>& controller,
                                            bool animated) {
    finishRunningTransition();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) {
        TLOG_ERROR("popToViewController: the controller is not on the stack");
        return {};
    }
    // Copied before the erase, which drops the stack's own references. With A, B, C, D and a pop
    // to B, popped is C, D; C is detached at once and D when the transition finishes.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    for (const auto& vc : popped)
        vc->willMoveToParentViewController(nullptr);
    // Only the top one is seen leaving; the others go without appearance calls.
    for (const auto& vc : popped) {
        if (vc != from) vc->removeFromParentViewController();
    }
    transition(from, controller, UINavigationControllerOperation::Pop, animated,
               [from] { from->removeFromParentViewController(); });
    return popped;
}

// Replaces the whole stack with at most one transition, from the old top to the new. Going from A,
// B, C to A, D adds D as a child, detaches B at once and slides from C to D.
void UINavigationController::setViewControllers(
    const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated) {
    finishRunningTransition();
    std::vector<std::shared_ptr<UIViewController>> incoming;
    for (const auto& vc : controllers) {
        if (!vc || vc.get() == this || std::find(incoming.begin(), incoming.end(), vc) != incoming.end()) {
            TLOG_ERROR("setViewControllers: null, repeated or self controller skipped");
            continue;
        }
        incoming.push_back(vc);
    }
    auto from = topViewController();
    auto to = incoming.empty() ? nullptr : incoming.back();
    // Has to be worked out before stack_ is replaced. A new top that was already on the stack
    // counts as a pop, so A, B, C to A, B slides back; an unknown one counts as a push.
    const bool wasOnStack = to && std::find(stack_.begin(), stack_.end(), to) != stack_.end();
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (const auto& vc : stack_) {
        if (std::find(incoming.begin(), incoming.end(), vc) == incoming.end()) leaving.push_back(vc);
    }
    for (const auto& vc : incoming) {
        if (vc->parentViewController().get() != this) addChildViewController(vc);
    }
    stack_ = incoming;
    for (const auto& vc : leaving) {
        // The old top is left for the transition's end, as its view may still be on screen.
        if (vc == from) continue;
        vc->willMoveToParentViewController(nullptr);
        vc->removeFromParentViewController();
    }
    // The same top means no visible change, even if controllers beneath it came or went; two empty
    // stacks end here too.
    if (from == to) return;
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    // The old top may stay, just lower down: B, A in place of A, B shows A but must not detach B.
    const bool fromLeaves = from && std::find(leaving.begin(), leaving.end(), from) != leaving.end();
    if (fromLeaves) from->willMoveToParentViewController(nullptr);
    transition(from, to,
               wasOnStack ? UINavigationControllerOperation::Pop : UINavigationControllerOperation::Push,
               animated, [self, from, to, fromLeaves] {
                   if (fromLeaves) from->removeFromParentViewController();
                   if (to) to->didMoveToParentViewController(self.get());
               });
}

// Moves the container from one view to the other; either side may be null. The callers have
// already updated stack_, and done holds the parent changes that wait until the old view is gone.
void UINavigationController::transition(const std::shared_ptr<UIViewController>& from,
                                        const std::shared_ptr<UIViewController>& to,
                                        UINavigationControllerOperation operation, bool animated,
                                        std::function<void()> done) {
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    if (!isViewLoaded()) {
        // Nothing is on screen: the views are put in place when the view loads.
        if (done) done();
        return;
    }
    const auto& container = viewIfLoaded();
    const bool showing = isShowing();
    // Past this line animated also means that from and to are set, which the animator request and
    // the slide rely on when they dereference them.
    animated = animated && showing && from && to;
    auto delegate = this->delegate();
    if (to && delegate) delegate->navigationControllerWillShowViewController(*this, *to, animated);
    if (to) {
        const auto& toView = to->view();
        toView->setFrame(container->bounds());
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    // The finish uses this same showing value, so each begin gets its matching end even if the
    // window goes away in between.
    if (showing) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    if (to) {
        // A pop puts the returning view underneath, so the leaving one uncovers it as it moves
        // off; otherwise the new view goes on top.
        if (operation == UINavigationControllerOperation::Pop && from && from->isViewLoaded() &&
            from->viewIfLoaded()->superview() == container)
            container->insertSubviewBelow(to->view(), from->viewIfLoaded());
        else
            container->addSubview(to->view());
    }

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    if (animated && delegate)
        animator =
            delegate->navigationControllerAnimationControllerForOperation(*this, operation, *from, *to);

    const CGRect bounds = container->bounds();
    const std::uint64_t generation = ++transitionGeneration_;
    // The order matters: the old view is out and the new one at rest before the appearance calls
    // end, then parents change, and the delegate hears last, when all is settled.
    finishTransition_ = [self, from, to, showing, animated, done = std::move(done),
                         animator](bool completed) {
        if (from && from->isViewLoaded() && from != to) {
            UIView::performWithoutAnimation(
                [&] { from->viewIfLoaded()->setTransform(CGAffineTransformIdentity); });
            from->viewIfLoaded()->removeFromSuperview();
        }
        if (to) {
            // The transform is cleared first because a frame isn't meaningful under a transform
            // other than the identity. Without animation, the view jumps to its final place.
            UIView::performWithoutAnimation([&] {
                to->view()->setTransform(CGAffineTransformIdentity);
                to->view()->setFrame(self->viewIfLoaded()->bounds());
            });
        }
        if (showing) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        if (done) done();
        if (animator) animator->animationEnded(completed);
        if (auto delegate = self->delegate(); delegate && to)
            delegate->navigationControllerDidShowViewController(*self, *to, animated);
    };
    std::weak_ptr<UINavigationController> weak = self;
    // If transition 5 is cut short and 6 starts, the late callback of 5 finds the numbers differ
    // and does nothing. A second callback for the same transition finds finishTransition_ empty.
    auto finishOnce = [weak, generation](bool completed) {
        auto nav = weak.lock();
        if (nav && nav->transitionGeneration_ == generation && nav->finishTransition_) {
            auto finish = std::move(nav->finishTransition_);
            nav->finishTransition_ = nullptr;
            finish(completed);
        }
    };
    // Without animation everything, the delegate's did-show call included, happens before this
    // method returns.
    if (!animated) {
        finishOnce(true);
        return;
    }
    if (animator) {
        // A custom animator reports its end through the context, which carries finishOnce.
        auto context =
            std::make_shared<UIViewControllerContextTransitioning>(container, from, to, true, finishOnce);
        animator->animateTransition(context);
        return;
    }
    // The standard slide: the new screen comes in from the right over the old, which drifts left.
    const CGFloat width = bounds.size.width;
    const bool push = operation == UINavigationControllerOperation::Push;
    auto fromView = from->view();
    auto toView = to->view();
    // At width 320 a push starts the new view at 320 and moves the old to -96; a pop starts the
    // new view at -96 and moves the old to 320. The start is set without animation so that only
    // the way to the identity is animated.
    UIView::performWithoutAnimation(
        [&] { toView->setTransform(CGAffineTransformMakeTranslation(push ? width : -width * 0.3, 0)); });
    UIView::animateWithDuration(
        kTransitionDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [fromView, toView, width, push] {
            toView->setTransform(CGAffineTransformIdentity);
            fromView->setTransform(CGAffineTransformMakeTranslation(push ? -width * 0.3 : width, 0));
        },
        [finishOnce](bool) { finishOnce(true); });
}
