/*
 * Keeps one process-wide record of the keyboard and announces its changes. Text inputs report the
 * begin and end of editing, which moves a count and leads to show or hide; these place or remove
 * the input view and post the notifications. The frame is not stored but worked out from the
 * current input view, so the order of state changes and calls to frame() matters. The record has
 * no lock and the delayed hide runs on the main run loop, so calls belong on the main thread.
 */
#include "platform/ui/UIKeyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {

struct KeyboardState {
    bool visible = false;
    int editingInputs = 0;
    std::shared_ptr<UIView> inputView;
};

KeyboardState& state() {
    static KeyboardState value;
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

void postShow(CGRect begin, CGRect end) {
    auto& center = NotificationCenter::defaultCenter();
    center.postNotification(UIKeyboardWillShowNotification, nullptr, userInfo(begin, end));
    center.postNotification(UIKeyboardDidShowNotification, nullptr, userInfo(begin, end));
}

// The input view goes on top of the key window's views, where the system keyboard would be.
void placeInputView(const std::shared_ptr<UIView>& view, CGRect frame) {
    if (!view) return;
    view->setFrame(frame);
    if (auto window = UIApplication::sharedApplication().keyWindow()) window->addSubview(view);
}

void removeInputView() {
    // The move empties the record before the view leaves its superview, so code run by the removal
    // already finds no input view.
    if (auto view = std::move(state().inputView)) view->removeFromSuperview();
    state().inputView = nullptr;
}

} // namespace

bool UIKeyboard::isVisible() {
    return state().visible;
}

CGRect UIKeyboard::frame() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    CGFloat height = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? 264 : 216;
    // On a 320 x 480 phone screen the system keyboard is at y = 480 - 216 = 264; an input view 100
    // tall is at 380.
    if (state().inputView) height = state().inputView->frame().size.height;
    return {{0, screen.size.height - height}, {screen.size.width, height}};
}

std::shared_ptr<UIView> UIKeyboard::inputView() {
    return state().inputView;
}

void UIKeyboard::show(const std::shared_ptr<UIView>& inputView) {
    if (state().visible && state().inputView == inputView) return;
    if (state().visible) {
        // Another keyboard replaces the one that is up: it slides in from where the old one stood.
        const CGRect before = frame();
        // The old frame is read before this removal and the new one after the assignment, as
        // frame() depends on the input view.
        removeInputView();
        state().inputView = inputView;
        placeInputView(inputView, frame());
        postShow(before, frame());
        return;
    }
    state().visible = true;
    state().inputView = inputView;
    const CGRect shown = frame();
    placeInputView(inputView, shown);
    // Slides in from one keyboard height lower, just below the screen's bottom edge.
    postShow(CGRectOffset(shown, 0, shown.size.height), shown);
}

void UIKeyboard::hide() {
    if (!state().visible) return;
    state().visible = false;
    // Read while the input view is still recorded; after the removal it would have the system
    // keyboard's height.
    const CGRect shown = frame();
    removeInputView();
    const CGRect below = CGRectOffset(shown, 0, shown.size.height);
    auto& center = NotificationCenter::defaultCenter();
    center.postNotification(UIKeyboardWillHideNotification, nullptr, userInfo(shown, below));
    center.postNotification(UIKeyboardDidHideNotification, nullptr, userInfo(shown, below));
}

void UIKeyboard::inputBeganEditing(const std::shared_ptr<UIView>& inputView) {
    ++state().editingInputs;
    show(inputView);
}

void UIKeyboard::inputEndedEditing() {
    // An end without a begin must not push the count below zero, or the next begin would leave it
    // at zero.
    if (state().editingInputs > 0) --state().editingInputs;
    // When editing moves on, the count goes 1, 0, 1 before this block runs, so it finds 1 and
    // leaves the keyboard up.
    RunLoop::main().post([] {
        if (state().editingInputs == 0) hide();
    });
}

void UIKeyboard::resetForTesting() {
    // Clearing the record alone would leave the view in its window.
    removeInputView();
    state() = {};
}
