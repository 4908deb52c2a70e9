/*
 * Wraps a content controller and forwards the work of showing it to that controller's popover
 * presentation object. Presenting finds the owning controller, configures the presentation and
 * registers this object as its delegate; the callbacks then pass on to this object's own delegate.
 * Visibility is read from the content's presenter and not stored here.
 */
#include "platform/ui/UIPopoverController.h"

#include "platform/core/Log.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

std::shared_ptr<UIPopoverController>
UIPopoverController::create(const std::shared_ptr<UIViewController>& content) {
    if (!content) {
        TLOG_ERROR("UIPopoverController needs a content view controller");
        return nullptr;
    }
    auto popover = std::make_shared<UIPopoverController>();
    popover->content_ = content;
    content->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    return popover;
}

CGSize UIPopoverController::popoverContentSize() const {
    return content_->preferredContentSize();
}

void UIPopoverController::setPopoverContentSize(CGSize size) {
    content_->setPreferredContentSize(size);
}

bool UIPopoverController::isPopoverVisible() const {
    return content_->presentingViewController() != nullptr;
}

UIPopoverArrowDirection UIPopoverController::popoverArrowDirection() const {
    auto popover = content_->popoverPresentationController();
    return popover ? popover->arrowDirection() : UIPopoverArrowDirectionUnknown;
}

bool UIPopoverController::presentPopoverFromRect(CGRect rect, const std::shared_ptr<UIView>& view,
                                                 UIPopoverArrowDirection arrows, bool animated) {
    UIViewController* owner = nullptr;
    // Climbs from the view through its ancestors and stops at the first with a controller. A null
    // view skips the loop and ends in the logged failure.
    for (auto v = view; v && !owner; v = v->superview())
        owner = v->viewController();
    if (!owner) {
        TLOG_ERROR("presentPopoverFromRect: the view belongs to no view controller");
        return false;
    }
    content_->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    auto popover = content_->popoverPresentationController();
    popover->setSourceView(view);
    popover->setSourceRect(rect);
    popover->setPermittedArrowDirections(arrows);
    // The presentation holds its delegate weakly, so the caller must keep this object alive to
    // receive the callbacks.
    popover->setDelegate(shared_from_this());
    owner->presentViewController(content_, animated);
    // Reports whether the content really gained a presenter.
    return isPopoverVisible();
}

void UIPopoverController::dismissPopoverAnimated(bool animated) {
    if (isPopoverVisible()) content_->dismissViewControllerAnimated(animated);
}

bool UIPopoverController::popoverPresentationControllerShouldDismissPopover(
    UIPopoverPresentationController&) {
    auto d = delegate();
    return d ? d->popoverControllerShouldDismissPopover(*this) : true;
}

void UIPopoverController::popoverPresentationControllerDidDismissPopover(UIPopoverPresentationController&) {
    // Keeps this object alive if the delegate drops its last reference during the call.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->popoverControllerDidDismissPopover(*this);
}
