#pragma once
// The device's Game Center player. Setting the authentication handler starts a sign-in, scripted by
// GameCenterSimulator: signed in at once, a sign-in screen handed to the handler first (its buttons then
// sign in or cancel, calling the handler again without a screen), or a failure. The handler is kept and
// called on the main run loop after the simulator's delay.

#include <functional>
#include <memory>
#include <optional>

#include "platform/sdk/GKError.h"
#include "platform/sdk/GKPlayer.h"

class UIViewController;

class GKLocalPlayer : public GKPlayer {
public:
    using AuthenticateHandler = std::function<void(const std::shared_ptr<UIViewController>& viewController,
                                                   const std::optional<GKError>& error)>;

    GKLocalPlayer();
    static std::shared_ptr<GKLocalPlayer> localPlayer();

    bool isAuthenticated() const { return authenticated_; }
    const AuthenticateHandler& authenticateHandler() const { return authenticateHandler_; }
    void setAuthenticateHandler(AuthenticateHandler handler);

    // The sign-in screen's answers.
    void completeSignIn();
    void cancelSignIn();

    // Signed out, no handler; the identity is read from the simulator again.
    void resetForTesting();

private:
    void answer(const std::shared_ptr<UIViewController>& viewController, const std::optional<GKError>& error);

    bool authenticated_ = false;
    AuthenticateHandler authenticateHandler_;
    unsigned generation_ = 0;
};
