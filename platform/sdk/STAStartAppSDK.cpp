/*
 * Holds the simulated client's settings in one process-wide object and records each setter call
 * with AdNetworkSimulator. STAAbstractAd reads the app id from here when a load starts, so the id
 * must be set before an ad or the splash is loaded. A splash request creates a new STASplashAd,
 * which then loads and shows by itself.
 */
#include "platform/sdk/STAStartAppSDK.h"

#include <fmt/core.h>

#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/STASplashAd.h"

STAStartAppSDK& STAStartAppSDK::sharedInstance() {
    static STAStartAppSDK sdk;
    return sdk;
}

void STAStartAppSDK::setDevID(std::string devID) {
    devID_ = std::move(devID);
    AdNetworkSimulator::sharedInstance().record(AdNetworks::StartApp, AdKinds::SDK, "setDevID:", appID_,
                                                false, devID_);
}

void STAStartAppSDK::setAppID(std::string appID) {
    // Stored first, so the record of this very call already carries the new id.
    appID_ = std::move(appID);
    AdNetworkSimulator::sharedInstance().record(AdNetworks::StartApp, AdKinds::SDK, "setAppID:", appID_);
}

void STAStartAppSDK::setReturnAdEnabled(bool enabled) {
    returnAdEnabled_ = enabled;
    AdNetworkSimulator::sharedInstance().record(AdNetworks::StartApp, AdKinds::SDK,
                                                "setReturnAdEnabled:", appID_, false, enabled ? "YES" : "NO");
}

void STAStartAppSDK::showSplashAdWithDelegate(const std::shared_ptr<STADelegateProtocol>& delegate,
                                              const STASplashPreferences& withPreferences) {
    AdNetworkSimulator::sharedInstance().record(
        AdNetworks::StartApp, AdKinds::Splash, "showSplashAdWithDelegate:withPreferences:", appID_, false,
        fmt::format("isLandscape={} splashMode={} image={} indicator={}",
                    withPreferences.isLandscape ? "YES" : "NO", withPreferences.splashMode,
                    withPreferences.splashUserDefinedImageName, withPreferences.splashLoadingIndicatorType));
    // This member keeps the splash alive while it loads, because the pending load holds the ad
    // only weakly. A second request replaces it, and the first one's unfinished load is then
    // dropped unless someone else owns that ad.
    splash_ = std::make_shared<STASplashAd>();
    splash_->start(delegate, withPreferences);
}

void STAStartAppSDK::resetForTesting() {
    devID_.clear();
    appID_.clear();
    returnAdEnabled_ = true;
    splash_.reset();
}
