/*
 * Holds a leaderboard score and reports batches of them. The batch is turned into one log line and
 * passed to GameCenterReport::send, which decides whether the storing step runs and answers the
 * handler later.
 */
#include "platform/sdk/GKScore.h"

#include <fmt/core.h>

#include "platform/sdk/GameCenterReport.h"
#include "platform/sdk/GameCenterSimulator.h"

GKScore::GKScore(std::string leaderboardIdentifier)
    : leaderboardIdentifier_(std::move(leaderboardIdentifier)) {}

std::shared_ptr<GKScore> GKScore::initWithLeaderboardIdentifier(const std::string& identifier) {
    return std::make_shared<GKScore>(identifier);
}

void GKScore::reportScores(const std::vector<std::shared_ptr<GKScore>>& scores,
                           std::function<void(const std::optional<GKError>&)> completionHandler) {
    auto& simulator = GameCenterSimulator::sharedInstance();
    std::string detail;
    for (const auto& score : scores)
        if (score)
            detail += fmt::format("{}{}={} context={}", detail.empty() ? "" : "; ",
                                  score->leaderboardIdentifier(), score->value(), score->context());
    // The storing step captures locals by reference, which works because send runs it before
    // returning and does not keep it.
    GameCenterReport::send(
        "score", "reportScores:withCompletionHandler:", detail,
        [&] {
            // A failed save does not stop the loop: the remaining scores are still tried, and one
            // failure makes the whole report fail. Null entries are skipped.
            bool saved = true;
            for (const auto& score : scores)
                if (score && !simulator.storeScore(score->leaderboardIdentifier(), score->value()))
                    saved = false;
            return saved;
        },
        "The score could not be saved.", "reportScores:", std::move(completionHandler));
}
