/*
 * Keeps a simulated match's player list and expected count in step with connection events. Each
 * event from the other side updates the state if needed, logs the call and then tells the delegate
 * if it still exists. Sending logs only the size and mode of the data and delivers nothing.
 */
#include "platform/sdk/GKMatch.h"

#include <algorithm>

#include <fmt/core.h>

#include "platform/sdk/GameCenterSimulator.h"

GKMatch::GKMatch(std::vector<std::string> playerIDs, int expectedPlayerCount)
    : playerIDs_(std::move(playerIDs)), expectedPlayerCount_(std::max(0, expectedPlayerCount)) {}

bool GKMatch::sendDataToAllPlayers(const Data& data, SendDataMode mode) {
    GameCenterSimulator::sharedInstance().record(
        "match", "sendDataToAllPlayers:withDataMode:error:",
        fmt::format("{} bytes {}", data.size(), mode == SendDataMode::Reliable ? "reliable" : "unreliable"));
    // False once disconnect has been called, though the attempt is logged either way.
    return !disconnected_;
}

void GKMatch::disconnect() {
    disconnected_ = true;
    GameCenterSimulator::sharedInstance().record("match", "disconnect");
}

void GKMatch::changePlayerState(const std::string& playerID, GKPlayerConnectionState state) {
    // Holds the match through the delegate call, which may release its last other owner. The match
    // must already be owned by a shared_ptr.
    auto self = shared_from_this();
    // A repeated Connected for a listed player leaves list and count alone but is still reported.
    if (state == GKPlayerConnectionState::Connected &&
        std::find(playerIDs_.begin(), playerIDs_.end(), playerID) == playerIDs_.end()) {
        playerIDs_.push_back(playerID);
        expectedPlayerCount_ = std::max(0, expectedPlayerCount_ - 1);
    } else if (state == GKPlayerConnectionState::Disconnected) {
        playerIDs_.erase(std::remove(playerIDs_.begin(), playerIDs_.end(), playerID), playerIDs_.end());
    }
    GameCenterSimulator::sharedInstance().record(
        "match", "match:player:didChangeState:", fmt::format("{} {}", playerID, long(state)), true);
    if (auto d = delegate()) d->match(*this, playerID, state);
}

void GKMatch::receiveData(const Data& data, const std::string& fromPlayerID) {
    auto self = shared_from_this();
    GameCenterSimulator::sharedInstance().record(
        "match",
        "match:didReceiveData:fromPlayer:", fmt::format("{} bytes from {}", data.size(), fromPlayerID), true);
    if (auto d = delegate()) d->match(*this, data, fromPlayerID);
}

void GKMatch::fail(const GKError& error) {
    auto self = shared_from_this();
    GameCenterSimulator::sharedInstance().record("match", "match:didFailWithError:", error.description(),
                                                 true);
    if (auto d = delegate()) d->match(*this, error);
}
