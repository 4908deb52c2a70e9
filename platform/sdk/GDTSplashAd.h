#pragma once
// A GDT splash ad, simulated ("GDT", "splash", under its placement id): made from an app key and a
// placement id, it loads and shows itself over the window's top controller. A load slower than the fetch
// delay fails when the delay runs out. The delegate hears: splashAdSuccessPresentScreen or
// splashAdFailToPresent; on a tap splashAdClicked and splashAdApplicationWillEnterBackground (when the
// outcome clicks through), then splashAdWillClosed and splashAdClosed.

#include <memory>
#include <string>

#include "platform/sdk/GDTSplashAdDelegate.h"
#include "platform/sdk/SimulatedFullScreenAd.h"

class UIWindow;

class GDTSplashAd : public SimulatedFullScreenAd {
public:
    // The code of splashAdFailToPresent when the ad did not arrive within the fetch delay.
    static constexpr int kFetchTimeoutErrorCode = 4001;
    // The code when the app key or placement id is missing or there is no window to show in.
    static constexpr int kInvalidSetupErrorCode = 4002;

    GDTSplashAd();
    static std::shared_ptr<GDTSplashAd> create(std::string appkey, std::string placementId);
    void initWithAppkey(std::string appkey, std::string placementId);

    const std::string& appkey() const { return appkey_; }
    std::shared_ptr<GDTSplashAdDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GDTSplashAdDelegate>& delegate) { delegate_ = delegate; }
    // Seconds the splash waits for its ad; 0 waits as long as the load takes.
    int fetchDelay() const { return fetchDelay_; }
    void setFetchDelay(int seconds) { fetchDelay_ = seconds; }

    void loadAdAndShowInWindow(const std::shared_ptr<UIWindow>& window);

protected:
    void loadDidFinish(const AdOutcome& outcome) override;

private:
    template <class F> void send(const char* call, F callback, std::string detail = {});
    void sendFailure(const AdOutcome& outcome);
    void clicked();
    void willClose();
    void closed();

    std::string appkey_;
    std::weak_ptr<GDTSplashAdDelegate> delegate_;
    int fetchDelay_ = 3;
    std::weak_ptr<UIWindow> window_;
};
