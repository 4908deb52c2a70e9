#pragma once
// What the Game Center helper tells its delegate: sign-in results and match events. Only
// afterAuthenticated must be implemented; the match events do nothing by default.

#include <string>

#include "platform/core/Value.h"

class GKMatch;

class GameKitHelperDelegate {
public:
    virtual ~GameKitHelperDelegate() = default;
    // A sign-in attempt ended without a screen to show: whether the local player is signed in.
    virtual void afterAuthenticated(bool success) = 0;
    virtual void matchStarted() {}
    virtual void matchEnded() {}
    // match:didReceiveData:fromPlayer:
    virtual void match(GKMatch& match, const Data& data, const std::string& playerID) {
        (void)match, (void)data, (void)playerID;
    }
};
