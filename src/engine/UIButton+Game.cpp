/*
 * Makes custom buttons from records and adjusts their look and size. The shorter buttonWithInfo
 * overloads forward to the full one, which sets the frame, applies the background through
 * setBackground, connects the action and adds the button to its parent last.
 */
#include "engine/UIButton+Game.h"

#include "foundation/LookUp.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"

namespace UIButtonGame {

std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView, const void* target,
                                         UIControl::Action action, bool adjustRect) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect));
    setBackground(button, info, UIControlStateNormal);
    // Both are needed: with either one missing, no action is connected, which is how the overload
    // without a target works.
    if (target && action) button->addTarget(target, std::move(action), UIControlEventTouchUpInside);
    UIViewTavik::setDebugBackgroundColor(button);
    ViewFactoryFrame::addToParent(addToView, button);
    return button;
}

std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView, const void* target,
                                         UIControl::Action action) {
    return buttonWithInfo(info, addToView, target, std::move(action), false);
}

std::shared_ptr<UIButton> buttonWithInfo(const std::shared_ptr<const UIInfo>& info,
                                         const std::shared_ptr<UIView>& addToView) {
    return buttonWithInfo(info, addToView, nullptr, {}, false);
}

void setBackground(const std::shared_ptr<UIButton>& button, const std::shared_ptr<const UIInfo>& info,
                   UIControlState state) {
    if (!button || !info) return;
    // An image name takes precedence, and the colour is not consulted even if neither lookup finds
    // the image. The colour branch ignores state, as it sets the background of the whole button.
    if (info->imageName()) {
        auto image = UIImage::imageNamed(*info->imageName());
        if (!image) image = LookUp::imageNamed(*info->imageName());
        button->setBackgroundImage(image, state);
    } else if (info->color()) {
        button->setBackgroundColor(*info->color());
    }
}

void sizeToFitWithAlignment(UIButton& button, unsigned long alignment, CGFloat textOffset) {
    // Read before sizeToFit, which replaces the width.
    const CGFloat before = button.frame().size.width;
    button.sizeToFit();
    CGRect frame = button.frame();
    const CGFloat after = frame.size.width;
    // Converted first because alignment is unsigned: 1 - 2 would wrap round to a huge number.
    const CGFloat a = CGFloat(alignment);
    // With x 100, a width going from 80 to 50 and textOffset 5, alignment 2 ends at x 120 and
    // width 60, keeping the right edge at 180. Alignment 0 keeps x at 100.
    frame.origin.x += (1 - a) * textOffset + CGFloat(alignment / 2) * (before - after);
    frame.origin.x -= textOffset;
    frame.size.width += 2 * textOffset;
    button.setFrame(frame);
}

} // namespace UIButtonGame
