/*
 * Wraps a UIAlertController behind an alert interface that reports to a delegate. show builds one
 * action per button, each leading back to close with its index, and presents the controller over
 * the top-most one. A tap and a dismissal by code both finish in close, which sends the closing
 * callbacks once and then drops the controller and the entry in the visible list.
 */
#include "platform/ui/UIAlertView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {

// This is the test record; unlike the list below, closing an alert does not remove it here.
std::vector<std::shared_ptr<UIAlertView>>& shown() {
    static std::vector<std::shared_ptr<UIAlertView>> list;
    return list;
}

// Alerts on screen keep themselves alive here.
std::vector<std::shared_ptr<UIAlertView>>& visibleAlerts() {
    static std::vector<std::shared_ptr<UIAlertView>> list;
    return list;
}

constexpr std::size_t kAlertViewRecordLimit = 64;

std::shared_ptr<UIViewController> topController() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) return nullptr;
    auto top = window->rootViewController();
    // A controller that already presents another is not the top one, so the chain is followed to
    // its end.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

} // namespace

std::shared_ptr<UIAlertView> UIAlertView::create(std::string title, std::string message,
                                                 const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<UIAlertView>();
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = delegate;
    if (cancelButtonTitle) {
        alert->cancelIndex_ = 0;
        alert->buttons_.push_back(*cancelButtonTitle);
    }
    for (auto& other : otherButtonTitles)
        alert->buttons_.push_back(std::move(other));
    return alert;
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return long(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= long(buttons_.size())) return {};
    return buttons_[std::size_t(index)];
}

long UIAlertView::firstOtherButtonIndex() const {
    // With a cancel button alone, first is 1 and so is the size, giving -1.
    const long first = cancelIndex_ == 0 ? 1 : 0;
    return first < long(buttons_.size()) ? first : -1;
}

void UIAlertView::show() {
    if (visible_) return;
    auto self = shared_from_this();
    visible_ = true;
    visibleAlerts().push_back(self);
    auto& list = shown();
    list.push_back(self);
    if (list.size() > kAlertViewRecordLimit) list.erase(list.begin());

    controller_ =
        UIAlertController::alertControllerWithTitle(title_, message_, UIAlertControllerStyle::Alert);
    // The alert owns the controller and through it the actions, so a strong capture would form a
    // cycle.
    std::weak_ptr<UIAlertView> weak = self;
    // Actions are added in button order, which lets tapButtonAtIndex pass its index straight to
    // the controller.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const auto style = long(i) == cancelIndex_ ? UIAlertActionStyle::Cancel : UIAlertActionStyle::Default;
        controller_->addAction(UIAlertAction::actionWithTitle(buttons_[i], style, [weak, i](UIAlertAction&) {
            if (auto alert = weak.lock()) alert->close(long(i), true);
        }));
    }
    if (auto d = delegate()) d->willPresentAlertView(*this);
    if (auto top = topController())
        top->presentViewController(controller_, true);
    else
        TLOG_WARN("An alert view is shown with no key window to show it on: {}", title_);
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

bool UIAlertView::tapButtonAtIndex(long index) {
    if (!visible_ || index < 0 || index >= long(buttons_.size())) {
        TLOG_ERROR("tapButtonAtIndex: no button {} on a shown alert", index);
        return false;
    }
    // The controller closes itself, then runs the action that reports the index.
    if (controller_ && controller_->presentingViewController())
        return controller_->tapActionAtIndex(std::size_t(index));
    // Without a presented controller, as when there was no key window, the callbacks are run
    // directly.
    close(index, true);
    return true;
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_) return;
    if (controller_ && controller_->presentingViewController())
        controller_->dismissViewControllerAnimated(animated);
    close(index, false);
}

void UIAlertView::close(long index, bool clicked) {
    if (!visible_) return;
    // Erasing the visible entry below can release the last other owner.
    auto self = shared_from_this();
    // Cleared before the callbacks, so a delegate that dismisses the alert again returns at the
    // guard and no callback is sent twice.
    visible_ = false;
    // One strong copy serves all the callbacks, even if the delegate is replaced or released
    // meanwhile.
    auto d = delegate();
    if (clicked && d) d->alertViewClickedButtonAtIndex(*this, index);
    if (d) d->alertViewWillDismissWithButtonIndex(*this, index);
    // A tap through the controller has normally closed it already; this covers the other ways in.
    if (controller_ && controller_->presentingViewController())
        controller_->dismissViewControllerAnimated(false);
    if (d) d->alertViewDidDismissWithButtonIndex(*this, index);
    controller_.reset();
    std::erase(visibleAlerts(), self);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::shownForTesting() {
    return shown();
}

void UIAlertView::resetForTesting() {
    shown().clear();
    visibleAlerts().clear();
}
