#pragma once
// A seeded scripted player of DovodeDove (the ring on the chain): asked once a frame, it taps when the
// circle, left alone, would soon sink below the chain under it and the jump would not carry it too far
// above the chain (on a falling chain it lets the circle sink lower first), or when a sensor is about to
// meet a board; so the boards stay between the two sensors. After its taps are spent it stops, and the
// circle falls onto a board. The seed varies how low it lets the circle sink. Headless tests, the road
// over every type and the frame bench share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"

namespace dovodedove {

// The height (scene points) of the chain's middle line at scene x; nullopt where no board lies.
inline std::optional<double> boardHeightAt(const DovodeDoveScene& scene, double x) {
    const double layerX = scene.bgLayerNode() ? scene.bgLayerNode()->position().x : 0;
    for (const auto& node : scene.boardNodeArray()) {
        if (!node->physicsBody()) continue; // a joint disc
        const double angle = node->zRotation();
        const double start = layerX + node->position().x;
        const double end = start + node->size().width * std::cos(angle);
        if (x >= start && x <= end) return node->position().y + (x - start) * std::tan(angle);
    }
    return std::nullopt;
}

class Player {
public:
    // Taps at most `taps` times, then never again.
    Player(std::uint32_t seed, std::int64_t taps) : random_(seed), taps_(taps) {}

    // Whether to tap now; call once a frame of 1/60 s.
    bool wantsTap(const DovodeDoveScene& scene) {
        if (scene.isGameOver() || scene.tapTimes() >= taps_) return false;
        const auto& circle = scene.circleNode()[0];
        if (!circle || !circle->physicsBody()) return false;
        // The first tap starts the game.
        if (scene.tapTimes() == 0) return true;

        // How far the circle may stray from the chain's line before a sensor meets a board (boards up to
        // 60 degrees, whose thickness then takes twice its height).
        const double limit = scene.circleRadius() + 5 - scene.boardThickness();
        std::uniform_real_distribution<double> share(0.2, 0.4);
        const double aim = share(random_) * limit;
        const double v = circle->physicsBody()->velocity().dy;
        const double jumped = std::max(v, 0.0) + scene.gravity() * scene.impulseStength();
        // Must jump now: a sensor would meet a board within three frames.
        if (clearance(scene, v, 0.05).low <= -limit) return true;
        // Otherwise jump once the circle is about to sink below the aim, and only when the jump keeps it
        // under the chain's line plus the limit for the next ~0.6 s (its turns included).
        if (clearance(scene, v, 0.25).low >= -aim) return false;
        return clearance(scene, jumped, 0.6).high <= 0.9 * limit;
    }

private:
    // The lowest and highest the circle gets relative to the chain under it, moving freely from velocity
    // v (points per second) for `horizon` seconds.
    struct Clearance {
        double low = 0;
        double high = 0;
    };
    static Clearance clearance(const DovodeDoveScene& scene, double v, double horizon) {
        const auto& circle = *scene.circleNode()[0];
        const double g = scene.gravity() * 150; // points per second squared
        const double dt = 1.0 / 60;
        double y = circle.position().y;
        Clearance result{1e9, -1e9};
        for (double t = 0; t <= horizon; t += dt) {
            if (const auto board = boardHeightAt(scene, circle.position().x + scene.bgMoveSpeed() * t)) {
                result.low = std::min(result.low, y - *board);
                result.high = std::max(result.high, y - *board);
            }
            v -= g * dt;
            y += v * dt;
        }
        return result;
    }

    std::mt19937 random_;
    std::int64_t taps_;
};

} // namespace dovodedove
