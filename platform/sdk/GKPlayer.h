#pragma once
// A Game Center player: an identifier and an alias. Lookups by identifier answer on the main run loop
// after the simulator's delay, with the players it knows (GameCenterSimulator::addKnownPlayer).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GKError.h"

class GKPlayer {
public:
    using Players = std::vector<std::shared_ptr<GKPlayer>>;

    GKPlayer(std::string playerID, std::string alias);
    virtual ~GKPlayer() = default;

    const std::string& playerID() const { return playerID_; }
    const std::string& alias() const { return alias_; }
    const std::string& displayName() const { return alias_; }

    // An unknown identifier fails the whole lookup with an invalid-player error.
    static void loadPlayersForIdentifiers(
        const std::vector<std::string>& identifiers,
        std::function<void(const Players&, const std::optional<GKError>&)> completionHandler);

protected:
    void setIdentity(std::string playerID, std::string alias) {
        playerID_ = std::move(playerID);
        alias_ = std::move(alias);
    }

private:
    std::string playerID_;
    std::string alias_;
};
