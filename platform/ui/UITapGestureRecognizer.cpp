/*
 * Counts taps from touch events: touchesBegan notes where each finger landed and the peak number
 * down, touchesMoved and touchesEnded fail the gesture once a finger strays, and lifting the last
 * finger completes a tap. While more taps are needed, a timer on the main run loop fails the
 * gesture unless the next tap begins first. reset drops the counts, the start points and the timer
 * before another attempt.
 */
#include "platform/ui/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UITouch.h"

UITapGestureRecognizer::~UITapGestureRecognizer() {
    cancelTimer();
}

// Zero stands for no pending timer, so a second call does nothing.
void UITapGestureRecognizer::cancelTimer() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

bool UITapGestureRecognizer::movedTooFar(const UITouchSet& touches) const {
    for (const auto& touch : touches) {
        auto it = starts_.find(touch.get());
        if (it == starts_.end()) continue;
        const CGPoint p = touch->locationInWindow();
        if (std::hypot(p.x - it->second.x, p.y - it->second.y) > kAllowableMovement) return true;
    }
    return false;
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (down_ == 0 && taps_ > 0) {
        // The next tap of a multi-tap must come near the first.
        cancelTimer();
        const CGPoint p = touches.front()->locationInWindow();
        if (std::hypot(p.x - firstTapLocation_.x, p.y - firstTapLocation_.y) > kMaximumTapDistance) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
    }
    for (const auto& touch : touches)
        starts_[touch.get()] = touch->locationInWindow();
    // Later taps are measured from the first one, so drift adds up: with taps at x = 0, 30 and 60,
    // the third fails, being 60 from the first though only 30 from the second.
    if (taps_ == 0 && down_ == 0) firstTapLocation_ = touches.front()->locationInWindow();
    down_ += int(touches.size());
    mostDown_ = std::max(mostDown_, down_);
    if (mostDown_ > touchesRequired_) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (movedTooFar(touches)) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (movedTooFar(touches)) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    down_ = std::max(0, down_ - int(touches.size()));
    if (down_ > 0) return;
    // By now down_ is zero, so the peak tells how many fingers made the tap.
    if (mostDown_ != touchesRequired_) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    ++taps_;
    mostDown_ = 0;
    if (taps_ >= tapsRequired_) {
        setState(UIGestureRecognizerState::Recognized);
        return;
    }
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().after(kMaximumTapInterval, [weak] {
        auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (!self) return;
        // The timer has fired, so its id is dropped before setState can lead to another cancel.
        self->timer_ = 0;
        if (self->state() == UIGestureRecognizerState::Possible)
            self->setState(UIGestureRecognizerState::Failed);
    });
}

void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    cancelTimer();
    taps_ = down_ = mostDown_ = 0;
    starts_.clear();
}
