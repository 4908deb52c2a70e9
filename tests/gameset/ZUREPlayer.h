#pragma once
// A scripted player of ZURE for the manual clock. Called once before every frame, it watches the moving
// fruit through one lap of its motion (every motion repeats: a path's lap takes the time base plus half a
// second, the sweep its two legs), and from then on knows where the fruit will be: it throws when the fruit
// will be over the pen as the pen reaches its row. Once the score reaches its goal it throws with the fruit
// far off the pen's line, and the game ends. Deterministic: the game's draws come from the seeded source.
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
#include <vector>

#include "gameset/games/ZURE/ZUREScene.h"
#include "platform/sprite/SKSpriteNode.h"

namespace zureplayer {

constexpr double kFrame = 1.0 / 60;

// The time one lap of the fruit's motion takes (seconds).
inline double lapTime(const ZUREScene& scene) {
    if (scene.motion() == ZUREScene::Motion::Sweep)
        return scene.sweepOutDuration() + scene.sweepBackDuration();
    return scene.actionDuration() + 0.5;
}

class Player {
public:
    explicit Player(std::int64_t goal) : goal_(goal) {}

    // Whether to touch the screen now; ask once before every frame.
    bool wantsThrow(const ZUREScene& scene) {
        const auto& fruit = scene.appleNode();
        const auto& pen = scene.penNode();
        if (!fruit || !pen || scene.hasMissed()) return false;
        record(fruit);
        if (pen == thrownPen_) return false;
        const double halfWidth = fruit->size().width / 2;
        const auto there = placeAtArrival(scene);
        bool wanted;
        if (scene.score() < goal_) {
            // Aimed near the middle, once a whole lap has been seen.
            wanted = there && std::fabs(there->x - pen->position().x) < halfWidth * 0.25;
        } else {
            // Clear of the fruit's body by a pen's width.
            const CGPoint p = there.value_or(fruit->position());
            wanted = std::fabs(p.x - pen->position().x) > halfWidth + pen->size().width;
        }
        if (wanted) thrownPen_ = pen;
        return wanted;
    }

    std::int64_t goal() const { return goal_; }

private:
    // The fruit's places frame by frame since its motion began (a new fruit stands still for a frame).
    void record(const std::shared_ptr<SKSpriteNode>& fruit) {
        if (fruit != fruit_) {
            fruit_ = fruit;
            places_.clear();
        }
        const CGPoint p = fruit->position();
        if (places_.size() == 1 && places_.front() == p) return;
        places_.push_back(p);
    }

    // Where the fruit will be `ahead` seconds after the newest place: the place one lap earlier.
    std::optional<CGPoint> placeAfter(double ahead, double lap) const {
        const double index = double(places_.size() - 1) + (ahead - lap) / kFrame;
        if (places_.size() < 2 || index < 0) return std::nullopt;
        const auto i = std::size_t(index);
        if (i + 1 >= places_.size()) return places_.back();
        const double f = index - double(i);
        const CGPoint a = places_[i], b = places_[i + 1];
        return CGPointMake(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
    }

    // Where the fruit will be when a pen thrown before the next frame reaches its row.
    std::optional<CGPoint> placeAtArrival(const ZUREScene& scene) const {
        const auto& pen = scene.penNode();
        const double penSpeed = scene.size().height / ZUREScene::kThrowDuration;
        const double penTop = pen->position().y + pen->size().height / 2;
        // The fruit's body is half its height, about its middle.
        const double halfBody = scene.appleNode()->size().height / 4;
        const double lap = lapTime(scene);
        // The pen starts with the next frame; when it meets the row depends on where the row will be.
        double t = kFrame;
        std::optional<CGPoint> there;
        for (int i = 0; i < 3; ++i) {
            there = placeAfter(t, lap);
            if (!there) return std::nullopt;
            t = kFrame + std::max(0.0, there->y - halfBody - penTop) / penSpeed;
        }
        return placeAfter(t, lap);
    }

    std::int64_t goal_;
    std::shared_ptr<SKSpriteNode> fruit_;
    std::shared_ptr<SKSpriteNode> thrownPen_;
    std::vector<CGPoint> places_;
};

} // namespace zureplayer
