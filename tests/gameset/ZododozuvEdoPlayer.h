#pragma once
// The scripted ZododozuvEdo player: it watches the fruit turn and fires when the stuck pens will be as far
// from the bottom as they get at the moment the pen lands there (the pen sticks at arrival, so it looks one
// flight ahead at the fruit's present turning speed), or, to lose, when one of them will be right there.
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "StuckAngles.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace zododozuvedoplayer {

// The angles, in the scene's frame, of the pens stuck in the fruit.
inline std::vector<double> stuckAngles(const ZododozuvEdoScene& scene) {
    std::vector<double> angles;
    if (!scene.star()) return angles;
    const double turn = scene.star()->zRotation();
    for (const auto& pen : scene.stuckPens())
        angles.push_back(std::atan2(pen->position().y, pen->position().x) + turn);
    return angles;
}

// The next shot's flight, without counting it.
inline double nextFlight(const ZododozuvEdoScene& scene) {
    const LevelParameter& level = scene.levelParam();
    if (level.enableMultiDurationOfLaunchBall && level.durationIndexOfLaunchBall % 2 == 1)
        return level.secondDurationOfLaunchBall;
    return level.durationOfLaunchBall;
}

class Player {
public:
    // Called once a frame (1/60 s apart): whether to touch now. `clear` fires into the widest gap; without
    // it the player aims at a stuck pen.
    bool wantsToFire(const ZododozuvEdoScene& scene, bool clear = true) {
        if (!scene.star()) return false;
        const double turn = scene.star()->zRotation();
        const std::optional<double> last = lastTurn_;
        lastTurn_ = turn;
        if (!last || !scene.pen() || scene.ballInLaunch() || scene.isGameOver() || scene.hasTopNode())
            return false;
        // Radians a second now; a step of the schedule that changes speed mid-flight is a risk the player
        // takes.
        const double speed = (turn - *last) * 60;
        std::vector<double> atArrival = stuckAngles(scene);
        for (double& angle : atArrival)
            angle += speed * nextFlight(scene);
        if (clear) return gameplayers::bottomIsClear(atArrival, 0.02);
        return gameplayers::clearanceAtBottom(atArrival) < 0.03;
    }

private:
    std::optional<double> lastTurn_;
};

} // namespace zododozuvedoplayer
