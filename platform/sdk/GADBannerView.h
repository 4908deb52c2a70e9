#pragma once
// The AdMob banner view, simulated: a view of its ad size that loads through AdNetworkSimulator
// ("AdMob", "banner"), refreshes on its own (every 60 s unless scripted otherwise) and tells its delegate
// of every ad and failure. A tap on a shown ad opens a landing page over the root view controller.

#include <memory>

#include "platform/sdk/AdPlaceholderView.h"
#include "platform/sdk/GADAdSize.h"
#include "platform/sdk/GADBannerViewDelegate.h"

class GADRequest;

class GADBannerView : public AdPlaceholderView {
public:
    GADBannerView();
    // nullptr, logged, for an invalid size.
    static std::shared_ptr<GADBannerView> create(GADAdSize adSize, CGPoint origin = CGPointZero);
    bool initWithAdSize(GADAdSize adSize, CGPoint origin = CGPointZero);

    GADAdSize adSize() const { return adSize_; }
    // Resizes the view to the size.
    void setAdSize(GADAdSize adSize);
    std::shared_ptr<GADBannerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GADBannerViewDelegate>& delegate) { delegate_ = delegate; }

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
    std::weak_ptr<GADBannerViewDelegate> delegate_;
};
