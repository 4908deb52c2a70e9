/*
 * Counts the fingers in down_ and lets a timer on the main run loop decide when the press begins.
 * Too much movement, an extra finger or an early lift makes it fail first. reset clears the count,
 * the start points and the timer for the next press.
 */
#include "platform/ui/UILongPressGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UITouch.h"

using S = UIGestureRecognizerState;

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() {
    cancelTimer();
}

void UILongPressGestureRecognizer::cancelTimer() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // Counted in every state, because touchesEnded subtracts in every state too.
    down_ += int(touches.size());
    if (state() != S::Possible) return;
    for (const auto& touch : touches)
        starts_[touch.get()] = touch->locationInWindow();
    if (down_ > touchesRequired_) {
        setState(S::Failed);
        return;
    }
    if (down_ < touchesRequired_) return;
    cancelTimer();
    // The weak pointer lets the recognizer be destroyed while the timer waits.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().after(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
        if (!self) return;
        // The id is spent once the timer fires, so cancelTimer must not use it again.
        self->timer_ = 0;
        if (self->state() == S::Possible && self->down_ == self->touchesRequired_) self->setState(S::Began);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (state() == S::Possible) {
        for (const auto& touch : touches) {
            auto it = starts_.find(touch.get());
            if (it == starts_.end()) continue;
            const CGPoint p = touch->locationInWindow();
            // Distance is measured from where the finger landed: 6 across and 8 down is exactly 10
            // and still allowed, 8 and 8 is about 11.3 and fails.
            if (std::hypot(p.x - it->second.x, p.y - it->second.y) > allowableMovement_) {
                cancelTimer();
                setState(S::Failed);
                return;
            }
        }
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    down_ -= int(touches.size());
    if (state() == S::Possible) {
        cancelTimer();
        setState(S::Failed);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Ended);
    }
}

void UILongPressGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    cancelTimer();
    down_ = 0;
    starts_.clear();
}
