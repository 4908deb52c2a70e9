// Design canvas to screen: the conversions of layout records and the iPhone 4 height factors.
#include "foundation/CommonUtility.h"

#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/ui/UIScreen.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr double kPadCanvasWidth = 1536, kPadCanvasHeight = 2048;
constexpr double kPhone4CanvasWidth = 640, kPhone4CanvasHeight = 960;
constexpr double kCanvasWidth = 1242, kCanvasHeight = 2208;
constexpr float kPhone4ScaleFactor = 1.183f;

// Plain main-thread state, worked out at first use as the class initialiser did.
struct Factors {
    // Empty means not worked out yet. The device is asked at the first read, and the answer then
    // stays until a set or a reset.
    std::optional<double> scale;
    double internal = 0;

    static Factors& shared() {
        static Factors factors;
        return factors;
    }

    double& scaleFactor() {
        if (!scale) scale = UIDeviceHardware::isPhone4() ? double(kPhone4ScaleFactor) : 1.0;
        return *scale;
    }
};

} // namespace

float CommonUtility::transValueFromCanvasToDevice(double value, int orientation,
                                                  bool needSpecialHandleI4Image) {
    const bool pad = UIDeviceHardware::isPad();
    // The pad test comes first, so the special-handling flag has no effect on a pad. On an iPhone
    // 4-class phone it selects the large canvas instead of the small one.
    const bool phone4Canvas = !pad && UIDeviceHardware::isPhone4() && !needSpecialHandleI4Image;
    double canvas;
    if (orientation == 1) {
        canvas = pad ? kPadCanvasWidth : phone4Canvas ? kPhone4CanvasWidth : kCanvasWidth;
    } else {
        canvas = pad ? kPadCanvasHeight : phone4Canvas ? kPhone4CanvasHeight : kCanvasHeight;
    }
    // On the large canvas, 621 along axis 1 gives 621 / 1242 = 0.5, while 552 along another axis
    // gives 552 / 2208 = 0.25. Values beyond the canvas are not clamped and give fractions above
    // 1.
    return float(value / canvas);
}

double CommonUtility::getHeightAdjustment() {
    // Fixed per device class, about 1.1833 on the small phone; setting the scale factor does not
    // change it.
    return UIDeviceHardware::isPhone4() ? 1136.0 / 960.0 : 1.0;
}

void CommonUtility::setScaleFactor(double factor) {
    if (!UIDeviceHardware::isPhone4()) return;
    // The accessor returns a reference, so this assignment replaces the stored default.
    Factors::shared().scaleFactor() = factor;
    TLOG_INFO("Set iphone4 scale factor={:f}", factor);
}

double CommonUtility::getScaleFactor() {
    return Factors::shared().scaleFactor();
}

void CommonUtility::setInternalFactor(double factor) {
    if (!UIDeviceHardware::isPhone4()) {
        Factors::shared().internal = 0;
        return;
    }
    Factors::shared().internal = factor;
    TLOG_INFO("Set iphone4 internal factor={:f}", factor);
}

double CommonUtility::getInternalFactor() {
    return Factors::shared().internal;
}

CGRect CommonUtility::scaleHeight(CGRect frame, unsigned long withOriginMove) {
    const double height = frame.size.height * getScaleFactor();
    // A magnitude without sign, so the move type alone decides the direction. With y 50, height
    // 100 and factor 1.5 the change is 50: type 1 gives y 0, type 2 gives 100, type 3 gives 25,
    // and other types leave y at 50.
    const double change = std::fabs(height - frame.size.height);
    switch (withOriginMove) {
    case 1:
        frame.origin.y -= change;
        break;
    case 2:
        frame.origin.y += change;
        break;
    case 3:
        frame.origin.y -= change / 2;
        break;
    default:
        break;
    }
    frame.size.height = height;
    return frame;
}

void CommonUtility::scaleUIInfoHeight(const std::shared_ptr<UIInfo>& info, unsigned long withOriginMove) {
    if (!info) return;
    // The result is written back into the record itself, so a second call scales the already
    // scaled height again.
    info->setImageRect(scaleHeight(info->imageRect(), withOriginMove));
}

CGRect CommonUtility::scaleRect(CGRect frame) {
    const double factor = getScaleFactor();
    const CGSize size{frame.size.width * factor, frame.size.height * factor};
    // Half the growth goes to each side. With x 10, width 100 and factor 1.5, the width becomes
    // 150 and x becomes 10 - 25 = -15.
    frame.origin.x -= (size.width - frame.size.width) / 2;
    frame.origin.y -= (size.height - frame.size.height) / 2;
    frame.size = size;
    return frame;
}

double CommonUtility::scaleAccordingToIPhone5(double value) {
    // Uses the turned bounds, so in landscape the longer side is the width. On a 375-wide screen,
    // 32 becomes 37.5.
    return value * screenBounds().size.width / 320;
}

CGRect CommonUtility::screenBounds() {
    CGRect bounds = UIScreen::mainScreen().bounds();
    // The screen reports the bounds of the interface's orientation; turn portrait bounds when the
    // interface is sideways (and the other way round), leaving bounds that already match as they are.
    const bool wide = bounds.size.width > bounds.size.height;
    if ((UIDeviceHardware::isLandscape() && !wide) || (UIDeviceHardware::isPortrait() && wide))
        std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}

void CommonUtility::resetScaleFactorsForTesting() {
    Factors::shared() = Factors{};
}
