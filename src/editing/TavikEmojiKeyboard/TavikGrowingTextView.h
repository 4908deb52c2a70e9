#pragma once
// The input bar's text view: a growing text view with no scrolling, 5 points of inset left and right, the
// body text size, a clear background, and a tap anywhere in the area it had when made starting editing,
// even after it shrank. moveLeft / moveRight move the caret by one position.

#include "platform/ui/GrowingTextView.h"

class TavikGrowingTextView : public GrowingTextView {
public:
    // The system font's size for body text at the default text size setting, in points.
    static constexpr double kBodyPointSize = 17;

    static std::shared_ptr<TavikGrowingTextView> create(CGRect frame = CGRectZero);
    void initWithFrame(CGRect frame) override;

    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;
    void moveRight();
    void moveLeft();
    // Lines are not tracked: up and down do nothing.
    void moveUp() {}
    void moveDown() {}

    CGRect originalFrame() const { return originalFrame_; }

private:
    void internalInit();

    CGRect originalFrame_ = CGRectZero;
};
