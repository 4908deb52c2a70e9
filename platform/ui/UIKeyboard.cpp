#include "platform/ui/UIKeyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"

namespace {

bool& visible() {
    static bool value = false;
    return value;
}

Value userInfo(CGRect begin, CGRect end) {
    ValueDictionary info;
    info[UIKeyboardFrameBeginUserInfoKey] = NSStringFromCGRect(begin);
    info[UIKeyboardFrameEndUserInfoKey] = NSStringFromCGRect(end);
    info[UIKeyboardAnimationDurationUserInfoKey] = UIKeyboard::kAnimationDuration;
    info[UIKeyboardAnimationCurveUserInfoKey] = UIKeyboard::kAnimationCurve;
    return info;
}

} // namespace

bool UIKeyboard::isVisible() {
    return visible();
}

CGRect UIKeyboard::frame() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGFloat height =
        UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? 264 : 216;
    return {{0, screen.size.height - height}, {screen.size.width, height}};
}

void UIKeyboard::show() {
    if (visible()) return;
    visible() = true;
    const CGRect shown = frame();
    const CGRect below = CGRectOffset(shown, 0, shown.size.height);
    auto& center = NotificationCenter::defaultCenter();
    center.postNotification(UIKeyboardWillShowNotification, nullptr, userInfo(below, shown));
    center.postNotification(UIKeyboardDidShowNotification, nullptr, userInfo(below, shown));
}

void UIKeyboard::hide() {
    if (!visible()) return;
    visible() = false;
    const CGRect shown = frame();
    const CGRect below = CGRectOffset(shown, 0, shown.size.height);
    auto& center = NotificationCenter::defaultCenter();
    center.postNotification(UIKeyboardWillHideNotification, nullptr, userInfo(shown, below));
    center.postNotification(UIKeyboardDidHideNotification, nullptr, userInfo(shown, below));
}

void UIKeyboard::resetForTesting() {
    visible() = false;
}
