/*
 * Turns a list of actions into a modal box with buttons, and turns taps back into handler calls.
 * The controller holds the text, fields and actions; loadView has a private view build its
 * subviews from them once, and layoutSubviews places these for the current bounds. Button touches,
 * taps made by code and taps outside a sheet all lead to tapActionAtIndex, which checks, closes
 * and then performs. Contents have to be added before the view loads, because that is when each
 * action gets its button.
 */
#include "platform/ui/UIAlertController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPopoverPresentationController.h"
#include "platform/ui/UITextField.h"

namespace {

// The pointers are owning: a recorded alert stays alive until newer ones push it out or the list
// is reset.
std::vector<std::shared_ptr<UIAlertController>>& presented() {
    static std::vector<std::shared_ptr<UIAlertController>> list;
    return list;
}

constexpr std::size_t kRecordLimit = 64;
constexpr CGFloat kAlertWidth = 270;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kAlertMargin = 10;

bool isPad() {
    return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
}

} // namespace

// The alert's view: the dimmed screen and the box laid out for the window it is shown in.
class UIAlertControllerView : public UIView {
public:
    // The controller is given this view, so the view refers back weakly to avoid an ownership
    // cycle.
    explicit UIAlertControllerView(std::weak_ptr<UIAlertController> alert) : weak_(std::move(alert)) {}

    void build() {
        auto alert = weak_.lock();
        if (!alert) return;
        UIAlertController& alert_ = *alert;
        setBackgroundColor(UIColor(0, 0, 0, 0.4));
        box_ = UIView::create();
        box_->setBackgroundColor(UIColor(0.97, 0.97, 0.97, 1));
        box_->setCornerRadius(13);
        box_->setClipsToBounds(true);
        addSubview(box_);
        if (!alert_.title().empty()) {
            title_ = UILabel::create();
            title_->setText(alert_.title());
            title_->setFont(UIFont::boldSystemFontOfSize(17));
            title_->setNumberOfLines(0);
            title_->setTextAlignment(NSTextAlignment::Center);
            box_->addSubview(title_);
        }
        if (!alert_.message().empty()) {
            message_ = UILabel::create();
            message_->setText(alert_.message());
            message_->setFont(UIFont::systemFontOfSize(13));
            message_->setNumberOfLines(0);
            message_->setTextAlignment(NSTextAlignment::Center);
            box_->addSubview(message_);
        }
        for (const auto& field : alert_.textFields())
            box_->addSubview(field);
        const auto& actions = alert_.actions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& action = actions[i];
            auto button = UIButton::buttonWithType(UIButtonType::System);
            button->setTitle(action->title(), UIControlStateNormal);
            if (action->style() == UIAlertActionStyle::Destructive)
                button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
            const bool bold =
                action->style() == UIAlertActionStyle::Cancel || action == alert_.preferredAction();
            button->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(17)
                                               : UIFont::systemFontOfSize(17));
            button->setEnabled(action->isEnabled());
            button->setBackgroundColor(UIColor(0.97, 0.97, 0.97, 1));
            // A strong pointer here would let the button keep its controller alive. The captured
            // index stays right because actions are only appended.
            std::weak_ptr<UIAlertController> weak = weak_;
            button->addTarget(
                button.get(),
                [weak, i](UIControl&, UIEvent*) {
                    if (auto alert = weak.lock()) alert->tapActionAtIndex(i);
                },
                UIControlEventTouchUpInside);
            buttons_.push_back(button);
            box_->addSubview(button);
        }
    }

    void layoutSubviews() override {
        auto alert = weak_.lock();
        if (!alert || !box_) return;
        UIAlertController& alert_ = *alert;
        const CGRect b = bounds();
        const bool sheet = alert_.preferredStyle() == UIAlertControllerStyle::ActionSheet;
        // A sheet keeps 10 points free on each side up to a width of 400: a 320 point window gives
        // 300, a 768 point one gives 400.
        const CGFloat width = sheet ? std::min<CGFloat>(b.size.width - 2 * kAlertMargin, 400) : kAlertWidth;
        CGFloat y = 20;
        auto place = [&](const std::shared_ptr<UILabel>& label) {
            if (!label) return;
            const CGSize size = label->sizeThatFits({width - 32, 0});
            label->setFrame({{16, y}, {width - 32, size.height}});
            y += size.height + 4;
        };
        place(title_);
        place(message_);
        for (const auto& field : alert_.textFields()) {
            // Each field takes 32 points: a gap of 4, the 24 point field and 4 below it.
            y += 4;
            field->setFrame({{16, y}, {width - 32, 24}});
            y += 28;
        }
        // The starting 20 points of padding are only wanted above a header; with buttons alone y
        // returns to 0 so they fill the box from its top edge.
        if (title_ || message_ || !alert_.textFields().empty())
            y += 12;
        else
            y = 0;
        // Two alert buttons sit side by side; otherwise they stack.
        const bool sideBySide = !sheet && buttons_.size() == 2;
        // At width 270 a pair gets x 0 and 135.5, both 134.5 wide, leaving a gap of 1 point;
        // stacked buttons start half a point down. The darker box shows through these gaps as
        // separator lines.
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            if (sideBySide)
                buttons_[i]->setFrame(
                    {{i * width / 2 + (i ? 0.5 : 0), y + 0.5}, {width / 2 - 0.5, kButtonHeight}});
            else
                buttons_[i]->setFrame({{0, y + 0.5}, {width, kButtonHeight - 0.5}});
            // A pair shares one row, so its height is counted once, after the second button.
            if (!sideBySide || i == 1) y += kButtonHeight;
        }
        box_->setBackgroundColor(buttons_.empty() ? UIColor(0.97, 0.97, 0.97, 1) : UIColor(0.8, 0.8, 0.8, 1));
        const CGSize boxSize{width, y};
        CGRect frame{{b.origin.x + (b.size.width - width) / 2, b.origin.y + (b.size.height - y) / 2},
                     boxSize};
        if (sheet) {
            // Without a source view a sheet sits at the bottom: three buttons and no header make y
            // 132, so in a 480 point window its top is at 338.
            auto popover = alert_.popoverPresentationController();
            if (popover && popover->sourceView())
                frame = popover->frameForContentSize(boxSize, b);
            else
                frame.origin.y = CGRectGetMaxY(b) - y - kAlertMargin;
        }
        box_->setFrame(frame);
    }

    // The empty overrides keep the base class's touch handling from running; only the end of a
    // touch counts.
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {
        if (auto alert = weak_.lock()) alert->tappedOutside();
    }

private:
    std::weak_ptr<UIAlertController> weak_;
    std::shared_ptr<UIView> box_;
    std::shared_ptr<UILabel> title_;
    std::shared_ptr<UILabel> message_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
};

UIAlertController::UIAlertController() {
    setModalPresentationStyle(UIModalPresentationStyle::Custom);
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::string title,
                                                                               std::string message,
                                                                               UIAlertControllerStyle style) {
    auto alert = std::make_shared<UIAlertController>();
    alert->setTitle(std::move(title));
    alert->message_ = std::move(message);
    alert->style_ = style;
    if (style == UIAlertControllerStyle::ActionSheet && isPad())
        alert->setModalPresentationStyle(UIModalPresentationStyle::Popover);
    return alert;
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
    if (!action) return;
    // Refusing a second cancel action leaves tappedOutside a single one to find.
    if (action->style() == UIAlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const auto& a) { return a->style() == UIAlertActionStyle::Cancel; })) {
        TLOG_ERROR("UIAlertController can only have one action with a cancel style");
        return;
    }
    actions_.push_back(action);
}

void UIAlertController::addTextFieldWithConfigurationHandler(
    const std::function<void(UITextField&)>& configure) {
    if (style_ != UIAlertControllerStyle::Alert) {
        TLOG_ERROR("Text fields can only be added to an alert");
        return;
    }
    auto field = UITextField::create();
    field->setBorderStyle(UITextBorderStyle::Line);
    field->setBackgroundColor(UIColor::whiteColor());
    // Runs after the defaults are set, so the callback can replace the border and background.
    if (configure) configure(*field);
    textFields_.push_back(field);
}

CGRect UIAlertController::frameForPresentation(CGRect windowBounds) {
    // The view covers the whole window, so it can dim it and catch taps beside the box.
    return windowBounds;
}

void UIAlertController::loadView() {
    // shared_from_this needs the controller to be owned by a shared_ptr already, as the factory
    // arranges. The 320 by 480 frame below is a starting value; layout reads the current bounds.
    auto view = std::make_shared<UIAlertControllerView>(
        std::static_pointer_cast<UIAlertController>(shared_from_this()));
    view->initWithFrame({{0, 0}, {320, 480}});
    view->build();
    setView(view);
}

void UIAlertController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (style_ == UIAlertControllerStyle::ActionSheet && isPad()) {
        auto popover = popoverPresentationController();
        if (!popover || !popover->sourceView())
            TLOG_ERROR(
                "An action sheet on a pad needs a source view for its popover; showing it at the bottom");
    }
    // An alert that appears again, for instance after something covered it, is not listed twice.
    if (recorded_) return;
    recorded_ = true;
    auto& list = presented();
    list.push_back(std::static_pointer_cast<UIAlertController>(shared_from_this()));
    if (list.size() > kRecordLimit) list.erase(list.begin());
}

bool UIAlertController::tapActionAtIndex(std::size_t index) {
    if (index >= actions_.size()) {
        TLOG_ERROR("tapActionAtIndex: {} is beyond the {} actions", index, actions_.size());
        return false;
    }
    auto action = actions_[index];
    if (!action->isEnabled()) {
        TLOG_ERROR("tapActionAtIndex: action {} is disabled", index);
        return false;
    }
    // Dismissing or the handler may release the last outside reference, so this one keeps the
    // controller alive until the return.
    auto keep = shared_from_this();
    // Closing comes first so that the handler runs after the dismissal and can present something
    // else. An alert that is not presented skips this and still performs its action.
    if (presentingViewController()) dismissViewControllerAnimated(false);
    action->perform();
    return true;
}

bool UIAlertController::tapActionWithTitle(const std::string& title) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // The first match decides: if it is disabled the result is false, even when a later action
        // has the same title.
        if (actions_[i]->title() == title) return tapActionAtIndex(i);
    }
    TLOG_ERROR("tapActionWithTitle: no action titled {}", title);
    return false;
}

void UIAlertController::tappedOutside() {
    // Alerts ignore outside taps, and a sheet without a cancel action stays open.
    if (style_ != UIAlertControllerStyle::ActionSheet) return;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->style() == UIAlertActionStyle::Cancel) {
            tapActionAtIndex(i);
            return;
        }
    }
}

std::vector<std::shared_ptr<UIAlertController>> UIAlertController::presentedForTesting() {
    return presented();
}

void UIAlertController::resetForTesting() {
    presented().clear();
}
