#pragma once
// A scripted player of the falling stick men (types 27 and 28) that reads the scene: for every lane, how
// soon the next block on each side reaches the man, and a jump when his own side is about to be hit and
// the other side is clear for longer. It answers lanes and window points; the caller touches them (one
// finger a lane, all in one event when several lanes are due at once). Headers of the system only, so a
// benchmark can use it as well as the tests.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/TavikSpriteNode.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIWindow.h"

namespace reredazeduro {

struct Player {
    // A man jumps once his side is hit within this many seconds...
    double lookAhead = 0.5;
    // ...and only to a side that stays clear at least this long (the jump itself takes 0.1 s).
    double clearance = 0.25;

    // 0 left, 1 right: the scene's own rule.
    static std::int64_t manSide(const ReredazeDuroScene& scene, std::int64_t t) {
        const auto& man = scene.stickmanNode(t);
        return man->position().x < scene.bgSize().width / 2 - ReredazeDuroScene::kSideThreshold ? 0 : 1;
    }

    // Seconds until the next block on `side` of lane t reaches the man: 0 while one overlaps him in
    // height, a large number when none is coming.
    static double timeToHit(const ReredazeDuroScene& scene, std::int64_t t, std::int64_t side) {
        const auto& man = scene.stickmanNode(t);
        const double manBottom = man->position().y - man->size().height / 2;
        const double manTop = man->position().y + man->size().height / 2;
        double soonest = std::numeric_limits<double>::max();
        for (const auto& block : scene.blocks(t)) {
            if ((block->position().x < 0 ? 0 : 1) != side) continue;
            const double bottom = block->position().y - block->size().height / 2;
            const double top = block->position().y + block->size().height / 2;
            if (bottom > manTop) continue; // gone past
            const double speed = (scene.bgSize().height + block->size().height) / scene.blockMoveDuration();
            soonest = std::min(soonest, top >= manBottom ? 0.0 : (manBottom - top) / speed);
        }
        return soonest;
    }

    // The lanes whose men should jump now.
    std::vector<std::int64_t> lanesToJump(const ReredazeDuroScene& scene) const {
        std::vector<std::int64_t> lanes;
        if (scene.isGameOver()) return lanes;
        for (std::int64_t t = 0; t < scene.stickmanCount(); ++t) {
            const auto& man = scene.stickmanNode(t);
            if (!man || man->actionForKey(ReredazeDuroScene::jumpKey(t))) continue;
            const std::int64_t side = manSide(scene, t);
            const double own = timeToHit(scene, t, side);
            const double other = timeToHit(scene, t, 1 - side);
            if (own < lookAhead && other > std::max(own, clearance)) lanes.push_back(t);
        }
        return lanes;
    }

    // The middle of lane t's tile, in window points.
    static CGPoint windowPointOfLane(const ReredazeDuroScene& scene, std::int64_t t) {
        const CGPoint centre = scene.tile(t)->position();
        return scene.view()->convertPointToWindow(scene.convertPointToView(centre));
    }

    // One finger on each lane, all down in one event, then all up (the clock does not move).
    static void touchLanes(UIWindow& window, const ReredazeDuroScene& scene,
                           const std::vector<std::int64_t>& lanes) {
        std::vector<UITouchInput> down, up;
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            const CGPoint point = windowPointOfLane(scene, lanes[i]);
            down.push_back({int(i), UITouchPhase::Began, point});
            up.push_back({int(i), UITouchPhase::Ended, point});
        }
        if (down.empty()) return;
        window.sendTouches(down);
        window.sendTouches(up);
    }
};

} // namespace reredazeduro
