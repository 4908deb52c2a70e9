#pragma once
// The pre-permission prompt kit for photo-library access: while the system has not asked yet, the app's
// own alert asks first (deny and grant buttons of the caller's choosing), and only a grant goes on to
// the system's question, which can be asked once. Otherwise it reports the current state at once.

#include <functional>
#include <optional>
#include <string>

enum class UIPhotoAccessResult { NoActionTaken = 0, Denied = 1, Granted = 2, ParentallyRestricted = 3 };

class UIPhotoAccessPrompt {
public:
    // hasPermission, the user's answer to the app's own prompt, the system's answer.
    using Completion = std::function<void(bool hasPermission, UIPhotoAccessResult userResult,
                                          UIPhotoAccessResult systemResult)>;

    // The app's prompt is presented over the key window's top controller; without one the request ends
    // at once with no action taken.
    static void showPhotoPermissionsWithTitle(const std::string& title, const std::string& message,
                                              const std::string& denyButtonTitle,
                                              const std::string& grantButtonTitle, Completion completion);
};
