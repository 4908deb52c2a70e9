#pragma once
// A scripted player of UU that reads the scene: before each frame it predicts where the waiting group
// would stick if fired now (the fruit's turn a flight later, at the speed of the last frame) and fires when
// every pen of the group lands as far from the stuck pens as the fruit allows (within a margin), or at
// least `enough` away. Deterministic: it draws no random numbers.
//
//   uuplayer::Player player;
//   if (player.wantsToFire(*scene)) window->tapAt(point); // or driver->touch(...)
//   RunLoop::main().runFor(1.0 / 60);
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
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
        const auto landingTurn = watch(scene);
        if (!landingTurn) return false;
        const auto group = groupAngles(scene);
        const auto stuck = stuckAngles(scene);
        double best = 0;
        for (int degree = 0; degree < 360; ++degree)
            best = std::max(best, clearance(group, stuck, degree * kDegree));
        return clearance(group, stuck, *landingTurn) >= std::min(enough_, best - margin_);
    }

    // The opposite: whether a pen of the group would land on a stuck pen (within half a degree).
    bool wantsToMiss(const UUScene& scene) {
        const auto landingTurn = watch(scene);
        return landingTurn && clearance(groupAngles(scene), stuckAngles(scene), *landingTurn) < kDegree / 2;
    }

    // The fruit's turn when a group fired now lands; nothing while no group can be fired or the fruit has
    // only just come (its speed unknown).
    std::optional<double> watch(const UUScene& scene) {
        if (!scene.star()) return std::nullopt;
        const double turn = scene.star()->zRotation();
        const bool known = fruit_ == scene.star().get();
        const double last = lastTurn_;
        fruit_ = scene.star().get();
        lastTurn_ = turn;
        if (!known || scene.isGameOver() || scene.ballInLaunch() || scene.pens().empty() ||
            scene.hasTopNode())
            return std::nullopt;
        // The fruit keeps its speed of the last frame through the flight (six frames, the landing on the
        // seventh).
        return turn + (turn - last) * (UUScene::kFlightDuration * 60 + 1);
    }

private:
    double enough_;
    double margin_;
    const SKNode* fruit_ = nullptr;
    double lastTurn_ = 0;
};

} // namespace uuplayer
