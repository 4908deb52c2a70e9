#pragma once
// The AdMob interstitial, simulated: made with a unit id, loaded once through AdNetworkSimulator
// ("AdMob", "interstitial"), shown once from a root view controller as a GADInterstitialViewController.
// Its delegate hears the load, the presentation and the dismissal in AdMob's order: did-receive or
// did-fail; will-present; on a tap will-leave-application (when the outcome clicks through),
// will-dismiss, did-dismiss.

#include <memory>
#include <string>

#include "platform/sdk/GADInterstitialDelegate.h"
#include "platform/sdk/SimulatedFullScreenAd.h"

class GADRequest;
class UIViewController;

class GADInterstitial : public SimulatedFullScreenAd {
public:
    GADInterstitial();
    static std::shared_ptr<GADInterstitial> create(std::string adUnitID);
    void initWithAdUnitID(std::string adUnitID);

    std::shared_ptr<GADInterstitialDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GADInterstitialDelegate>& delegate) { delegate_ = delegate; }

    // An interstitial loads once; a second load is ignored, as AdMob does.
    void loadRequest(const std::shared_ptr<GADRequest>& request);
    bool isReady();
    bool hasBeenUsed();
    // Shows the loaded ad; ignored (logged) when it is not ready or the controller cannot present.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& rootViewController);

protected:
    void loadDidFinish(const AdOutcome& outcome) override;
    std::shared_ptr<AdPlaceholderViewController> makePlaceholder() override;

private:
    template <class F> void send(const char* call, F callback, std::string detail = {});
    void clicked();
    void willDismiss();
    void didDismiss();

    std::weak_ptr<GADInterstitialDelegate> delegate_;
    bool loadRequested_ = false;
    bool used_ = false;
};
