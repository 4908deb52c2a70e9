#pragma once
// StartApp's client, simulated: the account and app ids, the return-ad switch and the splash. Calls on
// it are recorded under ("StartApp", "sdk"); the splash under ("StartApp", "splash").

#include <memory>
#include <string>

#include "platform/sdk/STADelegateProtocol.h"
#include "platform/sdk/STASplashPreferences.h"

class STASplashAd;

class STAStartAppSDK {
public:
    static STAStartAppSDK& sharedInstance();

    const std::string& devID() const { return devID_; }
    void setDevID(std::string devID);
    const std::string& appID() const { return appID_; }
    void setAppID(std::string appID);
    // The ad shown when the user comes back to the app; the simulation never shows one.
    bool returnAdEnabled() const { return returnAdEnabled_; }
    void setReturnAdEnabled(bool enabled);

    // Loads a splash ad and shows it over the key window's top controller when it has loaded.
    void showSplashAdWithDelegate(const std::shared_ptr<STADelegateProtocol>& delegate,
                                  const STASplashPreferences& withPreferences);
    // The last splash asked for.
    std::shared_ptr<STASplashAd> splashAd() const { return splash_; }

    void resetForTesting();

private:
    STAStartAppSDK() = default;

    std::string devID_;
    std::string appID_;
    bool returnAdEnabled_ = true;
    std::shared_ptr<STASplashAd> splash_;
};
