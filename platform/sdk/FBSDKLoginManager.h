#pragma once
// Facebook login, simulated: asks for read permissions from a controller and answers the handler a
// moment later through AdNetworkSimulator ("Facebook", "login"): a filled outcome logs in (the current
// token becomes the simulated user's), "fail" reports the error, a video-style "watched": false
// outcome is the user cancelling. Nothing is sent anywhere.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/AdError.h"

class FBSDKAccessToken;
class UIViewController;

struct FBSDKLoginManagerLoginResult {
    std::shared_ptr<FBSDKAccessToken> token;
    bool isCancelled = false;
    std::vector<std::string> grantedPermissions;
};

class FBSDKLoginManager {
public:
    using Handler = std::function<void(const std::optional<FBSDKLoginManagerLoginResult>& result,
                                       const std::optional<AdError>& error)>;
    // The id the simulated user logs in with.
    static constexpr const char* kSimulatedUserID = "10000000000001";

    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  const std::shared_ptr<UIViewController>& fromViewController,
                                  Handler handler);
    void logOut();
};
