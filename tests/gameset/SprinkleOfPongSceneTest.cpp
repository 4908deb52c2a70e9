// Pong in a ring on the manual clock, built through the scene registry: the scene as its layout makes it,
// the rest and the first flight, reversal, the bounce table, the contact rules (threshold, hit, miss), the
// racquet's speed-up and its limit, leaving the field, the tail, and a seeded player's game to the over
// scene.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "SprinkleOfPongPlayer.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "platform/graphics/CGPath.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace sprinkleofpongscenetest {

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFrame = 1.0 / 60;

class SprinkleOfPongSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        scene = std::dynamic_pointer_cast<SprinkleOfPongScene>(
            BaseMenuScene::getSceneByType(kGameSetGameTypeSprinkleOfPong));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }

    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight - 40));
        RunLoop::main().runFor(kFrame);
    }

    CGPoint centre() const { return scene->circlePoint(); }

    // The ball held still at `offset` from the centre, where the racquet cannot reach it.
    void holdBall(CGPoint offset) {
        scene->pongNode()->removeAllActions();
        scene->pongNode()->setPosition(CGPointMake(centre().x + offset.x, centre().y + offset.y));
        scene->pongNode()->physicsBody()->setVelocity(CGVector{0, 0});
    }

    // A ball-racquet contact at `offset` from the centre.
    void contactAt(CGPoint offset) {
        scene->didBeginContact(std::make_shared<SKPhysicsContact>(
            scene->pongNode()->physicsBody(), scene->racquetNode()->physicsBody(),
            CGPointMake(centre().x + offset.x, centre().y + offset.y), CGVector{0, -1}, 0));
    }

    // The racquet's turn over `seconds` of frames.
    double turnOver(double seconds) {
        const double before = scene->racquetNode()->zRotation();
        RunLoop::main().runFor(seconds);
        return scene->racquetNode()->zRotation() - before;
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    std::shared_ptr<SprinkleOfPongScene> scene;
};

} // namespace

TEST_F(SprinkleOfPongSceneTest, BuiltFromItsLayoutRecords) {
    EXPECT_EQ(scene->type(), 33);
    EXPECT_EQ(scene->fontName(), "ARBONNIE");
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->physicsWorld().gravity().dx, 0);
    EXPECT_EQ(scene->physicsWorld().gravity().dy, 0);
    EXPECT_DOUBLE_EQ(scene->angle(), -5.654866776461628);

    // The phone's layout: a = 148, a ball 32 wide, a racquet 260/3 x 18.
    const double a = scene->fieldMeasure(), bw = scene->pongWidth();
    // (Layout values are single-precision floats.)
    ASSERT_NEAR(a, 148, 1e-4);
    ASSERT_NEAR(bw, 32, 1e-4);
    EXPECT_DOUBLE_EQ(scene->pongSpeed(), 2 * a / 1.325);
    EXPECT_NEAR(scene->contactTimeThreshold(), 1.325 * std::numbers::sqrt2 / 6, 1e-12);
    EXPECT_NEAR(scene->contactTimeThreshold(), 0.3123, 1e-4);

    // The ball at the centre of everything, over the background.
    const auto& ball = scene->pongNode();
    EXPECT_EQ(ball->position(), centre());
    EXPECT_EQ(scene->beginPoint(), centre());
    EXPECT_EQ(ball->zPosition(), 1);
    const auto& ballBody = ball->physicsBody();
    ASSERT_TRUE(ballBody);
    EXPECT_TRUE(ballBody->isDynamic());
    EXPECT_FALSE(ballBody->affectedByGravity());
    EXPECT_EQ(ballBody->categoryBitMask(), 1u);
    EXPECT_EQ(ballBody->contactTestBitMask(), 2u);
    EXPECT_EQ(ballBody->collisionBitMask(), 0u);
    EXPECT_NEAR(ballBody->mass(), 1, 1e-6);

    // The racquet turns about the centre with its picture nine heights below it.
    const auto& racquet = scene->racquetNode();
    EXPECT_EQ(racquet->position(), centre());
    EXPECT_EQ(racquet->anchorPoint(), CGPointMake(0.5, 9.5));
    EXPECT_EQ(racquet->zPosition(), 1);
    const auto& racquetBody = racquet->physicsBody();
    ASSERT_TRUE(racquetBody);
    EXPECT_FALSE(racquetBody->isDynamic());
    EXPECT_EQ(racquetBody->categoryBitMask(), 2u);
    EXPECT_EQ(racquetBody->contactTestBitMask(), 1u);
    EXPECT_EQ(racquetBody->collisionBitMask(), 0u);

    // The invisible inner circle: radius a + 2 bw / 3 - rh.
    const CGRect inner = scene->pongBGNode()->frame();
    EXPECT_NEAR(inner.size.width, 2 * (a + 2 * bw / 3 - scene->racquetSize().height), 1e-6);
    EXPECT_NEAR(CGRectGetMidX(inner), centre().x, 1e-6);
    EXPECT_NEAR(CGRectGetMidY(inner), centre().y, 1e-6);
    EXPECT_EQ(scene->pongBGNode()->lineWidth(), 0);
}

TEST_F(SprinkleOfPongSceneTest, TheRacquetsSectorIsCentredDownwards) {
    const double r0 = 150, r1 = 160, alpha = kPi / 6;
    const CGPath path = SprinkleOfPongScene::pathWithInnerRadius(r0, r1, alpha);
    const CGRect box = CGPathGetPathBoundingBox(path);
    EXPECT_NEAR(CGRectGetMinY(box), -r1, 1e-6);
    EXPECT_NEAR(CGRectGetMaxY(box), -r0 * std::cos(alpha / 2), 1e-6);
    EXPECT_NEAR(CGRectGetMinX(box), -r1 * std::sin(alpha / 2), 1e-6);
    EXPECT_NEAR(CGRectGetMaxX(box), r1 * std::sin(alpha / 2), 1e-6);
    EXPECT_TRUE(CGPathContainsPoint(path, nullptr, CGPointMake(0, -155), false));
    EXPECT_FALSE(CGPathContainsPoint(path, nullptr, CGPointMake(0, 155), false));
    EXPECT_FALSE(CGPathContainsPoint(path, nullptr, CGPointMake(0, -145), false));
}

TEST_F(SprinkleOfPongSceneTest, ATouchDuringTheRestReversesTheRacquetBeforeTheBallMoves) {
    // 216 degrees a second, clockwise.
    EXPECT_NEAR(turnOver(0.5), -1.8 * kPi / 3, 1e-6);
    EXPECT_EQ(scene->pongNode()->position(), centre());
    touch();
    EXPECT_DOUBLE_EQ(scene->angle(), 1.8 * kPi);
    EXPECT_NEAR(turnOver(0.5), 1.8 * kPi / 3, 1e-6);
    EXPECT_EQ(scene->pongNode()->position(), centre());

    // At 1.5 s the ball flies straight down at its speed.
    RunLoop::main().runFor(0.5);
    const CGVector v = scene->pongNode()->physicsBody()->velocity();
    EXPECT_NEAR(v.dx, 0, 1e-6);
    EXPECT_NEAR(v.dy, -scene->pongSpeed(), 1e-3);
    EXPECT_LT(scene->pongNode()->position().y, centre().y);
    EXPECT_NEAR(scene->pongNode()->position().x, centre().x, 1e-4);
}

// ---- The bounce

namespace {

enum class Deflection { Small, Mu, MuItself };

struct BounceCase {
    const char* name;
    // The last bounce and the contact, from the centre; the ball flies from one to the other.
    CGPoint begin;
    CGPoint contact;
    bool clockwise;
    Deflection deflection;
};

} // namespace

TEST_F(SprinkleOfPongSceneTest, TheBounceMirrorsThePathAndDeflectsItByTheSidesAndTheTurn) {
    const BounceCase cases[] = {
        // The first flight runs along a radius: s = 0, the s >= 0 branch, wherever rounding puts the contact.
        {"first hit, clockwise", {0, 0}, {0, -140}, true, Deflection::Small},
        {"first hit a hair right, clockwise", {0, 0}, {1e-4, -140}, true, Deflection::Small},
        {"first hit a hair left, clockwise", {0, 0}, {-1e-4, -140}, true, Deflection::Small},
        {"first hit a hair right, counter-clockwise", {0, 0}, {1e-4, -140}, false, Deflection::Mu},
        // From the left (s > 0) and from the right (s < 0), 35.5 degrees off the radius: μ = 9.5 degrees.
        {"s > 0, clockwise", {-100, 0}, {0, -140}, true, Deflection::Small},
        {"s > 0, counter-clockwise", {-100, 0}, {0, -140}, false, Deflection::Mu},
        {"s < 0, clockwise", {100, 0}, {0, -140}, true, Deflection::Mu},
        {"s < 0, counter-clockwise", {100, 0}, {0, -140}, false, Deflection::Small},
        // 55 degrees off the radius: μ is below 0 and the deflection is μ itself.
        {"steep, s > 0, counter-clockwise", {-200, 0}, {0, -140}, false, Deflection::MuItself},
        {"steep, s < 0, clockwise", {200, 0}, {0, -140}, true, Deflection::MuItself},
    };
    const double speed = scene->pongSpeed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CGPoint path = CGPointMake(c.contact.x - c.begin.x, c.contact.y - c.begin.y);
        const double length = std::hypot(path.x, path.y);
        const CGVector v{speed * path.x / length, speed * path.y / length};
        // θ between the path and the radius, and the mirror image of the path in the racquet's tangent.
        const double radius = std::hypot(c.contact.x, c.contact.y);
        const CGPoint n = CGPointMake(c.contact.x / radius, c.contact.y / radius);
        const double along = v.dx * n.x + v.dy * n.y;
        const double theta = std::acos(std::min(1.0, along / speed));
        const double mirror = std::atan2(v.dy - 2 * along * n.y, v.dx - 2 * along * n.x);
        const double mu = std::min(kPi / 4 - theta, kPi / 12);
        for (int draw = 0; draw < 40; ++draw) {
            scene->setBeginPoint(CGPointMake(centre().x + c.begin.x, centre().y + c.begin.y));
            scene->setPongVelocity(v);
            scene->setAngle(c.clockwise ? -1.8 * kPi : 1.8 * kPi);
            const SKPhysicsContact contact(
                scene->pongNode()->physicsBody(), scene->racquetNode()->physicsBody(),
                CGPointMake(centre().x + c.contact.x, centre().y + c.contact.y), CGVector{}, 0);
            const CGVector out = scene->calculateReflactDirection(contact);
            EXPECT_NEAR(std::hypot(out.dx, out.dy), speed, 1e-9) << "the speed never changes";
            // Added along a clockwise turn, taken away along a counter-clockwise one.
            const double x =
                (c.clockwise ? 1 : -1) * std::remainder(std::atan2(out.dy, out.dx) - mirror, 2 * kPi);
            switch (c.deflection) {
            case Deflection::Small:
                EXPECT_GE(x, kPi / 24 - 1e-12);
                EXPECT_LT(x, kPi / 12);
                break;
            case Deflection::Mu:
                ASSERT_GT(mu, 0);
                EXPECT_GE(x, mu / 2 - 1e-12);
                EXPECT_LT(x, mu + 1e-12);
                break;
            case Deflection::MuItself:
                ASSERT_LT(mu, 0);
                EXPECT_NEAR(x, mu, 1e-6);
                break;
            }
        }
    }
}

// ---- Contacts

TEST_F(SprinkleOfPongSceneTest, AHitScoresSoundsAndBouncesAndContactsWithinTheThresholdAreIgnored) {
    scene->setSoundEnabled(true);
    RunLoop::main().runFor(2);
    holdBall({0, -120});
    frames(1);
    sink->played.clear();
    contactAt({0, -140});
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(scene->beginPoint(), CGPointMake(centre().x, centre().y - 140));
    EXPECT_EQ(scene->lastContactTime(), scene->currentTime());
    const CGVector v = scene->pongNode()->physicsBody()->velocity();
    EXPECT_NEAR(v.dx, scene->pongVelocity().dx, 1e-3);
    EXPECT_NEAR(v.dy, scene->pongVelocity().dy, 1e-3);
    EXPECT_GT(v.dy, 0) << "back into the field";
    frames(1);
    EXPECT_EQ(sink->played, std::vector<std::string>{"sprinkle-of-pong-collision"});

    // The ball still touching, then touching again 0.3 s after the hit: not another hit.
    contactAt({0, -140});
    holdBall({0, -120});
    RunLoop::main().runFor(0.3 - kFrame);
    contactAt({0, -140});
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(sink->played.size(), 1u);
    // Past 0.3123 s it counts.
    holdBall({0, -120});
    frames(2);
    contactAt({0, -140});
    EXPECT_EQ(scene->score(), 2);
    EXPECT_FALSE(scene->isMissed());
}

TEST_F(SprinkleOfPongSceneTest, EachHitSpeedsTheRacquetUpAtTheNextTouchUpToTwoTurnsPerTurnTime) {
    const double step = kPi / 45;
    RunLoop::main().runFor(2);
    double time = scene->currentTime();
    const auto hit = [&] {
        holdBall({0, -120});
        time += 1;
        scene->update(time);
        contactAt({0, -140});
    };
    hit();
    EXPECT_NEAR(scene->angle(), -1.8 * kPi - step, 1e-12);
    // Not yet: the racquet turns as it did until the next touch.
    holdBall({0, -120});
    EXPECT_NEAR(turnOver(0.5), -1.8 * kPi / 3, 1e-6);
    for (int i = 1; i < 99; ++i)
        hit();
    EXPECT_EQ(scene->score(), 99);
    EXPECT_NEAR(scene->angle(), -4 * kPi, 1e-9);
    hit();
    EXPECT_EQ(scene->score(), 100);
    EXPECT_NEAR(scene->angle(), -4 * kPi, 1e-9) << "no more than 4π";
    holdBall({0, -120});
    touch();
    EXPECT_NEAR(scene->angle(), 4 * kPi, 1e-9);
    holdBall({0, -120});
    EXPECT_NEAR(turnOver(0.25), 4 * kPi / 6, 1e-6);
}

TEST_F(SprinkleOfPongSceneTest, AMissTakesTheRacquetsBodyAndEndsTheGameOnceHalfASecondLater) {
    auto shared = GameSetSharedObject::instance();
    shared->setScore(1, "PingPong");
    RunLoop::main().runFor(2);
    holdBall({0, -120});
    frames(1);
    contactAt({0, -140});
    contactAt({0, -140});
    ASSERT_EQ(scene->score(), 1);
    holdBall({0, -120});
    RunLoop::main().runFor(0.4);
    // Past the inner circle's frame, still inside the field.
    holdBall({0, -170});
    contactAt({0, -175});
    EXPECT_TRUE(scene->isMissed());
    EXPECT_EQ(scene->score(), 1);
    EXPECT_FALSE(scene->racquetNode()->physicsBody());
    RunLoop::main().runFor(0.45);
    EXPECT_EQ(view->scene(), scene);
    frames(4);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(over->score(), 1);
    EXPECT_EQ(shared->scoreForKey("PingPong"), 1);
    // A late call presents nothing more.
    scene->onGameOver();
    EXPECT_EQ(view->scene(), over);
}

TEST_F(SprinkleOfPongSceneTest, ABallLeavingTheFieldEndsTheGameOnTheFirstFrameItIsOutOnce) {
    struct Exit {
        const char* name;
        CGPoint offset;
        bool missedFirst;
    };
    const double a = scene->fieldMeasure();
    const Exit exits[] = {
        {"below, during the half second after a miss", {0, -1.2 * a - 1}, true},
        {"above", {0, 1.2 * a + 1}, false},
        {"past the left edge", {-centre().x - 1, 0}, false},
        {"past the right edge", {scene->size().width - centre().x + 1, 0}, false},
    };
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.name);
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<SprinkleOfPongScene>(
            BaseMenuScene::getSceneByType(kGameSetGameTypeSprinkleOfPong));
        view->presentScene(scene);
        RunLoop::main().runFor(2);
        if (exit.missedFirst) {
            holdBall({0, -170});
            frames(1);
            contactAt({0, -175});
            ASSERT_TRUE(scene->isMissed());
            frames(3);
        }
        // Just inside: still playing.
        holdBall({exit.offset.x * 0.99, exit.offset.y * 0.99});
        frames(1);
        ASSERT_EQ(view->scene(), scene);
        holdBall(exit.offset);
        frames(1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_TRUE(scene->isGameOver());
        // The old scene's miss would end it again half a second later, and every frame out would: not so.
        scene->onGameOver();
        scene->update(scene->currentTime() + 1);
        EXPECT_EQ(view->scene(), over);
    }
}

// ---- The tail

TEST_F(SprinkleOfPongSceneTest, TheTailFollowsTheBallsPathAcrossIt) {
    const double bw = scene->pongWidth();
    const auto& cells = scene->tailCells();
    ASSERT_EQ(scene->tailCellNum(), std::int64_t(2 * bw));
    ASSERT_EQ(cells.size(), std::size_t(2 * bw));
    const auto n = cells.size();
    for (std::size_t i = 0; i < n; i += 17) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cells[i]->xScale(), double(i) / double(n), 1e-12);
        EXPECT_NEAR(cells[i]->yScale(), double(i) / double(n), 1e-12);
    }
    EXPECT_TRUE(cells.back()->isHidden());
    EXPECT_NEAR(cells[0]->size().width, 0.9 * bw, 1.0);

    // The ball in flight: the cells lie along the path behind it, one point apart, across it.
    RunLoop::main().runFor(1.5 + 0.3);
    const CGPoint ball = scene->pongNode()->position();
    EXPECT_EQ(cells.back()->position(), ball);
    for (std::size_t k = 0; k + 1 < n; k += 11) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(cells[k]->position().x, ball.x, 1e-4);
        EXPECT_NEAR(cells[k]->position().y, ball.y + double(n - 1 - k), 1e-4);
        EXPECT_NEAR(std::remainder(cells[k]->zRotation(), 2 * kPi), 0, 1e-4);
    }
    // Only the points still needed are kept.
    EXPECT_LE(scene->pathPointCount(), n / 2);

    // After a bounce to the right the cells turn with the path.
    holdBall({0, -130});
    scene->setBeginPoint(centre());
    scene->setPongVelocity(CGVector{0, -scene->pongSpeed()});
    frames(1);
    scene->pongNode()->physicsBody()->setVelocity(CGVector{scene->pongSpeed(), 0});
    frames(10);
    EXPECT_NEAR(cells[n - 2]->zRotation(), kPi / 2, 1e-4) << "from straight down to the path's direction";
    EXPECT_NEAR(cells[n - 2]->position().y, scene->pongNode()->position().y, 1e-4);
}

// ---- A whole game

TEST_F(SprinkleOfPongSceneTest, ASeededPlayerMeetsTheBallThenLetsItSlipPastAndTheGameEndsOnce) {
    sprinkleofpong::Player player(6);
    bool lostBody = false;
    int frame = 0;
    for (; frame < 60 * 60 && !overScene(); ++frame) {
        if (player.wantsTouch(*scene)) window->tapAt(CGPointMake(kWidth / 2, kHeight - 40));
        RunLoop::main().runFor(kFrame);
        lostBody = lostBody || (!overScene() && !scene->racquetNode()->physicsBody());
    }
    auto over = overScene();
    ASSERT_TRUE(over) << "no over scene in a minute";
    EXPECT_GE(scene->score(), 6);
    EXPECT_TRUE(lostBody) << "struck from the side: a miss";
    EXPECT_TRUE(scene->isMissed());
    EXPECT_EQ(over->score(), scene->score());
    EXPECT_EQ(GameSetSharedObject::instance()->scoreForKey("PingPong"), scene->score());
    RunLoop::main().runFor(1);
    EXPECT_EQ(view->scene(), over);
}

} // namespace sprinkleofpongscenetest
