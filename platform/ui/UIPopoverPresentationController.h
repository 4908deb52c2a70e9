#pragma once
// How a controller presented as a popover is placed: next to a rectangle of a source view, on iPad;
// a phone shows it full screen. A tap outside it dismisses it, unless the delegate says no.

#include <memory>

#include "platform/graphics/Geometry.h"

class UIView;
class UIViewController;
class UIPopoverPresentationController;

using UIPopoverArrowDirection = unsigned;
enum : UIPopoverArrowDirection {
    UIPopoverArrowDirectionUp = 1 << 0,
    UIPopoverArrowDirectionDown = 1 << 1,
    UIPopoverArrowDirectionLeft = 1 << 2,
    UIPopoverArrowDirectionRight = 1 << 3,
    UIPopoverArrowDirectionAny = 15,
    UIPopoverArrowDirectionUnknown = ~0u,
};

class UIPopoverPresentationControllerDelegate {
public:
    virtual ~UIPopoverPresentationControllerDelegate() = default;
    virtual bool popoverPresentationControllerShouldDismissPopover(UIPopoverPresentationController& popover) {
        (void)popover;
        return true;
    }
    // After a dismissal by a tap outside (not after one made in code).
    virtual void popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController& popover) {
        (void)popover;
    }
};

class UIPopoverPresentationController {
public:
    explicit UIPopoverPresentationController(UIViewController& presented) : presented_(presented) {}

    UIViewController& presentedViewController() const { return presented_; }
    std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& view) { sourceView_ = view; }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    UIPopoverArrowDirection permittedArrowDirections() const { return permittedArrowDirections_; }
    void setPermittedArrowDirections(UIPopoverArrowDirection directions) {
        permittedArrowDirections_ = directions;
    }
    // The side the popover took, once placed.
    UIPopoverArrowDirection arrowDirection() const { return arrowDirection_; }
    std::shared_ptr<UIPopoverPresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverPresentationControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // --- Internal to the UI layer ---
    // Below the source rectangle when it fits, else above, else beside; inside the window.
    CGRect frameForContentSize(CGSize contentSize, CGRect windowBounds);
    std::shared_ptr<UIView> makeDimmingView(CGRect windowBounds);
    void dimmingViewTapped();
    void presentationEnded();

private:
    UIViewController& presented_;
    std::weak_ptr<UIView> sourceView_;
    CGRect sourceRect_;
    UIPopoverArrowDirection permittedArrowDirections_ = UIPopoverArrowDirectionAny;
    UIPopoverArrowDirection arrowDirection_ = UIPopoverArrowDirectionUnknown;
    std::weak_ptr<UIPopoverPresentationControllerDelegate> delegate_;
    bool dismissedByTap_ = false;
};
