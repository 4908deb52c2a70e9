#pragma once
// A scripted player of DozAvo for the manual clock. Called once before every frame, it presses the hint's
// play button, then for each car looks at the next item coming down its half: it wants the car in a
// circle's lane and out of an obstacle's, and touches that half when the car is (or is heading) elsewhere.
// Once the score reaches its goal it stops touching, and a circle gets past. Deterministic: the game's draws
// come from the seeded source.
//
//   dozavoplayer::Player player(10);
//   for (int frame = 0; !scene->isGameOver() && frame < 6000; ++frame) {
//       for (auto half : player.touches(*scene)) touchTheHalf(half);
//       RunLoop::main().runFor(1.0 / 60);
//   }
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/TavikAlertNode.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "platform/sprite/SKNode.h"

namespace dozavoplayer {

enum class Touch { Play, Left, Right };

class Player {
public:
    explicit Player(std::int64_t goal) : goal_(goal) {}

    // What to touch before the next frame.
    std::vector<Touch> touches(const DozAvoScene& scene) const {
        if (scene.isGameOver()) return {};
        if (!scene.isGameStart())
            return scene.alertNode() ? std::vector<Touch>{Touch::Play} : std::vector<Touch>{};
        if (scene.score() >= goal_) return {};
        std::vector<Touch> wanted;
        if (wantsChange(scene, scene.redCar(), false)) wanted.push_back(Touch::Left);
        if (wantsChange(scene, scene.blueCar(), true)) wanted.push_back(Touch::Right);
        return wanted;
    }

    std::int64_t goal() const { return goal_; }

private:
    // Whether the car should head for its other lane for the next item of its half.
    static bool wantsChange(const DozAvoScene& scene, const std::shared_ptr<TavikSpriteNode>& car,
                            bool right) {
        if (!car || !scene.bgLayer()) return false;
        const double middle = scene.size().width / 2;
        const double carBottom = car->position().y - car->size().height / 2;
        std::shared_ptr<SKNode> next;
        double nextY = std::numeric_limits<double>::infinity();
        for (const auto& child : scene.bgLayer()->children()) {
            if (child->name() != DozAvoScene::kItemName) continue;
            const CGPoint p = scene.convertPointFromNode(child->position(), *scene.bgLayer());
            if ((p.x > middle) != right) continue;
            if (p.y + child->frame().size.height / 2 <= carBottom || p.y >= nextY) continue;
            next = child;
            nextY = p.y;
        }
        if (!next) return false;
        // The item's lane: the half's left lane when it is nearer that lane's centre.
        const double x = scene.convertPointFromNode(next->position(), *scene.bgLayer()).x;
        const double leftX = CGPointFromString(car->userData().at(DozAvoScene::kLeftKey).asString()).x;
        const double rightX = CGPointFromString(car->userData().at(DozAvoScene::kRightKey).asString()).x;
        const bool itemLeft = std::fabs(x - leftX) < std::fabs(x - rightX);
        const bool wantLeft = DozAvoScene::isAward(*next) ? itemLeft : !itemLeft;
        return DozAvoScene::isLeft(*car) != wantLeft;
    }

    std::int64_t goal_;
};

} // namespace dozavoplayer
