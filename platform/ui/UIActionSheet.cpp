/*
 * Presents a list of titled buttons through an alert controller and reports the chosen index to a
 * weakly held delegate. Creation fixes the button order, and the position in that list is the
 * index used by the actions, the styles and the reports. Showing finds the topmost controller of
 * the view's window, builds the alert and registers the sheet in two lists: one owns it while
 * visible, the other records it for tests. Taps end in close, which sends both reports and undoes
 * the visible state.
 */
#include "platform/ui/UIActionSheet.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

// These are owning references, so a recorded sheet outlives its dismissal until it is pushed out
// by newer ones or the lists are reset.
std::vector<std::shared_ptr<UIActionSheet>>& shownActionSheets() {
    static std::vector<std::shared_ptr<UIActionSheet>> list;
    return list;
}

// Sheets on screen keep themselves alive here.
std::vector<std::shared_ptr<UIActionSheet>>& visibleActionSheets() {
    static std::vector<std::shared_ptr<UIActionSheet>> list;
    return list;
}

constexpr std::size_t kActionSheetRecordLimit = 64;

} // namespace

// Indexes follow from the order of insertion: a destructive button, two others and a cancel button
// get 0, 1, 2 and 3. A button that is not given leaves its index at -1.
std::shared_ptr<UIActionSheet> UIActionSheet::create(std::optional<std::string> title,
                                                     const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                     std::optional<std::string> cancelButtonTitle,
                                                     std::optional<std::string> destructiveButtonTitle,
                                                     std::vector<std::string> otherButtonTitles) {
    auto sheet = std::make_shared<UIActionSheet>();
    sheet->title_ = std::move(title);
    sheet->delegate_ = delegate;
    if (destructiveButtonTitle) {
        sheet->destructiveIndex_ = 0;
        sheet->buttons_.push_back(*destructiveButtonTitle);
    }
    for (auto& other : otherButtonTitles)
        sheet->buttons_.push_back(std::move(other));
    if (cancelButtonTitle) {
        sheet->cancelIndex_ = long(sheet->buttons_.size());
        sheet->buttons_.push_back(*cancelButtonTitle);
    }
    return sheet;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= long(buttons_.size())) return {};
    return buttons_[std::size_t(index)];
}

long UIActionSheet::firstOtherButtonIndex() const {
    const long first = destructiveIndex_ == 0 ? 1 : 0;
    // With only a destructive and a cancel button the candidate is 1, which is the cancel index,
    // so the result is -1.
    return first < long(buttons_.size()) && first != cancelIndex_ ? first : -1;
}

bool UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
    return show(view, std::nullopt);
}

bool UIActionSheet::showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool) {
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    // Without a rectangle, show leaves the presentation style alone, which makes this the same as
    // showInView on other devices.
    return show(view, pad ? std::optional<CGRect>(rect) : std::nullopt);
}

bool UIActionSheet::show(const std::shared_ptr<UIView>& view, std::optional<CGRect> rect) {
    // A sheet already on screen counts as success and is not presented or recorded again.
    if (visible_) return true;
    auto window = view ? view->window() : nullptr;
    auto top = window ? window->rootViewController() : nullptr;
    // A controller that is already presenting cannot present another, so the end of the chain is
    // used.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    if (!top) {
        TLOG_ERROR("An action sheet needs a view in a window with a controller to show from");
        return false;
    }
    auto self = shared_from_this();
    controller_ = UIAlertController::alertControllerWithTitle(title_.value_or(""), "",
                                                              UIAlertControllerStyle::ActionSheet);
    // The sheet owns the controller, which holds the actions; a strong capture in them would form
    // a cycle and keep the sheet alive forever.
    std::weak_ptr<UIActionSheet> weak = self;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const auto style = long(i) == cancelIndex_        ? UIAlertActionStyle::Cancel
                           : long(i) == destructiveIndex_ ? UIAlertActionStyle::Destructive
                                                          : UIAlertActionStyle::Default;
        controller_->addAction(UIAlertAction::actionWithTitle(buttons_[i], style, [weak, i](UIAlertAction&) {
            if (auto sheet = weak.lock()) sheet->close(long(i));
        }));
    }
    if (rect) {
        controller_->setModalPresentationStyle(UIModalPresentationStyle::Popover);
        if (auto popover = controller_->popoverPresentationController()) {
            popover->setSourceView(view);
            popover->setSourceRect(*rect);
        }
    }
    visible_ = true;
    // The actions hold the sheet weakly, so this entry is what keeps it alive if the caller lets
    // go of its own pointer.
    visibleActionSheets().push_back(self);
    auto& list = shownActionSheets();
    list.push_back(self);
    // Adding the 65th sheet drops the oldest record.
    if (list.size() > kActionSheetRecordLimit) list.erase(list.begin());
    top->presentViewController(controller_, true);
    return true;
}

bool UIActionSheet::tapButtonAtIndex(long index) {
    if (!visible_ || index < 0 || index >= long(buttons_.size())) {
        TLOG_ERROR("tapButtonAtIndex: no button {} on a shown action sheet", index);
        return false;
    }
    // The controller closes itself, then runs the action that reports the index.
    if (controller_ && controller_->presentingViewController())
        return controller_->tapActionAtIndex(std::size_t(index));
    // Reached when the controller is not presented, so no action would run; the reports are sent
    // directly.
    close(index);
    return true;
}

void UIActionSheet::close(long index) {
    if (!visible_) return;
    // Erasing the list entry below may drop the last other owner, so this reference keeps the
    // members valid to the end.
    auto self = shared_from_this();
    // Cleared before the delegate is called, so a nested close from a callback returns at once
    // instead of reporting twice.
    visible_ = false;
    // One strong pointer serves both reports, so the delegate cannot vanish between them.
    auto d = delegate();
    if (d) d->actionSheetClickedButtonAtIndex(*this, index);
    // Skipped when the controller has already closed itself, as it does before running a tapped
    // action.
    if (controller_ && controller_->presentingViewController())
        controller_->dismissViewControllerAnimated(false);
    if (d) d->actionSheetDidDismissWithButtonIndex(*this, index);
    controller_.reset();
    std::erase(visibleActionSheets(), self);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::shownForTesting() {
    return shownActionSheets();
}

void UIActionSheet::resetForTesting() {
    shownActionSheets().clear();
    visibleActionSheets().clear();
}
