#pragma once
// A StartApp ad, simulated: loads through AdNetworkSimulator ("StartApp", its kind) under the client's
// app id and shows as an STAAdViewController over the key window's top controller. Its delegate hears:
// didLoadAd or failedLoadAd; then didShowAd, or failedShowAd when the outcome fails to show or the ad
// cannot be shown; on a tap didClickAd (when the outcome clicks through), then didCloseAd.

#include <memory>

#include "platform/sdk/STADelegateProtocol.h"
#include "platform/sdk/SimulatedFullScreenAd.h"

class STAAbstractAd : public SimulatedFullScreenAd {
public:
    // The code of failedShowAd when the ad has nowhere to show (no window, or a screen already presenting).
    static constexpr int kShowRefusedErrorCode = 1;
    // The code of failedLoadAd while the client has no app id.
    static constexpr int kNotInitializedErrorCode = 2;

    std::shared_ptr<STADelegateProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<STADelegateProtocol>& delegate) { delegate_ = delegate; }

protected:
    explicit STAAbstractAd(std::string kind);
    // Starts a load under the client's app id; without one the load fails.
    void loadUnderAppID();
    // Shows the loaded ad now; the delegate hears didShowAd or failedShowAd.
    bool showLoadedAd();
    void loadDidFinish(const AdOutcome& outcome) override;
    std::shared_ptr<AdPlaceholderViewController> makePlaceholder() override;
    // Called after each load; the splash shows itself then.
    virtual void didFinishLoad(bool filled) { (void)filled; }
    virtual void didClose() {}

    template <class F> void send(const char* call, F callback, std::string detail = {}) {
        recordCallback(call, std::move(detail));
        if (auto d = delegate()) callback(*d);
    }
    void sendFailedShow(const AdError& error);

private:
    void clicked();
    void closed();

    std::weak_ptr<STADelegateProtocol> delegate_;
};
