/*
 * Gives a match's listener three overloads of match, told apart by their arguments, each doing
 * nothing unless overridden.
 */
#pragma once

#include <string>

#include "platform/core/Value.h"
#include "platform/sdk/GKError.h"

class GKMatch;

// GKMatch logs the state as its number, so a connection shows as 1.
enum class GKPlayerConnectionState : long {
    Unknown = 0,
    Connected = 1,
    Disconnected = 2,
};

// Overriding one overload hides the others when called through the derived type.
class GKMatchDelegate {
public:
    virtual ~GKMatchDelegate() = default;
    // match:didReceiveData:fromPlayer:
    virtual void match(GKMatch& match, const Data& data, const std::string& playerID) {
        (void)match, (void)data, (void)playerID;
    }
    // match:didFailWithError:
    virtual void match(GKMatch& match, const GKError& error) { (void)match, (void)error; }
    // match:player:didChangeState:
    virtual void match(GKMatch& match, const std::string& playerID, GKPlayerConnectionState state) {
        (void)match, (void)playerID, (void)state;
    }
};
