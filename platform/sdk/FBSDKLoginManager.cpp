/*
 * Plays out a login in two steps: the request is recorded and its outcome drawn at once, then a
 * delayed task on the main run loop turns that outcome into a token, a cancellation or an error.
 * The handler gets either a result or an error, not both. A new token is made current before the
 * handler runs, so the handler can already read it there.
 */
#include "platform/sdk/FBSDKLoginManager.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/FBSDKAccessToken.h"

namespace {
// {"a", "b"} gives "a,b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}
} // namespace

void FBSDKLoginManager::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                                 const std::shared_ptr<UIViewController>& fromViewController,
                                                 Handler handler) {
    auto& simulator = AdNetworkSimulator::sharedInstance();
    simulator.record("Facebook", "login", "logInWithReadPermissions:fromViewController:handler:", {}, false,
                     joined(permissions) + (fromViewController ? "" : " (no controller)"));
    const AdOutcome outcome = simulator.nextOutcome("Facebook", "login");
    // The task captures its own copies and not the manager, so a login started on a temporary
    // manager still completes.
    RunLoop::main().after(outcome.delay, [outcome, permissions, handler = std::move(handler)] {
        std::optional<FBSDKLoginManagerLoginResult> result;
        std::optional<AdError> error;
        // Failure is tested first, so "watched" matters just for an outcome that fills. Neither a
        // failure nor a cancellation touches the token that was current before.
        if (!outcome.fills()) {
            error = AdNetworkSimulator::errorFor("Facebook", outcome);
        } else if (!outcome.watched) {
            result = FBSDKLoginManagerLoginResult{nullptr, true, {}};
        } else {
            auto token = std::make_shared<FBSDKAccessToken>("simulated-token", kSimulatedUserID);
            FBSDKAccessToken::setCurrentAccessToken(token);
            result = FBSDKLoginManagerLoginResult{token, false, permissions};
        }
        // The branches above set exactly one of error and result, so result is safe to read once
        // error is found empty.
        AdNetworkSimulator::sharedInstance().record("Facebook", "login", "loginHandler", {}, true,
                                                    error                 ? error->description()
                                                    : result->isCancelled ? "cancelled"
                                                                          : "logged in");
        if (handler) handler(result, error);
    });
}

// Clears just the shared pointer; code that already holds the old token object keeps it.
void FBSDKLoginManager::logOut() {
    AdNetworkSimulator::sharedInstance().record("Facebook", "login", "logOut", {});
    FBSDKAccessToken::setCurrentAccessToken(nullptr);
}
