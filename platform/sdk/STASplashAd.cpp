/*
 * A StartApp ad that needs no show call: start begins the load, and didFinishLoad presents the ad
 * as soon as it has filled.
 */
#include "platform/sdk/STASplashAd.h"

#include "platform/sdk/AdNetworkSimulator.h"

STASplashAd::STASplashAd() : STAAbstractAd(AdKinds::Splash) {}

void STASplashAd::start(const std::shared_ptr<STADelegateProtocol>& delegate,
                        STASplashPreferences preferences) {
    setDelegate(delegate);
    preferences_ = std::move(preferences);
    loadUnderAppID();
}

void STASplashAd::didFinishLoad(bool filled) {
    if (filled) showLoadedAd();
}
