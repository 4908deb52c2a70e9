// The pieces the pen-and-fruit games share, in a shown scene on the manual clock: the fruit turning about its
// pivot, a pen animating and then stuck into the turned fruit, the turning schedule and the white burst.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

using namespace gamesettest;

namespace {

// Builds one fruit in a presented scene and moves time on by set amounts, so that angles, pictures
// and particle counts can be compared with worked-out values. The fixture makes the scene, the
// fruit and the two pen pictures that the tests start from. Records are given in points from the
// screen's top left while the scene's y axis runs upwards, hence the many subtractions from
// kHeight. A newly added action needs one frame to start before its time is measured.
constexpr double kPi = std::numbers::pi;
constexpr double kPenFruitFrame = 1.0 / 60;

// A null image leaves the name unset, for records that only supply a rectangle. The two spacing
// values carry the pivot when the record describes the fruit.
std::shared_ptr<UIInfo> record(const char* image, CGRect rect, double spacing = 0, double spacing1 = 0) {
    auto info = std::make_shared<UIInfo>();
    if (image) info->setImageName(std::string(image));
    info->setImageRect(rect);
    info->setImageAdditionalInfo(spacing);
    info->setImageAdditionalInfo1(spacing1);
    return info;
}

class PenFruitTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        scene = std::make_shared<TavikScene>();
        ASSERT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight)));
        view->presentScene(scene);
        // A 150 x 160 point fruit turning about (207, 300) from the screen's top left.
        fruit = PenFruit::drawFruit(record("zure-apple.png", {{132, 230}, {150, 160}}, 207, 300), scene);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use fruit
        // without checking it.
        ASSERT_TRUE(fruit);
        pictures = PenFruit::textures({PenFruit::kZurePenPictures[0], PenFruit::kZurePenPictures[1]});
        ASSERT_EQ(pictures.size(), 2u);
    }

    std::shared_ptr<TavikScene> scene;
    std::shared_ptr<SKSpriteNode> fruit;
    std::vector<std::shared_ptr<SKTexture>> pictures;
};

TEST_F(PenFruitTest, APenAnimatesUntilItIsStuckIntoTheTurnedFruitAtItsSceneAngle) {
    // The rectangle runs from 132 to 282 across and from 230 to 390 down, so the pivot is in the
    // middle across but 10 points above the middle down.
    EXPECT_NEAR(fruit->position().x, 207, 1e-9);
    EXPECT_NEAR(fruit->position().y, kHeight - 300, 1e-9) << "the pivot";
    EXPECT_EQ(fruit->zPosition(), 1);
    // The record's rectangle is still where the picture is drawn.
    const CGRect frame = fruit->frame();
    EXPECT_NEAR(frame.origin.x, 132, 1e-9);
    EXPECT_NEAR(kHeight - CGRectGetMaxY(frame), 230, 1e-9);
    // From the pivot down to the middle of a record 80 points lower.
    const auto below = record(nullptr, {{200, 360}, {14, 40}});
    // The record's middle is at 360 + 40 / 2 = 380, which is 80 below the pivot at 300.
    const double radius = PenFruit::trackRadius(*below, *fruit, kHeight);
    EXPECT_NEAR(radius, 80, 1e-9);

    struct Case {
        const char* name;
        double fruitTurn;
        double angle;
    };
    // Angles are measured in the scene, anticlockwise from the right, so the fruit's own turn must
    // not change where the pen ends up.
    const Case cases[] = {
        {"bottom of a fruit at rest", 0, -kPi / 2},
        {"bottom of a turned fruit", 0.7, -kPi / 2},
        {"right of a fruit turned backwards", -2.5, 0},
        {"upper left", 1.2, 3 * kPi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fruit->setZRotation(c.fruitTurn);
        auto pen =
            PenFruit::drawPen(record(PenFruit::kZurePenPictures[0], {{200, 600}, {14, 76}}), scene, pictures);
        ASSERT_TRUE(pen);
        ASSERT_TRUE(pen->actionForKey(PenFruit::kPenAnimateKey));
        RunLoop::main().runFor(kPenFruitFrame);
        EXPECT_EQ(pen->texture(), pictures[0]);
        // The extra frame carries the clock past the quarter second instead of stopping right on
        // the change.
        RunLoop::main().runFor(0.25 + kPenFruitFrame);
        EXPECT_EQ(pen->texture(), pictures[1]) << "the second picture after a quarter second";

        // The pen shows the second picture at this point, so the first one has to be put back. Its
        // scene rotation becomes the angle plus a quarter turn: at the bottom, -90 + 90 = 0, the
        // pen is upright.
        PenFruit::movePen(pen, fruit, c.angle, radius, pictures[0]);
        EXPECT_EQ(pen->parent(), fruit);
        EXPECT_EQ(pen->zPosition(), -1);
        EXPECT_FALSE(pen->actionForKey(PenFruit::kPenAnimateKey));
        EXPECT_EQ(pen->texture(), pictures[0]);
        // As a child of the fruit the pen has its position in the fruit's turned coordinates, so
        // it is converted back before comparing.
        const CGPoint at = scene->convertPointFromNode(pen->position(), *fruit);
        EXPECT_NEAR(at.x, 207 + radius * std::cos(c.angle), 1e-6);
        EXPECT_NEAR(at.y, kHeight - 300 + radius * std::sin(c.angle), 1e-6);
        // Pointing at the pivot: its top towards the fruit.
        EXPECT_NEAR(std::remainder(pen->zRotation() + fruit->zRotation() - c.angle - kPi / 2, 2 * kPi), 0,
                    1e-9);
        // Longer than the quarter second between pictures, so an animation still running would
        // show.
        RunLoop::main().runFor(0.3);
        EXPECT_EQ(pen->texture(), pictures[0]) << "a stuck pen keeps still";
        pen->removeFromParent();
    }
}

TEST_F(PenFruitTest, TheScheduleTurnsStepByStepAndRepeats) {
    // 40 degrees a second for 1 s, then -90 for half a second.
    const ValueArray speeds{Value(40), Value(-90)};
    const ValueArray durations{Value(1), Value(0.5)};
    fruit->runAction(PenFruit::rotationSchedule(speeds, durations));
    // Actions start at the next frame.
    RunLoop::main().runFor(kPenFruitFrame);
    const double degree = kPi / 180;
    RunLoop::main().runFor(1);
    // The tolerance of 0.01 radians is about 0.57 degrees, less than one frame's turn of 0.67 at
    // this speed, so the starting frame above cannot be left out.
    EXPECT_NEAR(fruit->zRotation(), 40 * degree, 0.01);
    RunLoop::main().runFor(0.5);
    // Half a second at -90 takes off 45 degrees: 40 - 45 = -5.
    EXPECT_NEAR(fruit->zRotation(), -5 * degree, 0.01);
    RunLoop::main().runFor(1);
    // The turns add up over the cycles: the second round starts from -5 and adds 40.
    EXPECT_NEAR(fruit->zRotation(), 35 * degree, 0.01) << "the first step again";
    EXPECT_FALSE(PenFruit::rotationSchedule({}, {}));
}

TEST_F(PenFruitTest, TheBurstIsEightWhiteParticlesThatFadeWhileTheEmitterStays) {
    auto burst = PenFruit::addEmitterNode(scene, CGPointMake(100, 200));
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->zPosition(), 1000);
    RunLoop::main().runFor(0.1);
    // At 100 a second, 0.1 s would be enough for ten particles, so the eight is a limit and not
    // the rate.
    ASSERT_EQ(burst->particleCount(), 8u) << "100 a second";
    // This reference points into the emitter's live particles, so it is read before the clock
    // moves on and they are gone.
    const SKParticle& first = burst->particles().front();
    EXPECT_LT(first.alpha, 1) << "fading";
    EXPECT_GT(std::hypot(first.position.x - 100, first.position.y - 200), 3) << "flying out";
    EXPECT_TRUE(burst->particleColor() == UIColor::whiteColor());
    RunLoop::main().runFor(0.4);
    EXPECT_EQ(burst->particleCount(), 0u);
    EXPECT_EQ(burst->parent(), scene) << "a spent emitter stays";
}

} // namespace
