#include "platform/sdk/GKScore.h"

#include <fmt/core.h>

#include "platform/core/RunLoop.h"
#include "platform/sdk/GKLocalPlayer.h"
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
    simulator.record("score", "reportScores:withCompletionHandler:", detail);
    std::optional<GKError> error;
    if (!GKLocalPlayer::localPlayer()->isAuthenticated())
        error = GKError::withCode(GKErrorNotAuthenticated);
    else
        error = simulator.takeReportError();
    if (!error) {
        for (const auto& score : scores)
            if (score && !simulator.storeScore(score->leaderboardIdentifier(), score->value()))
                error = GKError::withCode(GKErrorUnknown, "The score could not be saved.");
    }
    RunLoop::main().after(simulator.delay(), [error, completionHandler = std::move(completionHandler)] {
        GameCenterSimulator::sharedInstance().record(
            "score", "reportScores:", error ? error->description() : "", true);
        if (completionHandler) completionHandler(error);
    });
}
