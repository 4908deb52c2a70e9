/*
 * Loads a controller's view on demand, passes appearance changes down to child controllers, and
 * puts presented controllers' views in the window and takes them out again. A presentation links
 * the two controllers, begins their appearance transitions, animates, and ends in
 * finishPresentation; a dismissal closes the whole chain above the presenter in one step. Every
 * begun transition is closed by endAppearanceTransition, which moves the state on and calls the
 * did- method. An animated presentation leaves its last step in pendingPresentation_, which either
 * the animation's end or an early dismissal takes and runs.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view may outlive its controller through other owners, so its raw back pointer must be
    // cleared.
    if (view_) view_->viewController_ = nullptr;
}

const std::shared_ptr<UIView>& UIViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) {
            TLOG_ERROR("loadView made no view; using a plain one");
            setView(UIView::create(UIScreen::mainScreen().bounds()));
        }
        // Runs once view_ is set, so an override that calls view() gets the loaded view instead of
        // loading again.
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_ == view) return;
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    view_ = std::move(view);
    if (!view_) return;
    if (view_->viewController_ && view_->viewController_ != this) {
        TLOG_WARN("A view can belong to one view controller only; it moves to the new one");
        // view_ already holds the view here, so dropping the former owner's reference can't
        // destroy it. That owner loads a new view the next time its view() is called.
        view_->viewController_->view_.reset();
    }
    view_->viewController_ = this;
}

void UIViewController::loadView() {
    setView(UIView::create(UIScreen::mainScreen().bounds()));
}

// The chain goes to the superview first; a view without one passes on to the presenter of this
// controller or of its nearest presented ancestor.
UIResponder* UIViewController::nextResponder() const {
    if (view_) {
        if (auto super = view_->superview()) return super.get();
    }
    if (auto presenter = presentingViewController()) return presenter.get();
    return nullptr;
}

// --- Appearance ---

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // The callbacks may drop the last outside reference to this controller, so it holds itself
    // until the method returns.
    auto keep = shared_from_this();
    if (isAppearing) {
        // A repeated begin in the same direction is ignored, but a reversal is not: a controller
        // still Disappearing goes to Appearing and gets viewWillAppear without a viewDidDisappear
        // between.
        if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
        view();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing)
            return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Iterates over a copy because a child's callback may add or remove children.
    const auto children = children_;
    for (const auto& child : children) {
        if (child->isViewLoaded() && child->view_->isDescendantOfView(view_.get()))
            child->beginAppearanceTransition(isAppearing, animated);
    }
}

void UIViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    }
    movingToParent_ = movingFromParent_ = false;
    const auto children = children_;
    for (const auto& child : children) {
        // Children are picked by state rather than by where their view is now, so one whose view
        // moved since the begin call still gets its did- method. A child already settled is left
        // alone.
        if (child->appearance_ == AppearanceState::Appearing ||
            child->appearance_ == AppearanceState::Disappearing)
            child->endAppearanceTransition();
    }
}

// --- Children ---

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    // A child has one parent at a time, so it leaves the old one before joining this one.
    if (child->parentViewController()) child->removeFromParentViewController();
    child->movingToParent_ = true;
    // Called before the link is made, so the override still sees no parent.
    // didMoveToParentViewController is not called here.
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last reference, and the erase below would then destroy this
    // object in the middle of the method.
    auto keep = shared_from_this();
    movingFromParent_ = true;
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto vc = parentViewController(); vc; vc = vc->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(vc)) return nav;
    }
    return nullptr;
}

// --- Presentation ---

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    for (const UIViewController* vc = this; vc;) {
        if (vc->presented_) return vc->presented_;
        auto parent = vc->parent_.lock();
        vc = parent.get();
    }
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    for (const UIViewController* vc = this; vc;) {
        if (auto presenter = vc->presenting_.lock()) return presenter;
        auto parent = vc->parent_.lock();
        vc = parent.get();
    }
    return nullptr;
}

std::shared_ptr<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    // The style decides on each call: after a change away from Popover this returns null, though
    // popover_ keeps the object already made.
    if (presentationStyle_ != UIModalPresentationStyle::Popover) return nullptr;
    if (!popover_) popover_ = std::make_shared<UIPopoverPresentationController>(*this);
    return popover_;
}

// FullScreen and CurrentContext cover on every device, sheets and popovers only off the pad.
// Custom, OverFullScreen and OverCurrentContext leave the presenter visible, so it gets no
// disappearance callbacks.
bool UIViewController::presentationCoversPresenter() const {
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    switch (presentationStyle_) {
    case UIModalPresentationStyle::FullScreen:
    case UIModalPresentationStyle::CurrentContext:
        return true;
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::FormSheet:
    case UIModalPresentationStyle::Popover:
        return !pad; // a phone shows these full screen
    default:
        return false;
    }
}

CGRect UIViewController::frameForPresentation(CGRect windowBounds) {
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    if (!pad) return windowBounds;
    // Clamps the size to the window, then splits the spare room evenly. A 540 by 620 form sheet in
    // a 1024 by 768 window lands at x = (1024 - 540) / 2 = 242 and y = (768 - 620) / 2 = 74; in a
    // window 500 wide its width becomes 500 and the side margins 0.
    auto centred = [&](CGSize size) {
        size.width = std::min(size.width, windowBounds.size.width);
        size.height = std::min(size.height, windowBounds.size.height);
        return CGRect{{windowBounds.origin.x + (windowBounds.size.width - size.width) / 2,
                       windowBounds.origin.y + (windowBounds.size.height - size.height) / 2},
                      size};
    };
    switch (presentationStyle_) {
    case UIModalPresentationStyle::FormSheet:
        return centred({540, 620});
    case UIModalPresentationStyle::PageSheet:
        return centred({768, windowBounds.size.height});
    case UIModalPresentationStyle::Popover:
        return popoverPresentationController()->frameForContentSize(preferredContentSize_, windowBounds);
    default:
        return windowBounds;
    }
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller,
                                             bool animated, std::function<void()> completion) {
    if (!controller) {
        TLOG_ERROR("presentViewController: no controller to present");
        return;
    }
    auto presenter = shared_from_this();
    // Climbs to the top-most ancestor, so a child in a container presents over the whole container
    // and the links are kept there.
    while (auto parent = presenter->parentViewController())
        presenter = parent;
    if (presenter->presented_) {
        TLOG_WARN("Attempt to present a view controller on one which is already presenting");
        return;
    }
    if (controller == presenter || controller->presenting_.lock() || controller->parentViewController()) {
        TLOG_ERROR("Attempt to present a view controller that is already presented or has a parent");
        return;
    }
    auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) {
        TLOG_WARN("Attempt to present a view controller from one whose view is not in the window hierarchy");
        return;
    }
    // Linked before the view is fetched, so a viewDidLoad triggered below can already find its
    // presenter.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->beingPresented_ = true;
    controller->beingDismissed_ = false;
    const bool covers = controller->presentationCoversPresenter();
    // Kept for the dismissal, which must undo what was done here even if the style is changed in
    // the meantime.
    controller->coversPresenter_ = covers;
    controller->presentationViews_.clear();

    const auto& view = controller->view();
    view->setFrame(controller->frameForPresentation(window->bounds()));
    if (controller->presentationStyle_ == UIModalPresentationStyle::Popover && !covers) {
        // Added before the controller's view, so the dimming view lies beneath it.
        auto dimming = controller->popoverPresentationController()->makeDimmingView(window->bounds());
        window->addSubview(dimming);
        controller->presentationViews_.push_back(dimming);
    }
    // The will- calls run presenter first, then presented; finishPresentation makes the did- calls
    // the other way round.
    if (covers) presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);
    controller->presentationViews_.push_back(view);

    // The pending step is the presented controller's own: holding its presenter strongly would make a cycle
    // (the presenter holds what it presents) that outlives an animation which never ends.
    std::weak_ptr<UIViewController> weakPresented = controller;
    std::weak_ptr<UIViewController> weakPresenter = presenter;
    controller->pendingPresentation_ = [weakPresenter, weakPresented, covers,
                                        completion = std::move(completion)] {
        auto presenter = weakPresenter.lock();
        auto presented = weakPresented.lock();
        if (presenter && presented) presenter->finishPresentation(presented, covers, completion);
    };
    if (!animated) {
        // Moved out and cleared before the call: the completion may dismiss at once, and
        // dismissPresented would otherwise run the same step again.
        auto finish = std::move(controller->pendingPresentation_);
        controller->pendingPresentation_ = nullptr;
        finish();
        return;
    }
    auto runPending = [weakPresented](bool) {
        auto presented = weakPresented.lock();
        // A dismissal during the animation has already taken the step, so the animation's own end
        // finds nothing to do.
        if (!presented || !presented->pendingPresentation_) return;
        auto finish = std::move(presented->pendingPresentation_);
        presented->pendingPresentation_ = nullptr;
        finish();
    };
    if (controller->transitionStyle_ == UIModalTransitionStyle::CrossDissolve) {
        const CGFloat alpha = view->alpha();
        // The starting state is set outside the animation, so the block below fades from 0 to the
        // view's own alpha.
        UIView::performWithoutAnimation([&] { view->setAlpha(0); });
        UIView::animateWithDuration(
            kPresentationDuration, [view, alpha] { view->setAlpha(alpha); }, runPending);
    } else {
        const CGPoint centre = view->center();
        UIView::performWithoutAnimation([&] {
            // Starts one window height lower: with a centre at y = 512 in a window 1024 high, the
            // view slides from 1536 up to 512.
            view->setCenter({centre.x, centre.y + window->bounds().size.height});
        });
        UIView::animateWithDuration(
            kPresentationDuration, [view, centre] { view->setCenter(centre); }, runPending);
    }
}

void UIViewController::finishPresentation(const std::shared_ptr<UIViewController>& presented, bool covers,
                                          const std::function<void()>& completion) {
    // The presentation may have been replaced or closed since this step was stored.
    if (presented_ != presented) return;
    presented->endAppearanceTransition();
    if (covers && view_) {
        if (auto super = view_->superview()) {
            const auto& siblings = super->subviews();
            // The position must be read before the removal. With siblings A, this view and the
            // presented view the index is 1, and dismissPresented puts the view back there, above
            // A.
            coveredIndex_ =
                std::size_t(std::find(siblings.begin(), siblings.end(), view_) - siblings.begin());
            coveredSuperview_ = super;
            view_->removeFromSuperview();
        }
        endAppearanceTransition();
    }
    presented->beingPresented_ = false;
    if (completion) completion();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Presentations are made from the top-most ancestor, so a child closes what its container presents.
    for (auto vc = shared_from_this(); vc; vc = vc->parentViewController()) {
        if (vc->presented_) {
            vc->dismissPresented(animated, std::move(completion));
            return;
        }
    }
    // Nothing is presented from here up, so this controller or its nearest presented ancestor is
    // the one to close. If neither walk finds a presentation, nothing happens and the completion
    // is not called.
    for (auto vc = shared_from_this(); vc; vc = vc->parentViewController()) {
        if (auto presenter = vc->presenting_.lock()) {
            presenter->dismissPresented(animated, std::move(completion));
            return;
        }
    }
}

void UIViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto presenter = shared_from_this();
    std::vector<std::shared_ptr<UIViewController>> chain;
    // Collects from the lowest to the top: when A presents B and B presents C, a dismissal on A
    // gives B, C.
    for (auto vc = presented_; vc; vc = vc->presented_)
        chain.push_back(vc);
    if (chain.empty()) return;
    const auto first = chain.front();
    const auto top = chain.back();
    if (first->beingDismissed_) {
        TLOG_WARN("Attempt to dismiss a view controller while its dismissal is in progress");
        return;
    }
    // A presentation still animating ends first.
    for (const auto& vc : chain) {
        if (vc->pendingPresentation_) {
            // Besides settling the appearance states, this step records coveredSuperview_ and
            // coveredIndex_, which the code below needs to put the presenter's view back.
            auto finish = std::move(vc->pendingPresentation_);
            vc->pendingPresentation_ = nullptr;
            finish();
        }
    }
    for (const auto& vc : chain)
        vc->beingDismissed_ = true;
    // Goes from the top down. A controller already hidden by a covering one is Disappeared, so it
    // gets no second viewWillDisappear.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    const bool covers = first->coversPresenter_;
    // The presenter's view returns before the animation starts, so it is there to be seen as the
    // top view moves away.
    if (covers && view_ && !view_->superview()) {
        if (auto super = coveredSuperview_.lock()) super->insertSubview(view_, coveredIndex_);
    }
    if (covers) beginAppearanceTransition(true, animated);

    auto topView = top->view_;
    // Read before the animation changes them; finish restores both, so the same controller can be
    // presented again with its view in place.
    const CGPoint centre = topView ? topView->center() : CGPointZero;
    const CGFloat alpha = topView ? topView->alpha() : 1;
    // Holds the presenter and the chain strongly, so they live until the animation reports its
    // end.
    auto finish = [presenter, chain, covers, topView, centre, alpha,
                   completion = std::move(completion)](bool) {
        // Does nothing if this presentation is no longer the current one.
        if (presenter->presented_ != chain.front()) return;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const auto& weak : (*it)->presentationViews_) {
                if (auto view = weak.lock()) view->removeFromSuperview();
            }
            (*it)->presentationViews_.clear();
        }
        if (topView) {
            UIView::performWithoutAnimation([&] {
                topView->setCenter(centre);
                topView->setAlpha(alpha);
            });
        }
        // The did- calls come while the links and beingDismissed_ still stand, so viewDidDisappear
        // can tell that it is a dismissal.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->endAppearanceTransition();
        presenter->presented_.reset();
        for (const auto& vc : chain) {
            vc->presenting_.reset();
            vc->presented_.reset();
            vc->beingDismissed_ = false;
        }
        // Runs after presented_ is cleared, so viewDidAppear of the presenter may present
        // something new.
        if (covers) presenter->endAppearanceTransition();
        for (const auto& vc : chain) {
            if (vc->popover_) vc->popover_->presentationEnded();
        }
        if (completion) completion();
    };
    if (!animated || !topView) {
        finish(true);
        return;
    }
    auto window = topView->window();
    // Distance of the slide: a centre at y = 384 in a window 768 high ends at 1152. Without a
    // window the view's own height is used.
    const CGFloat drop = window ? window->bounds().size.height : topView->bounds().size.height;
    // These fade out where they are; the remaining styles slide down. Only the top view is
    // animated, and finish removes the views of the whole chain together.
    if (top->transitionStyle_ == UIModalTransitionStyle::CrossDissolve ||
        top->presentationStyle_ == UIModalPresentationStyle::Popover ||
        top->presentationStyle_ == UIModalPresentationStyle::Custom) {
        UIView::animateWithDuration(
            kPresentationDuration, [topView] { topView->setAlpha(0); }, finish);
    } else {
        UIView::animateWithDuration(
            kPresentationDuration,
            [topView, centre, drop] {
                topView->setCenter({centre.x, centre.y + drop});
            },
            finish);
    }
}
