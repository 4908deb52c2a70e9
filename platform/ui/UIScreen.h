#pragma once
// The device's screen, from the current device profile: portrait bounds in points and the scale.
// Reading it also makes its scale the default of image contexts.

#include "platform/graphics/Geometry.h"

class UIScreen {
public:
    static UIScreen& mainScreen();

    CGRect bounds() const;
    CGFloat scale() const;
    CGFloat nativeScale() const { return scale(); }
    // In pixels.
    CGRect nativeBounds() const;
    CGFloat brightness() const { return brightness_; }
    void setBrightness(CGFloat brightness);

private:
    UIScreen() = default;
    CGFloat brightness_ = 0.5;
};
