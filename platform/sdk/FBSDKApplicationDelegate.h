#pragma once
// The Facebook client's hooks into the application: the launch and inbound URLs. Simulated: the launch
// is recorded; a URL is taken when its scheme is the app's Facebook scheme ("fb" and the app id from
// the Info.plist's "FacebookAppID"). Recorded in AdNetworkSimulator under ("Facebook", "sdk").

#include <string>

#include "platform/core/Value.h"

class UIApplication;

class FBSDKApplicationDelegate {
public:
    static FBSDKApplicationDelegate& sharedInstance();

    // True: the client is ready.
    bool application(UIApplication& application, const Value& launchOptions);
    // Whether the URL was the client's own (a login or share coming back).
    bool application(UIApplication& application, const std::string& openURL,
                     const std::string& sourceApplication, const Value& annotation);
    bool launched() const { return launched_; }

    void resetForTesting();

private:
    FBSDKApplicationDelegate() = default;
    bool launched_ = false;
};
