#pragma once
// A scripted player of the Santa tower that reads the scene: before each frame it predicts the jump a tap
// would start now (the scene's run, gravity, impulse and damping, frame by frame) and taps when that jump
// takes Santa's body through the next gap above with the most room, past the level line once the jump is
// counted, and down onto a block of that row. It stops tapping once the wanted score is reached, so Santa
// runs into a gap and the game ends. Deterministic: it draws no random numbers.
//
//   ruvuvividplayer::playFrame(*scene, [&] { window->tapAt(point); }); // or driver->tap(point)
//   RunLoop::main().runFor(1.0 / 60);                                  // or driver->step(1.0 / 60)
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"

namespace ruvuvividplayer {

inline constexpr double kFrame = 1.0 / 60;
// Room (points, in units of screenRate) the jump must leave between Santa's body and any block.
inline constexpr double kMargin = 3;

struct Row {
    double y = 0;      // centre, world points
    double top = 0;    // world points
    double bottom = 0; // world points
    std::vector<CGRect> blocks;
};

// The rows of the world, bottom up.
inline std::vector<Row> rowsOf(const RuvuvIvidScene& scene) {
    std::map<long, Row> byY;
    for (const auto& block : scene.blocks()) {
        const CGSize s = block->size();
        const CGPoint p = block->position();
        Row& row = byY[std::lround(p.y * 8)];
        row.y = p.y;
        row.top = p.y + s.height / 2;
        row.bottom = p.y - s.height / 2;
        row.blocks.push_back(CGRectMake(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height));
    }
    std::vector<Row> rows;
    for (auto& [key, row] : byY)
        rows.push_back(std::move(row));
    return rows;
}

// The least distance between the box and a block of the rows (negative when they overlap).
inline double roomAround(const CGRect& box, const std::vector<Row>& rows, double above) {
    double room = std::numeric_limits<double>::infinity();
    for (const auto& row : rows) {
        if (row.top <= above) continue; // the row Santa stands on, or below it
        for (const CGRect& b : row.blocks) {
            const double dx = std::max(b.origin.x - CGRectGetMaxX(box), box.origin.x - CGRectGetMaxX(b));
            const double dy = std::max(b.origin.y - CGRectGetMaxY(box), box.origin.y - CGRectGetMaxY(b));
            room = std::min(room, std::max(dx, dy));
        }
    }
    return room;
}

// Whether a block of the row lies under the span [left, right] with some room to spare.
inline bool overBlock(const Row& row, double left, double right, double spare) {
    return std::any_of(row.blocks.begin(), row.blocks.end(), [&](const CGRect& b) {
        return right > b.origin.x + spare && left < CGRectGetMaxX(b) - spare;
    });
}

// The room a jump starting from (x, y) now keeps from every block above its start until it lands on the
// next row; minus infinity when it would not be counted, would land in a gap or would wrap in the air.
inline double jumpRoom(const RuvuvIvidScene& scene, const SKSpriteNode& santa, CGPoint start,
                       const std::vector<Row>& rows) {
    const double r = scene.screenRate();
    const double w = santa.size().width, h = santa.size().height,
                 half = RuvuvIvidScene::kSantaBodyWidth * w / 2;
    const double feet = start.y - h / 2;
    const Row* target = nullptr;
    for (const auto& row : rows) {
        if (row.top > feet + 1) {
            target = &row;
            break;
        }
    }
    const double fail = -std::numeric_limits<double>::infinity();
    if (!target) return fail;
    const auto& body = *santa.physicsBody();
    const double g = scene.physicsWorld().gravity().dy * 150; // points per second squared
    const double damping = 1 / (1 + kFrame * body.linearDamping());
    double x = start.x, y = start.y;
    double vy = RuvuvIvidScene::kJumpImpulse * r / RuvuvIvidScene::kSantaMass;
    double room = std::numeric_limits<double>::infinity();
    bool counted = false, wrapped = false;
    for (int frame = 1; frame < 120; ++frame) {
        x += RuvuvIvidScene::kRunPerFrame * r;
        vy = (vy + kFrame * g) * damping;
        y += kFrame * vy;
        // Armed 0.2 s after the tap; the check runs in the next frame's update.
        if (frame * kFrame > RuvuvIvidScene::kJumpArmDelay + kFrame && y > scene.maxSantaPositionY())
            counted = true;
        const double width = scene.size().width;
        if (!wrapped && x + w / 2 >= width) {
            // The next lap's Santa starts at rest here, at the left edge: it must drop onto the target row.
            if (y - h / 2 <= target->top + 1 ||
                !overBlock(*target, x - width - half, x - width + half, kMargin * r))
                return fail;
            wrapped = true;
        }
        if (wrapped && x - w >= width) return counted ? room : fail; // this Santa leaves the world
        const CGRect box = CGRectMake(x - half, y - h / 2, 2 * half, h);
        if (vy < 0 && y - h / 2 <= target->top)
            return counted && overBlock(*target, box.origin.x, CGRectGetMaxX(box), kMargin * r) ? room : fail;
        // Rising, the body must keep clear of every block; coming down it can only meet the row it lands on.
        const double around = roomAround(box, rows, feet + 1);
        if (around < 0) return fail;
        if (vy > 0) room = std::min(room, around);
    }
    return fail;
}

// Whether to tap before the coming frame.
inline bool wantsJump(const RuvuvIvidScene& scene, std::int64_t stopAtScore) {
    if (scene.isGameOver() || scene.score() >= stopAtScore) return false;
    const auto santas = scene.santas();
    if (santas.size() != 1 || !santas.front()->physicsBody()) return false;
    const auto& santa = *santas.front();
    const auto rows = rowsOf(scene);
    const double r = scene.screenRate();
    const CGPoint now = santa.position();
    const double roomNow = jumpRoom(scene, santa, now, rows);
    if (roomNow < kMargin * r) return false;
    // Tap at the best moment: when waiting a frame would leave less room.
    const double vy = santa.physicsBody()->velocity().dy;
    const CGPoint next = CGPointMake(now.x + RuvuvIvidScene::kRunPerFrame * r, now.y + kFrame * vy);
    return jumpRoom(scene, santa, next, rows) <= roomNow;
}

// One frame's decisions: a tap through `tap` (any touch route) when a jump is wanted. True when it tapped.
template <class Tap> bool playFrame(const RuvuvIvidScene& scene, Tap&& tap, std::int64_t stopAtScore = 10) {
    if (!wantsJump(scene, stopAtScore)) return false;
    tap();
    return true;
}

} // namespace ruvuvividplayer
