/*
 * Combines the callback interfaces of the Game Center screen, the matchmaker screen and a running
 * match in one class, so the object that opens a screen also hears how it ended. Requests return
 * nothing; results show up later in the fields and in calls to the delegate. The helper owns the
 * screens and the match it holds, but refers to the delegate and the local player weakly, so
 * whoever sets a delegate must keep it alive.
 */
#pragma once
// The process's one Game Center helper: signs the local player in, hands GameKit's sign-in screen to
// whoever observes "present_authentication_view_controller", shows the Game Center screens, reports
// leaderboard scores and runs real-time matchmaking. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/sdk/GKError.h"
#include "platform/sdk/GKGameCenterControllerDelegate.h"
#include "platform/sdk/GKMatchDelegate.h"
#include "platform/sdk/GKMatchmakerViewControllerDelegate.h"

// Names are enough here, as the header uses these types only through references and smart
// pointers.
class GameKitHelperDelegate;
class GKLocalPlayer;
class GKMatch;
class GKPlayer;
class UIViewController;

// Passes itself to GameKit as a shared_ptr, so it must be obtained from instance() or otherwise be
// owned by one; shared_from_this() throws on an unowned object.
class GameKitHelper : public GKGameCenterControllerDelegate,
                      public GKMatchmakerViewControllerDelegate,
                      public GKMatchDelegate,
                      public std::enable_shared_from_this<GameKitHelper> {
public:
    // Used both for posting and for observing, so the two ends can't drift apart.
    static constexpr const char* kPresentAuthenticationViewController =
        "present_authentication_view_controller";
    // States of the Game Center screen.
    static constexpr std::int64_t kStateDefault = -1;
    static constexpr std::int64_t kStateLeaderboards = 0;
    static constexpr std::int64_t kStateAchievements = 1;

    using PlayersDictionary = std::map<std::string, std::shared_ptr<GKPlayer>>;

    // Creates the helper on the first call and returns the same one until a reset.
    static std::shared_ptr<GameKitHelper> instance();
    // A fresh helper at the next instance().
    static void resetForTesting();

    // The observer keeps the token; the action runs for each sign-in screen this helper hands over.
    ObserverToken addObserver(std::function<void(const Notification&)> presentAction);
    // Set the delegate beforehand if it should hear the result.
    void authenticateLocalPlayer();

    void showGameCenter(const std::shared_ptr<UIViewController>& viewController);
    void showLeaderboards(const std::shared_ptr<UIViewController>& viewController);
    void showAchievements(const std::shared_ptr<UIViewController>& viewController);
    // Logs and shows nothing if the view controller is null.
    void showGameCenter(const std::shared_ptr<UIViewController>& viewController, std::int64_t state);

    void reportScore(std::int64_t score, const std::string& leaderboardID);

    // Replaces the current match and delegate. Needs a signed-in local player and a non-null
    // presenting controller, or it logs and no screen appears.
    void findMatchWithMinPlayers(int minPlayers, int maxPlayers,
                                 const std::shared_ptr<UIViewController>& presentingViewController,
                                 const std::shared_ptr<GameKitHelperDelegate>& delegate);
    // Does nothing for null; otherwise the delegate later gets matchStarted or matchEnded.
    void lookupPlayersOfAMatch(const std::shared_ptr<GKMatch>& match);

    // --- GameKit's callbacks ---
    void gameCenterViewControllerDidFinish(GKGameCenterViewController& gameCenterViewController) override;
    void matchmakerViewControllerWasCancelled(GKMatchmakerViewController& viewController) override;
    void matchmakerViewController(GKMatchmakerViewController& viewController, const GKError& error) override;
    // Overload for a match that was found; the one above is for a failed search.
    void matchmakerViewController(GKMatchmakerViewController& viewController,
                                  const std::shared_ptr<GKMatch>& match) override;
    void match(GKMatch& match, const Data& data, const std::string& playerID) override;
    void match(GKMatch& match, const GKError& error) override;
    // Reacts to Connected and Disconnected and ignores other states.
    void match(GKMatch& match, const std::string& playerID, GKPlayerConnectionState state) override;

    // --- Fields ---
    bool multiplayerMatchStarted() const { return multiplayerMatchStarted_; }
    // Setting this to true also blocks an automatic start, since readyToStart requires false.
    void setMultiplayerMatchStarted(bool started) { multiplayerMatchStarted_ = started; }
    std::shared_ptr<UIViewController> presentingViewController() const { return presentingViewController_; }
    void setPresentingViewController(std::shared_ptr<UIViewController> controller) {
        presentingViewController_ = std::move(controller);
    }
    bool gameCenterEnabled() const { return gameCenterEnabled_; }
    std::shared_ptr<UIViewController> authenticationViewController() const {
        return authenticationViewController_;
    }
    // Empty if the latest attempt that reported here had no error.
    const std::optional<GKError>& lastError() const { return lastError_; }
    // Null before authenticateLocalPlayer() or setPlayer(), and once the player object is gone.
    std::shared_ptr<GKLocalPlayer> player() const { return player_.lock(); }
    void setPlayer(const std::shared_ptr<GKLocalPlayer>& player) { player_ = player; }
    std::shared_ptr<GameKitHelperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GameKitHelperDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<GKMatch> multiplayerMatch() const { return multiplayerMatch_; }
    void setMultiplayerMatch(std::shared_ptr<GKMatch> match) { multiplayerMatch_ = std::move(match); }
    // Keyed by player ID. Empty until a lookup succeeds or a dictionary is set.
    const std::optional<PlayersDictionary>& playersDictionary() const { return playersDictionary_; }
    void setPlayersDictionary(std::optional<PlayersDictionary> players) {
        playersDictionary_ = std::move(players);
    }

private:
    // Keeps the screen and posts the notification; nothing for no screen.
    void setAuthenticationViewController(const std::shared_ptr<UIViewController>& controller);
    // Keeps the error and logs it.
    void setLastError(const std::optional<GKError>& error);
    // The match's start: all players known.
    bool readyToStart(const GKMatch& match) const;
    // Tells the delegate, if it still exists, and changes no field.
    void endMatch();

    // True from the moment a start is under way, which can be before the players are looked up.
    bool multiplayerMatchStarted_ = false;
    // Kept so that the matchmaker callbacks can dismiss the screen it presented.
    std::shared_ptr<UIViewController> presentingViewController_;
    // Changes only when the sign-in handler runs without a screen to show.
    bool gameCenterEnabled_ = false;
    std::shared_ptr<UIViewController> authenticationViewController_;
    std::optional<GKError> lastError_;
    std::weak_ptr<GKLocalPlayer> player_;
    std::weak_ptr<GameKitHelperDelegate> delegate_;
    // Also the identity against which incoming match callbacks are checked.
    std::shared_ptr<GKMatch> multiplayerMatch_;
    std::optional<PlayersDictionary> playersDictionary_;
};
