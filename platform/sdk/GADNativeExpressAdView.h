#pragma once
// The AdMob native express ad view, simulated: a view of its ad size that loads through
// AdNetworkSimulator ("AdMob", "nativeExpress") and tells its delegate of the ad or the failure. A tap
// on a shown ad opens a landing page over the root view controller.

#include <memory>

#include "platform/sdk/AdPlaceholderView.h"
#include "platform/sdk/GADAdSize.h"
#include "platform/sdk/GADNativeExpressAdViewDelegate.h"

class GADRequest;

class GADNativeExpressAdView : public AdPlaceholderView {
public:
    GADNativeExpressAdView();
    // nullptr, logged, for an invalid size.
    static std::shared_ptr<GADNativeExpressAdView> create(GADAdSize adSize, CGPoint origin = CGPointZero);
    bool initWithAdSize(GADAdSize adSize, CGPoint origin = CGPointZero);

    GADAdSize adSize() const { return adSize_; }
    std::shared_ptr<GADNativeExpressAdViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GADNativeExpressAdViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Starts loading an ad; one still loading is dropped.
    void loadRequest(const std::shared_ptr<GADRequest>& request);

protected:
    void adDidLoad() override;
    void adDidFail(const AdError& error) override;
    void adWillPresentScreen() override;
    void adWillDismissScreen() override;
    void adDidDismissScreen() override;
    void adWillLeaveApplication() override;

private:
    template <class F> void send(const char* call, F callback, std::string detail = {});

    GADAdSize adSize_;
    std::weak_ptr<GADNativeExpressAdViewDelegate> delegate_;
};
