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
#include "platform/core/RunLoop.h"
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
    // Called once a frame: whether to touch now. `clear` fires into the widest gap; without it the player
    // aims at a stuck pen.
    bool wantsToFire(const ZododozuvEdoScene& scene, bool clear = true) {
        if (!scene.star()) return false;
        const double turn = scene.star()->zRotation();
        const double now = RunLoop::main().now();
        const std::optional<double> last = lastTurn_;
        const double lastTime = lastTime_;
        lastTurn_ = turn;
        lastTime_ = now;
        if (!last || now <= lastTime || !scene.pen() || scene.ballInLaunch() || scene.isGameOver() ||
            scene.hasTopNode())
            return false;
        // Radians a second since the last look; a step of the schedule that changes speed mid-flight is a
        // risk the player takes.
        const double speed = (turn - *last) / (now - lastTime);
        std::vector<double> atArrival = stuckAngles(scene);
        for (double& angle : atArrival)
            angle += speed * nextFlight(scene);
        // Within a frame's turn of the best place, so that some frame of every turn finds it.
        const double frameTurn = std::fabs(speed) / 60;
        if (clear) return gameplayers::bottomIsClear(atArrival, 0.01 + frameTurn);
        return gameplayers::clearanceAtBottom(atArrival) < 0.01 + frameTurn / 2;
    }

private:
    std::optional<double> lastTurn_;
    double lastTime_ = 0;
};

} // namespace zododozuvedoplayer
