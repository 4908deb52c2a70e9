// The ring on the chain on the manual clock: the circle and first board as built, the jump, the slope rule
// over many seeded boards and its weights, the end, a long frame, and one game played through the registry
// by the seeded player from start to the over scene and replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "DovodeDovePlayer.h"
#include "GameSetTestSupport.h"
#include "foundation/UIDeviceHardware.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace dovodedovescenetest {

using namespace gamesettest;

namespace {

// The manual clock's step, 1/60 s. The seeded player expects to be asked at this interval, since
// it counts its look-ahead in frames of the same length.
constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

// Holds one DovodeDove scene on a manual clock. Tests tap through the window or call the scene
// directly, step the run loop, then read the scene, the recorded sounds and the view's current
// scene.
class DovodeDoveSceneTest : public GameSetTest {
protected:
    // The order matters: start() presents into the view that makeView() sets up, and both rest on
    // the base fixture.
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        start();
    }

    // Builds the scene through the menu's registry by its number, 18, not by constructor, so the
    // lookup is tested too. It can be called again for a fresh game, which replaces the scene held
    // by the fixture.
    void start() {
        scene = std::dynamic_pointer_cast<DovodeDoveScene>(BaseMenuScene::getSceneByType(18));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    // Sends both touch phases without moving the clock, so a test can read the new velocity at
    // once, before gravity has taken anything from it.
    void tap() {
        window->sendTouches({UITouchInput{0, UITouchPhase::Began, CGPointMake(200, 300)}});
        window->sendTouches({UITouchInput{0, UITouchPhase::Ended, CGPointMake(200, 300)}});
    }

    // Reads the first of the two circle sprites. The jump test checks that the second has the same
    // velocity.
    double circleVelocity() const { return scene->circleNode()[0]->physicsBody()->velocity().dy; }
    // Points per second one whole tap adds.
    double jump() const { return scene->gravity() * scene->impulseStength(); }
    // Counts repeats as well, so a sound played twice by mistake shows up as 2. Tests that need a
    // fresh count clear the sink first.
    std::int64_t played(const char* name) const {
        return std::count(sink->played.begin(), sink->played.end(), name);
    }
    // Null while another kind of scene is shown, so it also tells whether the view has moved on
    // from the game.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    // The scene's array mixes boards with joint discs, and a physics body tells them apart. The
    // order is kept, so neighbours in the list are neighbours in the chain.
    std::vector<std::shared_ptr<SKSpriteNode>> boards() const {
        std::vector<std::shared_ptr<SKSpriteNode>> list;
        for (const auto& node : scene->boardNodeArray())
            if (node->physicsBody()) list.push_back(node);
        return list;
    }

    // Shared ownership keeps a finished game readable after the over scene has taken its place in
    // the view.
    std::shared_ptr<DovodeDoveScene> scene;
};

} // namespace

// Looks at the scene shortly after it is presented and before any tap: constants, sprites, sensor
// bodies and the first board, then that a further second leaves the chain where it was.
TEST_F(DovodeDoveSceneTest, BuildsTheCircleOnTheFirstBoardBetweenItsSensors) {
    EXPECT_EQ(scene->type(), 18);
    EXPECT_EQ(scene->modeType(), 0);
    EXPECT_EQ(scene->fontName(), "BrandonGrotesque-Medium");
    EXPECT_EQ(scene->gravity(), 6);
    EXPECT_EQ(scene->impulseStength(), 45);
    EXPECT_EQ(scene->bgMoveSpeed(), 140);
    EXPECT_EQ(scene->physicsWorld().gravity().dy, -6);
    const double H = UIScreen::mainScreen().bounds().size.height;
    // The two fractions are 600/1024 and 510/1024, so on a screen 1024 points high the band would
    // run from 510 to 600.
    EXPECT_DOUBLE_EQ(scene->maxYCoordinate(), H * 0.5859375);
    EXPECT_DOUBLE_EQ(scene->minYCoordinate(), H * 0.498046875);
    EXPECT_TRUE(scene->blockTexture());
    EXPECT_TRUE(scene->circleTexture());
    EXPECT_TRUE(scene->logoNode() && scene->logoNode()->parent());
    EXPECT_TRUE(scene->tipNode() && scene->tipNode()->parent());
    EXPECT_FALSE(scene->scoreLabel());

    // Two sprites at one place: the top sensor's under the boards, the bottom sensor's over them.
    const auto& circle = scene->circleNode();
    ASSERT_TRUE(circle[0] && circle[1]);
    EXPECT_EQ(circle[0]->zPosition(), 0);
    EXPECT_EQ(circle[1]->zPosition(), 2);
    // The sign flips the bottom sensor's heights, so one pair of range checks serves both. With a
    // radius of 20, the top triangle lies from 25 to 30 and the bottom one from -25 to -30.
    const struct {
        std::uint32_t category;
        double sign;
    } sensors[2] = {{2, 1}, {4, -1}};
    const double r = scene->circleRadius();
    EXPECT_GT(r, 0);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& body = *circle[i]->physicsBody();
        EXPECT_EQ(body.categoryBitMask(), sensors[i].category);
        EXPECT_EQ(body.contactTestBitMask(), 1u);
        // A body that is not dynamic is left alone by gravity, so the circle can bob until the
        // first tap makes both bodies dynamic.
        EXPECT_FALSE(body.isDynamic());
        EXPECT_FALSE(body.allowsRotation());
        // The sensor triangle 5 to 10 points beyond the circle's area.
        for (const auto& shape : body.shapes())
            for (const auto& p : shape.points) {
                EXPECT_LE(std::abs(p.x), 1 + 1e-6);
                EXPECT_GE(sensors[i].sign * p.y, r + 5 - 1e-6);
                EXPECT_LE(sensors[i].sign * p.y, r + 10 + 1e-6);
            }
        EXPECT_TRUE(circle[i]->hasActions()); // the idle bob
    }
    // A single physics joint is expected. The chain's joint discs are plain nodes without bodies
    // and add none.
    ASSERT_EQ(scene->physicsWorld().joints().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SKPhysicsJointPin>(scene->physicsWorld().joints().front()));

    // The first board: a whole screen wide, level, between the two sensors (its thickness included).
    ASSERT_EQ(scene->boardNodeArray().size(), 2u);
    const auto& first = *scene->boardNodeArray().front();
    EXPECT_EQ(first.zRotation(), 0);
    EXPECT_EQ(first.zPosition(), 1);
    EXPECT_DOUBLE_EQ(first.size().width, scene->size().width);
    EXPECT_DOUBLE_EQ(first.size().height, scene->boardThickness());
    EXPECT_EQ(first.physicsBody()->categoryBitMask(), 1u);
    // 6 is 2 | 4, the categories of the two sensors. The sensors in turn test for category 1, the
    // board.
    EXPECT_EQ(first.physicsBody()->contactTestBitMask(), 6u);
    // The board's half thickness plus its offset from the circle must end at least 10 points short
    // of the sensors, which begin at r + 5. With r = 40 and a thickness of 20, the offset must
    // stay below 25.
    EXPECT_LT(std::abs(first.position().y - circle[0]->position().y) + scene->boardThickness() / 2 + 10,
              r + 5);
    EXPECT_EQ(scene->boardNodeArray()[1]->zPosition(), 1); // its joint disc
    // The start position is where the next board will begin, here the right end of the screen-wide
    // first board.
    EXPECT_DOUBLE_EQ(scene->startPosition().x, scene->size().width);

    // Nothing scrolls before the first tap.
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(scene->bgLayerNode()->position().x, 0);
    EXPECT_FALSE(scene->isGameStart());
}

TEST_F(DovodeDoveSceneTest, DeviceConstantsAndTheBandFollowTheDevice) {
    const struct {
        const char* device;
        double gravity, impulse, speed;
    } devices[] = {{"iphone6plus", 6, 45, 140}, {"ipad", 8, 60, 180}, {"iphone4", 6, 45, 140}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.device);
        const auto profile = DeviceProfile::named(d.device);
        ASSERT_TRUE(profile);
        DeviceProfile::setCurrent(*profile);
        UIDeviceHardware::resetForTesting(); // read again from the new profile
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        // This scene is built but not presented, so its constants and first board must already be
        // in place after initWithSize.
        auto other = std::make_shared<DovodeDoveScene>();
        ASSERT_TRUE(other->initWithSize(screen, 18));
        EXPECT_EQ(other->gravity(), d.gravity);
        EXPECT_EQ(other->impulseStength(), d.impulse);
        EXPECT_EQ(other->bgMoveSpeed(), d.speed);
        EXPECT_EQ(other->physicsWorld().gravity().dy, -d.gravity);
        // The layout puts the first board inside the band, where the slope rule keeps the chain.
        EXPECT_GT(other->startPosition().y, other->minYCoordinate());
        EXPECT_LT(other->startPosition().y, other->maxYCoordinate());
        // The seeded player relies on this: its limit is radius + 5 - thickness, which would
        // shrink towards zero or below with thicker boards.
        EXPECT_GT(other->circleRadius(), other->boardThickness());
    }
}

// Takes the scene off the view and shows it again, then compares counts from before and after.
// Setting up a second time on presentation would add another circle, chain or joint.
TEST_F(DovodeDoveSceneTest, ShownAgainItKeepsOneCircleAndOneChain) {
    const auto children = scene->children().size();
    const auto nodes = scene->boardNodeArray().size();
    view->presentScene(nullptr);
    view->presentScene(scene);
    RunLoop::main().runFor(kFrame);
    EXPECT_EQ(scene->children().size(), children);
    EXPECT_EQ(scene->boardNodeArray().size(), nodes);
    EXPECT_EQ(scene->physicsWorld().joints().size(), 1u);
}

TEST_F(DovodeDoveSceneTest, AnyOtherModeIsTheDarkVariant) {
    // Mode 18 gives mode type 0 and the other modes tried give 1, while type() keeps the number
    // passed in: mode 7 has type 7 and mode type 1.
    const struct {
        std::int64_t mode;
        std::int64_t modeType;
    } cases[] = {{18, 0}, {0, 1}, {7, 1}, {36, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto other = std::make_shared<DovodeDoveScene>();
        ASSERT_TRUE(other->initWithSize(CGSizeMake(kWidth, kHeight), c.mode));
        EXPECT_EQ(other->modeType(), c.modeType);
        EXPECT_EQ(other->type(), c.mode);
        view->presentScene(other);
        RunLoop::main().runFor(kFrame);
        // The dark variant's layer fades out and in before the first tap.
        EXPECT_EQ(other->bgLayerNode()->hasActions(), c.modeType == 1);
    }
}

TEST_F(DovodeDoveSceneTest, TheFirstJumpIsHalfAndATapWhileFallingStopsTheFallFirst) {
    tap();
    EXPECT_TRUE(scene->isGameStart());
    EXPECT_EQ(scene->tapTimes(), 1);
    ASSERT_TRUE(scene->scoreLabel());
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(scene->scoreLabel()->zPosition(), 3);
    EXPECT_FALSE(scene->logoNode());
    EXPECT_FALSE(scene->tipNode());
    EXPECT_FALSE(scene->circleNode()[0]->actionForKey("initAction"));
    // With gravity 6 and impulse 45 a whole jump is 270 points per second, so the first tap should
    // give 135.
    EXPECT_NEAR(circleVelocity(), jump() / 2, 1e-3 * jump());
    for (const auto& circle : scene->circleNode())
        EXPECT_TRUE(circle->physicsBody()->isDynamic());

    // The cases build on each other. Gravity takes about 900 points per second each second, so 12
    // frames turn 135 into about -45. The jump then sets 270. One frame later that is about 255,
    // still rising, and the next jump adds to it for about 525.
    const struct {
        const char* name;
        int framesBefore;
        bool falling;
    } cases[] = {{"while falling", 12, true}, {"while rising", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunLoop::main().runFor(c.framesBefore * kFrame);
        const double before = circleVelocity();
        ASSERT_EQ(before < 0, c.falling) << before;
        const auto taps = scene->tapTimes();
        // Calls the jump directly instead of sending a touch; it must still count as a tap and
        // raise the score.
        scene->jumpCircle(scene->gravity());
        EXPECT_EQ(scene->tapTimes(), taps + 1);
        EXPECT_NEAR(circleVelocity(), (c.falling ? 0 : before) + jump(), 1e-3 * jump());
        EXPECT_NEAR(scene->circleNode()[1]->physicsBody()->velocity().dy, circleVelocity(), 1e-3 * jump());
    }
    EXPECT_EQ(scene->scoreLabel()->text(), "3");
    RunLoop::main().runFor(kFrame); // the sound action runs with the scene's actions
    EXPECT_EQ(played("dovodeDove-jump.wav"), 3);
}

// At tap count 1 the result must ignore the band, the last direction and chance. The heights
// include the band's own edges, and the 50 repeats would expose a random draw. The stored last
// direction must stay as it was.
TEST_F(DovodeDoveSceneTest, EveryBoardDrawnAtTapCountOneFallsAtThirtyDegrees) {
    scene->setTapTimes(1);
    for (std::int64_t last : {DovodeDoveScene::kFalling, DovodeDoveScene::kLevel, DovodeDoveScene::kRising}) {
        scene->setLastDirect(last);
        for (double y : {0.0, scene->minYCoordinate(), scene->maxYCoordinate(), 2000.0}) {
            scene->setStartPosition(CGPointMake(0, y));
            for (int i = 0; i < 50; ++i)
                ASSERT_DOUBLE_EQ(scene->boardAngle(), -kPi / 6);
            EXPECT_EQ(scene->lastDirect(), last);
        }
    }
}

TEST_F(DovodeDoveSceneTest, TenThousandSeededBoardsKeepTheSlopeRules) {
    // The chain as drawn, with the tap count walking through every band of the tables (1 excepted).
    const double allowed[] = {0, kPi / 3, kPi / 4, kPi / 5, kPi / 6};
    const double top = scene->maxYCoordinate(), bottom = scene->minYCoordinate();
    std::map<double, int> seen;
    double previous = 1; // not level
    for (int i = 0; i < 10000; ++i) {
        // Each count lasts 50 boards and the counts run from 0 to 89, so a full walk takes 4500
        // boards. The 10000 boards cover two walks and the first 20 counts of a third. Count 1 is
        // replaced because its forced fall ignores the bottom of the band.
        std::int64_t taps = (i / 50) % 90;
        if (taps == 1) taps = 2;
        scene->setTapTimes(taps);
        const CGPoint start = scene->startPosition();
        const double length = scene->boardLength();
        const double angle = scene->boardAngle();
        SCOPED_TRACE(testing::Message() << "board " << i << " at " << start.y << " taps " << taps);
        ASSERT_TRUE(std::any_of(std::begin(allowed), std::end(allowed),
                                [&](double a) { return std::abs(std::abs(angle) - a) < 1e-12; }));
        ASSERT_FALSE(angle == 0 && previous == 0) << "two level boards in a row";
        // The rule looks at where a board starts, not where it ends. A board starting just below
        // the top may still rise past it, and the next one then may not rise.
        if (angle > 0) {
            ASSERT_LT(start.y, top) << "a rise at or above the top";
        } else if (angle < 0) {
            ASSERT_GT(start.y, bottom) << "a fall at or below the bottom";
        }
        // The bounds are 200/1024 and 220/1024 of the screen height, with the upper one excluded.
        ASSERT_GE(length, UIScreen::mainScreen().bounds().size.height * 0.1953125);
        ASSERT_LT(length, UIScreen::mainScreen().bounds().size.height * 0.21484375);
        // Rounding to six decimals gives equal slopes one key despite floating-point noise. The
        // sign stays, so 0.523599 and -0.523599 count as two slopes.
        ++seen[std::round(angle * 1e6) / 1e6];
        previous = angle;
        // The next board starts where this one ends, so the test follows a real chain of heights
        // without scrolling or adding nodes.
        scene->setStartPosition(DovodeDoveScene::boardEndPositionWithStartPosition(start, angle, length));
    }
    // Every slope and both directions turn up.
    EXPECT_EQ(seen.size(), 9u);
}

TEST_F(DovodeDoveSceneTest, DirectionAndSlopeWeights) {
    // The accumulated weights of the eight choices.
    const struct {
        const char* name;
        const Probability& choice;
        std::vector<double> weights;
    } tables[] = {
        {"direction, taps to 20", scene->probForDirectOne(), {0.3, 0.5, 0.2}},
        {"direction, taps 21 to 40", scene->probForDirectTwo(), {0.3, 0.4, 0.3}},
        {"direction, taps above 40", scene->probForDirectThree(), {0.4, 0.2, 0.4}},
        {"replacement direction", scene->probForTheSameDirect(), {0.5, 0, 0.5}},
        {"slope, taps to 19", scene->probForLevelOne(), {0.3, 0, 0.2, 0.5}},
        {"slope, taps 20 to 39", scene->probForLevelTwo(), {0.3, 0, 0.3, 0.4}},
        {"slope, taps 40 to 59", scene->probForLevelThree(), {0.2, 0.1, 0.4, 0.3}},
        {"slope, taps 60 and more", scene->probForLevelFour(), {0.2, 0.2, 0.4, 0.2}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.choice.accuProb().size(), t.weights.size());
        double sum = 0;
        // The stored values are running sums: 0.3, 0.5, 0.2 become 0.3, 0.8, 1.0. A zero weight
        // repeats the sum before it, so 0.5, 0, 0.5 become 0.5, 0.5, 1.0 and the middle choice has
        // no share.
        for (std::size_t i = 0; i < t.weights.size(); ++i) {
            sum += t.weights[i];
            EXPECT_NEAR(t.choice.accuProb()[i], sum, 1e-6);
        }
    }

    // The draws by tap count, at the edges of the bands: direction shares, then divisor shares.
    constexpr int kDraws = 20000;
    // The two kinds of table change at different counts: directions after 20, slopes at 20. So
    // count 20 pairs the first direction table with the second slope table. Divisors of zero
    // weight are left out, as 3 is below count 40.
    const struct {
        std::int64_t taps;
        std::map<std::int64_t, double> directions;
        std::map<std::int64_t, double> divisors;
    } draws[] = {
        {0, {{0, 0.3}, {1, 0.5}, {2, 0.2}}, {{0, 0.3}, {4, 0.2}, {6, 0.5}}},
        {19, {{0, 0.3}, {1, 0.5}, {2, 0.2}}, {{0, 0.3}, {4, 0.2}, {6, 0.5}}},
        {20, {{0, 0.3}, {1, 0.5}, {2, 0.2}}, {{0, 0.3}, {4, 0.3}, {6, 0.4}}},
        {21, {{0, 0.3}, {1, 0.4}, {2, 0.3}}, {{0, 0.3}, {4, 0.3}, {6, 0.4}}},
        {40, {{0, 0.3}, {1, 0.4}, {2, 0.3}}, {{0, 0.2}, {3, 0.1}, {4, 0.4}, {6, 0.3}}},
        {41, {{0, 0.4}, {1, 0.2}, {2, 0.4}}, {{0, 0.2}, {3, 0.1}, {4, 0.4}, {6, 0.3}}},
        {60, {{0, 0.4}, {1, 0.2}, {2, 0.4}}, {{0, 0.2}, {3, 0.2}, {4, 0.4}, {6, 0.2}}},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(testing::Message() << "taps " << d.taps);
        scene->setTapTimes(d.taps);
        std::map<std::int64_t, int> directions, divisors;
        for (int i = 0; i < kDraws; ++i) {
            ++directions[scene->angleDirect()];
            ++divisors[scene->angle()];
        }
        // Comparing sizes first catches a value that has no place in the table; the loop then
        // finds missing values and wrong shares.
        const auto check = [](const std::map<std::int64_t, int>& counts,
                              const std::map<std::int64_t, double>& shares) {
            EXPECT_EQ(counts.size(), shares.size());
            for (const auto& [value, share] : shares) {
                SCOPED_TRACE(value);
                const auto found = counts.find(value);
                ASSERT_NE(found, counts.end());
                // For a share of 0.5 over 20000 draws the standard deviation is about 0.0035, so
                // 0.015 leaves more than four of them.
                EXPECT_NEAR(double(found->second) / kDraws, share, 0.015);
            }
        };
        check(directions, d.directions);
        check(divisors, d.divisors);
    }
}

// Ends the game by a direct call while the circle is in the air, so stopping is tested without
// waiting for a contact.
TEST_F(DovodeDoveSceneTest, TapsAfterTheEndAreIgnored) {
    tap();
    RunLoop::main().runFor(0.2);
    scene->gameOver();
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->isGameStart());
    for (const auto& circle : scene->circleNode()) {
        EXPECT_FALSE(circle->physicsBody()->isDynamic());
        EXPECT_FALSE(circle->physicsBody()->affectedByGravity());
    }
    // Both positions are taken after the end and before the extra taps, so any later movement is a
    // failure to stop.
    const double layerX = scene->bgLayerNode()->position().x;
    const CGPoint circleAt = scene->circleNode()[0]->position();
    for (int i = 0; i < 3; ++i)
        tap();
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(scene->tapTimes(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(played("dovodeDove-jump.wav"), 1);
    // Scrolling and the circle stop.
    EXPECT_EQ(scene->bgLayerNode()->position().x, layerX);
    EXPECT_NEAR(scene->circleNode()[0]->position().y, circleAt.y, 1e-6);
    // A second contact does not end the game twice.
    scene->gameOver();
    // The second end came 0.1 s after the first. This wait gives a second losing sound time to be
    // recorded before the count, and the next one lets the over scene appear.
    RunLoop::main().runFor(0.15);
    EXPECT_EQ(played("dovodeDove-lose.wav"), 1);
    RunLoop::main().runFor(0.1);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 1);
}

TEST_F(DovodeDoveSceneTest, AnUpdateTwoSecondsAfterTheLastLeavesTheChainWholeUpToTheRightEdge) {
    tap();
    RunLoop::main().runFor(0.5);
    const double before = scene->bgLayerNode()->position().x;
    // One frame two seconds long (the app was away): the chain moves by all of it at once.
    const double lastUpdate = RunLoop::main().now();
    // Moves the clock without running frames, so the next frame sees the whole gap as its elapsed
    // time.
    RunLoop::main().advance(2.0);
    RunLoop::main().runFor(kFrame);
    const double moved = before - scene->bgLayerNode()->position().x;
    // At 140 points per second, two seconds make 280 points. The upper bound adds the frame run
    // after the gap, for about 282.3.
    EXPECT_GE(moved, 2.0 * scene->bgMoveSpeed() - 1e-6);
    EXPECT_LE(moved, (RunLoop::main().now() - lastUpdate) * scene->bgMoveSpeed() + 1e-6);

    // From the left edge to 10 points beyond the right one, board after board without a gap; no board
    // wholly left of the screen stays (a joint disc goes with the board it starts).
    const double left = -scene->bgLayerNode()->position().x;
    const double right = left + scene->size().width;
    EXPECT_GE(scene->startPosition().x, right + 10);
    ASSERT_FALSE(scene->boardNodeArray().empty());
    EXPECT_GE(CGRectGetMaxX(scene->boardNodeArray().front()->frame()), left);
    const auto chain = boards();
    for (const auto& board : chain)
        EXPECT_GE(CGRectGetMaxX(board->frame()), left);
    ASSERT_GE(chain.size(), 2u);
    // The first board left must begin at or before the screen's edge; otherwise clearing old
    // boards would have opened a gap on the left.
    EXPECT_LE(chain.front()->position().x, left);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const auto& a = *chain[i - 1];
        // A board's position is its starting end, so its far end follows from angle and width, and
        // the next board must start exactly there.
        const CGPoint end =
            DovodeDoveScene::boardEndPositionWithStartPosition(a.position(), a.zRotation(), a.size().width);
        EXPECT_NEAR(chain[i]->position().x, end.x, 1e-6);
        EXPECT_NEAR(chain[i]->position().y, end.y, 1e-6);
    }
}

// Plays whole games with real touches, varying the sound switch and the stored best. Each case
// checks the game, its stored score, the over scene and the replay.
TEST_F(DovodeDoveSceneTest, ASeededPlayerKeepsTheCircleOnTheBoardsForThirtyTapsThroughTheRegistry) {
    const struct {
        bool sound;
        std::int64_t storedBest;
    } cases[] = {{true, 4}, {false, 4}, {true, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sound ? "sound on" : "sound off") << ", best " << c.storedBest);
        GameSetSharedObject::instance()->setSoundEnabled(c.sound);
        defaults().setInteger("DovodeDove_score", c.storedBest);
        view->presentScene(nullptr);
        start();
        // Cleared after the new game is shown, so the counts below belong to this case alone.
        sink->played.clear();

        // A new player with the same seed for each case. It taps 30 times at most, so the game
        // ends by the circle falling once the taps are spent.
        dovodedove::Player player(7, 30);
        int frames = 0;
        while (!scene->isGameOver()) {
            // The player is asked before the frame runs, so its tap acts on the state it has just
            // judged.
            if (player.wantsTap(*scene)) tap();
            RunLoop::main().runFor(kFrame);
            // A limit of 3600 frames, one minute of game time, stops the loop if the circle does
            // not fall.
            ASSERT_LT(++frames, 60 * 60) << "the game never ended";
            if (scene->tapTimes() < 30) {
                ASSERT_FALSE(scene->isGameOver()) << "fell off at " << scene->tapTimes();
            }
        }
        EXPECT_EQ(scene->tapTimes(), 30);
        EXPECT_EQ(scene->scoreLabel()->text(), "30");
        // A best of 4 gives way to 30, while 100 stays.
        EXPECT_EQ(defaults().integerForKey("DovodeDove_score"), std::max<std::int64_t>(30, c.storedBest));
        // The chain scrolled a long way, and boards left behind went.
        EXPECT_LT(scene->bgLayerNode()->position().x, -1000);
        // A board comes with a joint disc, so the array would keep growing if what has scrolled
        // away were not removed.
        EXPECT_LT(scene->boardNodeArray().size(), 30u);

        RunLoop::main().runFor(0.15);
        // The over scene is due between 0.15 and 0.25 s after the end: not yet here, but shown
        // after the next wait.
        EXPECT_FALSE(overScene());
        RunLoop::main().runFor(0.1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 30);
        EXPECT_EQ(over->type(), 18);
        EXPECT_EQ(over->scoreLabel()->text(), "30");
        EXPECT_EQ(over->bestLabel()->text(),
                  "Best " + std::to_string(std::max<std::int64_t>(30, c.storedBest)));
        EXPECT_FALSE(over->bestLabel()->hasActions()); // the game stored it first
        // Both sounds play whatever the switch says.
        EXPECT_EQ(played("dovodeDove-jump.wav"), 30);
        EXPECT_EQ(played("dovodeDove-lose.wav"), 1);

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<DovodeDoveScene>(view->scene());
        ASSERT_TRUE(again);
        // The old game is still held by the fixture, so a new scene cannot share its address and
        // the comparison is sound.
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->tapTimes(), 0);
        EXPECT_FALSE(again->isGameStart());
    }
}

} // namespace dovodedovescenetest
