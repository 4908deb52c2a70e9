#pragma once
// Chartboost's client, simulated: a session started with the app's id and signature, then interstitials,
// rewarded videos, the more-apps page and in-play ads cached and shown per location. Everything goes
// through AdNetworkSimulator under the network "Chartboost": the start under the kind "sdk" (a "fail"
// outcome fails the start), each ad kind under its own ("interstitial", "rewardedVideo", "moreApps",
// "inPlay"). A shown ad is the placeholder screen; closing a watched rewarded video completes it with the
// outcome's reward amount. Callbacks go to the delegate given at the start, which is held weakly.
// Main thread only.

#include <memory>
#include <string>

#include "platform/sdk/ChartboostDelegate.h"

class UIViewController;

class Chartboost {
public:
    static void startWithAppId(const std::string& appId, const std::string& appSignature,
                               const std::shared_ptr<ChartboostDelegate>& delegate);
    // The session is up (the start reported success).
    static bool isStarted();

    static bool hasInterstitial(const CBLocation& location);
    static void cacheInterstitial(const CBLocation& location);
    static void showInterstitial(const CBLocation& location);

    static bool hasRewardedVideo(const CBLocation& location);
    static void cacheRewardedVideo(const CBLocation& location);
    static void showRewardedVideo(const CBLocation& location);

    static bool hasMoreApps(const CBLocation& location);
    static void cacheMoreApps(const CBLocation& location);
    // From `viewController`, or the key window's top controller when none is given.
    static void showMoreApps(const std::shared_ptr<UIViewController>& viewController,
                             const CBLocation& location);

    static bool hasInPlay(const CBLocation& location);
    static void cacheInPlay(const CBLocation& location);

    // Ends the session, drops the delegate and every cached ad.
    static void resetForTesting();
};
