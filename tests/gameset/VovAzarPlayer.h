#pragma once
// Seeded scripted players of VovAzar (the vertical jumper), asked once a frame of 1/60 s whether to touch.
// The rhythm player touches on a beat from its first touch on (a seeded 20 to 28 frames between touches),
// blind to the obstacles, until one of them or the fall ends the game. The hovering player keeps the emoji
// bobbing low on the screen, below level 0, so a game runs for as long as it is played. Headless tests,
// the road over every type and the frame bench share them.
#include <cstdint>
#include <random>

#include "gameset/games/VovAzar/VovAzarScene.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"

namespace vovazarplayer {

class RhythmPlayer {
public:
    explicit RhythmPlayer(std::uint32_t seed) : random_(seed) {}

    bool wantsTouch(const VovAzarScene& scene) {
        if (scene.isGameOver() || !scene.emoji()) return false;
        if (wait_-- > 0) return false;
        std::uniform_int_distribution<int> beat(20, 28);
        wait_ = beat(random_);
        return true;
    }

private:
    std::mt19937 random_;
    int wait_ = 0;
};

// Touches when the falling emoji is within a twentieth of level 0's height of the lowest it may sink: a jump
// from there peaks below level 0's obstacles.
inline bool wantsHoverTouch(const VovAzarScene& scene) {
    const auto& emoji = scene.emoji();
    if (scene.isGameOver() || !emoji || !emoji->physicsBody()) return false;
    if (!scene.isGameStarted()) return true;
    const double floor = emoji->size().height / 3;
    return emoji->physicsBody()->velocity().dy <= 0 &&
           emoji->position().y < floor + 0.05 * scene.levelHeight(0);
}

} // namespace vovazarplayer
