/*
 * Drives GameKit through asynchronous calls and takes the results back as callbacks on one shared
 * helper. Sign-in ends in gameCenterEnabled_, which findMatchWithMinPlayers requires before it
 * does anything. A match then runs from the matchmaker screen to multiplayerMatch_, waits until no
 * more players are expected, looks the players up and only then tells the delegate that it
 * started. Cancelling, errors and disconnects all go through endMatch. Match callbacks compare
 * their match with multiplayerMatch_, so that field must be set before the match gets its
 * delegate.
 */
#include "engine/GameKitHelper.h"

#include "engine/GameKitHelperDelegate.h"
#include "platform/core/Log.h"
#include "platform/sdk/GKGameCenterViewController.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GKMatch.h"
#include "platform/sdk/GKMatchRequest.h"
#include "platform/sdk/GKMatchmakerViewController.h"
#include "platform/sdk/GKScore.h"
#include "platform/ui/UIViewController.h"

namespace {

// Returns the slot by reference, so that instance() can fill it and resetForTesting() can empty
// it.
std::shared_ptr<GameKitHelper>& single() {
    static std::shared_ptr<GameKitHelper> helper;
    return helper;
}

} // namespace

std::shared_ptr<GameKitHelper> GameKitHelper::instance() {
    auto& helper = single();
    // The helper must be owned by a shared_ptr from the start, because its methods call
    // shared_from_this().
    if (!helper) helper = std::make_shared<GameKitHelper>();
    return helper;
}

void GameKitHelper::resetForTesting() {
    // Drops only the slot's reference: a handler that captured the old helper still keeps that one
    // alive and reports to it.
    single().reset();
}

ObserverToken GameKitHelper::addObserver(std::function<void(const Notification&)> presentAction) {
    return NotificationCenter::defaultCenter().addObserver(kPresentAuthenticationViewController, this,
                                                           std::move(presentAction));
}

// Returns at once; the outcome comes through the handler. With a sign-in screen the handler stores
// and announces it, without one it records the sign-in state and calls the delegate's
// afterAuthenticated.
void GameKitHelper::authenticateLocalPlayer() {
    auto localPlayer = GKLocalPlayer::localPlayer();
    player_ = localPlayer;
    // The handler keeps the helper alive; GameKit keeps the handler.
    auto self = shared_from_this();
    localPlayer->setAuthenticateHandler(
        [self](const std::shared_ptr<UIViewController>& viewController, const std::optional<GKError>& error) {
            // Runs on each call, with or without an error, so a call without one clears the error
            // left by an earlier attempt.
            self->setLastError(error);
            if (viewController) {
                self->setAuthenticationViewController(viewController);
                // The attempt is still open while the screen is up, so neither the flag nor the
                // delegate is touched yet; GameKit calls the handler again once the player is
                // done.
                return;
            }
            // The local player's own state decides, not the absence of an error.
            self->gameCenterEnabled_ = GKLocalPlayer::localPlayer()->isAuthenticated();
            if (auto delegate = self->delegate()) delegate->afterAuthenticated(self->gameCenterEnabled_);
        });
}

void GameKitHelper::setAuthenticationViewController(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) return;
    // Stored before posting, so an observer can fetch the screen from
    // authenticationViewController() inside its action.
    authenticationViewController_ = controller;
    NotificationCenter::defaultCenter().postNotification(kPresentAuthenticationViewController, this);
}

void GameKitHelper::setLastError(const std::optional<GKError>& error) {
    lastError_ = error;
    if (lastError_) TLOG_ERROR("GameKitHelper ERROR: {}", lastError_->userInfoDescription());
}

void GameKitHelper::showGameCenter(const std::shared_ptr<UIViewController>& viewController) {
    showGameCenter(viewController, kStateDefault);
}

void GameKitHelper::showLeaderboards(const std::shared_ptr<UIViewController>& viewController) {
    showGameCenter(viewController, kStateLeaderboards);
}

void GameKitHelper::showAchievements(const std::shared_ptr<UIViewController>& viewController) {
    showGameCenter(viewController, kStateAchievements);
}

// The three public variants end here and differ only in the state they pass.
void GameKitHelper::showGameCenter(const std::shared_ptr<UIViewController>& viewController,
                                   std::int64_t state) {
    if (!gameCenterEnabled_) TLOG_ERROR("Local play is not authenticated");
    if (!viewController) {
        TLOG_ERROR("GameKitHelper: no view controller to show Game Center from");
        return;
    }
    auto screen = GKGameCenterViewController::create();
    // Makes the helper receive gameCenterViewControllerDidFinish, which is what closes the screen
    // again.
    screen->setGameCenterDelegate(shared_from_this());
    // The cast checks no range, so callers should pass one of the kState constants.
    screen->setViewState(static_cast<GKGameCenterViewControllerState>(state));
    viewController->presentViewController(screen, true);
}

void GameKitHelper::gameCenterViewControllerDidFinish(GKGameCenterViewController& gameCenterViewController) {
    gameCenterViewController.dismissViewControllerAnimated(true);
}

// The caller gets no result: the report finishes later, and its outcome replaces lastError_, which
// becomes empty on success.
void GameKitHelper::reportScore(std::int64_t score, const std::string& leaderboardID) {
    if (!gameCenterEnabled_) TLOG_ERROR("Local play is not authenticated");
    auto entry = GKScore::initWithLeaderboardIdentifier(leaderboardID);
    entry->setValue(score);
    entry->setContext(0);
    auto self = shared_from_this();
    GKScore::reportScores({entry},
                          [self](const std::optional<GKError>& error) { self->setLastError(error); });
}

// --- Matchmaking

void GameKitHelper::findMatchWithMinPlayers(int minPlayers, int maxPlayers,
                                            const std::shared_ptr<UIViewController>& presentingViewController,
                                            const std::shared_ptr<GameKitHelperDelegate>& delegate) {
    // Returning here leaves the previous match, delegate and presenting controller as they were.
    if (!gameCenterEnabled_) {
        TLOG_ERROR("Local player is not authenticated");
        return;
    }
    multiplayerMatchStarted_ = false;
    // With the old match forgotten, its late callbacks fail the identity check in the match()
    // methods and can't disturb the new search.
    multiplayerMatch_.reset();
    delegate_ = delegate;
    presentingViewController_ = presentingViewController;
    GKMatchRequest request;
    request.minPlayers = minPlayers;
    request.maxPlayers = maxPlayers;
    auto matchmaker = GKMatchmakerViewController::initWithMatchRequest(request);
    // By now the fields already hold the new delegate and controller; the failure is logged and
    // the delegate is not called.
    if (!matchmaker || !presentingViewController_) {
        TLOG_ERROR("Error creating a match: invalid request min={} max={}", minPlayers, maxPlayers);
        return;
    }
    // Set before presenting, so the screen has a receiver for cancel, error and match found.
    matchmaker->setMatchmakerDelegate(shared_from_this());
    presentingViewController_->presentViewController(matchmaker, false);
}

// Only notifies, and skips a delegate that no longer exists. Callers that need
// multiplayerMatchStarted_ cleared do so first.
void GameKitHelper::endMatch() {
    if (auto d = delegate()) d->matchEnded();
}

void GameKitHelper::matchmakerViewControllerWasCancelled(GKMatchmakerViewController&) {
    if (presentingViewController_) presentingViewController_->dismissViewControllerAnimated(true);
    endMatch();
}

// The error is logged but not kept in lastError_.
void GameKitHelper::matchmakerViewController(GKMatchmakerViewController&, const GKError& error) {
    TLOG_ERROR("Error creating a match: {}", error.description());
    if (presentingViewController_) presentingViewController_->dismissViewControllerAnimated(true);
    endMatch();
}

// The flag stops a second start, and the count must have reached zero: with one player still to
// connect, expectedPlayerCount() is 1 and the answer is false.
bool GameKitHelper::readyToStart(const GKMatch& match) const {
    return !multiplayerMatchStarted_ && match.expectedPlayerCount() == 0;
}

void GameKitHelper::matchmakerViewController(GKMatchmakerViewController&,
                                             const std::shared_ptr<GKMatch>& match) {
    if (presentingViewController_) presentingViewController_->dismissViewControllerAnimated(true);
    // Must come before setDelegate, since callbacks from a match that isn't stored here are
    // dropped. A null match leaves the field empty and ends the step.
    multiplayerMatch_ = match;
    if (!match) return;
    match->setDelegate(shared_from_this());
    // True only if everyone is already connected; otherwise the Connected events below repeat the
    // check.
    if (readyToStart(*match)) {
        TLOG_INFO("PReady to start the match");
        // Set before the lookup, which finishes later, so a Connected event in between can't start
        // a second one.
        multiplayerMatchStarted_ = true;
        lookupPlayersOfAMatch(match);
    }
}

void GameKitHelper::match(GKMatch& match, const Data& data, const std::string& playerID) {
    // Drops data from a match that has been replaced; with no current match get() is null and
    // nothing passes.
    if (&match != multiplayerMatch_.get()) return;
    if (auto d = delegate()) d->match(match, data, playerID);
}

void GameKitHelper::match(GKMatch& match, const GKError&) {
    if (&match != multiplayerMatch_.get()) return;
    // Cleared before endMatch, so the delegate sees the match as not started when it is told.
    multiplayerMatchStarted_ = false;
    endMatch();
}

void GameKitHelper::match(GKMatch& match, const std::string&, GKPlayerConnectionState state) {
    if (&match != multiplayerMatch_.get()) return;
    switch (state) {
    case GKPlayerConnectionState::Disconnected:
        TLOG_INFO("Player disconnected");
        // One player leaving ends the match for the delegate, whoever it was; multiplayerMatch_
        // itself is kept.
        multiplayerMatchStarted_ = false;
        endMatch();
        break;
    case GKPlayerConnectionState::Connected:
        TLOG_INFO("Player connected");
        if (readyToStart(match)) {
            TLOG_INFO("PReady to start the match");
            lookupPlayersOfAMatch(multiplayerMatch_);
        }
        break;
    default:
        break;
    }
}

// Turns the match's player identifiers into player objects and then reports the start, or reports
// the end if the lookup fails. A failed lookup leaves playersDictionary_ unchanged.
void GameKitHelper::lookupPlayersOfAMatch(const std::shared_ptr<GKMatch>& match) {
    if (!match) return;
    auto self = shared_from_this();
    GKPlayer::loadPlayersForIdentifiers(
        match->playerIDs(),
        [self](const std::vector<std::shared_ptr<GKPlayer>>& players, const std::optional<GKError>& error) {
            if (error) {
                TLOG_ERROR("Error looking up players of multiplayer match:{}", error->description());
                self->multiplayerMatchStarted_ = false;
                self->endMatch();
                return;
            }
            PlayersDictionary found;
            for (const auto& player : players) {
                TLOG_INFO("Found player: {}", player->alias());
                found[player->playerID()] = player;
            }
            auto local = GKLocalPlayer::localPlayer();
            // Adds the local player by hand, so the dictionary holds them whether or not the
            // lookup returned them.
            found[local->playerID()] = local;
            // Stored before matchStarted(), so the delegate can read the complete dictionary in
            // that call.
            self->playersDictionary_ = std::move(found);
            self->multiplayerMatchStarted_ = true;
            if (auto d = self->delegate()) d->matchStarted();
        });
}
