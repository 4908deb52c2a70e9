/*
 * Turns raw touches into control events and runs the actions registered for them. touchesBegan
 * stores one finger in trackedTouch_, and later moves, ends and cancels are ignored unless their
 * set contains it. Each handler brings the tracking and highlight state up to date and calls the
 * subclass hook before it sends events, so actions read current values. Real changes to enabled,
 * selected or highlighted end in stateDidChange, where a subclass can react.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UITouch.h"

void UIControl::addTarget(const void* target, Action action, UIControlEvents events) {
    // An entry with no events could never fire. Repeated registrations are not merged: the same
    // target added twice for one event runs twice.
    if (!action || !events) return;
    targets_.push_back({target, std::move(action), events});
}

void UIControl::removeTarget(const void* target, UIControlEvents events) {
    for (auto& t : targets_) {
        // Clears just the given bits, so an entry for touch down and up inside that loses touch
        // down still fires on up inside. Entries left with no bits are erased below.
        if (!target || t.target == target) t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

std::vector<const void*> UIControl::allTargets() const {
    std::vector<const void*> result;
    for (const auto& t : targets_) {
        if (std::find(result.begin(), result.end(), t.target) == result.end()) result.push_back(t.target);
    }
    return result;
}

UIControlEvents UIControl::allControlEvents() const {
    UIControlEvents events = 0;
    for (const auto& t : targets_)
        events |= t.events;
    return events;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    sendActions(events, nullptr);
}

void UIControl::sendActions(UIControlEvents events, UIEvent* event) {
    // Holds the control alive if an action drops its last other owner.
    auto keep = shared_from_this();
    // The loop runs over a copy, so an action removed by an earlier one still runs in this pass,
    // and one added waits for the next send.
    const auto targets = targets_; // actions may add or remove targets
    for (const auto& t : targets) {
        // An entry matching several of the sent events runs once, not once per event.
        if (t.events & events) t.action(*this, event);
    }
}

void UIControl::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Cleared directly rather than through setHighlighted, so disabling a highlighted control
    // reports one change, not two.
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateDidChange();
}

UIControlState UIControl::state() const {
    UIControlState state = UIControlStateNormal;
    if (highlighted_) state |= UIControlStateHighlighted;
    if (!enabled_) state |= UIControlStateDisabled;
    if (selected_) state |= UIControlStateSelected;
    return state;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
    horizontalAlignment_ = a;
    setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
    verticalAlignment_ = a;
    setNeedsLayout();
}

bool UIControl::beginTrackingWithTouch(UITouch&, UIEvent*) {
    return true;
}

bool UIControl::continueTrackingWithTouch(UITouch&, UIEvent*) {
    return true;
}

void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) {}

void UIControl::cancelTrackingWithEvent(UIEvent*) {}

bool UIControl::isInside(const UITouch& touch) const {
    const CGPoint p = touch.locationInView(this);
    // Negative insets grow the rectangle: bounds of 100 x 40 at the origin accept x from -70 to
    // 170 and y from -70 to 110.
    return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // While one finger is tracked, further fingers are ignored.
    if (!enabled_ || tracking_ || touches.empty()) return;
    auto keep = shared_from_this();
    trackedTouch_ = touches.front();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    // A refusal only stops the continue calls; touch down and the later events are still sent.
    trackingAccepted_ = beginTrackingWithTouch(*trackedTouch_, event);
    UIControlEvents events = UIControlEventTouchDown;
    if (trackedTouch_->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendActions(events, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (!tracking_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto keep = shared_from_this();
    const bool inside = isInside(*trackedTouch_);
    if (trackingAccepted_) trackingAccepted_ = continueTrackingWithTouch(*trackedTouch_, event);
    UIControlEvents events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Compared with the previous position before touchInside_ is overwritten. A finger leaving
    // sends drag outside and drag exit together; one that stays outside sends drag outside alone.
    if (inside != touchInside_) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    sendActions(events, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (!tracking_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto keep = shared_from_this();
    // The local keeps the touch usable after the member is cleared. Tracking is already over when
    // actions run, but touchInside_ still tells where the finger lifted.
    auto touch = std::move(trackedTouch_);
    trackedTouch_.reset();
    const bool inside = isInside(*touch);
    touchInside_ = inside;
    tracking_ = false;
    setHighlighted(false);
    endTrackingWithTouch(touch.get(), event);
    sendActions(inside ? (UIControlEventTouchUpInside | UIControlEventPrimaryActionTriggered)
                       : UIControlEventTouchUpOutside,
                event);
}

void UIControl::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (!tracking_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto keep = shared_from_this();
    trackedTouch_.reset();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    cancelTrackingWithEvent(event);
    sendActions(UIControlEventTouchCancel, event);
}

bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // A single tap of some other view would take the control's own tap.
    if (auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer)) {
        // Double taps, multi-finger taps and the control's own recognizers fall through to
        // UIView's answer.
        if (recognizer.view().get() != this && tap->numberOfTapsRequired() == 1 &&
            tap->numberOfTouchesRequired() == 1)
            return false;
    }
    return UIView::gestureRecognizerShouldBegin(recognizer);
}
