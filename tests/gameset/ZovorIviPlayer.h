#pragma once
// A scripted player of ZovorIvi for the manual clock. Called once before every frame, it says where to
// touch, if anywhere: with no ball of its own in flight it looks at a few places just outside the blue
// circle's frame (below and above it) and fires from the first whose ball, flying straight at the centre
// while the rings keep turning, meets a white segment or reaches the red disc without touching a black
// segment, however the ball is widened or narrowed by a few points. From level `missLevel` on it fires only
// where the ball surely meets a black segment first.
//
//   zovoriviplayer::Player player(1);
//   if (auto point = player.wantsToFire(*scene)) touch(*point);   // scene coordinates
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/TavikSectorNode.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKShapeNode.h"

namespace zovoriviplayer {

constexpr double kTurn = 2 * std::numbers::pi;

enum class Outcome { Knock, Pass, Black };

// What a ball fired from `from` before the next frame meets first. `margin` (points) widens the ball
// against segments: a positive one counts near misses as hits, a negative one only clear hits.
inline Outcome outcomeOfShot(const ZovorIviScene& scene, CGPoint from, double margin) {
    const CGPoint centre = scene.redCircle() ? scene.redCircle()->position() : scene.centre();
    const double dx = from.x - centre.x;
    const double dy = from.y - centre.y;
    const double start = std::hypot(dx, dy);
    const double direction = std::atan2(dy, dx);
    const double ball = scene.shootRadius() + margin;
    const auto segments = scene.segments();
    // Seconds per half turn of each ring, by its index.
    std::vector<double> speeds;
    for (const ZovorIviRing& ring : scene.segmentsData()) {
        if (speeds.size() <= ring.index) speeds.resize(ring.index + 1, 0);
        if (ring.duration > 0)
            speeds[ring.index] = (ring.index % 2 == 0 ? 1 : -1) * std::numbers::pi / ring.duration;
    }
    constexpr double kStep = 1.0 / 240;
    for (double t = 0;; t += kStep) {
        const double rho = start - ZovorIviScene::kShootSpeed * t;
        if (rho <= scene.redRadius() + scene.shootRadius()) return Outcome::Pass;
        bool white = false;
        for (const auto& segment : segments) {
            const std::size_t ring = ZovorIviScene::ringOfSegment(*segment);
            const double inner = scene.innerRadius(ring);
            const double outer = inner + scene.ringThickness();
            if (rho + ball < inner || rho - ball > outer) continue;
            const double arc = kTurn / double(std::max<std::int64_t>(1, [&] {
                                   for (const ZovorIviRing& r : scene.segmentsData())
                                       if (r.index == ring) return r.numOfSegment;
                                   return std::int64_t(1);
                               }()));
            // A frame of uncertainty about when the flight starts.
            const double speed = ring < speeds.size() ? speeds[ring] : 0;
            const double angle = double(segment->zRotation()) + speed * (t + 1.0 / 60);
            const double spread =
                std::asin(std::clamp(ball / std::max(rho, 1.0), -1.0, 1.0)) + std::fabs(speed) / 60;
            double relative = std::fmod(direction - angle, kTurn);
            if (relative < 0) relative += kTurn;
            const bool meets = relative < arc + spread || relative > kTurn - spread;
            if (!meets) continue;
            if (segment->physicsBody() &&
                segment->physicsBody()->categoryBitMask() == ZovorIviScene::kBlackCategory)
                return Outcome::Black;
            white = true;
        }
        if (white) return Outcome::Knock;
    }
}

class Player {
public:
    // mayPass false: only shots that knock out a white segment, so the level never ends.
    explicit Player(std::int64_t missLevel, bool mayPass = true) : missLevel_(missLevel), mayPass_(mayPass) {}

    // The scene point to touch before this frame, if any.
    std::optional<CGPoint> wantsToFire(const ZovorIviScene& scene) const {
        if (scene.isGameOver() || !scene.shootCircles().empty() || !scene.blueCircle()) return std::nullopt;
        const CGRect blue = scene.blueCircle()->calculateAccumulatedFrame();
        const CGFloat midX = CGRectGetMidX(blue);
        const bool miss = scene.score() >= missLevel_;
        for (const CGFloat y : {CGRectGetMinY(blue) - 12, CGRectGetMaxY(blue) + 12}) {
            for (const CGFloat dx : {0.0, -60.0, 60.0}) {
                const CGPoint from = CGPointMake(midX + dx, y);
                if (from.y < 0 || from.y > scene.size().height) continue;
                // The ball a little wider, as it is, and a little narrower all meet the same kind first.
                bool wanted = true;
                for (const double margin : {3.0, 0.0, -3.0}) {
                    const Outcome outcome = outcomeOfShot(scene, from, margin);
                    wanted = wanted && (outcome == Outcome::Black) == miss &&
                             (mayPass_ || outcome != Outcome::Pass);
                }
                if (wanted) return from;
            }
        }
        return std::nullopt;
    }

private:
    std::int64_t missLevel_;
    bool mayPass_;
};

// The index of the level with the most rings (the first of them).
inline std::int64_t largestLevel() {
    const Value* levels = ZovorIviConfig::levelData();
    std::int64_t largest = 0;
    std::size_t most = 0;
    for (std::size_t k = 0; levels && k < levels->size(); ++k) {
        const std::size_t rings = ZovorIviConfig::ringsOfLevel(levels->array()[k]).size();
        if (rings > most) {
            most = rings;
            largest = std::int64_t(k);
        }
    }
    return largest;
}

} // namespace zovoriviplayer
