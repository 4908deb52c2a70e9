#pragma once
// The callbacks of the Vungle SDK.

#include "platform/core/Value.h"

class VungleSDKDelegate {
public:
    virtual ~VungleSDKDelegate() = default;
    // Whether an ad can be played now changed.
    virtual void vungleSDKAdPlayableChanged(bool isAdPlayable) { (void)isAdPlayable; }
    virtual void vungleSDKwillShowAd() {}
    // The ad is closing: its view info ("completedView", "playTime", "didDownload") and whether the
    // product sheet follows (the user tapped the ad).
    virtual void vungleSDKwillCloseAdWithViewInfo(const ValueDictionary& viewInfo,
                                                  bool willPresentProductSheet) {
        (void)viewInfo, (void)willPresentProductSheet;
    }
    virtual void vungleSDKwillCloseProductSheet() {}
};
