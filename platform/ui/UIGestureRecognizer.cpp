/*
 * Holds what a gesture recognizer shares with its window's gesture environment: state, touches,
 * targets and failure requirements. Subclass code reports progress through setState, which hands
 * the decision to the environment once a window is known and otherwise applies the state itself.
 * The environment calls sendActions when targets are to be told, and reset before the next
 * gesture.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIGestureEnvironment.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

UIGestureRecognizer::UIGestureRecognizer() = default;

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::addTarget(const void* target, Action action) {
    // An empty action is dropped here, so sendActions can call each entry unchecked.
    if (!action) return;
    targets_.push_back({target, std::move(action)});
}

void UIGestureRecognizer::removeTarget(const void* target) {
    // Null removes every target; otherwise all entries added for that target go.
    if (!target) {
        targets_.clear();
        return;
    }
    std::erase_if(targets_, [&](const Target& t) { return t.target == target; });
}

std::shared_ptr<UIView> UIGestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // Set before detaching, so the rules already treat this recognizer as off.
    enabled_ = enabled;
    if (!enabled) {
        if (auto window = window_.lock()) window->gestureEnvironment().recognizerDetached(*this);
    }
}

void UIGestureRecognizer::setViewInternal(UIView* view) {
    // Detaching happens while view_ still names the old view, so actions sent on the way out see
    // that one.
    if (view_ && view != view_) {
        if (auto window = window_.lock()) window->gestureEnvironment().recognizerDetached(*this);
    }
    view_ = view;
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    // Null and the recognizer itself are ignored.
    if (!other || other.get() == this) return;
    failureRequirements_.push_back(other);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // Lifted fingers are left out while others are down: with fingers at x 10 and 30, lifting the
    // second gives 10. With none down, the last stored centroid is used.
    CGPoint centroid = lastCentroid_;
    std::size_t count = 0;
    CGPoint sum{};
    for (const auto& touch : touches_) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        sum.x += touch->locationInWindow().x;
        sum.y += touch->locationInWindow().y;
        ++count;
    }
    if (count) centroid = {sum.x / count, sum.y / count};
    return view ? view->convertPointFromWindow(centroid) : centroid;
}

std::size_t UIGestureRecognizer::numberOfTouches() const {
    return std::size_t(std::count_if(touches_.begin(), touches_.end(), [](const auto& t) {
        return t->phase() != UITouchPhase::Ended && t->phase() != UITouchPhase::Cancelled;
    }));
}

CGPoint UIGestureRecognizer::locationOfTouch(std::size_t index, const UIView* view) const {
    std::size_t i = 0;
    for (const auto& touch : touches_) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        // The index counts only fingers still down: if the first of two has lifted, index 0 is the
        // second.
        if (i++ == index) return touch->locationInView(view);
    }
    TLOG_ERROR("locationOfTouch: index {} beyond {} touches", index, numberOfTouches());
    return CGPointZero;
}

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Cancelled);
    else if (state_ == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset() {
    // Written directly, so starting over sends no action.
    state_ = UIGestureRecognizerState::Possible;
    deferredState_.reset();
}

bool UIGestureRecognizer::canPreventGestureRecognizer(const UIGestureRecognizer&) const {
    return true;
}

bool UIGestureRecognizer::canBePreventedByGestureRecognizer(const UIGestureRecognizer&) const {
    return true;
}

void UIGestureRecognizer::ignoreTouch(const std::shared_ptr<UITouch>& touch, UIEvent*) {
    if (!touch) return;
    std::erase(touches_, touch);
    // Both directions of the link are removed, or the touch would go on being held back for a
    // recognizer that ignores it.
    std::erase_if(touch->recognizers_, [&](const auto& weak) { return weak.lock().get() == this; });
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    if (auto window = window_.lock()) {
        window->gestureEnvironment().changeState(*this, state);
        return;
    }
    // Not following any touches: no rules to apply.
    const auto old = state_;
    state_ = state;
    // Changed is reported each time, other states only when they are new.
    if (state != UIGestureRecognizerState::Failed && state != UIGestureRecognizerState::Possible &&
        (state != old || state == UIGestureRecognizerState::Changed))
        sendActions();
}

void UIGestureRecognizer::sendActions() {
    // An action may add or remove targets, so the loop runs over a copy, and self keeps the
    // recognizer alive until the last call returns.
    const auto targets = targets_;
    auto self = shared_from_this();
    for (const auto& target : targets)
        target.action(*this);
}
