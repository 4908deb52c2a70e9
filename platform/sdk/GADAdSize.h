#pragma once
// AdMob ad sizes: the standard sizes, the smart banners (the screen's width, the device's banner
// height) and custom sizes.

#include <string>

#include "platform/graphics/Geometry.h"

struct GADAdSize {
    CGSize size;
    unsigned flags = 0;
    bool operator==(const GADAdSize&) const = default;
};

inline constexpr unsigned kGADAdSizeFlagSmartPortrait = 18;
inline constexpr unsigned kGADAdSizeFlagSmartLandscape = 26;

inline constexpr GADAdSize kGADAdSizeInvalid{};
inline constexpr GADAdSize kGADAdSizeBanner{{320, 50}};
inline constexpr GADAdSize kGADAdSizeLargeBanner{{320, 100}};
inline constexpr GADAdSize kGADAdSizeMediumRectangle{{300, 250}};
inline constexpr GADAdSize kGADAdSizeFullBanner{{468, 60}};
inline constexpr GADAdSize kGADAdSizeLeaderboard{{728, 90}};
inline constexpr GADAdSize kGADAdSizeSkyscraper{{120, 600}};
inline constexpr GADAdSize kGADAdSizeSmartBannerPortrait{{0, 0}, kGADAdSizeFlagSmartPortrait};
inline constexpr GADAdSize kGADAdSizeSmartBannerLandscape{{0, 0}, kGADAdSizeFlagSmartLandscape};

// A custom size.
GADAdSize GADAdSizeFromCGSize(CGSize size);
bool GADAdSizeEqualToSize(GADAdSize a, GADAdSize b);
bool IsGADAdSizeValid(GADAdSize size);
bool GADAdSizeIsSmartBanner(GADAdSize size);
// The size in points; a smart banner spans the screen's width (its long side in landscape) and is 90
// high on an iPad, 50 on a phone in portrait and 32 in landscape.
CGSize CGSizeFromGADAdSize(GADAdSize size);
// "kGADAdSizeSmartBannerPortrait", or the size as the platform writes one ("{320, 50}").
std::string NSStringFromGADAdSize(GADAdSize size);
