/*
 * Lays out a bottom sheet with a button per entry and a cancel button, and reports one choice.
 * Taps and direct calls alike go through choose or cancel into finish, which lets the first
 * through and ignores the rest. The sheet must be owned by a shared_ptr, since loadView and finish
 * call shared_from_this.
 */
#include "platform/sdk/ShareSheetViewController.h"

#include "platform/core/SystemText.h"
#include "platform/sdk/SystemSheetButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr CGFloat kSheetRowHeight = 50;
constexpr CGFloat kHeadingHeight = 44;
constexpr CGFloat kSheetMargin = 8;
} // namespace

ShareSheetViewController::ShareSheetViewController(std::string heading, std::vector<Entry> entries)
    : heading_(std::move(heading)), entries_(std::move(entries)) {
    // Over the presenter, which stays on screen and keeps its banner.
    setTitle(heading_);
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

ShareSheetViewController::~ShareSheetViewController() = default;

void ShareSheetViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.4));

    const CGFloat width = bounds.size.width - 2 * kSheetMargin;
    const CGFloat listHeight = kHeadingHeight + kSheetRowHeight * CGFloat(entries_.size());
    // The three margins are one gap between panel and cancel button and two below the button. With
    // 3 entries on a screen 568 high, the list takes 44 + 150 = 194, the panel starts at 568 - 194
    // - 50 - 24 = 300, and the cancel button covers 502 to 552.
    const CGFloat panelTop = bounds.size.height - listHeight - kSheetRowHeight - 3 * kSheetMargin;

    auto panel = UIView::create(CGRectMake(kSheetMargin, panelTop, width, listHeight));
    panel->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    panel->setCornerRadius(12);
    panel->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth);
    view->addSubview(panel);

    auto heading = UILabel::create(CGRectMake(0, 0, width, kHeadingHeight));
    heading->setText(heading_);
    heading->setFont(UIFont::systemFontOfSize(14));
    heading->setTextColor(UIColor::colorWithWhite(0.45, 1));
    heading->setTextAlignment(NSTextAlignment::Center);
    // The rows follow the panel's width: in a popover the sheet is narrower than the screen it was laid out
    // on.
    heading->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel->addSubview(heading);

    // The sheet keeps its buttons, so actions that owned the sheet could keep it alive through
    // them. A tap after the sheet is gone does nothing.
    std::weak_ptr<ShareSheetViewController> weak =
        std::static_pointer_cast<ShareSheetViewController>(shared_from_this());
    // Without this, a second loadView would leave the old view's buttons in the list beside the
    // new ones.
    buttons_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The separator takes the first point of the row and the button the other 49: the row at
        // index 1 starts at 44 + 50 = 94 and its button at 95.
        auto separator =
            UIView::create(CGRectMake(0, kHeadingHeight + kSheetRowHeight * CGFloat(i), width, 1));
        separator->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
        separator->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        panel->addSubview(separator);
        const std::string identifier = entries_[i].identifier;
        auto button = SystemSheetButton::create(
            this,
            CGRectMake(0, kHeadingHeight + kSheetRowHeight * CGFloat(i) + 1, width, kSheetRowHeight - 1),
            entries_[i].title, [weak, identifier] {
                if (auto self = weak.lock()) self->choose(identifier);
            });
        button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        panel->addSubview(button);
        buttons_.push_back(button);
    }

    cancelButton_ = SystemSheetButton::create(
        this, CGRectMake(kSheetMargin, panelTop + listHeight + kSheetMargin, width, kSheetRowHeight),
        SystemText::localized("Cancel"), [weak] {
            if (auto self = weak.lock()) self->cancel();
        });
    cancelButton_->setBackgroundColor(UIColor::whiteColor());
    cancelButton_->setCornerRadius(12);
    cancelButton_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth);
    view->addSubview(cancelButton_);
    setView(view);
}

std::vector<std::shared_ptr<UIButton>> ShareSheetViewController::entryButtons() {
    // Asking for the view builds it on first use, so the buttons exist even if the sheet was never
    // shown.
    view();
    return buttons_;
}

std::shared_ptr<UIButton> ShareSheetViewController::cancelButton() {
    view();
    return cancelButton_;
}

// An unknown identifier leaves the sheet open. A known one returns true even after the sheet has
// finished, though finish then ignores it.
bool ShareSheetViewController::choose(const std::string& identifier) {
    for (const auto& entry : entries_) {
        if (entry.identifier == identifier) {
            finish(identifier);
            return true;
        }
    }
    return false;
}

void ShareSheetViewController::cancel() {
    finish(std::nullopt);
}

void ShareSheetViewController::finish(const std::optional<std::string>& identifier) {
    if (finished_) return;
    // Set before the dismissal begins, so a second tap during the animation cannot report another
    // choice.
    finished_ = true;
    // The handler runs once the sheet is gone, so it may present something else at once.
    ChoiceHandler handler = std::move(handler_);
    // The block owns the sheet until the handler has run, even if the presenter lets go of it on
    // dismissal.
    auto self = shared_from_this();
    auto tell = [self, handler, identifier] {
        if (handler) handler(identifier);
    };
    // A sheet that isn't presented has no dismissal to wait for, so its handler runs before finish
    // returns.
    if (presentingViewController())
        dismissViewControllerAnimated(true, tell);
    else
        tell();
}
