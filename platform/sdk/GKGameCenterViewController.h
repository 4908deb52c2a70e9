#pragma once
// The Game Center screen, simulated as a plain list: a bar with the state's title and a Done button,
// the signed-in player, then the local player's best score on each leaderboard and, outside the
// leaderboards state, the achievements with their progress (from GameCenterSimulator's store). Done
// tells the delegate, which dismisses the screen.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKGameCenterControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UILabel;

enum class GKGameCenterViewControllerState : long {
    Default = -1,
    Leaderboards = 0,
    Achievements = 1,
    Challenges = 2,
};

class GKGameCenterViewController : public UIViewController {
public:
    static std::shared_ptr<GKGameCenterViewController> create();

    std::shared_ptr<GKGameCenterControllerDelegate> gameCenterDelegate() const { return delegate_.lock(); }
    void setGameCenterDelegate(const std::shared_ptr<GKGameCenterControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    GKGameCenterViewControllerState viewState() const { return viewState_; }
    void setViewState(GKGameCenterViewControllerState state) { viewState_ = state; }
    // Only this leaderboard, when set.
    const std::optional<std::string>& leaderboardIdentifier() const { return leaderboardIdentifier_; }
    void setLeaderboardIdentifier(std::optional<std::string> identifier) {
        leaderboardIdentifier_ = std::move(identifier);
    }

    void loadView() override;
    std::shared_ptr<UIButton> doneButton();
    // The texts of the list's rows, top to bottom ("Leaderboards", "com.app.score   120", ...).
    std::vector<std::string> rowTexts();
    // The Done button.
    void done();

private:
    std::weak_ptr<GKGameCenterControllerDelegate> delegate_;
    GKGameCenterViewControllerState viewState_ = GKGameCenterViewControllerState::Default;
    std::optional<std::string> leaderboardIdentifier_;
    std::shared_ptr<UIButton> doneButton_;
    std::vector<std::string> rows_;
};
