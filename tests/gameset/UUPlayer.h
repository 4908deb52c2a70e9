#pragma once
// A scripted player of UU that reads the scene: before each frame it predicts where the waiting group
// would stick if fired now (the fruit's turn a flight later, at the speed of the last frame, or at any speed
// of the level's programme where a phase may end during the flight) and fires when every pen of the group
// lands as far from the stuck pens as the fruit allows (within a margin), or at least `enough` away.
// Deterministic: it draws no random numbers.
//
//   uuplayer::Player player;
//   if (player.wantsToFire(*scene)) window->tapAt(point); // or driver->touch(...)
//   RunLoop::main().runFor(1.0 / 60);
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "gameset/games/UU/UUScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace uuplayer {

inline constexpr double kDegree = std::numbers::pi / 180;

// The angles, in the fruit's own frame, of the pens stuck in it (the crown has no body).
inline std::vector<double> stuckAngles(const UUScene& scene) {
    std::vector<double> angles;
    if (!scene.star()) return angles;
    for (const auto& child : scene.star()->children())
        if (child->physicsBody()) angles.push_back(std::atan2(child->position().y, child->position().x));
    return angles;
}

// The places (scene angles) the waiting group flies from.
inline std::vector<double> groupAngles(const UUScene& scene) {
    std::vector<double> angles;
    for (const auto& pen : scene.pens())
        angles.push_back(pen->zRotation() - std::numbers::pi / 2);
    return angles;
}

// The smallest angle between a pen of the group, landing with the fruit turned by `turn`, and a stuck pen.
inline double clearance(const std::vector<double>& group, const std::vector<double>& stuck, double turn) {
    double closest = std::numbers::pi;
    for (double a : group)
        for (double s : stuck)
            closest = std::min(closest, std::fabs(std::remainder(a - turn - s, 2 * std::numbers::pi)));
    return closest;
}

class Player {
public:
    // Fires at `enough` clearance even when more could be had; waits for `margin` of the best otherwise.
    explicit Player(double enough = 20 * kDegree, double margin = 1.5 * kDegree)
        : enough_(enough), margin_(margin) {}

    bool wantsToFire(const UUScene& scene) {
        const auto landingTurns = watch(scene);
        if (landingTurns.empty()) return false;
        const auto group = groupAngles(scene);
        const auto stuck = stuckAngles(scene);
        double best = 0;
        for (int degree = 0; degree < 360; ++degree)
            best = std::max(best, clearance(group, stuck, degree * kDegree));
        double worst = std::numbers::pi;
        for (double turn : landingTurns)
            worst = std::min(worst, clearance(group, stuck, turn));
        return worst >= std::min(enough_, best - margin_);
    }

    // The opposite: whether a pen of the group would land on a stuck pen (within half a degree), the fruit
    // surely keeping its speed.
    bool wantsToMiss(const UUScene& scene) {
        const auto landingTurns = watch(scene);
        return landingTurns.size() == 1 &&
               clearance(groupAngles(scene), stuckAngles(scene), landingTurns.front()) < kDegree / 2;
    }

    // The fruit's turns at which a group fired now may land: one while the fruit keeps its speed through the
    // flight, more when its programme may change speed meanwhile; none while no group can be fired or the
    // fruit has only just come (its speed unknown).
    std::vector<double> watch(const UUScene& scene) {
        if (!scene.star()) return {};
        const double turn = scene.star()->zRotation();
        const double speed = (turn - lastTurn_) * 60;
        const bool known = fruit_ == scene.star().get();
        // A new fruit starts its first phase; a change of speed starts another.
        if (!known || std::fabs(speed - lastSpeed_) > kDegree) steadyFor_ = 0;
        steadyFor_ += 1.0 / 60;
        fruit_ = scene.star().get();
        lastTurn_ = turn;
        lastSpeed_ = known ? speed : std::nan("");
        if (!known || scene.isGameOver() || scene.ballInLaunch() || scene.pens().empty() ||
            scene.hasTopNode())
            return {};
        // Six frames of flight, the landing on the seventh.
        const double flight = UUScene::kFlightDuration + 1.0 / 60;
        std::vector<double> turns{turn + speed * flight};
        const auto& param = scene.levelParam();
        if (!param.rotationSpeeds || !param.rotationDurations) return turns;
        const auto& speeds = *param.rotationSpeeds;
        const auto& durations = *param.rotationDurations;
        // The shortest phase this speed can be; a phase lasts longer than a flight, so the speed changes at
        // most once.
        double shortest = 0;
        for (std::size_t i = 0; i < speeds.size() && i < durations.size(); ++i)
            if (std::fabs(speeds[i].asDouble() * kDegree - speed) < kDegree)
                shortest =
                    shortest == 0 ? durations[i].asDouble() : std::min(shortest, durations[i].asDouble());
        if (shortest > 0 && steadyFor_ + flight < shortest) return turns;
        for (const Value& other : speeds) {
            if (std::fabs(other.asDouble() * kDegree - speed) < kDegree) continue;
            for (int step = 0; step <= 4; ++step) {
                const double switchAt = flight * step / 4;
                turns.push_back(turn + speed * switchAt + other.asDouble() * kDegree * (flight - switchAt));
            }
        }
        return turns;
    }

private:
    double enough_;
    double margin_;
    const SKNode* fruit_ = nullptr;
    double lastTurn_ = 0;
    double lastSpeed_ = 0;
    // Seconds since the fruit's speed last changed.
    double steadyFor_ = 0;
};

} // namespace uuplayer
