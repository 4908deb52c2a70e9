#pragma once
// The on-screen keyboard: up while a text input edits, along the screen's bottom edge. Showing and
// hiding post the platform's will/did notifications with the frames (as "{{x, y}, {w, h}}" texts),
// the animation duration and curve in the user information.
//
// A text input with an input view shows that view in place of the system keyboard: the view sits at the
// bottom of the key window, as tall as its own frame, and the notifications carry its frame. Changing the
// input view while the keyboard is up posts the show notifications again with the new frame.

#include <memory>

#include "platform/graphics/Geometry.h"

class UIView;

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class UIKeyboard {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    static bool isVisible();
    // In screen coordinates: the input view's height when one is shown, else 216 points tall on a phone,
    // 264 on a pad.
    static CGRect frame();
    // The input view shown now, null for the system keyboard.
    static std::shared_ptr<UIView> inputView();
    static void show(const std::shared_ptr<UIView>& inputView = nullptr);
    static void hide();

    // Text inputs report their editing here: the keyboard comes up when one begins and goes at the next
    // turn of the run loop when none edits any more (so it stays when editing moves straight on to
    // another input).
    static void inputBeganEditing(const std::shared_ptr<UIView>& inputView);
    static void inputEndedEditing();

    static void resetForTesting();
};
