#pragma once
// A leaderboard and the local player's entry on it, read from the simulator's store.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"
#include "platform/sdk/GKScore.h"

class GKLeaderboard {
public:
    explicit GKLeaderboard(std::string identifier);

    const std::string& identifier() const { return identifier_; }
    // The local player's best, after loadScores; null before or when none was reported.
    std::shared_ptr<GKScore> localPlayerScore() const { return localPlayerScore_; }

    void loadScoresWithCompletionHandler(
        std::function<void(const std::vector<std::shared_ptr<GKScore>>&, const std::optional<GKError>&)>
            completionHandler);
    // The leaderboards the local player has scores on.
    static void loadLeaderboardsWithCompletionHandler(
        std::function<void(const std::vector<std::shared_ptr<GKLeaderboard>>&, const std::optional<GKError>&)>
            completionHandler);

private:
    std::string identifier_;
    std::shared_ptr<GKScore> localPlayerScore_;
};
