#pragma once
// The Vungle SDK singleton, simulated. Starting it with an app id keeps one ad loaded through
// AdNetworkSimulator (network "Vungle", kind "video"); the delegate hears when an ad becomes playable.
// playAd shows it as the placeholder screen with the given options (recorded); an incentivized ad closed
// early first shows the options' close-early texts (recorded as "closeEarlyDialog"), and closes without
// a completed view. A tapped ad presents the product sheet, which closes at once. After each play a new
// ad loads. The delegate is held weakly. Main thread only.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/sdk/AdError.h"
#include "platform/sdk/VungleSDKDelegate.h"

class SimulatedVideoAd;
class UIViewController;

class VungleSDK {
public:
    // Playback error codes, in the domain "VungleErrorDomain".
    static constexpr int kErrorNotStarted = 1;
    static constexpr int kErrorNoAdAvailable = 2;
    static constexpr int kErrorNoViewController = 3;
    static constexpr int kErrorPlayback = 4;

    static VungleSDK& sharedSDK();

    void startWithAppId(const std::string& appId);
    bool isStarted() const { return started_; }
    const std::string& appId() const { return appId_; }
    std::shared_ptr<VungleSDKDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VungleSDKDelegate>& delegate);

    bool isAdPlayable();
    // False, with `error` filled when given, when the ad can't be played.
    bool playAd(const std::shared_ptr<UIViewController>& viewController, const ValueDictionary& options,
                AdError* error);
    // The options of the last play.
    const ValueDictionary& lastOptions() const { return lastOptions_; }

    void resetForTesting();

private:
    VungleSDK() = default;
    std::shared_ptr<SimulatedVideoAd> ad();
    void setPlayable(bool playable);

    std::string appId_;
    bool started_ = false;
    bool playable_ = false;
    std::weak_ptr<VungleSDKDelegate> delegate_;
    std::shared_ptr<SimulatedVideoAd> ad_;
    ValueDictionary lastOptions_;
    double shownAt_ = 0;
};
