#pragma once
// A seeded scripted player of the pixel runner: its first touch starts the game; then, asked once a frame,
// it jumps when the nearest group of obstacles ahead is so close that the figure's body, rising and falling
// as the scene's gravity and impulse make it, passes over the whole group with a seeded share of the room
// left in front of it. After its jumps are spent it stops, and the figure runs into the next group. Headless
// tests, the road over every type and the frame bench share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "foundation/UIInfo.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace dozeroduz {

// The obstacles of the nearest group not yet passed, as scene x from its first left edge to its last right
// edge and the height of its top above the floor; nullopt with none ahead.
struct Group {
    double left = 0;
    double right = 0;
    double top = 0;
};

inline std::optional<Group> nextGroup(const DozerOduzScene& scene, double bodyLeft) {
    const double floorTop = scene.size().height - scene.floorInfo()->imageRect().origin.y;
    std::optional<Group> group;
    // Obstacles of one group lie closer than this (points); groups come hundreds of points apart.
    constexpr double kGroupGap = 30;
    std::vector<std::shared_ptr<SKNode>> ahead;
    for (const auto& child : scene.barrierLayer()->children())
        if (child->frame().origin.x + child->frame().size.width > bodyLeft) ahead.push_back(child);
    std::sort(ahead.begin(), ahead.end(),
              [](const auto& a, const auto& b) { return a->position().x < b->position().x; });
    for (const auto& node : ahead) {
        const CGRect f = node->frame();
        if (group && f.origin.x - group->right > kGroupGap) break;
        if (!group) group = Group{f.origin.x, 0, 0};
        group->right = CGRectGetMaxX(f);
        group->top = std::max(group->top, CGRectGetMaxY(f) - floorTop);
    }
    return group;
}

class Player {
public:
    // Jumps at most `jumps` times (the starting touch included), then never again.
    Player(std::uint32_t seed, std::int64_t jumps) : random_(seed), jumps_(jumps) { drawShare(); }

    // Whether to touch now; call once a frame of 1/60 s.
    bool wantsTouch(const DozerOduzScene& scene) {
        if (scene.isGameOver() || jumped_ >= jumps_ || !scene.man()) return false;
        if (!scene.isGameStart()) return take();
        if (scene.isInJump()) return false;
        // The body in the air: the wider of the two poses' rectangles, as the scene makes them.
        const double half =
            0.45 * std::max(scene.manJumpContactAreaSize().width, scene.manRunContactAreaSize().width);
        const double x = scene.man()->position().x + scene.manJumpContactAreaCenter().x;
        const auto group = nextGroup(scene, x - half);
        if (!group) return false;
        // When the body rises past the group's top and falls back to it, after a jump now.
        const double g = scene.gravity() * 150;
        const double v = g * DozerOduzScene::kJumpDuration;
        const double clear = std::max(group->top, 0.0) + 2;
        const double root = std::sqrt(std::max(v * v - 2 * g * clear, 0.0));
        const double up = (v - root) / g, down = (v + root) / g;
        const double speed = scene.barrierSpeed();
        // Room: the group must still be ahead of the body when it is up, and behind it when it comes down.
        const double nearest = x + half + speed * up;
        const double furthest = x - half + speed * down - (group->right - group->left);
        if (furthest < nearest) return false; // no jump clears it: let it come
        const double at = nearest + share_ * (furthest - nearest);
        // Jump on the last frame before the group passes that point.
        if (group->left - speed / 60 > at) return false;
        return take();
    }

    std::int64_t jumped() const { return jumped_; }

private:
    bool take() {
        ++jumped_;
        drawShare();
        return true;
    }
    // Where in the room the next jump starts, from its front (0) to its back (1).
    void drawShare() { share_ = std::uniform_real_distribution<double>(0.3, 0.7)(random_); }

    std::mt19937 random_;
    std::int64_t jumps_;
    std::int64_t jumped_ = 0;
    double share_ = 0.5;
};

} // namespace dozeroduz
