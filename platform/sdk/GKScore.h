#pragma once
// One leaderboard score of the local player. Reports answer on the main run loop after the simulator's
// delay: not signed in → not-authenticated error; a scripted failure → that error; otherwise each
// leaderboard keeps the player's best in the simulator's store.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"

class GKScore {
public:
    explicit GKScore(std::string leaderboardIdentifier);
    static std::shared_ptr<GKScore> initWithLeaderboardIdentifier(const std::string& identifier);

    const std::string& leaderboardIdentifier() const { return leaderboardIdentifier_; }
    std::int64_t value() const { return value_; }
    void setValue(std::int64_t value) { value_ = value; }
    std::uint64_t context() const { return context_; }
    void setContext(std::uint64_t context) { context_ = context; }

    static void reportScores(const std::vector<std::shared_ptr<GKScore>>& scores,
                             std::function<void(const std::optional<GKError>&)> completionHandler);

private:
    std::string leaderboardIdentifier_;
    std::int64_t value_ = 0;
    std::uint64_t context_ = 0;
};
