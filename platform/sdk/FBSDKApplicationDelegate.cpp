/*
 * Answers the application's launch and URL callbacks through one shared object and records each
 * call. The launch sets a flag that stays set until the testing reset. A URL is judged by the app
 * id read from the Info.plist on each call, whether or not the launch came first.
 */
#include "platform/sdk/FBSDKApplicationDelegate.h"

#include "platform/core/Bundle.h"
#include "platform/sdk/AdNetworkSimulator.h"

FBSDKApplicationDelegate& FBSDKApplicationDelegate::sharedInstance() {
    static FBSDKApplicationDelegate delegate;
    return delegate;
}

bool FBSDKApplicationDelegate::application(UIApplication&, const Value& launchOptions) {
    launched_ = true;
    AdNetworkSimulator::sharedInstance().record("Facebook", AdKinds::SDK,
                                                "application:didFinishLaunchingWithOptions:", {}, false,
                                                launchOptions.description());
    return true;
}

bool FBSDKApplicationDelegate::application(UIApplication&, const std::string& openURL,
                                           const std::string& sourceApplication, const Value&) {
    const Value appID = Bundle::mainBundle().objectForInfoDictionaryKey("FacebookAppID");
    const std::string scheme = appID.isString() && !appID.string().empty() ? "fb" + appID.string() + ":" : "";
    const bool handled = !scheme.empty() && openURL.rfind(scheme, 0) == 0;
    AdNetworkSimulator::sharedInstance().record(
        "Facebook", AdKinds::SDK, "application:openURL:sourceApplication:annotation:", {}, false,
        openURL + (handled ? " handled" : " ignored") +
            (sourceApplication.empty() ? "" : " from " + sourceApplication));
    return handled;
}

void FBSDKApplicationDelegate::resetForTesting() {
    launched_ = false;
}
