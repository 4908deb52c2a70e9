// The two ring games on the manual clock, built through the scene registry: RodorEreza's swirl under
// falling balls (types 8 and 9) and DizedeVazore's bouncing ring (types 11 to 13). The turning, the tip,
// the ball intervals and speed limit, the ring geometry and gravity, the next colour, the judging, the
// sounds, the refused block counts and whole seeded games to the over scene.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "GameSetTestSupport.h"
#include "RodorErezaPlayer.h"
#include "engine/TavikChordNode.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"
#include "gameset/games/RodorEreza/RodorErezaScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKShapeNode.h"
#include "support/LogCapture.h"

namespace rodorerezascenetest {

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFrame = 1.0 / 60;

// The angle reduced into (−π, π].
double wrapped(double angle) {
    // Callers pass a difference of two rotations, so whole turns drop out: a block at −π and one
    // expected at π differ by −2π, which reduces to 0 and passes a near-zero check.
    return std::remainder(angle, 2 * kPi);
}

class RingGameTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // Clears the view before the registry builds the next scene, so a test that starts several
    // games in a loop never has two shown at once. Null comes back when the registry gives no
    // scene or one of another class, which is why callers assert the result first. One frame has
    // already run on return, so timings measured afterwards begin a frame late.
    template <class Scene> std::shared_ptr<Scene> start(GameSetGameType type) {
        view->presentScene(nullptr);
        auto scene = std::dynamic_pointer_cast<Scene>(BaseMenuScene::getSceneByType(type));
        if (!scene) return nullptr;
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
        return scene;
    }

    // One tap and one frame. On a fresh scene it only takes the tip away; later ones turn the
    // ring. The scripted games rely on it costing exactly one frame, the same as their frames
    // without a tap.
    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, 60));
        RunLoop::main().runFor(kFrame);
    }

    // The ball landing on block `index`, as the physics world reports it.
    static void land(SwirlRingScene& scene, const std::shared_ptr<SKNode>& ball, std::size_t index) {
        // Calls the contact handler directly, with the block as the first body and the ball as the
        // second, so a test picks the block struck wherever the ring stands and however far the
        // ball has fallen. The index must be below the block count, since nothing checks it here.
        scene.didBeginContact(std::make_shared<SKPhysicsContact>(
            scene.blocks()[index]->physicsBody(), ball->physicsBody(), CGPointZero, CGVectorMake(0, 1), 0));
    }

    // Null while any other scene is shown, so it also serves as the end condition of the scripted
    // games.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
};

} // namespace

// ---- RodorEreza

TEST_F(RingGameTest, SwirlHangsFromItsRecordAndTurnsClockwiseAfterTheTipHasGone) {
    for (const auto& [type, n] :
         {std::pair{kGameSetGameTypeRodorEreza, 3}, {kGameSetGameTypeRodorErezaPlus, 4}}) {
        SCOPED_TRACE(n);
        auto scene = start<RodorErezaScene>(type);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->type(), type);
        EXPECT_EQ(scene->blockNum(), n);
        EXPECT_EQ(scene->fontName(), "Khmer UI Bold");
        ASSERT_EQ(scene->blocks().size(), std::size_t(n));
        // The angle between neighbouring blocks: 120° for three blocks, 90° for four. One tap
        // turns the ring by this much.
        const double step = 2 * kPi / n;
        EXPECT_DOUBLE_EQ(scene->anglePerRotation(), step);

        // The top block's outer side lies on the record's top edge, centred, its length the record's.
        const CGRect rect = scene->blockInfo()->imageRect();
        // The record measures y downwards from the top of the screen while the scene measures it
        // upwards, hence the subtraction from the height in the check below.
        const CGRect top = scene->blocks()[0]->calculateAccumulatedFrame();
        EXPECT_NEAR(CGRectGetMaxY(top), kHeight - CGRectGetMinY(rect), 1.5);
        EXPECT_NEAR(CGRectGetMidX(top), kWidth / 2, 0.5);
        EXPECT_NEAR(top.size.width, scene->blockInfo()->imageAdditionalInfo(), 1.5);
        // The record's top offset is used a second time, as the balls' speed limit.
        EXPECT_DOUBLE_EQ(scene->maxSpeed(), CGRectGetMinY(rect));
        // Block 0 starts at a rotation of π and each later block one step further: with four
        // blocks, block 1 stands at 3π/2 and block 2 at 2π. The players count turns from this same
        // π.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(wrapped(scene->blocks()[std::size_t(i)]->zRotation() - (kPi + i * step)), 0, 1e-9);

        // The first tap only removes the tip.
        ASSERT_TRUE(scene->tip());
        touch();
        EXPECT_FALSE(scene->tip());
        EXPECT_NEAR(wrapped(scene->blocks()[0]->zRotation() - kPi), 0, 1e-9);

        // One tap more than a full turn, so the wrap is covered too: with four blocks the fifth
        // tap must bring block 1 to the top again.
        for (int k = 1; k <= n + 1; ++k) {
            SCOPED_TRACE(k);
            const double before = scene->blocks()[0]->zRotation();
            // Taps without touch(), because that would run a frame before the counting starts and
            // the frame bounds below would be off by one.
            window->tapAt(CGPointMake(kWidth / 2, 60));
            // Clockwise, through at least one frame between, done in 0.05 s (on the frame clock).
            int between = 0, frames = 0;
            // A clockwise turn lowers the rotation, so the loop ends once it has dropped by
            // exactly one step. The cap of 30 frames only keeps a ring that never arrives from
            // hanging the test; the bound of 5 below then fails it.
            for (; frames < 30 && std::fabs(scene->blocks()[0]->zRotation() - before + step) > 1e-9;
                 ++frames) {
                RunLoop::main().runFor(kFrame);
                const double turned = scene->blocks()[0]->zRotation() - before;
                // Counts frames strictly inside the turn, leaving out both ends. A ring that
                // jumped straight to its new place would leave this at zero.
                if (turned < -1e-9 && turned > -step + 1e-9) ++between;
            }
            EXPECT_GE(between, 1);
            EXPECT_LE(frames, 5);
            // 0.05 s is three frames at 60 a second; the upper bound leaves two more for the
            // action to start and finish.
            EXPECT_GE(frames, 3);
            // Block k mod n is on top.
            EXPECT_NEAR(wrapped(scene->blocks()[std::size_t(k % n)]->zRotation() - kPi), 0, 1e-9);
        }
    }
}

// Draws balls by hand with the clock standing still, so nothing lands and the score stays where
// the test puts it. The factor falls to 0.9 at 15 and 0.8 at 30, and goes no lower.
TEST_F(RingGameTest, SwirlIntervalsFollowTheTurnsBetweenBallsAndShrinkWithTheScore) {
    EXPECT_DOUBLE_EQ(RodorErezaScene::speedUpFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(RodorErezaScene::speedUpFactor(15), 0.9);
    EXPECT_DOUBLE_EQ(RodorErezaScene::speedUpFactor(30), 0.8);
    EXPECT_DOUBLE_EQ(RodorErezaScene::speedUpFactor(400), 0.8);

    auto scene = start<RodorErezaScene>(kGameSetGameTypeRodorErezaPlus);
    ASSERT_TRUE(scene);
    touch();
    // Shortest and longest wait in seconds, indexed by the turns needed from one ball's colour to
    // the next. At score 15 a ball three turns away must come after 0.9 × 0.9 = 0.81 s to 1.2 ×
    // 0.9 = 1.08 s.
    const double ranges[4][2] = {{0.5, 0.7}, {0.7, 0.9}, {0.8, 1.1}, {0.9, 1.2}};
    for (const auto& [score, factor] : {std::pair{0, 1.0}, {15, 0.9}, {30, 0.8}, {44, 0.8}}) {
        SCOPED_TRACE(score);
        scene->setScore(score);
        std::set<std::int64_t> turnsSeen;
        // The waits and colours are drawn at random, so many draws are needed for all four turn
        // counts to appear, as the check after the loop demands.
        for (int i = 0; i < 200; ++i) {
            // Must be read before drawBall(), which gives the new ball this colour and then moves
            // the index on to the following ball's.
            const std::int64_t colour = scene->colorIndex();
            scene->drawBall();
            // Adding 4 keeps the remainder from going negative: from colour 3 to colour 1 it is (1
            // − 3 + 4) % 4 = 2 turns.
            const std::int64_t turns = (scene->colorIndex() - colour + 4) % 4;
            turnsSeen.insert(turns);
            EXPECT_EQ(scene->balls().back()->name(), "COLOR" + std::to_string(colour));
            EXPECT_GE(scene->ballTimeInterval(), ranges[turns][0] * factor - 1e-12);
            EXPECT_LE(scene->ballTimeInterval(), ranges[turns][1] * factor + 1e-12);
        }
        EXPECT_EQ(turnsSeen.size(), 4U);
    }
}

TEST_F(RingGameTest, SwirlSpawnsOnlyAfterTheTipAndOnItsInterval) {
    auto scene = start<RodorErezaScene>(kGameSetGameTypeRodorEreza);
    ASSERT_TRUE(scene);
    // A full second is longer than the first waits can be, so an empty list shows that the tip
    // holds the balls back rather than the interval.
    RunLoop::main().runFor(1);
    EXPECT_TRUE(scene->balls().empty());
    touch();
    RunLoop::main().runFor(kFrame);
    ASSERT_EQ(scene->balls().size(), 1U);
    const CGRect ballRect = scene->ballInfo()->imageRect();
    EXPECT_NEAR(scene->balls()[0]->position().x, CGRectGetMidX(ballRect), 1);
    // Read after the first ball has appeared, when it holds the wait until the second.
    const double wait = scene->ballTimeInterval();
    // Stops two frames short of the wait, then runs three more to end one frame past it. The slack
    // absorbs rounding to whole frames; checking exactly on the interval would depend on that
    // rounding.
    RunLoop::main().runFor(wait - 2 * kFrame);
    EXPECT_EQ(scene->balls().size(), 1U);
    RunLoop::main().runFor(3 * kFrame);
    EXPECT_EQ(scene->balls().size(), 2U);
}

TEST_F(RingGameTest, SwirlBallsNeverFallFasterThanTheLimit) {
    auto scene = start<RodorErezaScene>(kGameSetGameTypeRodorEreza);
    ASSERT_TRUE(scene);
    touch();
    RunLoop::main().runFor(kFrame);
    ASSERT_FALSE(scene->balls().empty());
    const auto& body = scene->balls()[0]->physicsBody();
    const double m = scene->maxSpeed();
    struct Row {
        CGVector velocity, held;
    };
    // Beyond the limit, in either direction, the vertical speed is cut to the limit and the
    // sideways speed is dropped to zero. One unit inside the limit both parts stay as they were,
    // sideways drift included.
    const Row rows[] = {{{40, -m - 100}, {0, -m}},
                        {{-25, m + 1}, {0, m}},
                        {{30, -m + 1}, {30, -m + 1}},
                        {{-30, m - 1}, {-30, m - 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.velocity.dy);
        body->setVelocity(row.velocity);
        // Called directly, so the clamp is seen alone, before a physics step can change the
        // velocity again.
        scene->didEvaluateActions();
        EXPECT_NEAR(body->velocity().dx, row.held.dx, 1e-3);
        EXPECT_NEAR(body->velocity().dy, row.held.dy, 1e-3);
    }
    // Falling freely, no ball passes the limit by more than the one physics step after it is applied.
    const double step = 2 * 150 * kFrame;
    // Nobody taps here, so a ball may land wrongly and end the game; the loop then stops early.
    for (int frame = 0; frame < 240 && !scene->isGameOver(); ++frame) {
        RunLoop::main().runFor(kFrame);
        for (const auto& ball : scene->balls())
            EXPECT_LE(std::fabs(ball->physicsBody()->velocity().dy), m + step + 1e-3);
    }
}

TEST_F(RingGameTest, SwirlJudgesABallByItsNameAgainstTheBlock) {
    auto scene = start<RodorErezaScene>(kGameSetGameTypeRodorErezaPlus);
    ASSERT_TRUE(scene);
    touch();
    RunLoop::main().runFor(kFrame);
    ASSERT_EQ(scene->balls().size(), 1U);
    // A copy of the pointer, not a reference into the list: the catch takes the ball out of the
    // scene, yet its parent and body are still needed below.
    auto ball = scene->balls()[0];
    // The name ends in the colour's digit, which is also the index of the matching block. Reading
    // one character works because the colours stay below ten.
    const std::size_t colour = std::size_t(ball->name().back() - '0');
    land(*scene, ball, colour);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_TRUE(scene->balls().empty());
    EXPECT_FALSE(ball->parent());
    // The same ball on the next block in the same step is not judged again.
    land(*scene, ball, (colour + 1) % 4);
    EXPECT_FALSE(scene->isGameOver());

    auto shared = GameSetSharedObject::instance();
    // Taken before the wrong landing and compared after the direct onGameOver() call further down,
    // so both ways of ending together may add only one game.
    const auto played = shared->gamePlayedCount();
    scene->drawBall();
    auto wrong = scene->balls().back();
    land(*scene, wrong, (std::size_t(wrong->name().back() - '0') + 1) % 4);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 1);
    // After the end nothing scores, and a second wrong landing during the shake ends nothing again.
    scene->drawBall();
    auto late = scene->balls().back();
    // Lands on its own colour, which would have scored while the game was running.
    land(*scene, late, std::size_t(late->name().back() - '0'));
    EXPECT_EQ(scene->score(), 1);
    scene->onGameOver();
    EXPECT_EQ(shared->gamePlayedCount(), played + 1);
}

// Builds the scene directly instead of through the registry, so that the count can be chosen
// freely. Three and four are the counts the registered types use; the values on both sides of them
// must be refused with an error that names the count.
TEST_F(RingGameTest, SwirlRefusesBlockCountsItsTablesDoNotHold) {
    for (std::int64_t n : {0, 2, 5, -1}) {
        SCOPED_TRACE(n);
        LogCapture log(true);
        auto scene = std::make_shared<RodorErezaScene>();
        EXPECT_FALSE(scene->initWithSize(CGSizeMake(kWidth, kHeight), n));
        EXPECT_TRUE(log.contains("block number = " + std::to_string(n), LogFlagError));
    }
}

// ---- DizedeVazore

TEST_F(RingGameTest, BouncingRingsShareOneRadiusAndFallInTheirDropTime) {
    struct Row {
        GameSetGameType type;
        std::int64_t n;
        double drop;
    };
    const Row rows[] = {{kGameSetGameTypeDizedeVazore6, 6, 0.5525},
                        {kGameSetGameTypeDizedeVazore7, 7, 0.65},
                        {kGameSetGameTypeDizedeVazore8, 8, 0.65}};
    auto data = GameSetSharedObject::instance()->resources(DizedeVazoreScene::kLayoutName);
    ASSERT_TRUE(data);
    const auto record = UIInfo::infoWithData(*data, "play-twisty");
    ASSERT_TRUE(record);
    const double width7 = record->imageRect().size.width;
    // The side of a regular polygon with n sides is 2R·sin(π/n), so the seven-block record's width
    // fixes the radius R. The other rings keep R and derive their width from it: with six blocks
    // sin(π/6) is 0.5, and the width equals R itself.
    const double radius = width7 / 2 / std::sin(kPi / 7);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        LogCapture log(true);
        auto scene = start<DizedeVazoreScene>(row.type);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->type(), row.type);
        EXPECT_EQ(scene->blockNum(), row.n);
        ASSERT_EQ(scene->blocks().size(), std::size_t(row.n));
        EXPECT_NEAR(scene->radius(), radius, 1e-9);
        const double width = scene->blockInfo()->imageRect().size.width;
        if (row.n == 7)
            EXPECT_DOUBLE_EQ(width, width7);
        else
            EXPECT_NEAR(width, 2 * radius * std::sin(kPi / double(row.n)), 1e-9);
        EXPECT_DOUBLE_EQ(scene->ballDropDuration(), row.drop);
        EXPECT_EQ(scene->scoreLabel()->fontName(), "Khmer UI Bold");

        // From rest at the centre the ball's centre would reach the inner face in the drop time.
        const double thickness = scene->blockInfo()->imageRect().size.height;
        // Half the width over tan(π/n) is the distance from the centre to the middle of an outer
        // side; taking off the thickness leaves the distance to the face the ball bounces on.
        const double inner = width / 2 / std::tan(kPi / double(row.n)) - thickness;
        // The gravity strength times 150 gives the acceleration in points, so that g·t²/2 can be
        // compared with distances on the screen.
        const double g = scene->gravityStrength() * 150;
        EXPECT_NEAR(g * row.drop * row.drop / 2, inner, 1e-6);
        EXPECT_TRUE(log.contains("GRAVITY STRENGTH = ", LogFlagInfo));

        // The ball sits at the ring's centre, in the colour of the bottom block.
        const auto& ball = scene->ball();
        // At the start the colour index also names the block at the bottom, so the first landing
        // needs no turn. Its lower edge lies R·cos(π/n) below the centre, not R, because a side's
        // middle is nearer than its corners.
        const CGRect bottom = scene->blocks()[std::size_t(scene->colorIndex())]->calculateAccumulatedFrame();
        EXPECT_NEAR(CGRectGetMidX(bottom), ball->position().x, 1);
        EXPECT_NEAR(CGRectGetMinY(bottom), ball->position().y - radius * std::cos(kPi / double(row.n)), 1.5);
        EXPECT_EQ(ball->color(), scene->blockColors()[std::size_t(scene->colorIndex())]);
    }
}

TEST_F(RingGameTest, BouncingBallUnderTheTipIsNotJudgedButFixesItsSpeed) {
    auto scene = start<DizedeVazoreScene>(kGameSetGameTypeDizedeVazore7);
    ASSERT_TRUE(scene);
    // From here on this name hides the fixture's start(), so another scene cannot be started
    // further down in this test.
    const double start = scene->ball()->position().y;
    double firstLanding = -1;
    for (int frame = 1; frame <= 60 * 4; ++frame) {
        // The tip stays up throughout, so the ball really falls and bounces for four seconds. The
        // frame in which the first-contact flag clears is kept as the landing time, and −1 stands
        // for no landing yet.
        RunLoop::main().runFor(kFrame);
        if (firstLanding < 0 && !scene->firstContact()) firstLanding = frame * kFrame;
    }
    ASSERT_GT(firstLanding, 0);
    // The ball's lowest point meets the inner face a little before its centre would.
    const double fallen = scene->ball()->size().height / 2;
    const double g = scene->gravityStrength() * 150;
    const double inner = g * 0.65 * 0.65 / 2;
    EXPECT_NEAR(firstLanding, std::sqrt(2 * (inner - fallen) / g), 2 * kFrame);
    EXPECT_NEAR(scene->maxSpeed(), std::sqrt(2 * g * (inner - fallen)), 0.05 * scene->maxSpeed());
    EXPECT_EQ(scene->score(), 0);
    EXPECT_FALSE(scene->isGameOver());
    // Still bouncing about its start, never faster than its first landing.
    EXPECT_LE(std::fabs(scene->ball()->physicsBody()->velocity().dy), scene->maxSpeed() + 1e-3);
    EXPECT_LT(std::fabs(scene->ball()->position().y - start), inner);
}

TEST_F(RingGameTest, BouncingBallsNextColourLiesAFewTurnsAheadThenAnywhere) {
    struct Row {
        GameSetGameType type;
        std::int64_t n, switchScore;
    };
    // The switch score is half the block count. Below it the next colour lies 1 to n/2 turns
    // ahead, and from it on 1 to n − 1; zero never occurs, so the ball never asks for the block it
    // has just left.
    for (const auto& row :
         {Row{kGameSetGameTypeDizedeVazore6, 6, 3}, Row{kGameSetGameTypeDizedeVazore8, 8, 4}}) {
        SCOPED_TRACE(row.n);
        std::map<bool, std::set<std::int64_t>> ahead; // by "before the switch"
        // Each game adds only a few samples, so many are played to fill both sets. With six
        // blocks, catches 1 and 2 count as before the switch and 3 to 8 as after, giving 80 and
        // 240 samples.
        for (int game = 0; game < 40; ++game) {
            auto scene = start<DizedeVazoreScene>(row.type);
            ASSERT_TRUE(scene);
            touch();
            for (int catchNo = 0; catchNo < 8; ++catchNo) {
                const std::int64_t colour = scene->colorIndex();
                land(*scene, scene->ball(), std::size_t(colour));
                ASSERT_EQ(scene->score(), catchNo + 1);
                const std::int64_t turns = (scene->colorIndex() - colour + row.n) % row.n;
                // The score has already risen when the next colour is examined, so the catch that
                // reaches the switch score belongs to the later group.
                ahead[scene->score() < row.switchScore].insert(turns);
                EXPECT_EQ(scene->ball()->color(), scene->blockColors()[std::size_t(scene->colorIndex())]);
            }
        }
        std::set<std::int64_t> near, far;
        for (std::int64_t t = 1; t <= row.n / 2; ++t)
            near.insert(t);
        for (std::int64_t t = 1; t <= row.n - 1; ++t)
            far.insert(t);
        // Comparing whole sets checks both ways: no turn count outside the range was drawn, and
        // none inside it was missed.
        EXPECT_EQ(ahead[true], near);
        EXPECT_EQ(ahead[false], far);
    }
}

TEST_F(RingGameTest, BouncingBallFreezesAtTheEndAndLaterContactsCountForNothing) {
    auto scene = start<DizedeVazoreScene>(kGameSetGameTypeDizedeVazore6);
    ASSERT_TRUE(scene);
    touch();
    const std::size_t colour = std::size_t(scene->colorIndex());
    // The neighbour of the matching block, wrapped at six, is wrong whatever the colour.
    land(*scene, scene->ball(), (colour + 1) % 6);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->ball()->physicsBody()->isDynamic());
    land(*scene, scene->ball(), colour);
    EXPECT_EQ(scene->score(), 0);
    const CGPoint frozen = scene->ball()->position();
    // Half a second of physics would visibly move a body still under gravity, so an unchanged
    // position confirms the freeze.
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(scene->ball()->position(), frozen);
}

TEST_F(RingGameTest, BouncingRingRefusesCountsOutsideThreeToEight) {
    for (std::int64_t n : {9, 0, -3}) {
        SCOPED_TRACE(n);
        LogCapture log(true);
        auto scene = std::make_shared<DizedeVazoreScene>();
        // The type and the count are separate arguments here, so the type stays valid and only the
        // count can cause the refusal.
        EXPECT_FALSE(scene->initWithSize(CGSizeMake(kWidth, kHeight), kGameSetGameTypeDizedeVazore6, n));
        EXPECT_TRUE(log.hasMessage("block number = " + std::to_string(n) + ", exceeds 8", LogFlagError));
    }
    for (std::int64_t n : {1, 2}) {
        LogCapture log(true);
        auto scene = std::make_shared<DizedeVazoreScene>();
        EXPECT_FALSE(scene->initWithSize(CGSizeMake(kWidth, kHeight), kGameSetGameTypeDizedeVazore6, n));
        EXPECT_TRUE(log.contains("block number = " + std::to_string(n), LogFlagError));
    }
}

// ---- Both: whole games

// Seeded games through the registry: the player turns the ring to each landing colour for a few catches,
// then lets one land wrongly; the sounds by the switch (the dead sound always), one more game played, the
// best stored only when beaten, the over scene and replay.
TEST_F(RingGameTest, ScriptedGamesToTheOverSceneAndReplay) {
    struct Row {
        GameSetGameType type;
        const char* key;
        bool sound;
        std::int64_t storedBest;
    };
    // The stored bests cover a best that is beaten (0), one that is equalled by a bouncing game
    // ending on the aim (4), and one out of reach (99).
    const Row rows[] = {{kGameSetGameTypeRodorEreza, "RodorEreza_score", true, 0},
                        {kGameSetGameTypeRodorErezaPlus, "RodorEreza+_score", false, 99},
                        {kGameSetGameTypeDizedeVazore6, "DizedeVazore6_score", false, 0},
                        {kGameSetGameTypeDizedeVazore7, "DizedeVazore7_score", true, 4},
                        {kGameSetGameTypeDizedeVazore8, "DizedeVazore8_score", true, 99}};
    const std::int64_t aim = 4;
    auto shared = GameSetSharedObject::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The stored best and the sound switch are set before the scene is built, so nothing
        // carries over from the previous row.
        defaults().setInteger(row.key, row.storedBest);
        shared->setSoundEnabled(row.sound);
        auto scene = start<SwirlRingScene>(row.type);
        ASSERT_TRUE(scene);
        const auto played = shared->gamePlayedCount();
        // Cleared once the scene is up, so the counts below cover this game alone.
        sink->played.clear();

        int frame = 0;
        // At most 3600 frames, a minute of game time, so a game that never ends fails at the
        // over-scene check instead of hanging.
        for (; frame < 60 * 60 && !overScene(); ++frame) {
            bool tap = false;
            // The two games choose their target colour differently, so the base pointer is cast to
            // find which player's rule applies.
            if (auto swirl = std::dynamic_pointer_cast<RodorErezaScene>(scene))
                tap = ringplayers::rodorErezaWantsTap(*swirl, aim);
            else if (auto ring = std::dynamic_pointer_cast<DizedeVazoreScene>(scene))
                tap = ringplayers::dizedeVazoreWantsTap(*ring, aim);
            if (tap)
                touch();
            else
                RunLoop::main().runFor(kFrame);
        }
        // A swirl ball may still happen to match the block on top after the player stops; a bouncing
        // ball never does.
        const bool bouncing = row.type >= kGameSetGameTypeDizedeVazore6;
        // The finished scene is still held here after the view has moved on, so its score can be
        // compared with the one the over scene shows.
        const std::int64_t final = scene->score();
        if (bouncing)
            EXPECT_EQ(final, aim);
        else
            EXPECT_GE(final, aim);
        auto over = overScene();
        ASSERT_TRUE(over) << "no over scene after " << frame << " frames";
        EXPECT_EQ(over->score(), final);
        EXPECT_EQ(over->type(), row.type);
        EXPECT_EQ(shared->gamePlayedCount(), played + 1);
        const std::int64_t best = std::max(row.storedBest, final);
        EXPECT_EQ(defaults().integerForKey(row.key), best);

        const auto count = [&](const std::string& name) {
            return std::count(sink->played.begin(), sink->played.end(), name);
        };
        EXPECT_EQ(count("dead.wav"), 1);
        EXPECT_EQ(count("get.wav"), row.sound ? final : 0);
        // The number of turns depends on the colours drawn, so only a lower bound can be checked.
        if (row.sound)
            EXPECT_GT(count("click.wav"), aim);
        else
            EXPECT_EQ(count("click.wav"), 0);

        tapNode(over->buttonNamed("replay"));
        // Gives the change of scene time to finish before the view is asked for the new game,
        // which must be a fresh object with its tip up and no score.
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<SwirlRingScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->type(), row.type);
        EXPECT_EQ(again->score(), 0);
        EXPECT_TRUE(again->tip());
    }
}

} // namespace rodorerezascenetest
