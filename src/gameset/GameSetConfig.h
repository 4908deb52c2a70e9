#pragma once
// The local parameters of the game set (first games, left-out games, size, order, cross-promotion items)
// and the game set built from them once per app version, kept in user defaults so the menu order stays.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

class GameSetConfig {
public:
    using GameTypes = std::vector<std::int64_t>;

    static constexpr std::int64_t kGameTypeCount = 37;

    static GameSetConfig& sharedInstance();
    // Back to the starting values (tests).
    static void resetForTesting();

    GameSetConfig() = default;

    // The game-set dictionary for the current parameters.
    Value data();
    // The stored set of this app version when there is one (unchanged); otherwise a new set with
    // "selectedGames" and "lockedExGames", stored before it is returned.
    Value randomData(const std::optional<GameTypes>& firstGames, const std::optional<GameTypes>& excludeGames,
                     std::int64_t gameSetSize);

    // The user-defaults key of the stored set for an app version.
    static std::string storageKey(const std::string& appVersion);

    bool randomGameSet() const { return randomGameSet_; }
    void setRandomGameSet(bool random) { randomGameSet_ = random; }
    std::int64_t exGameNum() const { return exGameNum_; }
    void setExGameNum(std::int64_t count) { exGameNum_ = count; }
    std::int64_t gameSetSize() const { return gameSetSize_; }
    void setGameSetSize(std::int64_t size) { gameSetSize_ = size; }
    const std::optional<GameTypes>& firstGames() const { return firstGames_; }
    void setFirstGames(std::optional<GameTypes> games) { firstGames_ = std::move(games); }
    const std::optional<GameTypes>& excludeGames() const { return excludeGames_; }
    void setExcludeGames(std::optional<GameTypes> games) { excludeGames_ = std::move(games); }

private:
    bool randomGameSet_ = true;
    std::int64_t exGameNum_ = 0;
    std::int64_t gameSetSize_ = kGameTypeCount;
    std::optional<GameTypes> firstGames_;
    std::optional<GameTypes> excludeGames_;
};
