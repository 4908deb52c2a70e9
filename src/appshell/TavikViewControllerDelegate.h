#pragma once
// What a screen built on TavikViewController hears from its base. Every operation is optional: each
// answers whether it is implemented, and the defaults answer false.

#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

class TavikViewControllerDelegate {
public:
    virtual ~TavikViewControllerDelegate() = default;
    // A remote configuration file has been refreshed.
    virtual bool afterRefreshedConfig() { return false; }
    // A share has ended: the system activity type (none for a UMeng share or a save to the album).
    virtual bool afterShared(const std::optional<std::string>& activityType, bool success) {
        (void)activityType, (void)success;
        return false;
    }
    // Inside the animation of a keyboard about to show or hide, so the screen's changes move with it.
    virtual bool doKeyboardShowAnimatoin(CGRect keyboardBounds) {
        (void)keyboardBounds;
        return false;
    }
    virtual bool doKeyboardHideAnimation(CGRect keyboardBounds) {
        (void)keyboardBounds;
        return false;
    }
};
