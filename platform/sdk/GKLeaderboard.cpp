/*
 * Answers score and leaderboard queries from the best scores in GameCenterSimulator. Both queries
 * collect their result at once and deliver it on the main run loop after the simulator's delay, so
 * a score stored in between does not appear in the answer.
 */
#include "platform/sdk/GKLeaderboard.h"

#include "platform/core/RunLoop.h"
#include "platform/sdk/GKLocalPlayer.h"
#include "platform/sdk/GameCenterSimulator.h"

GKLeaderboard::GKLeaderboard(std::string identifier) : identifier_(std::move(identifier)) {}

void GKLeaderboard::loadScoresWithCompletionHandler(
    std::function<void(const std::vector<std::shared_ptr<GKScore>>&, const std::optional<GKError>&)>
        completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record("score", "loadScoresWithCompletionHandler:", identifier_);
    std::optional<GKError> error;
    std::vector<std::shared_ptr<GKScore>> scores;
    // There are three results: not signed in gives an error and no scores, a stored best gives one
    // score, and a board without one gives an empty list and no error.
    if (!GKLocalPlayer::localPlayer()->isAuthenticated()) {
        error = GKError::withCode(GKErrorNotAuthenticated);
    } else if (auto best = simulator.bestScore(identifier_)) {
        auto score = GKScore::initWithLeaderboardIdentifier(identifier_);
        score->setValue(*best);
        scores.push_back(score);
    }
    // Changes at once, before the handler runs, and goes back to null when nothing was found, so
    // an earlier load's score does not linger.
    localPlayerScore_ = scores.empty() ? nullptr : scores.front();
    // The callback holds copies and not the leaderboard itself, which may be released before the
    // answer arrives.
    RunLoop::main().after(simulator.delay(),
                          [scores, error, completionHandler = std::move(completionHandler)] {
                              if (completionHandler) completionHandler(scores, error);
                          });
}

void GKLeaderboard::loadLeaderboardsWithCompletionHandler(
    std::function<void(const std::vector<std::shared_ptr<GKLeaderboard>>&, const std::optional<GKError>&)>
        completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    simulator.record("score", "loadLeaderboardsWithCompletionHandler:");
    std::vector<std::shared_ptr<GKLeaderboard>> boards;
    // Boards come from the stored scores, so an empty store gives an empty list.
    for (const auto& [id, best] : simulator.bestScores())
        boards.push_back(std::make_shared<GKLeaderboard>(id));
    RunLoop::main().after(simulator.delay(), [boards, completionHandler = std::move(completionHandler)] {
        if (completionHandler) completionHandler(boards, std::nullopt);
    });
}
