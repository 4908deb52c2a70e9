#pragma once
// A seeded scripted player of ZaruVere for the manual clock. Called once before every frame, it says when
// to touch: after a seeded pause at each level it fires the moment the ball, flying its eased course to the
// target, will find every ring's gap on its path as it passes, judging by the rings' angles now and their
// speeds (each ring's last frame of turning, which must match the level table's speed: while rings are
// still being brought to their start angles it waits). After `targetLevel` levels it fires into a ring.
//
//   zaruvereplayer::Player player(7, 12);
//   for (int frame = 0; !scene->inMiss() && frame < 20000; ++frame) {
//       if (player.wantsToFire(*scene)) touchTheScreen();
//       RunLoop::main().runFor(1.0 / 60);
//   }
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "engine/TavikSectorNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "gameset/games/ZaruVere/ZaruVereConfig.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKShapeNode.h"

namespace zaruvereplayer {

constexpr double kFrame = 1.0 / 60;
constexpr double kTurn = 2 * std::numbers::pi;

// Where the ball's course crosses the rings, and which ring parts it meets there.
struct Course {
    // The ball misses every ring's solid part, with `margin` points to spare.
    bool clear = true;
    // The ball meets the solid part of some ring well inside it.
    bool blocked = false;
};

// The course of a shot fired before the next frame, with each ring turning at speeds[i] radians a second.
inline Course courseOfShot(const ZaruVereScene& scene, const std::vector<double>& speeds, double margin) {
    Course course;
    const auto& ball = scene.ball();
    if (!ball || !scene.target() || !scene.ballInfo()) return course;
    const CGPoint from = ball->position();
    const CGPoint to = scene.target()->position();
    const CGPoint centre = scene.circleCentre();
    const double radius = scene.ballInfo()->imageRect().size.width / 2;
    const double duration = scene.ballDuration();
    const auto arcs = ZaruVereConfig::data()["circle_angle"].array();
    const int frames = int(std::ceil(duration / kFrame)) + 1;
    for (int k = 0; k <= frames; ++k) {
        // The flight starts with the next frame; a frame's uncertainty widens the angles below.
        const double t = double(k + 1) * kFrame;
        const double p = SKAction::timingModeValue(SKActionTimingMode::EaseIn, std::min(1.0, t / duration));
        const double x = from.x + (to.x - from.x) * p - centre.x;
        const double y = from.y + (to.y - from.y) * p - centre.y;
        const double rho = std::hypot(x, y);
        const double direction = std::atan2(y, x);
        for (std::size_t i = 0; i < scene.circles().size() && i < speeds.size(); ++i) {
            const double inner = scene.innerRadius(i);
            const double outer = inner + scene.ringThickness();
            if (rho + radius + margin < inner || rho - radius - margin > outer) continue;
            const double arc = arcs[i].asDouble() * std::numbers::pi / 180;
            const double angle = double(scene.circles()[i]->zRotation()) + speeds[i] * t;
            double relative = std::fmod(direction - angle, kTurn);
            if (relative < 0) relative += kTurn;
            const double spread =
                std::asin(std::min(1.0, (radius + margin) / std::max(rho, radius + margin))) +
                std::fabs(speeds[i]) * kFrame;
            if (relative < arc + spread || relative > kTurn - spread) course.clear = false;
            // The ball well into the band, in front of the solid part.
            const bool deep = rho + radius - margin > inner && rho - radius + margin < outer;
            if (deep && relative > spread && relative < arc - spread) course.blocked = true;
        }
    }
    return course;
}

class Player {
public:
    Player(std::uint32_t seed, std::int64_t targetLevel) : random_(seed), targetLevel_(targetLevel) {}

    // Whether to touch the screen before this frame.
    bool wantsToFire(const ZaruVereScene& scene) {
        if (scene.inMiss() || !scene.ball() || !scene.ball()->parent()) return false;
        const auto& rings = scene.circles();
        std::vector<double> measured(rings.size(), 0);
        bool known = lastRotations_.size() == rings.size() && lastLevel_ == scene.score();
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (known) measured[i] = (double(rings[i]->zRotation()) - lastRotations_[i]) / kFrame;
        lastRotations_.clear();
        for (const auto& ring : rings)
            lastRotations_.push_back(double(ring->zRotation()));
        if (lastLevel_ != scene.score()) {
            lastLevel_ = scene.score();
            // The target's bounce settles, then a seeded pause.
            wait_ = 40 + int(random_() % 30);
            fired_ = false;
        }
        if (fired_ || !known || wait_-- > 0) return false;

        std::vector<double> speeds = measured;
        if (const auto table = ZaruVereScene::ringSettingsForLevel(scene.policyData(), scene.score())) {
            for (std::size_t i = 0; i < table->size() && i < speeds.size(); ++i) {
                // Still being brought to a start angle at a speed of its own: wait for the level's turn.
                if (std::fabs(measured[i] - (*table)[i].speed) > 1e-3) return false;
                speeds[i] = (*table)[i].speed;
            }
        }
        const Course course = courseOfShot(scene, speeds, 2);
        const bool pass = scene.score() <= targetLevel_;
        fired_ = pass ? course.clear : course.blocked;
        return fired_;
    }

private:
    std::minstd_rand random_;
    std::int64_t targetLevel_;
    std::vector<double> lastRotations_;
    std::int64_t lastLevel_ = -1;
    int wait_ = 0;
    bool fired_ = false;
};

} // namespace zaruvereplayer
