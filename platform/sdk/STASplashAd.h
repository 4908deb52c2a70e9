#pragma once
// StartApp's splash, simulated ("StartApp", "splash"): made by the client when the app asks for it;
// it loads and shows itself as soon as its ad has loaded.

#include <memory>

#include "platform/sdk/STAAbstractAd.h"
#include "platform/sdk/STASplashPreferences.h"

class STASplashAd : public STAAbstractAd {
public:
    STASplashAd();

    const STASplashPreferences& preferences() const { return preferences_; }
    // Loads, then shows.
    void start(const std::shared_ptr<STADelegateProtocol>& delegate, STASplashPreferences preferences);

protected:
    void didFinishLoad(bool filled) override;

private:
    STASplashPreferences preferences_;
};
