#pragma once
// What the pinch and rotation recognizers share: only the first two fingers take part (extra ones are
// ignored), the gesture ends when one of them lifts and fails when all lift before it began, and the
// velocity is measured over the moves of the last tenth of a second.

#include <deque>
#include <utility>

#include "platform/ui/UIGestureRecognizer.h"

class TwoFingerGestureRecognizer : public UIGestureRecognizer {
public:
    // Points the fingers must travel before the gesture begins.
    static constexpr CGFloat kHysteresis = 10;

    // Change per second of the value the recognizer follows.
    CGFloat velocity() const { return velocity_; }

    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // Ignores the new touches beyond the second finger down.
    void ignoreExtraFingers(const UITouchSet& touches, UIEvent* event);
    // The first two fingers still down, in the window's coordinates; false with fewer.
    bool fingers(CGPoint& a, CGPoint& b) const;
    // Starts the velocity afresh, at touch-down.
    void clearSamples() { samples_.clear(); }
    // Adds the value at the event's time and updates the velocity.
    void addSample(const UIEvent* event, CGFloat value);

private:
    CGFloat velocity_ = 0;
    std::deque<std::pair<double, CGFloat>> samples_; // (time, value)
};
