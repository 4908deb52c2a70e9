#pragma once
// Dragging: begins once the fingers' centroid has moved 10 points, then reports every move. The
// translation is measured from the touch-down point (adding or lifting a finger does not make it
// jump); the velocity is that of the last 0.1 s of movement. Continuous.

#include <cstddef>
#include <deque>
#include <limits>

#include "platform/ui/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat kHysteresis = 10;

    std::size_t minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(std::size_t count) { minimumTouches_ = count < 1 ? 1 : count; }
    std::size_t maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(std::size_t count) { maximumTouches_ = count; }

    // In the view's coordinate system (the window's for null).
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second in the view's coordinate system.
    CGPoint velocityInView(const UIView* view) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // The centroid of the fingers still down, in the window.
    CGPoint currentCentroid() const;

private:
    void rebase();
    void sample(double time);

    std::size_t minimumTouches_ = 1;
    std::size_t maximumTouches_ = std::numeric_limits<std::size_t>::max();
    CGPoint start_;
    CGPoint offset_;   // keeps the translation continuous when fingers come and go
    CGPoint centroid_; // the last centroid seen
    std::deque<std::pair<double, CGPoint>> samples_;
    CGPoint velocity_;
};
