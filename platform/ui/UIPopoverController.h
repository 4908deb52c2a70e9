#pragma once
// The older popover: shows a content controller in a popover by a rectangle of a view, presented from
// the controller that owns that view (or its nearest ancestor with one). Its delegate hears when a tap
// outside closed it; closing it in code tells nobody.

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIPopoverPresentationController.h"

class UIView;
class UIViewController;
class UIPopoverController;

class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(UIPopoverController& popover) {
        (void)popover;
        return true;
    }
    virtual void popoverControllerDidDismissPopover(UIPopoverController& popover) { (void)popover; }
};

class UIPopoverController : public UIPopoverPresentationControllerDelegate,
                            public std::enable_shared_from_this<UIPopoverController> {
public:
    static std::shared_ptr<UIPopoverController> create(const std::shared_ptr<UIViewController>& content);

    const std::shared_ptr<UIViewController>& contentViewController() const { return content_; }
    CGSize popoverContentSize() const;
    void setPopoverContentSize(CGSize size);
    std::shared_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverControllerDelegate>& delegate) { delegate_ = delegate; }
    bool isPopoverVisible() const;
    UIPopoverArrowDirection popoverArrowDirection() const;

    // False (logged) when no controller owns the view or it cannot present now.
    bool presentPopoverFromRect(CGRect rect, const std::shared_ptr<UIView>& view,
                                UIPopoverArrowDirection arrows, bool animated);
    void dismissPopoverAnimated(bool animated);

    bool popoverPresentationControllerShouldDismissPopover(UIPopoverPresentationController& popover) override;
    void popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController& popover) override;

private:
    std::shared_ptr<UIViewController> content_;
    std::weak_ptr<UIPopoverControllerDelegate> delegate_;
};
