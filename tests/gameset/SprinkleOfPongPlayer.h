#pragma once
// A scripted player of SprinkleOfPong (pong in a ring): asked once a frame, it works out where and when the
// ball will reach the racquet's ring, and touches when reversing now brings the racquet's middle there at
// that moment while keeping its way would not. After its hits are scored it lets the ball slip past the
// racquet's face and strikes it from the side with the racquet's end: a miss. It must see every touch made
// to the scene (it keeps the racquet's turning rate from them). Headless tests, the road over every type
// and the frame bench share it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace sprinkleofpong {

// The angle in (−π, π] equal to `angle` modulo a turn.
inline double wrapped(double angle) {
    return std::remainder(angle, 2 * std::numbers::pi);
}

// When (seconds from now) the ball's centre reaches a radius about the field's centre, and in which direction
// (angle about the centre); nullopt when it is already beyond it.
struct Meeting {
    double time;
    double angle;
};

inline std::optional<Meeting> ballAtRadius(const SprinkleOfPongScene& scene, double radius) {
    const auto& ball = scene.pongNode();
    if (!ball || !ball->physicsBody()) return std::nullopt;
    const CGPoint o = scene.circlePoint();
    const double dx = ball->position().x - o.x, dy = ball->position().y - o.y;
    CGVector v = ball->physicsBody()->velocity();
    double wait = 0;
    if (std::hypot(v.dx, v.dy) < 1e-9) {
        // Still resting: it will fly straight down when the rest is over.
        v = scene.pongVelocity();
        const double start = scene.startTime().value_or(scene.currentTime());
        wait = std::max(0.0, start + SprinkleOfPongScene::kRestDuration - scene.currentTime());
    }
    const double vv = v.dx * v.dx + v.dy * v.dy;
    const double dv = dx * v.dx + dy * v.dy;
    const double c = dx * dx + dy * dy - radius * radius;
    if (vv <= 0 || c > 0) return std::nullopt;
    const double t = (-dv + std::sqrt(dv * dv - vv * c)) / vv;
    return Meeting{wait + t, std::atan2(dy + v.dy * t, dx + v.dx * t)};
}

// The racquet's radii (points): its body's inner and outer arcs.
inline double racquetInnerRadius(const SprinkleOfPongScene& scene) {
    return scene.racquetSize().width / 2 + scene.fieldMeasure() - 1 - scene.pongWidth();
}
inline double racquetOuterRadius(const SprinkleOfPongScene& scene) {
    return racquetInnerRadius(scene) + scene.racquetSize().height / 2;
}

// Where the ball meets the racquet's face.
inline std::optional<Meeting> nextMeeting(const SprinkleOfPongScene& scene) {
    return ballAtRadius(scene, racquetInnerRadius(scene) - scene.pongWidth() / 2);
}

class Player {
public:
    // Meets the ball until `hits` are scored; then strikes it from the side with the racquet's end once it
    // has slipped past the inner circle (a miss), or, where no ball can be struck so, meets it again.
    explicit Player(std::int64_t hits) : hits_(hits) {}

    // Whether to touch now; call once a frame.
    bool wantsTouch(const SprinkleOfPongScene& scene) {
        if (&scene != scene_) {
            scene_ = &scene;
            rate_ = SprinkleOfPongScene::kStartAngle / SprinkleOfPongScene::kTurnDuration;
        }
        if (scene.isGameOver() || scene.isMissed() || !scene.racquetNode()) return false;
        const double reversedRate = -scene.angle() / SprinkleOfPongScene::kTurnDuration;
        std::optional<Target> target;
        if (scene.score() >= hits_) target = sideStrike(scene);
        if (!target) target = faceMeeting(scene);
        if (!target) return false;
        // The racquet's middle: its picture hangs straight down from the centre.
        const double middle = scene.racquetNode()->zRotation() - std::numbers::pi / 2;
        const auto error = [&](double rate, double turning) {
            // Striking with the leading end puts the middle that far behind the ball.
            return wrapped(middle + rate * turning + (rate < 0 ? -1 : 1) * target->lead - target->angle);
        };
        // A new turn starts with the next frame, which does not move the racquet yet.
        const double reversedTurning = std::max(0.0, target->time - kFrame);
        // Reversing moves the meeting by twice a frame's turn each frame: within half of that is the best
        // frame to reverse on.
        const double window = std::max(target->window, std::fabs(reversedRate) * kFrame);
        const bool touch = std::fabs(error(rate_, target->time)) > window &&
                           std::fabs(error(reversedRate, reversedTurning)) <= window;
        if (touch) rate_ = reversedRate;
        return touch;
    }

private:
    static constexpr double kFrame = 1.0 / 60;

    struct Target {
        double time;
        double angle;
        double window;
        // How far (radians) the racquet's middle stays behind the ball's direction at that time.
        double lead;
    };

    // The middle of the racquet on the ball as it reaches the face, within 0.12 radians: well inside its
    // half width of π/12.
    static std::optional<Target> faceMeeting(const SprinkleOfPongScene& scene) {
        const auto meeting = nextMeeting(scene);
        if (!meeting) return std::nullopt;
        return Target{meeting->time, meeting->angle, 0.12, 0};
    }

    // The racquet's leading end on the ball halfway through the stretch of its path where the ball is past
    // the inner circle's frame, still within the racquet's reach and still inside the field.
    static std::optional<Target> sideStrike(const SprinkleOfPongScene& scene) {
        const auto meeting = nextMeeting(scene);
        if (!meeting) return std::nullopt;
        const double c = std::fabs(std::cos(meeting->angle)), s = std::fabs(std::sin(meeting->angle));
        const double half = scene.pongBGNode()->frame().size.width / 2;
        const CGPoint o = scene.circlePoint();
        const double beyondFrame = half / std::max(c, s);
        const double fieldY = SprinkleOfPongScene::kFieldExtent * scene.fieldMeasure() / std::max(s, 1e-9);
        const double fieldX = std::min(o.x, scene.size().width - o.x) / std::max(c, 1e-9);
        const double reach = racquetOuterRadius(scene) + scene.pongWidth() / 2;
        const double from = beyondFrame + 3, to = std::min({fieldX, fieldY, reach}) - 3;
        if (to - from < 4) return std::nullopt;
        const double radius = (from + to) / 2;
        const auto strike = ballAtRadius(scene, radius);
        if (!strike) return std::nullopt;
        // The end meets the ball's edge when the ball is there.
        const double lead = SprinkleOfPongScene::kRacquetAngle / 2 + scene.pongWidth() / 2 / radius;
        return Target{strike->time, strike->angle, 0, lead};
    }

    std::int64_t hits_;
    const SprinkleOfPongScene* scene_ = nullptr;
    double rate_ = 0;
};

} // namespace sprinkleofpong
