/*
 * Turns finger changes into touch events and keeps the root controller, visibility and first
 * responder in step with the view tree. sendTouches updates a record per finger, builds one event
 * from all of them and passes it to the application; sendEvent lays out, hit-tests new touches and
 * hands the event to the gesture environment. A finger's record stays until its last event has
 * been delivered. Showing, hiding and swapping the controller of a visible window are wrapped in
 * appearance transitions.
 */
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UIViewController.h"

namespace {
// Taps closer than this in time and space count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
constexpr CGFloat kMultiTapDistance = 45;
constexpr CGFloat kTapMovement = 10;
} // namespace

UIWindow::UIWindow() : environment_(std::make_unique<UIGestureEnvironment>(*this)) {
    // The base version is called, so a new window starts hidden without telling the application.
    UIView::setHidden(true);
}

UIWindow::~UIWindow() {
    UIApplication::sharedApplication().windowGone(this);
}

std::shared_ptr<UIWindow> UIWindow::create(CGRect frame) {
    auto window = std::make_shared<UIWindow>();
    window->initWithFrame(frame);
    return window;
}

void UIWindow::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    // Setting the same controller again must not remove and re-add its view or repeat its
    // appearance callbacks.
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    const bool visible = !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    const auto& view = rootViewController_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (visible) rootViewController_->beginAppearanceTransition(true, false);
    // Index 0 puts the controller's view behind any other subviews of the window.
    insertSubview(view, 0);
    if (visible) rootViewController_->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() {
    // The window must be owned by a shared_ptr; otherwise shared_from_this throws. sendTouches and
    // sendEvent need this too.
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    UIApplication::sharedApplication().windowBecameKey(self);
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::sharedApplication().keyWindow().get() == this;
}

void UIWindow::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    auto root = rootViewController_;
    // Despite its name this is an owning pointer, which keeps the window alive during the
    // callbacks. It is null, with no exception, when no shared_ptr owns the window, and the
    // application is then not told.
    auto weak = std::static_pointer_cast<UIWindow>(weak_from_this().lock());
    if (hidden) {
        if (root) root->beginAppearanceTransition(false, false);
        UIView::setHidden(true);
        if (root) root->endAppearanceTransition();
        if (weak) UIApplication::sharedApplication().windowHidden(weak);
    } else {
        if (weak) UIApplication::sharedApplication().windowShown(weak);
        if (root) root->beginAppearanceTransition(true, false);
        UIView::setHidden(false);
        // Layout comes before the end of the transition, so the controller finishes appearing with
        // its views already in place.
        layoutIfNeeded();
        if (root) root->endAppearanceTransition();
    }
}

UIResponder* UIWindow::nextResponder() const {
    return &UIApplication::sharedApplication();
}

void UIWindow::scheduleLayout() {
    // Further requests before the posted job runs are absorbed by this one.
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    // The posted job holds a weak pointer, so a pending layout does not prolong the window's life.
    std::weak_ptr<UIView> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto window = std::static_pointer_cast<UIWindow>(weak.lock());
        if (!window) return;
        // Cleared before the layout, so that a request made while laying out can post a new job
        // instead of being lost.
        window->layoutScheduled_ = false;
        window->layoutIfNeeded();
    });
}

void UIWindow::subtreeLeaving(UIView* view) {
    auto responder = firstResponder();
    if (responder && responder->isDescendantOfView(view)) {
        // A view that leaves the tree cannot stay first responder, even if it refuses to resign.
        // The second check clears it if it agreed but is still registered, and leaves alone a
        // different view that took over meanwhile.
        if (!responder->resignFirstResponder()) firstResponder_.reset();
        if (firstResponder().get() == responder.get()) firstResponder_.reset();
    }
}

// --- Events ---

void UIWindow::sendEvent(UIEvent& event) {
    // Handlers may drop the last outside reference to the window, so it is held until the event is
    // done.
    auto keep = shared_from_this();
    // Hit-testing needs current frames, so pending layout is done first.
    layoutIfNeeded();
    for (const auto& touch : event.allTouches()) {
        if (touch->phase() == UITouchPhase::Began && !touch->view() && touch->window().get() == this)
            touch->view_ = hitTest(touch->location_, &event);
    }
    environment_->sendEvent(event);
}

void UIWindow::sendTouches(const std::vector<UITouchInput>& changes) {
    const double now = RunLoop::main().now();
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    std::vector<std::shared_ptr<UITouch>> changed;
    for (const auto& change : changes) {
        auto it = fingers_.find(change.finger);
        if (change.phase == UITouchPhase::Began) {
            if (it != fingers_.end()) {
                TLOG_ERROR("sendTouches: finger {} is already down", change.finger);
                continue;
            }
            auto touch = std::make_shared<UITouch>();
            touch->phase_ = UITouchPhase::Began;
            touch->timestamp_ = now;
            touch->location_ = touch->previousLocation_ = change.location;
            touch->window_ = self;
            const bool near = std::hypot(change.location.x - lastTapLocation_.x,
                                         change.location.y - lastTapLocation_.y) <= kMultiTapDistance;
            // The time runs from the end of the last tap to this touch-down. After a tap at
            // (100,100) that ended at 1.0 s, a touch at (120,110) at 1.2 s is about 22 points and
            // 0.2 s away, so its count is 2.
            touch->tapCount_ = (now - lastTapTime_ <= kMultiTapInterval && near) ? lastTapCount_ + 1 : 1;
            fingers_[change.finger] = touch;
            fingerStarts_[change.finger] = change.location;
            changed.push_back(touch);
            continue;
        }
        if (it == fingers_.end()) {
            TLOG_ERROR("sendTouches: finger {} is not down", change.finger);
            continue;
        }
        auto& touch = it->second;
        touch->previousLocation_ = touch->location_;
        touch->location_ = change.location;
        touch->timestamp_ = now;
        touch->phase_ = change.phase;
        changed.push_back(touch);
        if (change.phase == UITouchPhase::Ended) {
            const CGPoint start = fingerStarts_[change.finger];
            // Start and end are compared, not the path: a finger that wanders off and returns
            // within the limit still counts as a tap. A real drag sets the count to 0, so the next
            // touch starts at 1.
            if (std::hypot(change.location.x - start.x, change.location.y - start.y) <= kTapMovement) {
                lastTapLocation_ = change.location;
                lastTapTime_ = now;
                lastTapCount_ = touch->tapCount_;
            } else {
                lastTapCount_ = 0;
            }
        }
    }
    if (changed.empty()) return;
    UITouchSet all;
    // The event carries every finger that is down. Those without a change get equal previous and
    // current locations, so they show no movement.
    for (auto& [finger, touch] : fingers_) {
        if (std::find(changed.begin(), changed.end(), touch) == changed.end()) {
            touch->phase_ = UITouchPhase::Stationary;
            touch->previousLocation_ = touch->location_;
        }
        all.push_back(touch);
    }
    UIEvent event(UIEventType::Touches, now, all);
    UIApplication::sharedApplication().sendEvent(event);
    // Finished fingers are removed after delivery, because the event had to include them; their
    // numbers can then be used again.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        const auto phase = it->second->phase();
        if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) {
            fingerStarts_.erase(it->first);
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }
}

void UIWindow::tapAt(CGPoint point, int finger) {
    sendTouches({{finger, UITouchPhase::Began, point}});
    sendTouches({{finger, UITouchPhase::Ended, point}});
}

void UIWindow::dragFrom(CGPoint from, CGPoint to, int steps, int finger) {
    // At least one move is sent, and the division below cannot be by zero. From (0,0) to (100,0)
    // in 10 steps the moves land on x = 10, 20 and so on up to 100, and the finger then lifts
    // there.
    steps = std::max(1, steps);
    sendTouches({{finger, UITouchPhase::Began, from}});
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        sendTouches(
            {{finger, UITouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
    }
    sendTouches({{finger, UITouchPhase::Ended, to}});
}

UITouchSet UIWindow::activeTouches() const {
    UITouchSet touches;
    for (const auto& [finger, touch] : fingers_)
        touches.push_back(touch);
    return touches;
}
