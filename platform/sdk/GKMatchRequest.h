#pragma once
// What a match needs: the least and most players, the local player included.

struct GKMatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
};
