#pragma once
// A scripted player of the colour dot (type 26) that reads the scene: it finds the tile of the dot's colour
// in the nearest column the dot has not yet passed and keeps the dot's centre a little above that tile's
// middle, touching whenever the dot would sink below it within the next frame. Each touch stops the dot and
// kicks it up about 52 r points, so the dot swings within the tile. It stops touching once the score reaches
// its goal, and the dot falls onto the lower bar. Deterministic: the game's own draws come from the seeded
// source. Shared by the scene tests, the frame goldens and the per-game frame bench.
#include <cstdint>
#include <memory>

#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

class RuvoviRezaPlayer {
public:
    // The dot is kept above this line below the target's middle (in r).
    static constexpr double kLowMargin = 20;
    // A touch lands only while the dot rises slower than this (r points a second), so a long climb is a
    // run of quick kicks.
    static constexpr double kClimbSpeed = 200;
    static constexpr double kFrame = 1.0 / 60;

    explicit RuvoviRezaPlayer(std::int64_t goal = 10) : goal_(goal) {}

    // The tile of the dot's colour in the nearest column whose right edge is not yet behind the dot;
    // nullptr while no column is on its way.
    static std::shared_ptr<SKSpriteNode> targetTile(const RuvoviRezaScene& scene) {
        const auto& world = scene.worldNode();
        const double dotLeft = scene.dotNode()->position().x - scene.dotCircleOfRadius();
        std::shared_ptr<SKSpriteNode> best;
        double bestX = 0;
        for (const auto& child : world->children()) {
            auto tile = std::dynamic_pointer_cast<SKSpriteNode>(child);
            if (!tile || RuvoviRezaScene::tileColorIndex(tile) != scene.currentColorIndex()) continue;
            const double x = world->position().x + tile->position().x;
            if (x + tile->size().width / 2 < dotLeft) continue;
            if (!best || x < bestX) {
                best = tile;
                bestX = x;
            }
        }
        return best;
    }

    // Where the dot should be: the target tile's middle, or where the dot started before any column.
    static double targetY(const RuvoviRezaScene& scene) {
        if (auto tile = targetTile(scene)) return tile->position().y + scene.worldNode()->position().y;
        return scene.size().height - 160 * scene.rate();
    }

    // Whether to touch the screen now; ask once before every frame. The first touch starts the game.
    bool wantsTouch(const RuvoviRezaScene& scene) const {
        if (scene.isGameOver()) return false;
        if (!scene.isPlaying()) return true;
        if (scene.score() >= goal_) return false;
        const auto& body = scene.dotNode()->physicsBody();
        if (!body) return false;
        const double r = scene.rate();
        const double vy = body->velocity().dy;
        const double next = scene.dotNode()->position().y + vy * kFrame;
        return next < targetY(scene) - kLowMargin * r && vy < kClimbSpeed * r;
    }

    std::int64_t goal() const { return goal_; }

private:
    std::int64_t goal_;
};
