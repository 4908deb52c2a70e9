/*
 * Answers each query from the device profile current at that moment, so only the brightness is
 * stored here.
 */
#include "platform/ui/UIScreen.h"

#include <algorithm>

#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIGraphics.h"

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    // Runs on each call, not just the first, so a changed profile's scale becomes the default the
    // next time round.
    UIGraphicsSetDefaultScale(screen.scale());
    return screen;
}

CGRect UIScreen::bounds() const {
    const auto& profile = DeviceProfile::current();
    return {{0, 0}, {profile.pointWidth, profile.pointHeight}};
}

CGFloat UIScreen::scale() const {
    const double scale = DeviceProfile::current().scale;
    return scale > 0 ? scale : 1;
}

CGRect UIScreen::nativeBounds() const {
    const CGRect b = bounds();
    return {{0, 0}, {b.size.width * scale(), b.size.height * scale()}};
}

void UIScreen::setBrightness(CGFloat brightness) {
    brightness_ = std::clamp<CGFloat>(brightness, 0, 1);
}
