#pragma once
// A real-time match, simulated: the other players' identifiers, how many more are expected, and what
// the app sends (recorded). Tests and the matchmaker drive the other side: players connect and
// disconnect, data arrives, the match fails; each reaches the delegate (held weakly) at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/sdk/GKMatchDelegate.h"

class GKMatch : public std::enable_shared_from_this<GKMatch> {
public:
    enum class SendDataMode { Reliable = 0, Unreliable = 1 };

    GKMatch(std::vector<std::string> playerIDs, int expectedPlayerCount);

    const std::vector<std::string>& playerIDs() const { return playerIDs_; }
    int expectedPlayerCount() const { return expectedPlayerCount_; }
    std::shared_ptr<GKMatchDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GKMatchDelegate>& delegate) { delegate_ = delegate; }

    bool sendDataToAllPlayers(const Data& data, SendDataMode mode);
    void disconnect();
    bool isDisconnected() const { return disconnected_; }

    // --- The other side ---
    // A connection adds the player and lowers the expected count; a disconnection removes the player.
    void changePlayerState(const std::string& playerID, GKPlayerConnectionState state);
    void receiveData(const Data& data, const std::string& fromPlayerID);
    void fail(const GKError& error);

private:
    std::vector<std::string> playerIDs_;
    int expectedPlayerCount_ = 0;
    std::weak_ptr<GKMatchDelegate> delegate_;
    bool disconnected_ = false;
};
