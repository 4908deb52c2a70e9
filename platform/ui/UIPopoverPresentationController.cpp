/*
 * Places a popover beside its source and handles taps outside it. Placement converts the source
 * rectangle to window coordinates, tries the permitted sides in a fixed order and records the
 * arrow direction taken. A tap on the dimming view asks the delegate, sets a flag and starts the
 * dismissal; presentationEnded later reads that flag to decide whether the delegate is told.
 */
#include "platform/ui/UIPopoverPresentationController.h"

#include <algorithm>

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace {

// The transparent view under a popover that closes it when tapped.
class PopoverDimmingView : public UIView {
public:
    // Held weakly, so the dimming view does not prolong the controller's life, and a tap after it
    // has gone does nothing.
    explicit PopoverDimmingView(std::weak_ptr<UIViewController> presented)
        : presented_(std::move(presented)) {}
    // Left empty so that beginning, moving or cancelling a touch has no effect; the dismissal
    // waits for the finger to lift.
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {
        auto presented = presented_.lock();
        if (!presented) return;
        if (auto popover = presented->popoverPresentationController()) popover->dimmingViewTapped();
    }

private:
    std::weak_ptr<UIViewController> presented_;
};

constexpr CGFloat kPopoverMargin = 10;

} // namespace

CGRect UIPopoverPresentationController::frameForContentSize(CGSize size, CGRect window) {
    // A content size with a zero or negative side falls back as a whole, so 300 by 0 becomes 320
    // by 480.
    if (size.width <= 0 || size.height <= 0) size = {320, 480};
    size.width = std::min(size.width, window.size.width - 2 * kPopoverMargin);
    size.height = std::min(size.height, window.size.height - 2 * kPopoverMargin);
    CGRect anchor = sourceRect_;
    // Without a live source view the anchor is an empty rectangle at the window's centre, and the
    // stored source rectangle is not used.
    if (auto source = sourceView())
        anchor = source->convertRectToView(sourceRect_, nullptr);
    else
        anchor = {{CGRectGetMidX(window), CGRectGetMidY(window)}, {0, 0}};

    // The size was already cut to the window less both margins, so the upper bound does not fall
    // below the lower one.
    auto clampX = [&](CGFloat x) {
        return std::clamp(x, window.origin.x + kPopoverMargin,
                          CGRectGetMaxX(window) - kPopoverMargin - size.width);
    };
    auto clampY = [&](CGFloat y) {
        return std::clamp(y, window.origin.y + kPopoverMargin,
                          CGRectGetMaxY(window) - kPopoverMargin - size.height);
    };
    // In a 768 by 1024 window, an anchor from y 900 to 944 leaves 70 below and 890 above. A
    // popover 480 high therefore goes above, at y 420, with its arrow down.
    const CGFloat below = CGRectGetMaxY(window) - CGRectGetMaxY(anchor) - kPopoverMargin;
    const CGFloat above = CGRectGetMinY(anchor) - window.origin.y - kPopoverMargin;
    const CGFloat right = CGRectGetMaxX(window) - CGRectGetMaxX(anchor) - kPopoverMargin;
    const CGFloat left = CGRectGetMinX(anchor) - window.origin.x - kPopoverMargin;
    const CGFloat centreX = clampX(CGRectGetMidX(anchor) - size.width / 2);
    const CGFloat centreY = clampY(CGRectGetMidY(anchor) - size.height / 2);
    // The arrow points up at the source when the popover sits below it.
    if ((permittedArrowDirections_ & UIPopoverArrowDirectionUp) && below >= size.height) {
        arrowDirection_ = UIPopoverArrowDirectionUp;
        return {{centreX, CGRectGetMaxY(anchor)}, size};
    }
    if ((permittedArrowDirections_ & UIPopoverArrowDirectionDown) && above >= size.height) {
        arrowDirection_ = UIPopoverArrowDirectionDown;
        return {{centreX, CGRectGetMinY(anchor) - size.height}, size};
    }
    if ((permittedArrowDirections_ & UIPopoverArrowDirectionLeft) && right >= size.width) {
        arrowDirection_ = UIPopoverArrowDirectionLeft;
        return {{CGRectGetMaxX(anchor), centreY}, size};
    }
    if ((permittedArrowDirections_ & UIPopoverArrowDirectionRight) && left >= size.width) {
        arrowDirection_ = UIPopoverArrowDirectionRight;
        return {{CGRectGetMinX(anchor) - size.width, centreY}, size};
    }
    // No permitted side has room, so the popover is centred in the window and may cover its
    // source.
    arrowDirection_ = UIPopoverArrowDirectionUnknown;
    return {{clampX(CGRectGetMidX(window) - size.width / 2), clampY(CGRectGetMidY(window) - size.height / 2)},
            size};
}

std::shared_ptr<UIView> UIPopoverPresentationController::makeDimmingView(CGRect windowBounds) {
    auto view = std::make_shared<PopoverDimmingView>(presented_.weak_from_this());
    view->initWithFrame(windowBounds);
    return view;
}

void UIPopoverPresentationController::dimmingViewTapped() {
    auto delegate = this->delegate();
    if (delegate && !delegate->popoverPresentationControllerShouldDismissPopover(*this)) return;
    // Set before the dismissal starts, so that presentationEnded can tell a tap from a dismissal
    // in code.
    dismissedByTap_ = true;
    // Holds the controller for the length of the call, as dismissing may release its other owners.
    auto keep = presented_.shared_from_this();
    presented_.dismissViewControllerAnimated(true);
}

void UIPopoverPresentationController::presentationEnded() {
    if (!dismissedByTap_) return;
    // Cleared before the delegate runs, so a later dismissal in code is not reported as a tap.
    dismissedByTap_ = false;
    if (auto delegate = this->delegate()) delegate->popoverPresentationControllerDidDismissPopover(*this);
}
