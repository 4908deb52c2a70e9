#pragma once
// A phone whose main screen is `width` x `height` points at scale 2 (an iPhone 6 Plus otherwise), for
// tests whose figures depend on the screen's size; undo with DeviceProfile::resetForTesting().

#include "platform/core/DeviceProfile.h"

inline void usePhoneScreen(double width, double height) {
    DeviceProfile profile = *DeviceProfile::named("iphone6plus");
    profile.pointWidth = width;
    profile.pointHeight = height;
    profile.scale = 2;
    DeviceProfile::setCurrent(profile);
}
