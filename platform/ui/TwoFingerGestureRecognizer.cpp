/*
 * Finger bookkeeping and velocity measurement for gestures made with two fingers. Derived
 * recognizers feed values in through addSample, and reset clears the samples and the velocity
 * between gestures.
 */
#include "platform/ui/TwoFingerGestureRecognizer.h"

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"

using S = UIGestureRecognizerState;

namespace {
// Long enough to smooth out the jitter of single moves, short enough to follow a change of pace.
constexpr double kVelocityWindow = 0.1;
} // namespace

void TwoFingerGestureRecognizer::ignoreExtraFingers(const UITouchSet& touches, UIEvent* event) {
    // The count is read once and lowered by hand: with three down, one touch of the set is ignored
    // and the loop stops.
    std::size_t down = numberOfTouches();
    for (const auto& touch : touches) {
        if (down <= 2) break;
        ignoreTouch(touch, event);
        --down;
    }
}

bool TwoFingerGestureRecognizer::fingers(CGPoint& a, CGPoint& b) const {
    const UITouch* found[2] = {nullptr, nullptr};
    int count = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == UITouchPhase::Ended || touch->phase() == UITouchPhase::Cancelled) continue;
        found[count++] = touch.get();
        if (count == 2) break;
    }
    // The output points stay untouched on failure.
    if (count < 2) return false;
    a = found[0]->locationInWindow();
    b = found[1]->locationInWindow();
    return true;
}

void TwoFingerGestureRecognizer::addSample(const UIEvent* event, CGFloat value) {
    const double time = event ? event->timestamp() : 0;
    samples_.push_back({time, value});
    // Two samples always remain, so a move after a long pause still has something to compare with.
    // With samples at 0, 0.05 and 0.12, the first is dropped and the velocity spans 0.07 seconds.
    while (samples_.size() > 2 && time - samples_.front().first > kVelocityWindow)
        samples_.pop_front();
    const double dt = time - samples_.front().first;
    // Samples with equal times keep the previous velocity and avoid dividing by zero.
    if (dt > 0) velocity_ = (value - samples_.front().second) / dt;
}

void TwoFingerGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == S::Began || state() == S::Changed) {
        if (numberOfTouches() < 2) setState(S::Ended);
    } else if (state() == S::Possible && numberOfTouches() == 0) {
        // With one finger still down the gesture stays possible, so a second finger can still
        // join.
        setState(S::Failed);
    }
}

void TwoFingerGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    samples_.clear();
    velocity_ = 0;
}
