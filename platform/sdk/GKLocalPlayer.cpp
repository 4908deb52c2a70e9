/*
 * Runs a scripted sign-in for one process-wide player. Setting a handler schedules a block on the
 * main run loop, where the simulator's sign-in mode picks success, a sign-in screen or an error. A
 * screen ends its attempt later through completeSignIn or cancelSignIn. These paths all finish in
 * answer, which logs the outcome and calls the stored handler.
 */
#include "platform/sdk/GKLocalPlayer.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/GKAuthenticationViewController.h"
#include "platform/sdk/GameCenterSimulator.h"

GKLocalPlayer::GKLocalPlayer() : GKPlayer({}, {}) {}

std::shared_ptr<GKLocalPlayer> GKLocalPlayer::localPlayer() {
    // Callers keep it weakly; it lives for the process.
    static auto* player = new std::shared_ptr<GKLocalPlayer>(std::make_shared<GKLocalPlayer>());
    return *player;
}

// The logged detail is the first that applies of screen, error and signed-in state, so callers set
// authenticated_ before calling this.
void GKLocalPlayer::answer(const std::shared_ptr<UIViewController>& viewController,
                           const std::optional<GKError>& error) {
    GameCenterSimulator::sharedInstance().record("player", "authenticateHandler",
                                                 viewController   ? "viewController"
                                                 : error          ? error->description()
                                                 : authenticated_ ? "authenticated"
                                                                  : "",
                                                 true);
    if (authenticateHandler_) authenticateHandler_(viewController, error);
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record("player", "setAuthenticateHandler:");
    authenticateHandler_ = std::move(handler);
    // Each call takes a new number and the delayed block runs only while its number is current.
    // Two handlers set before the delay ends get, say, 1 and 2, and just the second is answered.
    const unsigned generation = ++generation_;
    std::weak_ptr<GKLocalPlayer> weak = std::static_pointer_cast<GKLocalPlayer>(localPlayer());
    RunLoop::main().after(simulator.delay(), [weak, generation] {
        auto self = weak.lock();
        if (!self || generation != self->generation_) return;
        auto& simulator = GameCenterSimulator::sharedInstance();
        switch (simulator.signIn()) {
        case GameCenterSimulator::SignIn::SignedIn:
            // Identity and flag are set before the answer, so the handler already sees a signed-in
            // player.
            self->setIdentity(simulator.playerID(), simulator.alias());
            self->authenticated_ = true;
            self->answer(nullptr, std::nullopt);
            break;
        case GameCenterSimulator::SignIn::NeedsInput:
            self->answer(GKAuthenticationViewController::create(), std::nullopt);
            break;
        case GameCenterSimulator::SignIn::Fail:
            self->authenticated_ = false;
            self->answer(nullptr, GKError::withCode(simulator.signInErrorCode()));
            break;
        }
    });
}

void GKLocalPlayer::completeSignIn() {
    auto& simulator = GameCenterSimulator::sharedInstance();
    setIdentity(simulator.playerID(), simulator.alias());
    authenticated_ = true;
    answer(nullptr, std::nullopt);
}

void GKLocalPlayer::cancelSignIn() {
    authenticated_ = false;
    answer(nullptr, GKError::withCode(GKErrorCancelled));
}

void GKLocalPlayer::resetForTesting() {
    authenticated_ = false;
    authenticateHandler_ = nullptr;
    // A sign-in still waiting on the run loop now finds a different number and drops its answer.
    ++generation_;
    setIdentity({}, {});
}
