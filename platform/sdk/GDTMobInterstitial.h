#pragma once
// A GDT interstitial, simulated ("GDT", "interstitial", under its placement id): made from an app key
// and a placement id, loaded (again after each show), presented from a root view controller. The
// delegate hears: interstitialSuccessToLoadAd or interstitialFailToLoadAd; interstitialWillPresentScreen,
// interstitialDidPresentScreen; on a tap interstitialClicked and
// interstitialApplicationWillEnterBackground (when the outcome clicks through), then
// interstitialDidDismissScreen.

#include <memory>
#include <string>

#include "platform/sdk/GDTMobInterstitialDelegate.h"
#include "platform/sdk/SimulatedFullScreenAd.h"

class UIViewController;

class GDTMobInterstitial : public SimulatedFullScreenAd {
public:
    // The code of interstitialFailToLoadAd when the app key or placement id is missing.
    static constexpr int kInvalidSetupErrorCode = 4002;

    GDTMobInterstitial();
    static std::shared_ptr<GDTMobInterstitial> create(std::string appkey, std::string placementId);
    void initWithAppkey(std::string appkey, std::string placementId);

    const std::string& appkey() const { return appkey_; }
    std::shared_ptr<GDTMobInterstitialDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GDTMobInterstitialDelegate>& delegate) { delegate_ = delegate; }

    bool isReady();
    // A load while another is under way is ignored.
    void loadAd();
    // Shows the loaded ad; ignored (logged) when it is not ready or the controller cannot present.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& rootViewController);

protected:
    void loadDidFinish(const AdOutcome& outcome) override;

private:
    template <class F> void send(const char* call, F callback, std::string detail = {});
    void clicked();
    void didDismiss();

    std::string appkey_;
    std::weak_ptr<GDTMobInterstitialDelegate> delegate_;
};
