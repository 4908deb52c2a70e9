#pragma once
// A seeded scripted player of the arrow swipe, for any test that shows the game: it reads the current
// arrow's direction from its user data and swipes with one finger, after a seeded pause, from a seeded
// point of the middle of the screen, a seeded length, with a seeded sideways drift smaller than the
// swipe. It drives the game through a Finger: a window's touches or a launched host's.
//
//   RidodOdivaPlayer player(7);
//   auto finger = RidodOdivaPlayer::hostFinger(*driver);
//   ASSERT_TRUE(player.playToTheOverScene(finger, *scene, 25));
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "engine/TavikSpriteNode.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "platform/core/RunLoop.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

namespace ridodplayer {

// One finger in window points, and the clock.
struct Finger {
    std::function<void(UITouchPhase, CGPoint)> touch;
    std::function<void(double)> step;
};

class RidodOdivaPlayer {
public:
    static constexpr double kFrame = 1.0 / 60;
    // Frames a swipe's finger takes from down to up.
    static constexpr int kSwipeFrames = 4;
    // The game-over sequence lasts 1.8 s after its sound; this covers it.
    static constexpr double kOverWait = 2.0;

    explicit RidodOdivaPlayer(std::uint32_t seed) : random_(seed) {}

    static Finger hostFinger(HostTestDriver& driver) {
        return {[&driver](UITouchPhase phase, CGPoint point) { driver.touch(phase, point); },
                [&driver](double seconds) { driver.step(seconds); }};
    }
    static Finger windowFinger(UIWindow& window) {
        return {[&window](UITouchPhase phase, CGPoint point) {
                    window.sendTouches({{0, phase, point}});
                },
                [](double seconds) { RunLoop::main().runFor(seconds); }};
    }

    // A scene point in the window.
    static CGPoint windowPoint(const SKScene& scene, CGPoint point) {
        auto view = scene.view();
        return view ? view->convertPointToWindow(scene.convertPointToView(point)) : point;
    }

    // Taps the hint's close button when the hint is up, then lets its click effect run.
    static void closeHint(Finger& finger, const RidodOdivaScene& scene) {
        auto hint = scene.hintNode();
        if (!hint) return;
        for (const auto& child : hint->children()) {
            auto close = std::dynamic_pointer_cast<TavikSpriteNode>(child);
            if (!close) continue;
            const CGRect frame = close->calculateAccumulatedFrame();
            const CGPoint centre =
                scene.convertPointFromNode(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)), *hint);
            finger.touch(UITouchPhase::Began, windowPoint(scene, centre));
            finger.step(kFrame);
            finger.touch(UITouchPhase::Ended, windowPoint(scene, centre));
            finger.step(0.3);
            return;
        }
    }

    // One swipe at the current arrow: the way it asks when `correct`, one of the three others when not.
    // Scene directions: 0 right, 1 down, 2 left, 3 up.
    void swipe(Finger& finger, const RidodOdivaScene& scene, bool correct) {
        auto arrow = scene.currentArrow();
        if (!arrow) return;
        std::int64_t direction = arrow->userData()[RidodOdivaScene::kDirectionKey].asInt();
        if (!correct) direction = (direction + 1 + draw(3)) % 4;
        // Each draw its own statement, so every compiler draws in this order.
        const double pause = 0.05 + 0.3 * unit();
        const double length = 30 + 90 * unit();
        const double drift = (unit() - 0.5) * 0.6 * length;
        const CGSize size = scene.size();
        const double x = size.width * (0.35 + 0.3 * unit());
        const double y = size.height * (0.35 + 0.3 * unit());
        const double dx[4] = {1, 0, -1, 0};
        const double dy[4] = {0, -1, 0, 1};
        const auto d = std::size_t(direction);
        const CGPoint from = CGPointMake(x, y);
        const CGPoint to =
            CGPointMake(x + dx[d] * length + dy[d] * drift, y + dy[d] * length + dx[d] * drift);

        finger.step(pause);
        finger.touch(UITouchPhase::Began, windowPoint(scene, from));
        for (int i = 1; i <= kSwipeFrames; ++i) {
            finger.step(kFrame);
            const double t = double(i) / kSwipeFrames;
            finger.touch(UITouchPhase::Moved, windowPoint(scene, CGPointMake(from.x + (to.x - from.x) * t,
                                                                             from.y + (to.y - from.y) * t)));
        }
        finger.touch(UITouchPhase::Ended, windowPoint(scene, to));
        finger.step(kFrame);
    }

    // Closes the hint if shown, then `rights` correct swipes, each checked to score.
    ::testing::AssertionResult swipeRight(Finger& finger, const RidodOdivaScene& scene, int rights) {
        closeHint(finger, scene);
        if (!scene.canTouch()) return ::testing::AssertionFailure() << "swipes are off";
        for (int i = 0; i < rights; ++i) {
            const auto before = scene.score();
            swipe(finger, scene, true);
            if (scene.score() != before + 1)
                return ::testing::AssertionFailure() << "swipe " << i + 1 << " did not score";
        }
        return ::testing::AssertionSuccess();
    }

    // `rights` correct swipes, then a wrong one (or, with `letItFade`, none: the arrow fades), then the
    // game-over sequence to the over scene.
    ::testing::AssertionResult playToTheOverScene(Finger& finger, const RidodOdivaScene& scene, int rights,
                                                  bool letItFade = false) {
        // The scene leaves its view for the over scene.
        const auto view = scene.view();
        auto result = swipeRight(finger, scene, rights);
        if (!result) return result;
        if (!letItFade) swipe(finger, scene, false);
        // The shift, then the fade over the time allowed, and a little more.
        const int frames = int((RidodOdivaScene::kShiftDuration + scene.countDownTime() + 0.5) / kFrame);
        for (int i = 0; i < frames && scene.canTouch(); ++i)
            finger.step(kFrame);
        if (scene.canTouch()) return ::testing::AssertionFailure() << "the game did not end";
        finger.step(kOverWait);
        if (!view || !std::dynamic_pointer_cast<OverSceneV2>(view->scene()))
            return ::testing::AssertionFailure() << "no over scene";
        return ::testing::AssertionSuccess();
    }

private:
    double unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    std::int64_t draw(std::int64_t n) {
        return std::uniform_int_distribution<std::int64_t>(0, n - 1)(random_);
    }

    std::mt19937 random_;
};

} // namespace ridodplayer
