// The ring game on the manual clock, built through the scene registry: the level table's speeds and its
// blocks, the start-angle synchronisation, the rings' bodies, the contact rules, touches under an alert, and
// whole games played by the seeded scripted player to level 12, into a ring, the over scene and replay.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "ZaruVerePlayer.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSectorNode.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/ZaruVere/ZaruVereConfig.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"

namespace zaruverescenetest {

using namespace gamesettest;

namespace {

// The tests check the ring game at three depths. Some read the level table as plain data, some
// place rings or feed contacts to the scene by hand, and some play through real touches with the
// scripted player. They share one scene made by start(), which each call replaces, and a run loop
// that moves time on only when a test asks. While a game runs, score() is the level, starting at
// 1, and the label shows one less; after a miss score() drops to the label's number.
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
constexpr double kFrame = 1.0 / 60;

// A level's ring speeds in degrees a second, positive clockwise, ring 0 first.
struct LevelSpeeds {
    std::int64_t level;
    // The length is also the number of rings expected. The scene turns in radians with
    // counterclockwise positive, so the tests compare with the negated value: 120 here is about
    // -2.094 radians a second there.
    std::vector<double> speeds;
};

class ZaruVereSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    void start() {
        // The view lets go of the previous scene before the next is built, so a test can call
        // start() several times, as the loops below do.
        view->presentScene(nullptr);
        scene =
            std::dynamic_pointer_cast<ZaruVereScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeZaruVere));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
    }

    // Straight on to the next level, as a hit would, without the flight.
    void skipLevel() {
        // A flight would have taken the old ball away on its hit. nextLevel() supplies the ball
        // for the following level, so the old one must be gone first.
        scene->ball()->removeFromParent();
        scene->nextLevel();
    }
    void skipToLevel(std::int64_t level) {
        // This only climbs: a level at or below the current one changes nothing, so callers list
        // their levels in rising order.
        while (scene->score() < level)
            skipLevel();
    }

    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight - 40));
        // The touch uses up one frame of its own. Loops around the scripted player therefore call
        // either touch() or a one-frame run, not both, because the player measures ring speeds
        // over exactly one frame between calls.
        RunLoop::main().runFor(kFrame);
    }

    // Frames until the scripted player fires through every gap; then the flight.
    ::testing::AssertionResult hitTheTarget(std::uint32_t seed) {
        // With the current level as its target level, the player still looks for a gap here; it
        // aims at a ring only on levels above the target.
        zaruvereplayer::Player player(seed, scene->score());
        const auto level = scene->score();
        for (int frame = 0; frame < 1200; ++frame) {
            if (player.wantsToFire(*scene)) {
                touch();
                // The flight lasts 0.3 s, so 0.4 s covers the hit and the change of level.
                RunLoop::main().runFor(0.4);
                if (scene->score() != level + 1 || scene->hitMiss())
                    return ::testing::AssertionFailure() << "the shot did not score";
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "no clear shot in 20 s";
    }

    std::shared_ptr<SKPhysicsContact> contact(const std::shared_ptr<SKNode>& a,
                                              const std::shared_ptr<SKNode>& b) {
        // The bodies keep the order of the arguments, so a test can swap them and show that the
        // contact handlers accept either order. Point and impulse are zero because these tests are
        // about which bodies meet.
        return std::make_shared<SKPhysicsContact>(a->physicsBody(), b->physicsBody(), CGPointZero, CGVector{},
                                                  0);
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // The direction from the rings' centre to the ball.
    double ballDirection() const {
        const CGPoint c = scene->circleCentre();
        const CGPoint b = scene->ball()->position();
        // An angle in the same sense as a ring's rotation. A ring turned to this direction less
        // some angle has that angle of its own arc facing the ball.
        return std::atan2(b.y - c.y, b.x - c.x);
    }

    std::shared_ptr<ZaruVereScene> scene;
};

} // namespace

TEST_F(ZaruVereSceneTest, TheLevelTableGivesEachLevelItsRingsAndSpeeds) {
    // Speeds change by a fixed amount per level inside an entry. In the first it is 13.5 degrees a
    // second, so level 5 gives 120 + 4 * 13.5 = 174. The third ring at levels 16 and 20 has a
    // negative speed and turns the other way, growing from -89.5 to -91.5 in steps of 0.5.
    const LevelSpeeds rows[] = {{1, {120}},
                                {2, {133.5}},
                                {3, {147}},
                                {4, {160.5}},
                                {5, {174}},
                                {6, {180, 120}},
                                {7, {180, 123.6}},
                                {16, {220, 180, -89.5}},
                                {20, {228, 188, -91.5}},
                                {36, {180, 120, 90, 60}},
                                {60, {272, -170, -136, -102}}};
    const Value& policy = ZaruVereConfig::data();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        const auto rings = ZaruVereScene::ringSettingsForLevel(policy, row.level);
        ASSERT_TRUE(rings);
        ASSERT_EQ(rings->size(), row.speeds.size());
        for (std::size_t i = 0; i < rings->size(); ++i)
            EXPECT_NEAR((*rings)[i].speed, -row.speeds[i] * kDegree, 1e-5) << "ring " << i;
    }
    // The table ends at level 60, and past it the lookup returns nothing. Keeping level 60's
    // speeds from there on is the scene's work, which the next test checks.
    EXPECT_FALSE(ZaruVereScene::ringSettingsForLevel(policy, 61));
    // Start angles change sign like the speeds, so half a turn in the table comes out as -kPi.
    EXPECT_NEAR(ZaruVereScene::ringSettingsForLevel(policy, 6)->at(1).startAngle, -kPi, 1e-12);
    EXPECT_DOUBLE_EQ(policy["ball_shoot_duration"].asDouble(), 0.3);
    EXPECT_EQ(policy["circle"].array().size(), 12u);
    const Value& firstEntry = policy["circle"].array().front();
    // The parsed data keeps whole and real numbers apart, so a speed list can hold integers beside
    // an acceleration list of reals.
    EXPECT_TRUE(firstEntry["acceleration"].array().front().isReal());
    EXPECT_TRUE(firstEntry["speed"].array().front().isInteger());

    // An entry whose lists disagree, or with more rings than arcs, is skipped; later entries are not read.
    const Value broken(ValueDictionary{
        {"circle_angle", Value(ValueArray{270, 180})},
        {"circle", Value(ValueArray{Value(ValueDictionary{{"level", 5},
                                                          {"speed", Value(ValueArray{120, 60})},
                                                          {"acceleration", Value(ValueArray{1})},
                                                          {"start_angle", Value(ValueArray{0, 0})}}),
                                    Value(ValueDictionary{{"level", 10},
                                                          {"speed", Value(ValueArray{1, 2, 3})},
                                                          {"acceleration", Value(ValueArray{0, 0, 0})},
                                                          {"start_angle", Value(ValueArray{0, 0, 0})}}),
                                    Value(ValueDictionary{{"level", 15},
                                                          {"speed", Value(ValueArray{90})},
                                                          {"acceleration", Value(ValueArray{0})},
                                                          {"start_angle", Value(ValueArray{0})}})})}});
    // An entry's "level" is the last level it covers. Level 3 falls to the entry ending at 5,
    // where two speeds meet one acceleration, and level 8 to the one ending at 10, with three
    // rings for two arcs. Level 12 belongs to the intact entry ending at 15.
    EXPECT_FALSE(ZaruVereScene::ringSettingsForLevel(broken, 3));
    EXPECT_FALSE(ZaruVereScene::ringSettingsForLevel(broken, 8));
    EXPECT_TRUE(ZaruVereScene::ringSettingsForLevel(broken, 12));
}

TEST_F(ZaruVereSceneTest, RingsTurnAtTheirLevelsSpeedsAndKeepLevelSixtysPastTheTable) {
    start();
    // Measured over half a second of frames.
    const LevelSpeeds rows[] = {{1, {120}},
                                {2, {133.5}},
                                {3, {147}},
                                {4, {160.5}},
                                {5, {174}},
                                {7, {180, 123.6}},
                                {61, {272, -170, -136, -102}},
                                {75, {272, -170, -136, -102}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        // The scene is carried on from row to row, so the levels have to be listed in rising
        // order.
        skipToLevel(row.level);
        // Level 1's rings start at once; at 61 they are still on level 56's synchronisation for a while.
        RunLoop::main().runFor(row.level > 60 ? 3.0 : kFrame);
        ASSERT_EQ(scene->circles().size(), row.speeds.size());
        std::vector<double> before;
        // The speed is the plain difference of two rotations over time. That works because the
        // rotation isn't wrapped; a jump of a full turn between the readings would spoil the
        // result.
        for (const auto& ring : scene->circles())
            before.push_back(ring->zRotation());
        RunLoop::main().runFor(0.5);
        for (std::size_t i = 0; i < row.speeds.size(); ++i)
            EXPECT_NEAR((scene->circles()[i]->zRotation() - before[i]) / 0.5, -row.speeds[i] * kDegree, 1e-4)
                << "ring " << i;
    }
    // The last row stands at level 75, and the label counts the 74 levels passed.
    EXPECT_EQ(scene->scoreLabel()->text(), "74");
}

TEST_F(ZaruVereSceneTest, LevelSixBringsBothRingsToMinus180TogetherAndRingsFollowTheirCount) {
    start();
    ASSERT_EQ(scene->circles().size(), 1u);
    EXPECT_NEAR(scene->circles()[0]->zRotation(), 0, 1e-9);
    skipToLevel(5);
    // At 174 degrees a second this turns the ring by about 134 degrees, so level 6 begins with it
    // well away from its start angle and the synchronisation has real work to do.
    RunLoop::main().runFor(0.77);
    const auto first = scene->circles()[0];
    skipLevel();
    ASSERT_EQ(scene->circles().size(), 2u);
    // Ring 0 is the same node as before: a new level adds the missing ring and keeps the one
    // already turning.
    EXPECT_EQ(scene->circles()[0], first);
    const double w0 = -180 * kDegree, w1 = -120 * kDegree;
    // Seconds since each ring last read −180°; both are on one clock until they meet there.
    auto since = [&](std::size_t i, double w) {
        // remainder() gives the signed distance from -180 degrees within half a turn, and dividing
        // by the speed makes it a time. Ring 0 at -150 degrees is 30 degrees short, or 1/6 s at
        // 180 a second. Ring 1 must then be 20 degrees short, at -160, which is also 1/6 s at 120
        // a second.
        return std::remainder(double(scene->circles()[i]->zRotation()) + kPi, 2 * kPi) / w;
    };
    bool met = false;
    // 180 frames are 3 s, the time ring 1 needs for a full turn at 120 degrees a second, so the
    // meeting has to come within the loop.
    for (int frame = 0; frame < 180 && !met; ++frame) {
        RunLoop::main().runFor(kFrame);
        EXPECT_NEAR(since(0, w0), since(1, w1), 1e-6) << "frame " << frame;
        // Frames rarely fall exactly on the meeting, so less than one frame's time before or after
        // it counts.
        met = std::fabs(since(1, w1)) < kFrame;
    }
    EXPECT_TRUE(met);
    // From then on, clockwise at 180 and 120 degrees a second.
    const double a0 = scene->circles()[0]->zRotation(), a1 = scene->circles()[1]->zRotation();
    RunLoop::main().runFor(0.5);
    EXPECT_NEAR(scene->circles()[0]->zRotation() - a0, w0 / 2, 1e-6);
    EXPECT_NEAR(scene->circles()[1]->zRotation() - a1, w1 / 2, 1e-6);

    // Three rings from 11, four from 36; each new ring outside the last, in its colour and arc.
    for (auto [level, count] : {std::pair{11, 3}, std::pair{36, 4}}) {
        skipToLevel(level);
        ASSERT_EQ(scene->circles().size(), std::size_t(count));
    }
    const auto arcs = ZaruVereConfig::data()["circle_angle"].array();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& ring = scene->circles()[i];
        const CGFloat inner = scene->innerRadius(i);
        // The whole path is compared, so a wrong inner radius, thickness or arc would each fail
        // here.
        EXPECT_EQ(ring->path(), TavikSectorNode::pathWithInnerRadius(inner, inner + scene->ringThickness(),
                                                                     CGFloat(arcs[i].asDouble() * kDegree)));
        EXPECT_EQ(ring->position(), scene->circleCentre());
        EXPECT_EQ(ring->fillColor(), scene->circleColors()[i]);
        EXPECT_EQ(ring->name(), "CIRCLE");
        EXPECT_EQ(ring->physicsBody()->categoryBitMask(), ZaruVereScene::kRingCategory);
        // An empty collision mask means the rings push nothing aside; meeting the ball is only
        // reported as a contact.
        EXPECT_EQ(ring->physicsBody()->collisionBitMask(), 0u);
    }
}

// Points of each ring's band inside its arc belong to its body; points of its gap, or between rings, do not.
TEST_F(ZaruVereSceneTest, ARingsBodyCoversItsSectorAndLeavesItsGapOpen) {
    start();
    skipToLevel(36);
    RunLoop::main().runFor(kFrame);
    for (const auto& ring : scene->circles())
        ring->removeAllActions();
    RunLoop::main().runFor(kFrame);
    const auto arcs = ZaruVereConfig::data()["circle_angle"].array();
    const CGPoint c = scene->circleCentre();
    for (std::size_t i = 0; i < scene->circles().size(); ++i) {
        const auto& ring = scene->circles()[i];
        const double arc = arcs[i].asDouble() * kDegree;
        const double inner = scene->innerRadius(i), outer = inner + scene->ringThickness();
        const double turn = ring->zRotation();
        // Takes a point in the ring's own polar terms, radius and angle from the start of its arc,
        // and adds the ring's rotation to get the scene point.
        auto bodyAt = [&](double radius, double angle) {
            const CGPoint p =
                CGPointMake(c.x + radius * std::cos(turn + angle), c.y + radius * std::sin(turn + angle));
            return scene->physicsWorld().bodyAtPoint(p);
        };
        for (double radius : {inner + 1, (inner + outer) / 2, outer - 1}) {
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                // The samples run from one degree inside the arc's start to one degree inside its
                // end. For an arc of 270 degrees they are 1, 68, 135, 202 and 269.
                const double angle = 1 * kDegree + f * (arc - 2 * kDegree);
                EXPECT_EQ(bodyAt(radius, angle), ring->physicsBody())
                    << "ring " << i << " r " << radius << " at " << angle;
            }
            for (double f : {0.0, 0.5, 1.0}) {
                // The same one-degree allowance on the open side: with an arc of 270 degrees the
                // samples are 271, 315 and 359.
                const double angle = arc + 1 * kDegree + f * (2 * kPi - arc - 2 * kDegree);
                EXPECT_NE(bodyAt(radius, angle), ring->physicsBody()) << "ring " << i << " gap at " << angle;
            }
        }
        // Two points beyond either edge of the band, at the middle of the arc, the body must have
        // ended, so the space between rings stays open.
        EXPECT_NE(bodyAt(outer + 2, arc / 2), ring->physicsBody());
        EXPECT_NE(bodyAt(inner - 2, arc / 2), ring->physicsBody());
    }
}

// With every other ring's gap on the path, a shot at any part of one ring's solid arc touches it and the
// game ends when they part.
TEST_F(ZaruVereSceneTest, AShotIntoTheSolidPartOfEachRingAlwaysTouchesIt) {
    const auto arcs = ZaruVereConfig::data()["circle_angle"].array();
    for (std::size_t i = 0; i < 4; ++i) {
        const double arc = arcs[i].asDouble() * kDegree;
        for (double f : {0.0, 0.2, 0.5, 0.8, 1.0}) {
            SCOPED_TRACE(testing::Message() << "ring " << i << " at " << f << " of its arc");
            // A shot uses up the game, so each of the 20 combinations of ring and place on its arc
            // begins with a new scene.
            start();
            skipToLevel(36);
            const double direction = ballDirection();
            for (std::size_t j = 0; j < 4; ++j) {
                const auto& ring = scene->circles()[j];
                // The level's turning has to stop first, or it would carry the ring away from the
                // angle set below.
                ring->removeAllActions();
                const double arcJ = arcs[j].asDouble() * kDegree;
                // The path at `f` of ring i's arc (its very ends included); the others' gaps in the middle.
                const double at = j == i ? f * arc : arcJ + (2 * kPi - arcJ) / 2;
                // Turning the ring to the ball's direction less `at` puts that angle of its arc on
                // the path. For a ring that should let the ball through, with an arc of 270
                // degrees, `at` is 315, the middle of its gap.
                ring->setZRotation(CGFloat(direction - at));
            }
            RunLoop::main().runFor(kFrame);
            touch();
            bool touched = false;
            // 30 frames are 0.5 s, longer than the 0.3 s flight, and the loop leaves early once a
            // touch is seen.
            for (int frame = 0; frame < 30 && !touched; ++frame) {
                touched = scene->hitMiss();
                RunLoop::main().runFor(kFrame);
            }
            EXPECT_TRUE(touched);
            RunLoop::main().runFor(0.5);
            EXPECT_TRUE(scene->inMiss());
            // The ball reached no target, so the count doesn't rise above the level it started
            // from.
            EXPECT_EQ(scene->score(), 36);
        }
    }
}

TEST_F(ZaruVereSceneTest, AGrazeThenTheTargetScoresNothingAndTheGameEndsWhenTheyPart) {
    start();
    auto ball = scene->ball();
    const auto& ring = scene->circles()[0];
    scene->didBeginContact(contact(ball, ring));
    // Touching a ring only marks the shot as missed. The game itself ends later, when ball and
    // ring part.
    EXPECT_TRUE(scene->hitMiss());
    EXPECT_FALSE(scene->inMiss());
    // The target comes first in this pair, the opposite of the pair above. With the shot already
    // marked, reaching the target leaves level, label and ball as they were.
    scene->didBeginContact(contact(scene->target(), ball));
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->ball(), ball);
    EXPECT_TRUE(ball->parent());
    scene->didEndContact(contact(ring, ball));
    EXPECT_TRUE(scene->inMiss());
    EXPECT_FALSE(ball->parent());
    // A second parting changes nothing; the shake runs, then the over scene with 0.
    scene->didEndContact(contact(ball, ring));
    RunLoop::main().runFor(0.5);
    // Half a second in, the shake is still moving the world node away from its resting place, and
    // the over scene hasn't come yet.
    EXPECT_NE(scene->worldNode()->position(), CGPointZero);
    EXPECT_EQ(view->scene(), scene);
    RunLoop::main().runFor(0.7);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 0);
    // The level was 1 during play. Once the game has ended, score() holds the levels passed, here
    // none.
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(defaults().integerForKey("ZaruVere_score"), 0);
}

TEST_F(ZaruVereSceneTest, TheLabelShowsZeroThenOneAndStrugglesAndTheTargetBounces) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    start();
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->scoreLabel()->fontName(), "Geometos Rounded");
    EXPECT_EQ(scene->ball()->name(), "BALL");
    EXPECT_EQ(scene->target()->name(), "TARGET");
    EXPECT_EQ(scene->backgroundColor(), *scene->bgInfo()->color());
    // The scene gets a second to come to rest, so that `home` is the target's settled place and
    // not a point of some opening movement.
    RunLoop::main().runFor(1);
    const CGPoint home = scene->target()->position();
    const auto firstBall = scene->ball();
    const CGPoint ballHome = firstBall->position();
    // Only what the coming shot plays should be left in the list that is compared below.
    sink->played.clear();
    ASSERT_TRUE(hitTheTarget(3));
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(sink->played, std::vector<std::string>{"hit.wav"});
    EXPECT_FALSE(firstBall->parent());
    ASSERT_NE(scene->ball(), firstBall);
    EXPECT_EQ(scene->ball()->position(), ballHome);
    EXPECT_TRUE(scene->ball()->parent());

    // Struggle and bounce caught in the act: the next hit, a frame after it lands.
    zaruvereplayer::Player player(4, 2);
    for (int frame = 0; frame < 1200 && !player.wantsToFire(*scene); ++frame)
        RunLoop::main().runFor(kFrame);
    touch();
    bool seen = false;
    for (int frame = 0; frame < 30 && !seen; ++frame) {
        RunLoop::main().runFor(kFrame);
        // The hit is caught on the very frame the level becomes 3, because the label's struggle is
        // brief and its scale would be back at 1 if looked at later.
        if (scene->score() != 3) continue;
        seen = true;
        EXPECT_EQ(scene->scoreLabel()->text(), "2");
        EXPECT_LT(scene->scoreLabel()->xScale(), 1.0);
    }
    EXPECT_TRUE(seen);
    // The bounce starts with the next frame: up first, and above its place for most of a tenth of a second.
    double highest = home.y;
    for (int frame = 0; frame < 6; ++frame) {
        RunLoop::main().runFor(kFrame);
        highest = std::max(highest, double(scene->target()->position().y));
    }
    EXPECT_GT(highest, home.y + 1);
    RunLoop::main().runFor(1);
    EXPECT_DOUBLE_EQ(scene->scoreLabel()->xScale(), 1.0);
    EXPECT_NEAR(scene->target()->position().y, home.y, 1e-6);
}

TEST_F(ZaruVereSceneTest, ATouchUnderAnAlertDoesNothing) {
    start();
    auto record = std::make_shared<UIInfo>();
    record->setImageRect(CGRectMake(40, 200, kWidth - 80, 200));
    record->setColor(UIColor(0.2, 0.24, 0.3, 1));
    auto alert = TavikAlertNode::alertWithBGInfo(record, scene, nullptr);
    ASSERT_TRUE(alert);
    scene->addTopTarget(alert);
    ASSERT_TRUE(scene->alertNode());
    const CGPoint ball = scene->ball()->position(), launcher = scene->launcher()->position();
    // An empty touch goes straight to the scene and a real one through the window, so both ways in
    // are tried while the alert is up.
    scene->touchesBegan({});
    touch();
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(scene->ball()->position(), ball);
    EXPECT_EQ(scene->launcher()->position(), launcher);
    EXPECT_FALSE(scene->ball()->hasActions());
    // Without it the same touch fires, and the launcher kicks back and springs home.
    alert->removeFromParent();
    scene->removeTopTarget(alert);
    ASSERT_FALSE(scene->alertNode());
    touch();
    EXPECT_LT(scene->launcher()->position().y, launcher.y);
    RunLoop::main().runFor(0.7);
    EXPECT_NEAR(scene->launcher()->position().y, launcher.y, 1e-6);
}

TEST_F(ZaruVereSceneTest, TheClassWideRecordsReplaceTheBackgroundAndBall) {
    auto bg = std::make_shared<UIInfo>();
    bg->setImageRect(CGRectMake(0, 0, kWidth, kHeight));
    bg->setColor(UIColor(0.5, 0.1, 0.1, 1));
    auto ball = std::make_shared<UIInfo>();
    ball->setImageRect(CGRectMake(190, 590, 34, 34));
    ball->setColor(UIColor::greenColor());
    ZaruVereScene::setBGInfo(bg, nullptr);
    // Two calls with one record each: the null in the second call leaves the background set by the
    // first in place, as the checks after start() show.
    ZaruVereScene::setBGInfo(nullptr, ball);
    start();
    EXPECT_EQ(scene->bgInfo(), bg);
    EXPECT_EQ(scene->ballInfo(), ball);
    EXPECT_EQ(scene->backgroundColor(), *bg->color());
    // The record was given only a colour and a rectangle, so a texture on it means that building
    // the scene drew the ball's picture and stored it there.
    EXPECT_TRUE(ball->texture());
    EXPECT_EQ(scene->ball()->size(), CGSizeMake(34, 34));
    // The records belong to the class and would be used by later scenes too. After the reset, a
    // new scene goes back to a ball record of its own.
    ZaruVereScene::resetForTesting();
    start();
    EXPECT_NE(scene->ballInfo(), ball);
}

// Whole games: the scripted player through every gap to level 12, then into a ring; the sounds with sound on
// and off, the best stored only when beaten, the over scene's score, and replay through the registry.
TEST_F(ZaruVereSceneTest, ScriptedGamesToLevelTwelveThenIntoARingAndReplay) {
    struct Row {
        std::uint32_t seed;
        bool sound;
        std::int64_t storedBest;
    };
    // The stored bests 0 and 5 are beaten by a result of 12, while 20 is not and must survive the
    // game.
    const Row rows[] = {{7, true, 0}, {8, false, 20}, {9, true, 5}};
    auto shared = GameSetSharedObject::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "seed " << row.seed << (row.sound ? " sound on" : " sound off"));
        defaults().setInteger("ZaruVere_score", row.storedBest);
        shared->setSoundEnabled(row.sound);
        start();
        sink->played.clear();
        // The player fires through the gaps on levels 1 to 12 and into a ring on level 13, so
        // twelve hits are followed by the miss.
        zaruvereplayer::Player player(row.seed, 12);
        std::int64_t highest = 0;
        for (int frame = 0; frame < 60 * 120 && !scene->inMiss(); ++frame) {
            if (player.wantsToFire(*scene))
                touch();
            else
                RunLoop::main().runFor(kFrame);
            ASSERT_EQ(scene->scoreLabel()->text(), std::to_string(scene->score() - 1));
            highest = std::max(highest, scene->score() - 1);
            // A thirteenth hit would bring level 14, so passing 13 means that the shot aimed at a
            // ring went through.
            ASSERT_LE(scene->score(), 13) << "a shot meant for a ring scored";
        }
        ASSERT_TRUE(scene->inMiss()) << "level " << scene->score() << ", ball flying "
                                     << scene->ball()->hasActions();
        EXPECT_EQ(highest, 12);
        EXPECT_EQ(scene->circles().size(), 3u);
        // The dead sound comes with the shake, from the next frame.
        RunLoop::main().runFor(0.1);
        // With sound on the list must be exactly twelve hits and then the dead sound; with sound
        // off it must be empty.
        std::vector<std::string> heard(row.sound ? 12 : 0, "hit.wav");
        if (row.sound) heard.push_back("dead.wav");
        EXPECT_EQ(sink->played, heard);

        // Together with the 0.1 s above this makes 1.2 s, enough for the shake to end and the over
        // scene to appear.
        RunLoop::main().runFor(1.1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 12);
        EXPECT_EQ(over->type(), kGameSetGameTypeZaruVere);
        const std::int64_t best = std::max<std::int64_t>(row.storedBest, 12);
        EXPECT_EQ(defaults().integerForKey("ZaruVere_score"), best);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(best));

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<ZaruVereScene>(view->scene());
        ASSERT_TRUE(again);
        // Replay builds another scene and doesn't rewind the finished one, so it starts at level 1
        // with a single ring.
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->score(), 1);
        EXPECT_EQ(again->scoreLabel()->text(), "0");
        EXPECT_EQ(again->circles().size(), 1u);
    }
}

} // namespace zaruverescenetest
