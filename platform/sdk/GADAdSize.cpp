/*
 * Builds, compares, checks, measures and prints ad sizes. The flags field picks the route: with 0
 * the stored width and height count, while either smart flag makes the measuring code ignore them
 * and work from the current screen and device.
 */
#include "platform/sdk/GADAdSize.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"

GADAdSize GADAdSizeFromCGSize(CGSize size) {
    return GADAdSize{size, 0};
}

bool GADAdSizeEqualToSize(GADAdSize a, GADAdSize b) {
    return a == b;
}

bool GADAdSizeIsSmartBanner(GADAdSize size) {
    return size.flags == kGADAdSizeFlagSmartPortrait || size.flags == kGADAdSizeFlagSmartLandscape;
}

bool IsGADAdSizeValid(GADAdSize size) {
    // Tested first because the smart constants store 0 by 0, which the positive-size check below
    // would reject.
    if (GADAdSizeIsSmartBanner(size)) return true;
    return size.flags == 0 && std::isfinite(size.size.width) && std::isfinite(size.size.height) &&
           size.size.width > 0 && size.size.height > 0;
}

CGSize CGSizeFromGADAdSize(GADAdSize size) {
    if (!GADAdSizeIsSmartBanner(size)) return size.size;
    const CGRect screen = UIScreen::mainScreen().bounds();
    // Sorting the sides lets the flag alone decide the width, however the bounds are turned: a 375
    // by 667 phone gives 375 by 50 for portrait and 667 by 32 for landscape.
    const CGFloat shortSide = std::min(screen.size.width, screen.size.height);
    const CGFloat longSide = std::max(screen.size.width, screen.size.height);
    const bool landscape = size.flags == kGADAdSizeFlagSmartLandscape;
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    return CGSizeMake(landscape ? longSide : shortSide, pad ? 90 : landscape ? 32 : 50);
}

std::string NSStringFromGADAdSize(GADAdSize size) {
    if (size.flags == kGADAdSizeFlagSmartPortrait) return "kGADAdSizeSmartBannerPortrait";
    if (size.flags == kGADAdSizeFlagSmartLandscape) return "kGADAdSizeSmartBannerLandscape";
    return NSStringFromCGSize(size.size);
}
