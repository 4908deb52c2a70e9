// The seesaw on the manual clock: the level rules and the mode queue, the frame (bubbles, the fall check, the
// count-down, passing and game over, each deciding the level once) and the six modes, each scene built at a
// chosen head of the queue and shown in the games' view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "GameSetTestSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsJointPin.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"

namespace zivarozscenetest {

using namespace gamesettest;

namespace {

// Frame length of the manual clock. Loops bounded by 60 * n frames therefore wait at most n
// seconds.
constexpr double kFrame = 1.0 / 60;

// Fixture whose helpers all read `scene`, the last scene show() built. That pointer stays on the
// old scene once a pass or a game over has changed what the view displays, so tests ask
// shownZivarOz() or overScene() for the current one and `scene` for the state left behind.
class ZivarOzSceneTest : public GameSetTest {
protected:
    // The base sets up first, then makeView() prepares the view that show() presents into.
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // A scene of `level` playing `mode`, shown in the view.
    std::shared_ptr<ZivarOzScene> show(std::int64_t mode, std::int64_t level = 0) {
        // The mode must be at the head before the scene is initialised, because initWithSize takes
        // its mode from there. At level 0 it also appends twelve more modes behind, which does not
        // disturb this one.
        ZivarOzScene::levelQueue().push_front(mode);
        auto made = std::make_shared<ZivarOzScene>();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns the scene.
        EXPECT_TRUE(made->initWithSize(CGSizeMake(kWidth, kHeight), level));
        view->presentScene(made);
        scene = made;
        return made;
    }

    // One frame: sounds started by a contact or a tap play at the frame's actions.
    void frame() { RunLoop::main().runFor(kFrame); }

    // A tap at a scene point.
    void tapAt(CGPoint point) {
        // Scene points have y growing upwards and window points downwards, so y is mirrored: a
        // scene y of 600 is sent as kHeight - 600. The x is passed through unchanged.
        const CGPoint at = CGPointMake(point.x, kHeight - point.y);
        // Both phases are sent without advancing the clock, so several taps can fall before the
        // same frame.
        window->sendTouches({UITouchInput{0, UITouchPhase::Began, at}});
        window->sendTouches({UITouchInput{0, UITouchPhase::Ended, at}});
    }

    // Matches the exact file name and counts everything since the list was last cleared. A sound
    // just started needs a frame() before it shows up here.
    std::int64_t played(const char* name) const {
        return std::count(sink->played.begin(), sink->played.end(), name);
    }
    // Looks only at direct children and keeps child order, which the tests use as order of
    // creation: the first bubble found is the oldest one.
    std::vector<std::shared_ptr<SKNode>> named(const std::string& name) const {
        std::vector<std::shared_ptr<SKNode>> found;
        for (const auto& child : scene->children())
            if (child->name() == name) found.push_back(child);
        return found;
    }
    // The scene's sprites with a body of that category, in child order.
    std::vector<std::shared_ptr<SKNode>> bodies(std::uint32_t category) const {
        // The mask is compared for equality and not tested bit by bit, so a body in several
        // categories would not be found.
        std::vector<std::shared_ptr<SKNode>> found;
        for (const auto& child : scene->children())
            if (child->physicsBody() && child->physicsBody()->categoryBitMask() == category)
                found.push_back(child);
        return found;
    }
    // Makes a contact by hand, so a test can call the scene's contact methods without waiting for
    // physics. The order of the arguments becomes the order of the two bodies; tests pass both
    // orders, since either body may come first.
    std::shared_ptr<SKPhysicsContact> contact(const std::shared_ptr<SKNode>& a,
                                              const std::shared_ptr<SKNode>& b) {
        return std::make_shared<SKPhysicsContact>(a->physicsBody(), b->physicsBody(), a->position(),
                                                  CGVector{0, 1}, 0);
    }

public:
    // The top edge of the touch strip, half its height above its centre. It is public because the
    // lambdas in the falling test reach it through a reference to this base class, and a derived
    // test may not use a protected member that way.
    double floorY() const { return scene->touchNode()->position().y + scene->touchNode()->size().height / 2; }

protected:
    // Null when the view shows anything but a ZivarOzScene, so comparing it with the old scene
    // also notices the over scene.
    std::shared_ptr<ZivarOzScene> shownZivarOz() const {
        return std::dynamic_pointer_cast<ZivarOzScene>(view->scene());
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    // The unit for places on the plank: the expected offsets of balls, balloons and kettles are
    // shares of this width.
    double plankWidth() const { return scene->plankNode()->size().width; }
    CGPoint plankCentre() const { return scene->plankNode()->position(); }
    // Stops every body: the clock and the rules run, nothing moves.
    void freeze() { scene->physicsWorld().setSpeed(0); }

    // Holding the scene here keeps it alive after the view has moved on, so its final count and
    // flags can still be read.
    std::shared_ptr<ZivarOzScene> scene;
};

} // namespace

// ---- The level rules

TEST(ZivarOzRules, TheCountGrowsEverySixLevelsAndIsShownUpToTwenty) {
    // The rows fit 10 + 2 * ((level + 1) / 6) in whole division: level 4 gives 5 / 6 = 0 and so
    // 10, level 5 gives 1 and 12, level 35 gives 6 and 22. This function does not cap the value;
    // the limit of twenty is checked on a built scene at level 35.
    struct Row {
        std::int64_t level, count;
    };
    for (const Row& row : {Row{0, 10}, Row{4, 10}, Row{5, 12}, Row{10, 12}, Row{11, 14}, Row{35, 22}}) {
        SCOPED_TRACE(row.level);
        EXPECT_EQ(ZivarOzScene::gameNumForLevel(row.level), row.count);
    }
}

// The offsets are distances from the plank's centre. With W = 300, a kettle at level 5 one width
// of 20 out stands at 75 + 20 = 95. Two widths of 40 would make 75 + 80 = 155, past the limit of
// 0.4 * 300 = 120, so 120 is expected.
TEST(ZivarOzRules, PlacesOfBallsBalloonsAndKettlesGrowWithTheLevelUpToTheirLimits) {
    const double W = 300;
    struct Row {
        const char* what;
        double got, want;
    };
    for (const Row& row : {
             Row{"ball at 0", ZivarOzScene::dropOffset(0, W), 0.13 * W},
             Row{"ball at 5", ZivarOzScene::dropOffset(5, W), 0.26 * W},
             Row{"ball at 35", ZivarOzScene::dropOffset(35, W), 0.425 * W},
             Row{"balloons at 0", ZivarOzScene::balloonOffset(0, W), 0.25 * W},
             Row{"balloons at 5", ZivarOzScene::balloonOffset(5, W), 0.325 * W},
             Row{"balloons at 11", ZivarOzScene::balloonOffset(11, W), 0.4 * W},
             Row{"balloons at 35", ZivarOzScene::balloonOffset(35, W), 0.4 * W},
             Row{"kettle at 4", ZivarOzScene::kettleOffset(4, 1, W, 40), 0.25 * W},
             Row{"kettle at 5, one width", ZivarOzScene::kettleOffset(5, 1, W, 20), 0.25 * W + 20},
             Row{"kettle at 5, two widths", ZivarOzScene::kettleOffset(5, 2, W, 40), 0.4 * W},
         }) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(row.got, row.want, 1e-9);
    }
}

// The queue is static and outlives a scene, so the test resets it before and after to keep its
// modes away from other tests.
TEST(ZivarOzRules, EachRefillIsTwoShuffledBlocksOfTheSixModes) {
    ZivarOzScene::resetForTesting();
    std::set<std::vector<std::int64_t>> orders;
    for (int seed = 1; seed <= 20; ++seed) {
        // Fixed seeds make the twenty shuffles the same on each run, so the count of distinct
        // orders below does not vary.
        Random::seed(std::uint64_t(seed));
        // Emptied so that the size and the two blocks checked below belong to this refill alone.
        ZivarOzScene::levelQueue().clear();
        ZivarOzScene::getRandomLevel();
        const auto& queue = ZivarOzScene::levelQueue();
        ASSERT_EQ(queue.size(), 12u);
        for (std::size_t block = 0; block < 2; ++block) {
            std::vector<std::int64_t> modes(queue.begin() + std::ptrdiff_t(block * 6),
                                            queue.begin() + std::ptrdiff_t(block * 6 + 6));
            // Stored before sorting, which would make all the orders equal.
            orders.insert(modes);
            std::sort(modes.begin(), modes.end());
            // Sorting a block must give the six modes once apiece. A single shuffle across all
            // twelve could put a mode twice into one block and would fail here.
            EXPECT_EQ(modes, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
        }
    }
    // Twenty seeds with two blocks give forty orders. A few may coincide by chance, hence 30; an
    // unshuffled queue would give just one.
    EXPECT_GT(orders.size(), 30u) << "the blocks are shuffled";
    // The last mode taken refills the queue.
    ZivarOzScene::levelQueue().assign({4});
    // Taking the only entry leaves the queue empty, and the refill has to happen in the same call,
    // so that a following scene finds a mode at the head.
    ZivarOzScene::removeCurrentLevel();
    EXPECT_EQ(ZivarOzScene::levelQueue().size(), 12u);
    ZivarOzScene::resetForTesting();
}

TEST_F(ZivarOzSceneTest, ANewRunPlaysWhatTheLastOneDidNotReachFirst) {
    // Stands for the leftovers of an earlier run. Level 0 appends twelve and takes the 3: 2 + 12 -
    // 1 = 13. Level 1 then just takes the 5, leaving 12.
    ZivarOzScene::levelQueue().assign({3, 5});
    auto first = std::make_shared<ZivarOzScene>();
    ASSERT_TRUE(first->initWithSize(CGSizeMake(kWidth, kHeight), 0));
    EXPECT_EQ(first->mode(), 3);
    ASSERT_EQ(ZivarOzScene::levelQueue().size(), 13u)
        << "twelve appended behind the leftovers, the head taken";
    EXPECT_EQ(ZivarOzScene::levelQueue().front(), 5);
    auto second = std::make_shared<ZivarOzScene>();
    ASSERT_TRUE(second->initWithSize(CGSizeMake(kWidth, kHeight), 1));
    EXPECT_EQ(second->mode(), 5);
    EXPECT_EQ(ZivarOzScene::levelQueue().size(), 12u) << "a later level appends nothing";
}

// ---- The frame

TEST_F(ZivarOzSceneTest, BuildsThePlankPinnedAtItsCentreWithLimitsAndTheCountOfTheLevel) {
    // Level 35 is used because its raw count of 22 lies above the limit, so one scene shows both
    // the build and the cap.
    show(ZivarOzScene::kBombMode, 35);
    EXPECT_EQ(scene->type(), 34);
    EXPECT_EQ(scene->score(), 35);
    EXPECT_EQ(scene->fontName(), "BrandonGrotesque-Medium");
    EXPECT_EQ(scene->physicsWorld().gravity().dy, -2);
    const auto& body = scene->plankNode()->physicsBody();
    // The plank does not fall by itself; the pin holds its centre and the limits let it turn a
    // quarter turn either way.
    EXPECT_FALSE(body->affectedByGravity());
    EXPECT_NEAR(body->mass(), 2, 1e-9);
    // Fatal, because the next line indexes the first joint.
    ASSERT_EQ(scene->physicsWorld().joints().size(), 1u);
    auto pin = std::dynamic_pointer_cast<SKPhysicsJointPin>(scene->physicsWorld().joints()[0]);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->bodyA(), body);
    EXPECT_EQ(pin->anchor(), plankCentre());
    EXPECT_TRUE(pin->shouldEnableLimits());
    EXPECT_DOUBLE_EQ(pin->upperAngleLimit(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(pin->lowerAngleLimit(), -std::numbers::pi / 2);
    // 22 at level 35, shown and counted as 20; the hint takes the count.
    EXPECT_EQ(scene->gameNum(), 20);
    EXPECT_EQ(scene->gameNumLabel()->text(), "20");
    EXPECT_EQ(scene->hintLabel()->text(), "Keep the bomb off the kettles for 20 s");
    EXPECT_EQ(scene->scoreLabel()->text(), "35");
}

TEST_F(ZivarOzSceneTest, TheBalloonHintHasNoCountAndTheCountLabelStaysEmpty) {
    // This level ends with the second balloon and not with time, so no timer may be scheduled; the
    // count of 0 here does not mean a finished count-down.
    show(ZivarOzScene::kBalloonMode);
    EXPECT_EQ(scene->gameNum(), 0);
    EXPECT_EQ(scene->gameNumLabel()->text(), "");
    EXPECT_EQ(scene->hintLabel()->text(), "Roll the thorn into both balloons");
    EXPECT_FALSE(scene->countDownScheduled());
}

TEST_F(ZivarOzSceneTest, TheHintIsInChineseInAChineseInterface) {
    // The language is set before the scene is built, since the hint is read straight after. Level
    // 5 puts 12 in the text, which shows that the count is filled into the translation too.
    DeviceProfile::setCurrent(DeviceProfile::named("iphone6plus")->withLanguage("zh-Hans"));
    show(ZivarOzScene::kPeopleMode, 5);
    EXPECT_EQ(scene->hintLabel()->text(), "接住全部12个小人");
}

TEST_F(ZivarOzSceneTest, ATapReleasesARisingBubbleUnderItEvenAfterTheGameIsOver) {
    show(ZivarOzScene::kBombMode);
    RunLoop::main().runFor(kFrame);
    tapAt(CGPointMake(100, 600));
    frame();
    EXPECT_EQ(played("jump.wav"), 1);
    auto bubbles = named(ZivarOzScene::kBubbleName);
    ASSERT_EQ(bubbles.size(), 1u);
    // A bubble starts with its centre half its width below the strip's top. The tolerance of 0.5
    // leaves room for the rise of the one frame already run.
    const double width = scene->bubbleInfo()->imageRect().size.width;
    EXPECT_NEAR(bubbles[0]->position().x, 100, 0.01);
    EXPECT_NEAR(bubbles[0]->position().y, floorY() - width / 2, 0.5) << "one frame up from there";
    RunLoop::main().runFor(0.4);
    // Gravity points down, so a climb of more than 20 points in 0.4 s can only come from the
    // upward force.
    EXPECT_GT(bubbles[0]->position().y, floorY() + 20) << "pushed up by its force";

    // Called directly, with just one frame run afterwards, so the wait before the over scene is
    // not finished and this scene still receives the tap.
    scene->gameOver();
    tapAt(CGPointMake(300, 600));
    frame();
    EXPECT_EQ(played("jump.wav"), 2);
    EXPECT_EQ(named(ZivarOzScene::kBubbleName).size(), 2u);
}

TEST_F(ZivarOzSceneTest, TheTwentyFirstBubbleTakesTheOldestAwayInTheSameFrame) {
    show(ZivarOzScene::kBombMode);
    RunLoop::main().runFor(kFrame);
    // All twenty are released before the next frame, at x from 20 to 362 in steps of 18, so they
    // lie side by side across the strip.
    for (int i = 0; i < 20; ++i)
        tapAt(CGPointMake(20 + 18 * i, 600));
    RunLoop::main().runFor(kFrame);
    // These shared pointers keep the removed bubble alive, so its missing parent can be checked
    // after the scene has dropped it.
    auto bubbles = named(ZivarOzScene::kBubbleName);
    ASSERT_EQ(bubbles.size(), 20u);
    tapAt(CGPointMake(200, 600));
    RunLoop::main().runFor(kFrame);
    EXPECT_EQ(named(ZivarOzScene::kBubbleName).size(), 20u);
    // Child order makes index 0 the oldest: it goes, and the second oldest stays.
    EXPECT_FALSE(bubbles[0]->parent());
    EXPECT_TRUE(bubbles[1]->parent());
}

TEST_F(ZivarOzSceneTest, AnObjectThatFallsExplodesWhereItWasAndEndsTheRunOnce) {
    struct Row {
        const char* how;
        CGPoint (*where)(const ZivarOzSceneTest&);
    };
    // Lambdas without captures convert to plain function pointers. The test is passed in, and the
    // place computed only after show(), because floorY() depends on the scene just built.
    const Row rows[] = {
        {"past the left edge", [](const ZivarOzSceneTest&) { return CGPointMake(-1, 400); }},
        {"past the right edge", [](const ZivarOzSceneTest&) { return CGPointMake(kWidth + 1, 400); }},
        {"below the strip's top", [](const ZivarOzSceneTest& t) { return CGPointMake(200, t.floorY() - 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        // The sink keeps its list across rows, so without clearing it the second row would count
        // two explosions.
        sink->played.clear();
        show(ZivarOzScene::kBombMode);
        RunLoop::main().runFor(kFrame);
        auto kettles = bodies(ZivarOzScene::kKettleCategory);
        ASSERT_EQ(kettles.size(), 2u);
        const CGPoint at = row.where(*this);
        kettles[0]->setPosition(at);
        // Taken with the kettle still in the scene. One child leaves and the explosion joins, so
        // the total must be unchanged.
        const std::size_t before = scene->children().size();
        RunLoop::main().runFor(kFrame);
        EXPECT_FALSE(kettles[0]->parent());
        EXPECT_TRUE(scene->isGameOver());
        EXPECT_EQ(played("level-me-explode.mp3"), 1);
        ASSERT_EQ(scene->children().size(), before) << "the kettle gone, the explosion in its place";
        // The explosion is the newest child and therefore the last. It has to stand at the point
        // where the kettle was when the fall was noticed.
        const auto& explosion = scene->children().back();
        EXPECT_EQ(explosion->position(), at);
        EXPECT_EQ(explosion->zPosition(), 1);

        // A second fall in the wait before the over scene changes nothing.
        kettles[1]->setPosition(CGPointMake(-50, 400));
        // About 0.12 s after the game over the scene is still shown but its fall check no longer
        // acts: the second kettle stays and no sound is added. The further 0.25 s carries the
        // clock past the wait.
        RunLoop::main().runFor(0.1);
        EXPECT_TRUE(kettles[1]->parent());
        EXPECT_EQ(played("level-me-explode.mp3"), 1);
        EXPECT_FALSE(overScene());
        RunLoop::main().runFor(0.25);
        ASSERT_TRUE(overScene());
        EXPECT_EQ(overScene()->score(), 0);
    }
}

TEST_F(ZivarOzSceneTest, WithTheCountAtOneTheNextTickShowsZeroStopsTheTimerAndFadesToTheNextLevel) {
    show(ZivarOzScene::kBombMode, 4);
    // With the bodies stopped the bomb cannot reach a kettle, so ten seconds can pass and the
    // level is decided by the count alone.
    freeze();
    EXPECT_TRUE(scene->countDownScheduled());
    EXPECT_TRUE(scene->beginsCountDown()) << "the bomb counts from its start";
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(scene->gameNum(), 9);
    EXPECT_EQ(scene->gameNumLabel()->text(), "9");
    // Level 4 starts at 10: one second leaves 9, eight more leave 1, and the tenth tick brings 0
    // and the pass.
    RunLoop::main().runFor(8.0);
    EXPECT_EQ(scene->gameNum(), 1);
    EXPECT_EQ(scene->hintLabel()->text(), "Keep the bomb off the kettles for 10 s")
        << "the hint keeps its count";
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(scene->gameNum(), 0);
    EXPECT_EQ(scene->gameNumLabel()->text(), "0");
    EXPECT_FALSE(scene->countDownScheduled());
    EXPECT_TRUE(scene->isPassed());
    // The view already returns the next scene while the fade is still running, so no wait is
    // needed here.
    auto next = shownZivarOz();
    ASSERT_TRUE(next);
    EXPECT_NE(next, scene);
    EXPECT_EQ(next->score(), 5);
    ASSERT_TRUE(view->transition());
    EXPECT_EQ(view->transition()->duration(), 1.0);
    EXPECT_EQ(view->transition()->color(), *scene->bubbleInfo()->color());
}

TEST_F(ZivarOzSceneTest, NoTickArrivesAfterAGameOverOrOnceTheSceneIsReplaced) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "game over");
        show(ZivarOzScene::kBombMode);
        freeze();
        // Two ticks have come, 10 to 8, and the clock stands halfway to the third, clear of the
        // moment a tick is due.
        RunLoop::main().runFor(2.5);
        EXPECT_EQ(scene->gameNum(), 8);
        auto other = SKScene::sceneWithSize(CGSizeMake(kWidth, kHeight));
        if (replaced)
            view->presentScene(other);
        else
            scene->gameOver();
        EXPECT_FALSE(scene->countDownScheduled());
        // Longer than the eight ticks left, so a timer still alive would reach zero and pass the
        // level.
        RunLoop::main().runFor(12);
        EXPECT_EQ(scene->gameNum(), 8);
        EXPECT_FALSE(scene->isPassed());
        if (replaced) {
            // A late pass would have presented a next level over this scene.
            EXPECT_EQ(view->scene(), other);
        } else {
            EXPECT_TRUE(overScene());
        }
    }
}

TEST_F(ZivarOzSceneTest, PassAndGameOverEachDecideTheLevelOnceAndExcludeEachOther) {
    // A pass after the game is over does not count.
    show(ZivarOzScene::kBalloonMode);
    scene->gameOver();
    scene->passLevel();
    EXPECT_FALSE(scene->isPassed());
    RunLoop::main().runFor(0.5);
    EXPECT_TRUE(overScene());

    // A game over after a pass changes nothing; a second pass builds no second level.
    show(ZivarOzScene::kBalloonMode, 2);
    scene->passLevel();
    auto next = shownZivarOz();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->score(), 3);
    // Read after the first pass, which has already taken a mode for the next scene. A second pass
    // that built another level would shorten the queue.
    const auto queued = ZivarOzScene::levelQueue().size();
    scene->passLevel();
    scene->gameOver();
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(shownZivarOz(), next);
    EXPECT_EQ(ZivarOzScene::levelQueue().size(), queued);
}

TEST_F(ZivarOzSceneTest, TheAngularVelocityOfThePlankIsHeldToTwelveDegreesASecond) {
    show(ZivarOzScene::kBalloonMode);
    // Both directions are tried, since the limit must keep the sign of the spin. Calling update()
    // directly runs no physics step, so the clamped value can be compared exactly.
    for (const double spin : {3.0, -3.0}) {
        scene->plankNode()->physicsBody()->setAngularVelocity(spin);
        scene->update(0);
        EXPECT_DOUBLE_EQ(scene->plankNode()->physicsBody()->angularVelocity(),
                         std::copysign(ZivarOzScene::kMaxAngularVelocity, spin));
    }
}

// ---- The modes

TEST_F(ZivarOzSceneTest, TheBounceBallCountsFromItsFirstTouchAndKeepsFourFifthsOfItsSidewaysSpeedEachTime) {
    show(ZivarOzScene::kBounceBallMode);
    auto balls = bodies(ZivarOzScene::kBounceBallCategory);
    ASSERT_EQ(balls.size(), 1u);
    // The absolute distance is compared, so the ball may drop on either side of the middle; 0.13
    // is the share for level 0.
    EXPECT_NEAR(std::fabs(balls[0]->position().x - plankCentre().x), 0.13 * plankWidth(), 1e-9);
    EXPECT_GT(balls[0]->position().y, kHeight) << "dropped from above the screen";
    EXPECT_TRUE(scene->countDownScheduled());
    // It falls for about 1.6 s: no count before it lands, then the count starts with the sound.
    RunLoop::main().runFor(1.4);
    EXPECT_FALSE(scene->beginsCountDown());
    EXPECT_EQ(scene->gameNum(), 10);
    EXPECT_EQ(played("level-me-fall.mp3"), 0);
    // Waits at most one more second and stops on the frame of the first touch. The extra frame()
    // after it lets the sound play.
    for (int i = 0; i < 60 && !scene->beginsCountDown(); ++i)
        frame();
    EXPECT_TRUE(scene->beginsCountDown());
    frame();
    EXPECT_EQ(played("level-me-fall.mp3"), 1);

    // Every touch: the sound again and four fifths of the sideways speed.
    const auto& body = balls[0]->physicsBody();
    // Four fifths of 50 is 40, and of that 32. The vertical speed must stay as it was, and the
    // second contact swaps the bodies to show that their order does not matter.
    body->setVelocity(CGVector{50, -20});
    scene->didBeginContact(contact(balls[0], scene->plankNode()));
    EXPECT_NEAR(body->velocity().dx, 40, 1e-4);
    EXPECT_NEAR(body->velocity().dy, -20, 1e-4);
    scene->didBeginContact(contact(scene->plankNode(), balls[0]));
    EXPECT_NEAR(body->velocity().dx, 32, 1e-4);
    frame();
    // One sound from the real landing and two from the contacts made by hand.
    EXPECT_EQ(played("level-me-fall.mp3"), 3);
}

TEST_F(ZivarOzSceneTest, TheHeavyBallSoundsOnlyOnTheTouchThatStartsTheCountAndRollsNoFasterThan35) {
    show(ZivarOzScene::kHeavyBallMode, 35);
    auto ball = scene->childNodeWithName(ZivarOzScene::kBallName);
    ASSERT_TRUE(ball);
    EXPECT_NEAR(std::fabs(ball->position().x - plankCentre().x), 0.425 * plankWidth(), 1e-9);
    EXPECT_NEAR(ball->position().y, kHeight, 1e-9);
    EXPECT_NEAR(ball->physicsBody()->mass(), 1, 1e-9);

    // Two touches in a row: the first starts the count with the sound, the second finds it started
    // and stays silent, unlike the bounce ball.
    scene->didBeginContact(contact(ball, scene->plankNode()));
    scene->didBeginContact(contact(ball, scene->plankNode()));
    frame();
    EXPECT_EQ(played("level-me-fall.mp3"), 1);
    EXPECT_TRUE(scene->beginsCountDown());
    // The speed is limited only while the ball is on the plank, so the loop below would mean
    // nothing without this flag.
    ASSERT_TRUE(scene->isRoll());
    for (const double speed : {80.0, -80.0, 20.0}) {
        ball->physicsBody()->setVelocity(CGVector{speed, -3});
        scene->update(0);
        // 80 becomes 35, -80 becomes -35 and 20 is left alone. The vertical speed of -3 is not
        // touched.
        EXPECT_NEAR(ball->physicsBody()->velocity().dx, std::clamp(speed, -35.0, 35.0), 1e-4);
        EXPECT_NEAR(ball->physicsBody()->velocity().dy, -3, 1e-4);
    }
    // The end of the contact clears the flag, after which the same speed of 80 passes through
    // update() unchanged.
    scene->didEndContact(contact(ball, scene->plankNode()));
    EXPECT_FALSE(scene->isRoll());
    ball->physicsBody()->setVelocity(CGVector{80, 0});
    scene->update(0);
    EXPECT_NEAR(ball->physicsBody()->velocity().dx, 80, 1e-4) << "free off the plank";
}

TEST_F(ZivarOzSceneTest, FiguresLandTurnWithThePlankAndTheLevelPassesWhenNumberOneLands) {
    struct Row {
        std::int64_t mode;
        const char* picture;
        int variants;
    };
    for (const Row& row : {Row{ZivarOzScene::kPeopleMode, "level-me-block", 3},
                           Row{ZivarOzScene::kMonsterMode, "level-me-alien", 4}}) {
        SCOPED_TRACE(row.picture);
        sink->played.clear();
        show(row.mode);
        ASSERT_TRUE(scene->actionForKey(ZivarOzScene::kDropKey));
        EXPECT_NEAR(scene->actionForKey(ZivarOzScene::kDropKey)->duration(), 20, 1e-9)
            << "ten drops, 2 s apart";
        EXPECT_TRUE(bodies(ZivarOzScene::kPeopleCategory).empty());
        // Just past the first drop at 2 s and well before the second at 4 s, so exactly one figure
        // exists.
        RunLoop::main().runFor(2.05);
        auto first = bodies(ZivarOzScene::kPeopleCategory);
        ASSERT_EQ(first.size(), 1u);
        // A figure is named after the count before its drop and the count then goes down by one:
        // the first is "10" and leaves 9, the last is "1" and leaves 0.
        EXPECT_EQ(first[0]->name(), "10");
        EXPECT_EQ(scene->gameNum(), 9);
        EXPECT_EQ(scene->gameNumLabel()->text(), "9");
        auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(first[0]);
        ASSERT_TRUE(sprite && sprite->texture());
        const CGRect plank = scene->plankInfo()->imageRect();
        // A figure drops at least two of its own widths inside either end of the plank.
        EXPECT_GE(first[0]->position().x, CGRectGetMinX(plank) + 2 * sprite->size().width);
        EXPECT_LE(first[0]->position().x, CGRectGetMaxX(plank) - 2 * sprite->size().width);

        // Lands with the sound; from then on it turns with the plank.
        for (int i = 0; i < 180 && !ZivarOzScene::canRotateForNode(*first[0]); ++i)
            RunLoop::main().runFor(kFrame);
        ASSERT_TRUE(ZivarOzScene::canRotateForNode(*first[0]));
        frame();
        EXPECT_EQ(played("level-me-fall.mp3"), 1);
        EXPECT_TRUE(first[0]->actionForKey(ZivarOzScene::kJumpKey));
        RunLoop::main().runFor(0.5);
        EXPECT_NE(scene->plankNode()->zRotation(), 0) << "tipped by the figure";
        // The figure copies the plank's angle while the plank is still turning, hence the small
        // tolerance.
        EXPECT_NEAR(first[0]->zRotation(), scene->plankNode()->zRotation(), 0.004);

        // Held level, every figure lands; the tenth, "1", passes the level.
        scene->plankNode()->physicsBody()->setDynamic(false);
        scene->plankNode()->setZRotation(0);
        const auto before = scene;
        // The nine drops left take about 18 s; 25 s leaves time for the last fall. The loop ends
        // once the view shows another scene.
        for (int i = 0; i < 60 * 25 && shownZivarOz() == before; ++i)
            RunLoop::main().runFor(kFrame);
        ASSERT_NE(shownZivarOz(), before);
        EXPECT_EQ(shownZivarOz()->score(), 1);
        // The count reaches zero when the last figure drops, but the pass waits until that figure
        // lands.
        EXPECT_EQ(before->gameNum(), 0);
        EXPECT_FALSE(before->isGameOver());
        std::set<std::string> pictures;
        for (const auto& node : before->children())
            if (node->physicsBody() &&
                node->physicsBody()->categoryBitMask() == ZivarOzScene::kPeopleCategory)
                if (auto figure = std::dynamic_pointer_cast<SKSpriteNode>(node))
                    pictures.insert(figure->texture() ? figure->texture()->imageName() : "");
        // The pictures are drawn at random, so ten figures need not show all the variants; two
        // different ones prove that the picture is not fixed.
        EXPECT_GE(pictures.size(), 2u) << "drawn from " << row.variants << " pictures";
    }
}

TEST_F(ZivarOzSceneTest, AFigureNearEitherEndHopsTowardsTheMiddleThreeSecondsAfterLanding) {
    for (const double side : {-1.0, 1.0}) {
        SCOPED_TRACE(side);
        show(ZivarOzScene::kPeopleMode);
        // Fixed from the start, so the figure moved to one end cannot tip the plank and slide off.
        scene->plankNode()->physicsBody()->setDynamic(false);
        RunLoop::main().runFor(2.05);
        auto figure = bodies(ZivarOzScene::kPeopleCategory).at(0);
        for (int i = 0; i < 180 && !ZivarOzScene::canRotateForNode(*figure); ++i)
            RunLoop::main().runFor(kFrame);
        ASSERT_TRUE(ZivarOzScene::canRotateForNode(*figure));
        // Near the end of its side, standing on the plank.
        figure->setPosition(CGPointMake(plankCentre().x + side * 0.4 * plankWidth(), figure->position().y));
        // The two waits enclose the hop: the place is noted 2.8 s after landing and compared at
        // 3.2 s.
        RunLoop::main().runFor(2.8);
        const CGPoint rest = figure->position();
        RunLoop::main().runFor(0.4);
        EXPECT_GT(figure->position().y, rest.y + 2) << "hopped";
        // Multiplying by the side lets one check serve both ends: on the right the figure must
        // move left, on the left it must move right, and both give a negative product.
        EXPECT_LT(side * (figure->position().x - rest.x), -1) << "towards the middle";
    }
}

TEST_F(ZivarOzSceneTest, OnePoppedBalloonDoesNotPassTheSecondDoes) {
    show(ZivarOzScene::kBalloonMode, 5);
    auto balloons = named(ZivarOzScene::kBalloonName);
    ASSERT_EQ(balloons.size(), 2u);
    // Level 5 gives 0.325 of the width. The left balloon is created first, so index 0 is the left
    // one.
    EXPECT_NEAR(balloons[0]->position().x, plankCentre().x - 0.325 * plankWidth(), 1e-9);
    EXPECT_NEAR(balloons[1]->position().x, plankCentre().x + 0.325 * plankWidth(), 1e-9);
    auto thorn = bodies(ZivarOzScene::kThornCategory).at(0);
    EXPECT_NEAR(thorn->position().x, plankCentre().x, 1e-9);

    // The contacts are handed over directly, once with the balloon first and once with the thorn
    // first, so the thorn need not roll.
    scene->didBeginContact(contact(balloons[0], thorn));
    EXPECT_FALSE(balloons[0]->parent());
    frame();
    EXPECT_EQ(played("level-me-balloon-pop.mp3"), 1);
    EXPECT_FALSE(scene->isPassed());
    scene->didBeginContact(contact(thorn, balloons[1]));
    EXPECT_FALSE(balloons[1]->parent());
    EXPECT_TRUE(scene->isPassed());
    ASSERT_TRUE(shownZivarOz());
    EXPECT_EQ(shownZivarOz()->score(), 6);
}

TEST_F(ZivarOzSceneTest, TheThornRollsDownATiltedPlankIntoABalloon) {
    show(ZivarOzScene::kBalloonMode);
    // Tipped to the left, slowly: the round thorn rolls, the balloons hold on.
    scene->plankNode()->physicsBody()->setAngularVelocity(0.2);
    // Ends as soon as a balloon is gone, or after six seconds, in which case the count below
    // fails.
    for (int i = 0; i < 60 * 6 && named(ZivarOzScene::kBalloonName).size() == 2; ++i) {
        // Set again before each frame, as the weight on the plank would change the turn. At 0.2
        // rad/s the plank needs about a second to reach 0.2 rad, some 11 degrees, and is then held
        // there.
        scene->plankNode()->physicsBody()->setAngularVelocity(scene->plankNode()->zRotation() < 0.2 ? 0.2
                                                                                                    : 0);
        RunLoop::main().runFor(kFrame);
    }
    EXPECT_EQ(named(ZivarOzScene::kBalloonName).size(), 1u);
    frame();
    EXPECT_EQ(played("level-me-balloon-pop.mp3"), 1);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_FALSE(scene->isPassed());
}

TEST_F(ZivarOzSceneTest, TheKettlesStandAQuarterPlankOutAndTheBombOnOneEndsTheRun) {
    show(ZivarOzScene::kBombMode);
    auto kettles = bodies(ZivarOzScene::kKettleCategory);
    auto bombs = bodies(ZivarOzScene::kBombCategory);
    ASSERT_EQ(kettles.size(), 2u);
    ASSERT_EQ(bombs.size(), 1u);
    const double quarter = 0.25 * plankWidth();
    // The second kettle stands 0.7 of a kettle's width further right than its quarter mark, so
    // this shift is taken off before its distance is compared.
    const double shift = 0.7 * scene->kettleInfo()->imageRect().size.width;
    EXPECT_NEAR(std::fabs(kettles[0]->position().x - plankCentre().x), quarter, 1e-9);
    EXPECT_NEAR(std::fabs(kettles[1]->position().x - shift - plankCentre().x), quarter, 1e-9);
    EXPECT_NEAR(bombs[0]->position().x, plankCentre().x, 1e-9);
    EXPECT_NEAR(scene->plankNode()->physicsBody()->friction(), 0.5, 1e-9);

    // Rolled onto a kettle by hand: the contact explodes both and ends the run.
    RunLoop::main().runFor(kFrame);
    // Only the position is set; the contact itself is found by the physics in the next frame,
    // unlike in the tests that call didBeginContact() themselves.
    bombs[0]->setPosition(kettles[0]->position());
    RunLoop::main().runFor(kFrame);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(bombs[0]->parent());
    // One of two is left, so the explosion took the kettle that was touched and not its neighbour.
    EXPECT_EQ(bodies(ZivarOzScene::kKettleCategory).size(), 1u) << "the kettle it met went with it";
    frame();
    EXPECT_EQ(played("level-me-explode.mp3"), 1);
    RunLoop::main().runFor(0.3);
    EXPECT_TRUE(overScene());
}

TEST_F(ZivarOzSceneTest, ABombMeetingBothKettlesAtOnceExplodesOnce) {
    show(ZivarOzScene::kBombMode);
    auto kettles = bodies(ZivarOzScene::kKettleCategory);
    // The held pointer keeps the bomb and its body usable for the second contact, after the first
    // has taken it out of the scene.
    auto bomb = bodies(ZivarOzScene::kBombCategory).at(0);
    scene->didBeginContact(contact(bomb, kettles[0]));
    // Arrives before any frame has run, as two contacts of one physics step would. The game is
    // already over, so the second kettle stays and no second explosion sounds.
    scene->didBeginContact(contact(kettles[1], bomb));
    frame();
    EXPECT_EQ(played("level-me-explode.mp3"), 1);
    EXPECT_TRUE(kettles[1]->parent());
    EXPECT_TRUE(scene->isGameOver());
}

} // namespace zivarozscenetest
