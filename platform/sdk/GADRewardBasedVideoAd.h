#pragma once
// AdMob's rewarded-video singleton, simulated: loads one video at a time through AdNetworkSimulator
// ("AdMob", "rewardedVideo") and shows it from a root view controller as a placeholder screen. Its
// delegate hears: did-receive or did-fail-to-load; did-open, did-start-playing; on a tap
// will-leave-application (when the outcome clicks through), the reward (when the outcome was watched),
// did-close.

#include <memory>
#include <string>

#include "platform/sdk/GADRewardBasedVideoAdDelegate.h"
#include "platform/sdk/SimulatedFullScreenAd.h"

class GADRequest;
class UIViewController;

class GADRewardBasedVideoAd : public SimulatedFullScreenAd {
public:
    GADRewardBasedVideoAd();
    static GADRewardBasedVideoAd& sharedInstance();

    std::shared_ptr<GADRewardBasedVideoAdDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GADRewardBasedVideoAdDelegate>& delegate);

    // A load while another is under way is ignored; one while a video is loaded replaces it.
    void loadRequest(const std::shared_ptr<GADRequest>& request, const std::string& withAdUnitID);
    bool isReady();
    // Shows the loaded video; ignored (logged) when none is ready or the controller cannot present.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& rootViewController);

    // Drops the delegate, the video and any load under way.
    void resetForTesting();

protected:
    void loadDidFinish(const AdOutcome& outcome) override;

private:
    template <class F> void send(const char* call, F callback, std::string detail = {});
    void clicked();
    void willClose();
    void didClose();

    std::weak_ptr<GADRewardBasedVideoAdDelegate> delegate_;
    AdOutcome shownOutcome_;
};
