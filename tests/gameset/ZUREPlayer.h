#pragma once
// A scripted player of ZURE for the manual clock. Called once before every frame, it watches the moving
// fruit (its velocity from the last frame) and throws when the fruit will be over the pen by the time the
// pen reaches its row. Once the score reaches its goal it throws with the fruit far off the pen's line, and
// the game ends. Deterministic: the game's draws come from the seeded source.
//
//   zureplayer::Player player(10);
//   for (int frame = 0; !scene->hasMissed() && frame < 6000; ++frame) {
//       if (player.wantsThrow(*scene)) touchTheScreen();
//       RunLoop::main().runFor(1.0 / 60);
//   }
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "gameset/games/ZURE/ZUREScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace zureplayer {

constexpr double kFrame = 1.0 / 60;

// Where the fruit will be, sideways from the pen, when a pen thrown before the next frame meets its row.
inline double offsetAtArrival(const ZUREScene& scene, CGPoint fruit, CGVector velocity) {
    const auto& pen = scene.penNode();
    const double penSpeed = scene.size().height / ZUREScene::kThrowDuration;
    const double penTop = pen->position().y + pen->size().height / 2;
    // The fruit's body is half its height, about its middle.
    const double fruitBottom = fruit.y - scene.appleNode()->size().height / 4;
    const double closing = std::max(penSpeed - velocity.dy, penSpeed / 2);
    const double t = kFrame + std::max(0.0, fruitBottom - penTop) / closing;
    return fruit.x + velocity.dx * t - pen->position().x;
}

class Player {
public:
    explicit Player(std::int64_t goal) : goal_(goal) {}

    // Whether to touch the screen now; ask once before every frame.
    bool wantsThrow(const ZUREScene& scene) {
        const auto& fruit = scene.appleNode();
        const auto& pen = scene.penNode();
        if (!fruit || !pen || scene.hasMissed()) return false;
        const CGPoint now = fruit->position();
        const bool sameFruit = fruit == lastFruit_;
        const CGPoint before = last_;
        lastFruit_ = fruit;
        last_ = now;
        if (!sameFruit || pen == thrownPen_) return false;
        const CGVector velocity{(now.x - before.x) / kFrame, (now.y - before.y) / kFrame};
        const double offset = std::fabs(offsetAtArrival(scene, now, velocity));
        const double halfWidth = fruit->size().width / 2;
        // A hit aims near the middle; a miss clears the fruit's body by a pen's width.
        const bool wanted =
            scene.score() < goal_ ? offset < halfWidth * 0.3 : offset > halfWidth + pen->size().width;
        if (wanted) thrownPen_ = pen;
        return wanted;
    }

    std::int64_t goal() const { return goal_; }

private:
    std::int64_t goal_;
    std::shared_ptr<SKSpriteNode> lastFruit_;
    std::shared_ptr<SKSpriteNode> thrownPen_;
    CGPoint last_{};
};

} // namespace zureplayer
