#pragma once
// A scripted player of the rising colour strips (types 20 and 21): while the game runs it swaps the tiles
// whenever the right colour of the oldest pair in flight is not the right tile's, so every pair matches.
// Once the score reaches its goal it swaps once more with the tiles matching: the next pair is a miss.
// Swaps take effect on the colour fields at the tap, so the player needs no memory of its own taps.
// Shared by the scene tests, the road over every type, the golden frame and the frame bench.
#include <cstdint>
#include <limits>

#include "gameset/games/ZavizOzezor/ZavizOzezor.h"

class ZavizOzezorPlayer {
public:
    explicit ZavizOzezorPlayer(std::int64_t goal = std::numeric_limits<std::int64_t>::max()) : goal_(goal) {}

    // Whether to tap now; ask once a frame.
    bool wantsTouch(const ZavizOzezor& scene) const {
        if (!scene.canTouch() || scene.isGameOver() || scene.colorArray().empty()) return false;
        const bool matches = scene.colorArray().front().second == scene.rightTileColor();
        return scene.score() < goal_ ? !matches : matches;
    }

private:
    std::int64_t goal_;
};
