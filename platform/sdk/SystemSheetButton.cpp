/*
 * Builds a plain button from a frame, a title and an action, with title and colour set for the
 * normal state and the action run on touch up inside.
 */
#include "platform/sdk/SystemSheetButton.h"

#include "platform/ui/UIButton.h"

namespace SystemSheetButton {

UIColor systemBlue() {
    return UIColor::colorWithRed(0, 0.48, 1, 1);
}

std::shared_ptr<UIButton> create(const void* target, const CGRect& frame, const std::string& title,
                                 std::function<void()> tapped, const UIColor& titleColor) {
    auto button = UIButton::create(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    button->addTarget(
        target,
        [tapped = std::move(tapped)](UIControl&, UIEvent*) {
            // Calling an empty std::function throws, so a button without an action ignores the
            // tap.
            if (tapped) tapped();
        },
        UIControlEventTouchUpInside);
    return button;
}

} // namespace SystemSheetButton
