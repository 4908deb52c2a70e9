#pragma once
// A seeded scripted player of ZivarOz for the manual clock. Called once before every frame, it says where to
// tap (a scene point; only its x matters, as a bubble rises from the strip below it). It keeps the plank
// near the angle the mode wants by releasing a bubble under the side that will be low half a second from
// now: level for the figures and the bomb, leaning the balls back towards the middle, and leaning towards a
// balloon so that the thorn rolls into it. From `targetLevel` on it throws the level instead, tipping the
// plank to the right until everything slides off.
//
//   zivarozplayer::Player player(5, 2);
//   if (auto at = player.tapPoint(*scene)) tapAt(*at);
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "GameSetRoadSupport.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

namespace zivarozplayer {

class Player {
public:
    // How far ahead the plank's turn is judged (s), the angle error let be (radians), the frames between two
    // bubbles, and the shortest lever of a bubble (a share of the plank).
    double lookAhead = 0.5;
    double deadband = 0.02;
    int interval = 12;
    double baseArm = 0.12;
    // How hard a rolling object is steered: by its distance and by its speed (shares of the plank), and
    // the steepest lean for it.
    double gain = 0.8;
    double damping = 1.5;
    double maxBalloonLean = 0.06;
    double maxBallLean = 0.15;
    // Keeps the plank level whatever the mode.
    bool keepLevel = false;

    Player(std::uint32_t seed, std::int64_t targetLevel) : random_(seed), targetLevel_(targetLevel) {}

    std::optional<CGPoint> tapPoint(const ZivarOzScene& scene) {
        const auto& plank = scene.plankNode();
        if (scene.isGameOver() || scene.isPassed() || !plank || !plank->physicsBody()) return std::nullopt;
        if (cooldown_-- > 0) return std::nullopt;
        const double w = plank->size().width;
        const CGPoint centre = plank->position();
        const double turn = plank->zRotation();
        // On the touch strip, as a player's finger would be.
        const double y = scene.touchNode() ? scene.touchNode()->position().y : 0;
        if (scene.score() >= targetLevel_) {
            // Lifts the left end: everything slides off to the right.
            cooldown_ = interval;
            return CGPointMake(centre.x - 0.4 * w * std::cos(turn), y);
        }
        const double predicted = turn + plank->physicsBody()->angularVelocity() * lookAhead;
        const double error = predicted - targetAngle(scene);
        if (std::fabs(error) < deadband) return std::nullopt;
        // A positive turn lowers the left end: a bubble under it lifts it.
        const double side = error > 0 ? -1 : 1;
        std::uniform_real_distribution<double> jitter(-0.03, 0.03);
        const double arm = (std::min(0.4, baseArm + std::fabs(error)) + jitter(random_)) * w;
        cooldown_ = interval;
        return CGPointMake(centre.x + side * arm * std::cos(turn), y);
    }

private:
    // The plank's angle the mode wants now (radians, positive lowers the left end).
    double targetAngle(const ZivarOzScene& scene) const {
        const auto& plank = *scene.plankNode();
        const double w = plank.size().width;
        if (keepLevel) return 0;
        std::shared_ptr<SKNode> thorn, ball;
        for (const auto& child : scene.children()) {
            const auto& body = child->physicsBody();
            if (!body) continue;
            const auto category = body->categoryBitMask();
            if (category == ZivarOzScene::kThornCategory) thorn = child;
            if (category == ZivarOzScene::kBounceBallCategory || category == ZivarOzScene::kHeavyBallCategory)
                ball = child;
        }
        if (scene.mode() == ZivarOzScene::kBalloonMode) {
            auto balloon = scene.childNodeWithName(ZivarOzScene::kBalloonName);
            if (!thorn || !balloon) return 0;
            // Gently: the balloons slide on a steeper plank.
            return steer(*thorn, balloon->position().x, w, maxBalloonLean);
        }
        // A ball in the air lands on a level plank; on it, it is steered back to the middle.
        if (ball && scene.beginsCountDown() && ball->position().y < plank.position().y + w * 0.2)
            return steer(*ball, plank.position().x, w, maxBallLean);
        return 0;
    }

    // The lean that rolls `node` towards x = goal and slows it as it comes.
    double steer(const SKNode& node, double goal, double w, double limit) const {
        const double pull =
            gain * (goal - node.position().x) / w - damping * node.physicsBody()->velocity().dx / w;
        // A positive turn lowers the left end, so rolls to the left.
        return std::clamp(-pull, -limit, limit);
    }

    std::mt19937 random_;
    std::int64_t targetLevel_;
    int cooldown_ = 0;
};

} // namespace zivarozplayer

namespace gameplayers {

// The seesaw player of the road and the bench: balances through the first `levels` levels (a seeded
// player per game), then throws the level.
inline void playZivarOzLevels(HostTestDriver& driver, int frame, std::int64_t levels) {
    static std::optional<zivarozplayer::Player> player;
    if (frame == 0 || !player) player.emplace(5, levels);
    auto scene = std::dynamic_pointer_cast<ZivarOzScene>(gamesettest::shownScene());
    if (!scene || !scene->view()) return;
    if (const auto at = player->tapPoint(*scene)) {
        const CGPoint point = scene->view()->convertPointToWindow(scene->convertPointToView(*at));
        driver.touch(UITouchPhase::Began, point);
        driver.touch(UITouchPhase::Ended, point);
    }
}

// Two levels, then the third thrown.
inline void playZivarOz(HostTestDriver& driver, int frame) {
    playZivarOzLevels(driver, frame, 2);
}

// The bench's seesaw: the level the registry built turned into one that never ends while the plank stays
// level: a ball or the figures still to drop are taken away before their count starts, and the two
// balloons (without the thorn, which rolls at any lean) and three people numbered 0 put on the plank. The
// plank is kept level, with twenty bubbles kept up: the extra ones are released under the pivot, where they
// lift the plank without turning it.
inline void playZivarOzWithBubbles(HostTestDriver& driver, int frame) {
    static std::optional<zivarozplayer::Player> player;
    auto scene = std::dynamic_pointer_cast<ZivarOzScene>(gamesettest::shownScene());
    if (!scene || !scene->view() || !scene->plankNode() || !scene->touchNode()) return;
    if (frame == 0 || !player) {
        player.emplace(5, std::numeric_limits<std::int64_t>::max());
        player->keepLevel = true;
        if (scene->mode() != ZivarOzScene::kBalloonMode && !scene->beginsCountDown()) {
            scene->removeActionForKey(ZivarOzScene::kDropKey);
            const auto children = scene->children(); // copied: taking them away changes the list
            for (const auto& child : children) {
                const auto& body = child->physicsBody();
                if (body && body->categoryBitMask() > ZivarOzScene::kFixedPointCategory)
                    child->removeFromParent();
            }
            scene->initBalloonGame();
            if (auto thorn = std::find_if(scene->children().begin(), scene->children().end(),
                                          [](const auto& child) {
                                              return child->physicsBody() &&
                                                     child->physicsBody()->categoryBitMask() ==
                                                         ZivarOzScene::kThornCategory;
                                          });
                thorn != scene->children().end())
                (*thorn)->removeFromParent();
            for (int i = 0; i < 3; ++i)
                scene->drawPeople();
        }
    }
    auto tap = [&](CGPoint at) {
        const CGPoint point = scene->view()->convertPointToWindow(scene->convertPointToView(at));
        driver.touch(UITouchPhase::Began, point);
        driver.touch(UITouchPhase::Ended, point);
    };
    if (const auto at = player->tapPoint(*scene))
        tap(*at);
    else if (frame % 4 == 2)
        tap(CGPointMake(scene->plankNode()->position().x, scene->touchNode()->position().y));
}

} // namespace gameplayers
