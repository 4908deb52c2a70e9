#pragma once
// The Unity Ads client, simulated. Initialising with a game id starts a session (AdNetworkSimulator,
// network "UnityAds", kind "sdk": a "fail" outcome fails it) and then keeps the two placements "video"
// and "rewardedVideo" loaded (kinds of the same names): each filled load reports the placement ready,
// each failed one an error, and every shown ad is followed by a new load. A shown ad is the placeholder
// screen; it finishes completed when watched, skipped when closed early, with an error when its outcome
// fails to show. Callbacks go to the delegate given at initialisation, held weakly. Main thread only.

#include <memory>
#include <string>

#include "platform/sdk/UnityAdsDelegate.h"

class UIViewController;

class UnityAds {
public:
    static constexpr const char* kVideoPlacement = "video";
    static constexpr const char* kRewardedVideoPlacement = "rewardedVideo";

    static void initialize(const std::string& gameId, const std::shared_ptr<UnityAdsDelegate>& delegate);
    static bool isInitialized();
    static void setDebugMode(bool enabled);
    static bool getDebugMode();
    static bool isReady(const std::string& placementId);
    // Shows the placement's ad from the controller; an error callback when it has none.
    static void show(const std::shared_ptr<UIViewController>& viewController, const std::string& placementId);

    // Ends the session, drops the delegate and the placements' ads.
    static void resetForTesting();
};
