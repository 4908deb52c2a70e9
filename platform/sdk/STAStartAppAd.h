#pragma once
// A StartApp interstitial, simulated ("StartApp", "interstitial"): load, ask whether it is ready, show
// it over the key window's top controller. It can be loaded again after it was shown.

#include <memory>

#include "platform/sdk/STAAbstractAd.h"

class STAStartAppAd : public STAAbstractAd {
public:
    STAStartAppAd();
    static std::shared_ptr<STAStartAppAd> create() { return std::make_shared<STAStartAppAd>(); }

    // A load while another is under way is ignored.
    void loadAd();
    void loadAdWithDelegate(const std::shared_ptr<STADelegateProtocol>& delegate);
    bool isReady();
    // False (logged) when no ad is ready; otherwise the delegate hears didShowAd or failedShowAd.
    bool showAd();
};
