// ZURE on the manual clock, built through the scene registry: the first fruit and pen, hits scored by where
// the pen strikes, a side touch that is no hit, the miss and its single over scene, the speed steps, the
// four motions' paths and the sounds kept silent while the version is not live.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "GameSetTestSupport.h"
#include "foundation/UIDeviceHardware.h"
#include "gameset/games/PenFruit/PenFruit.h"
#include "gameset/games/ZURE/ZUREScene.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"
#include "support/LogCapture.h"

namespace zurescenetest {

using namespace gamesettest;

namespace {

// One step of the manual clock. The tests turn times into frame counts with it, so half a second
// is 30 frames and a full second 60.
constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;
// Where the tests hold the pen (scene x) and the fruit (scene y) for an aimed throw.
constexpr double kPenX = 200;
constexpr double kFruitY = 420;

// Counts its over scenes.
class CountingZUREScene : public ZUREScene {
public:
    int overScenes = 0;
    // Counts the call and then passes it on, so the over scene still reaches the view and the
    // tests can check both the number of calls and what is shown.
    void showOverScene() override {
        ++overScenes;
        ZUREScene::showOverScene();
    }
};

// Each test drives one game held in `scene`. That pointer keeps the game reachable after the view
// has moved on to the over scene, so its score and children can still be read.
class ZURESceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // A new game from the registry, shown.
    void start() {
        scene = std::dynamic_pointer_cast<ZUREScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeZURE));
        ASSERT_TRUE(scene);
        show();
    }
    // Shows whatever `scene` holds, so a test can put in a scene it built itself instead of the
    // registry's. The one frame lets the new scene start running.
    void show() {
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
        // Sounds from showing the scene are dropped here, so played() counts from zero for each
        // game, also when one test shows several games in a loop.
        sink->played.clear();
    }

    // A touch anywhere; the clock does not move.
    void touch() { window->tapAt(CGPointMake(kWidth / 2, kHeight / 2)); }

    // The fruit stopped straight above the pen, its middle `offset` points left of the pen.
    void holdFruitAbovePen(double offset) {
        // The offset is taken from the pen's line: 7 puts the fruit at x 193 with the pen at 200,
        // and a negative offset puts it to the right. Call it before the touch, and again after a
        // hit, because the scene then has a new fruit and a new pen.
        auto fruit = scene->appleNode();
        // The motion has to stop first, or the next frame would carry the fruit away from the
        // place set below.
        fruit->removeAllActions();
        fruit->setPosition(CGPointMake(kPenX - offset, kFruitY));
        // Only x changes. The pen keeps its waiting height, so the throw starts from its usual
        // row.
        scene->penNode()->setPosition(CGPointMake(kPenX, scene->penNode()->position().y));
    }

    // Frames until the score moves (at most a second), then one more: the sounds start with it.
    void runUntilScored() {
        // Any change of the score ends the wait, so one helper serves hits of one and of two
        // points. After a miss it still returns, and the caller's own check of the score reports
        // the failure.
        const auto before = scene->score();
        for (int i = 0; i < 60 && scene->score() == before; ++i)
            RunLoop::main().runFor(kFrame);
        RunLoop::main().runFor(kFrame);
    }

    // Null while the view still shows the game, so the cast also answers whether the over scene
    // has come.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    int played(const std::string& name) const {
        return int(std::count(sink->played.begin(), sink->played.end(), name));
    }

    std::shared_ptr<ZUREScene> scene;
};

// Checks both pointers before following them, so it may be called for a sprite without a texture.
std::string textureName(const std::shared_ptr<SKSpriteNode>& sprite) {
    return sprite && sprite->texture() ? sprite->texture()->imageName() : "";
}

// The point of the quadratic or cubic Bézier curve through `p` at t.
CGPoint bezier(const std::vector<CGPoint>& p, double t) {
    // Repeated interpolation between neighbours: each pass leaves one point fewer until one
    // remains. Working in place is sound because q[i + 1] still holds the previous pass's value
    // when q[i] is written. Heights 0, 10, 0 at t = 0.5 become 5, 5 and then 5. `p` must not be
    // empty.
    std::vector<CGPoint> q = p;
    for (std::size_t n = q.size(); n > 1; --n)
        for (std::size_t i = 0; i + 1 < n; ++i)
            q[i] = CGPointMake(q[i].x + (q[i + 1].x - q[i].x) * t, q[i].y + (q[i + 1].y - q[i].y) * t);
    return q.front();
}

// Compares the point with 4001 samples of each curve, so the result is never less than the true
// distance and slightly more between samples. On a curve 400 points long the samples are on
// average 0.1 apart. It checks the shape only, not when or in what order the places are reached.
double distanceToCurves(CGPoint p, const std::vector<std::vector<CGPoint>>& curves) {
    double best = INFINITY;
    for (const auto& curve : curves)
        for (int i = 0; i <= 4000; ++i) {
            const CGPoint c = bezier(curve, i / 4000.0);
            best = std::min(best, std::hypot(c.x - p.x, c.y - p.y));
        }
    return best;
}

} // namespace

TEST_F(ZURESceneTest, TheFirstPineappleAndPenWaitWithTheirBodies) {
    start();
    EXPECT_EQ(scene->type(), 35);
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->fontName(), "ARBONNIE");
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    // The score 0 counts as a multiple of ten: the first fruit already moves faster.
    EXPECT_NEAR(scene->actionDuration(), 1.15, 1e-9);

    auto fruit = scene->appleNode();
    ASSERT_TRUE(fruit);
    EXPECT_FALSE(scene->showApple());
    EXPECT_EQ(fruit->name(), ZUREScene::kAppleName);
    EXPECT_EQ(scene->childNodeWithName(ZUREScene::kAppleName), fruit);
    EXPECT_DOUBLE_EQ(fruit->xScale(), 0.9);
    // The first texture is the fruit in play, the second the one it changes to on a miss.
    ASSERT_EQ(scene->appleTextures().size(), 2u);
    EXPECT_EQ(scene->appleTextures()[0]->imageName(), "uu-play-pineapple1");
    EXPECT_EQ(scene->appleTextures()[1]->imageName(), "uu-play-over-pineapple");
    const auto& fruitBody = fruit->physicsBody();
    ASSERT_TRUE(fruitBody);
    // The fruit is moved by actions, not by physics. SpriteKit reports a contact only if at least
    // one of the two bodies is dynamic, which is why the pen's body below must be.
    EXPECT_FALSE(fruitBody->isDynamic());
    EXPECT_EQ(fruitBody->categoryBitMask(), ZUREScene::kFruitCategory);
    // With no collision bits on either body the two are never pushed apart. The contact is only
    // reported, and a pen that touches the side can fly on.
    EXPECT_EQ(fruitBody->collisionBitMask(), 0u);
    EXPECT_EQ(fruitBody->contactTestBitMask(), ZUREScene::kPenCategory);

    auto pen = scene->penNode();
    ASSERT_TRUE(pen);
    EXPECT_TRUE(pen->actionForKey(PenFruit::kPenAnimateKey));
    ASSERT_EQ(scene->penTextures().size(), 2u);
    const std::string frame0 = scene->penTextures()[0]->imageName();
    // The pen's look is drawn at random from three, so the test accepts each of them.
    EXPECT_TRUE(frame0 == "uu-play-pen0-0" || frame0 == "uu-play-pen1-0" || frame0 == "uu-play-pen2-0")
        << frame0;
    const auto& penBody = pen->physicsBody();
    ASSERT_TRUE(penBody);
    EXPECT_TRUE(penBody->isDynamic());
    // A dynamic body would otherwise drop out of its waiting place under gravity.
    EXPECT_FALSE(penBody->affectedByGravity());
    EXPECT_EQ(penBody->categoryBitMask(), ZUREScene::kPenCategory);
    EXPECT_EQ(penBody->collisionBitMask(), 0u);
    EXPECT_EQ(penBody->contactTestBitMask(), ZUREScene::kFruitCategory);
    EXPECT_LT(pen->position().y, fruit->position().y);
}

TEST_F(ZURESceneTest, EveryFruitStartsAtEightyInTheUpperRows) {
    // The circle moves its fruit to its top at once; every other motion starts where the fruit was put.
    int seen = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        // The seed has to be set before the scene is built, because the motion and the starting
        // row are drawn during building. The scenes are read without being shown.
        Random::seed(std::uint32_t(seed));
        auto built =
            std::dynamic_pointer_cast<ZUREScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeZURE));
        ASSERT_TRUE(built);
        if (built->motion() == ZUREScene::Motion::Circle) continue;
        ++seen;
        const CGPoint p = built->appleNode()->position();
        EXPECT_EQ(p.x, ZUREScene::kFruitStartX);
        EXPECT_GE(p.y, 0.45 * kHeight);
        EXPECT_LT(p.y, 0.7 * kHeight);
    }
    // Guards against a pass with almost nothing checked. With four motions drawn evenly, about 30
    // of the 40 seeds would get past the skip.
    EXPECT_GT(seen, 20);
}

TEST_F(ZURESceneTest, AHitScoresTwoWithinSevenPointsOfTheMiddleAndOneFurtherOut) {
    const struct {
        // The pairs 6.9 and 7 stand on both sides of the limit and show that it is exclusive:
        // exactly 7 points from the middle already scores one.
        double offset;
        std::int64_t points;
    } cases[] = {{0, 2}, {6.9, 2}, {-6.9, 2}, {7, 1}, {-7, 1}, {25, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        start();
        // Read before holdFruitAbovePen moves the pen, since the next pen must appear at the
        // original place and not where the test held this one.
        const CGPoint penPlace = scene->penNode()->position();
        holdFruitAbovePen(c.offset);
        // Both pointers are kept before the touch, because after the hit appleNode() and penNode()
        // return the next fruit and pen.
        auto fruit = scene->appleNode();
        auto pen = scene->penNode();
        touch();
        runUntilScored();

        EXPECT_EQ(scene->score(), c.points);
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(c.points));
        EXPECT_FALSE(scene->hasMissed());
        EXPECT_EQ(played("zure-hit.mp3"), 1);
        // Only a hit near the middle brings the voice; a one-point hit has the hit sound alone.
        EXPECT_EQ(played("zure-pineapple-start.mp3"), c.points == 2 ? 1 : 0) << "the pineapple's voice";
        bool popUp = false, burst = false;
        for (const auto& child : scene->children()) {
            if (auto label = std::dynamic_pointer_cast<SKLabelNode>(child))
                popUp = popUp || label->text() == "+" + std::to_string(c.points);
            if (auto emitter = std::dynamic_pointer_cast<SKEmitterNode>(child))
                burst = burst || emitter->zPosition() == 1000;
        }
        EXPECT_TRUE(popUp);
        EXPECT_TRUE(burst);

        // The thrown pen is gone; a still copy sticks in the hit fruit, behind it.
        EXPECT_FALSE(pen->parent());
        ASSERT_EQ(fruit->children().size(), 1u);
        EXPECT_EQ(fruit->children().front()->zPosition(), -1);
        // The stuck pen is placed in the fruit's own coordinates, and the fruit is scaled to 0.9.
        // An offset of 25 points in the scene is therefore 25 / 0.9, about 27.8, inside the fruit.
        EXPECT_NEAR(fruit->children().front()->position().x, c.offset / fruit->xScale(), 1e-6);
        // Without a body the falling fruit can make no further contact, so the next pen cannot
        // score on it.
        EXPECT_FALSE(fruit->physicsBody());
        EXPECT_EQ(textureName(fruit), "uu-play-pineapple1");
        // The next pen waits at the place; the next fruit is the apple.
        ASSERT_NE(scene->penNode(), pen);
        EXPECT_EQ(scene->penNode()->position(), penPlace);
        ASSERT_NE(scene->appleNode(), fruit);
        EXPECT_TRUE(scene->showApple());
        EXPECT_EQ(scene->appleTextures()[0]->imageName(), "uu-play-apple1");
        // The hit fruit spins off and is gone after 1.1 s.
        RunLoop::main().runFor(1.0);
        EXPECT_TRUE(fruit->parent());
        EXPECT_LT(fruit->position().y, kFruitY);
        RunLoop::main().runFor(0.1 + kFrame);
        EXPECT_FALSE(fruit->parent());
    }
}

TEST_F(ZURESceneTest, ATouchOnTheFruitsSideIsNoHitAndThePenFliesOnToAMiss) {
    start();
    auto fruit = scene->appleNode();
    auto pen = scene->penNode();
    // The pen must already be in flight, so that the later checks can tell a throw that goes on
    // from one that was stopped.
    touch();
    RunLoop::main().runFor(kFrame);
    LogCapture log(true);
    // The contact is handed to the scene directly, which gives exact control of its normal. (1, 0)
    // points sideways, while the contact point is the fruit's middle, so a rejection cannot come
    // from striking too far out.
    scene->didBeginContact(std::make_shared<SKPhysicsContact>(pen->physicsBody(), fruit->physicsBody(),
                                                              fruit->position(), CGVectorMake(1, 0), 0));
    EXPECT_TRUE(log.contains("1.000000 0.000000"));
    EXPECT_EQ(scene->score(), 0);
    EXPECT_TRUE(pen->hasActions()) << "still flying";
    EXPECT_TRUE(fruit->physicsBody());
    EXPECT_TRUE(fruit->hasActions()) << "still moving";
    EXPECT_TRUE(pen->parent());
    // Half a second of flight and the second before the over scene make 1.5 s, so 2 s is enough.
    RunLoop::main().runFor(2.0);
    EXPECT_TRUE(overScene());
}

TEST_F(ZURESceneTest, AMissShowsItselfAfterEveryMoveButTheOverSceneComesOnceASecondAfterTheFirst) {
    const struct {
        const char* name;
        // With 0 the clock does not advance between the touches, so the second arrives before a
        // frame has run.
        int framesBetweenTouches;
    } cases[] = {{"a double tap", 3}, {"two touches in one frame", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly because the registry would return the plain scene without the counter.
        // That is why initWithSize is called by hand here.
        auto counting = std::make_shared<CountingZUREScene>();
        ASSERT_TRUE(counting->initWithSize(UIScreen::mainScreen().bounds().size));
        scene = counting;
        show();
        // Far from the pen's line: the throw misses.
        scene->appleNode()->removeAllActions();
        scene->appleNode()->setPosition(CGPointMake(ZUREScene::kFruitStartX, kFruitY));
        scene->penNode()->setPosition(CGPointMake(kWidth - 60, scene->penNode()->position().y));
        // Kept now so that the texture is checked on the fruit that was in play at the throw.
        const auto fruit = scene->appleNode();

        touch();
        RunLoop::main().runFor(c.framesBetweenTouches * kFrame);
        touch();
        // Frame by frame from the first touch: when the first move ends, and when the over scene comes.
        int missedAt = -1, overAt = -1;
        // Starts at the frames already run between the touches, so `frame` counts from the first
        // touch in both cases. The first move ends near frame 30 and the over scene comes near 90;
        // the bound of 180 ends the loop if it never does.
        for (int frame = c.framesBetweenTouches; frame < 180 && overAt < 0; ++frame) {
            RunLoop::main().runFor(kFrame);
            if (missedAt < 0 && scene->hasMissed()) {
                missedAt = frame;
                EXPECT_EQ(textureName(fruit), "uu-play-over-pineapple");
            }
            if (overScene()) overAt = frame;
        }
        EXPECT_NEAR(missedAt, 30, 1) << "the first move lasts half a second";
        EXPECT_NEAR(overAt - missedAt, 60, 1) << "the over scene comes a second after the first move ended";
        EXPECT_EQ(played("zure-fail.mp3"), 2) << "each move that ends shows the miss";
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 0);
        // The second move ends at most a few frames after the first, so an over scene of its own
        // would fall well within these 2 s. The same pointer and a count of 1 rule that out.
        RunLoop::main().runFor(2.0);
        EXPECT_EQ(overScene(), over);
        EXPECT_EQ(counting->overScenes, 1);
        // Leaving the view stopped the old scene's children.
        for (const auto& child : counting->children())
            EXPECT_FALSE(child->hasActions());
    }
}

TEST_F(ZURESceneTest, AMissRightAfterAHitShowsOnTheFruitMissedNotOnTheOneFlyingOff) {
    start();
    holdFruitAbovePen(0);
    auto hit = scene->appleNode();
    touch();
    runUntilScored();
    ASSERT_EQ(scene->score(), 2);
    // The next pen goes wide of the apple while the pineapple still spins off.
    holdFruitAbovePen(150);
    // After the hit appleNode() is already the apple. The offset of 150 holds it at x 50, far from
    // the pen at 200.
    auto missed = scene->appleNode();
    touch();
    // Just longer than the half-second throw, and short enough that the hit fruit, which lasts 1.1
    // s, is still in the scene.
    RunLoop::main().runFor(0.55);
    ASSERT_TRUE(scene->hasMissed());
    ASSERT_TRUE(hit->parent()) << "still flying off";
    // Both fruits carry the same name, and a lookup by name finds the older one. A miss must
    // therefore change the texture through the current fruit and not through the name.
    EXPECT_EQ(scene->childNodeWithName(ZUREScene::kAppleName), hit) << "the first fruit of that name";
    EXPECT_EQ(textureName(hit), "uu-play-pineapple1");
    EXPECT_EQ(textureName(missed), "uu-play-over-apple");
}

TEST_F(ZURESceneTest, OfflineTheMissAndTheVoicesAreSilentWhileTheHitStillSounds) {
    const struct {
        bool online;
        int voices, misses;
    } cases[] = {{true, 1, 1}, {false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.online ? "live" : "not yet live");
        // Set before the game is built, so the whole game runs in that state.
        Lauvio::sharedInstance().setOnline(c.online);
        start();
        holdFruitAbovePen(0);
        touch();
        runUntilScored();
        ASSERT_EQ(scene->score(), 2);
        // The next fruit is an apple; the next throw aims at the middle too, then one goes wide.
        holdFruitAbovePen(0);
        touch();
        runUntilScored();
        ASSERT_EQ(scene->score(), 4);
        holdFruitAbovePen(150);
        touch();
        // Past the end of the throw at 0.5 s, but before the over scene, which needs another
        // second.
        RunLoop::main().runFor(0.6);
        EXPECT_TRUE(scene->hasMissed());
        EXPECT_EQ(played("zure-hit.mp3"), 2);
        EXPECT_EQ(played("zure-pineapple-start.mp3"), c.voices);
        EXPECT_EQ(played("zure-apple-start.mp3"), c.voices);
        EXPECT_EQ(played("zure-fail.mp3"), c.misses);
    }
}

TEST_F(ZURESceneTest, TheMotionSpeedsUpWhenAFruitIsDrawnAtAMultipleOfTen) {
    const struct {
        const char* name;
        std::vector<std::int64_t> scores; // at each, a new fruit
        // From 1.15 each draw at a multiple of ten takes off 0.15, down to a floor of 0.8: 1.0 at
        // 10, 0.85 at 20, then 0.8 instead of 0.7 at 30. Draws at 11 or 29 change nothing. A score
        // that jumps from 9 to 11 skips the step at 10, so 20 gives only 1.0.
        std::vector<double> durations;
    } cases[] = {
        {"every ten", {10, 11, 20, 29, 30, 40, 90}, {1.0, 1.0, 0.85, 0.85, 0.8, 0.8, 0.8}},
        {"a jump from 9 to 11", {9, 11, 20}, {1.15, 1.15, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps add up over a game, so each case needs a new one that starts at 1.15.
        start();
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            // The score goes first, because the draw reads it to decide on the step.
            scene->setScore(c.scores[i]);
            scene->drawApple();
            EXPECT_NEAR(scene->actionDuration(), c.durations[i], 1e-9) << "score " << c.scores[i];
        }
    }
}

TEST_F(ZURESceneTest, TheSweepsReturnLegHasItsOwnTimeAboveThirty) {
    start();
    for (std::int64_t score : {21, 30, 31, 45}) {
        SCOPED_TRACE(score);
        // The motion is drawn at random, so fruits are redrawn at this score until a sweep comes
        // up.
        scene->setScore(score);
        do
            scene->drawApple();
        while (scene->motion() != ZUREScene::Motion::Sweep);
        // Read after the last draw, since a draw can change the duration. Each leg then lies from
        // 0.3 s below it up to, but not including, the duration itself; 1.0 allows 0.7 to just
        // under 1.0.
        const double d = scene->actionDuration();
        EXPECT_GE(scene->sweepOutDuration(), d - 0.3);
        EXPECT_LT(scene->sweepOutDuration(), d);
        EXPECT_GE(scene->sweepBackDuration(), d - 0.3);
        EXPECT_LT(scene->sweepBackDuration(), d);
        if (score <= 30) {
            // Exact equality is meant: up to 30 both legs share one time, and above that the way
            // back gets a draw of its own.
            EXPECT_EQ(scene->sweepBackDuration(), scene->sweepOutDuration());
        } else {
            EXPECT_NE(scene->sweepBackDuration(), scene->sweepOutDuration());
        }
    }
}

TEST_F(ZURESceneTest, OnAnIPadTheTimesScaleWithTheScreensWidth) {
    const auto profile = DeviceProfile::named("ipad");
    ASSERT_TRUE(profile);
    // The profile must be in place before the screen size is read and the scene is built, as both
    // depend on it.
    DeviceProfile::setCurrent(*profile);
    UIDeviceHardware::resetForTesting();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    ASSERT_EQ(screen.width, 768);
    auto pad = std::make_shared<ZUREScene>();
    ASSERT_TRUE(pad->initWithSize(screen));
    const double rate = 768.0 / 667;
    EXPECT_NEAR(pad->screenRate(), rate, 1e-12);
    // Only the 1.3 scales with the screen, not the step of 0.15: 1.3 × 1.151 − 0.15 is about
    // 1.347.
    EXPECT_NEAR(pad->actionDuration(), 1.3 * rate - 0.15, 1e-9);
    // Steps at 10 and 20 lead to about 1.047. The one at 30 would give 0.897, below the scaled
    // floor of about 0.921, so the duration stays at the floor from there on.
    for (std::int64_t score : {10, 20, 30, 40, 50}) {
        pad->setScore(score);
        pad->drawApple();
    }
    EXPECT_NEAR(pad->actionDuration(), 0.8 * rate, 1e-9);
}

TEST_F(ZURESceneTest, TheFourMotionsFollowTheirPaths) {
    start();
    const double w = kWidth, h = kHeight, x = ZUREScene::kFruitStartX, y = kFruitY;
    // The first fruit's 1.15 s plus half a second make a lap of 1.65 s, which is 99 frames.
    const double lap = scene->actionDuration() + 0.5;
    const int lapFrames = int(std::lround(lap * 60));
    auto fruit = scene->appleNode();
    // The fruit is put in place before the motion is started, because these motions take their
    // path from where the fruit stands.
    auto restart = [&](const std::function<void()>& motion) {
        fruit->removeAllActions();
        fruit->setPosition(CGPointMake(x, y));
        motion();
        RunLoop::main().runFor(kFrame); // the frame the motion starts on
    };

    {
        SCOPED_TRACE("sweep: along the row to the mirror place and back");
        restart([&] { scene->moveByAction(fruit); });
        // Read once the sweep has been started, since the fruit drawn at the start may have been
        // given another motion.
        const double out = scene->sweepOutDuration(), back = scene->sweepBackDuration();
        double lowest = INFINITY, highest = -INFINITY;
        for (double t = 0; t < out + back; t += kFrame) {
            RunLoop::main().runFor(kFrame);
            EXPECT_EQ(fruit->position().y, y);
            lowest = std::min(lowest, fruit->position().x);
            highest = std::max(highest, fruit->position().x);
        }
        // A frame need not fall exactly on the turn, so the extremes may be up to half a point
        // short.
        EXPECT_NEAR(highest, w - x, 0.5);
        EXPECT_NEAR(lowest, x, 0.5);
    }
    {
        SCOPED_TRACE("loop: two cubic curves through the mirror place");
        restart([&] { scene->moveByPath(fruit); });
        // The control points pull each half first above the row and then below it. With y at 420
        // they lie at 588 and 294.
        const std::vector<std::vector<CGPoint>> curves{{{x, y}, {x, 1.4 * y}, {w - x, 0.7 * y}, {w - x, y}},
                                                       {{w - x, y}, {w - x, 1.4 * y}, {x, 0.7 * y}, {x, y}}};
        double rightmost = -INFINITY;
        for (int i = 1; i <= lapFrames; ++i) {
            RunLoop::main().runFor(kFrame);
            ASSERT_LT(distanceToCurves(fruit->position(), curves), 0.1) << "frame " << i;
            // The distance check alone would pass for a fruit that stood still on the curve. The
            // furthest x shows that it reached the mirror place.
            rightmost = std::max(rightmost, fruit->position().x);
        }
        EXPECT_NEAR(rightmost, w - x, 0.5);
        RunLoop::main().runFor(lap - lapFrames * kFrame);
        EXPECT_NEAR(fruit->position().x, x, 1);
        EXPECT_NEAR(fruit->position().y, y, 1);
    }
    {
        SCOPED_TRACE("circle: from its top, clockwise");
        const CGPoint centre = CGPointMake(0.5 * w, 0.65 * h);
        const double radius = 0.25 * w;
        // No restart here: the circle does not depend on the held place and puts the fruit at its
        // top itself.
        fruit->removeAllActions();
        scene->moveByPath2(fruit);
        EXPECT_EQ(fruit->position(), CGPointMake(centre.x, centre.y + radius)) << "jumps to the top";
        RunLoop::main().runFor(kFrame);
        // At constant speed from the top through decreasing angles.
        for (int i = 1; i <= lapFrames; ++i) {
            RunLoop::main().runFor(kFrame);
            const CGPoint p = fruit->position();
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 0.05) << "frame " << i;
            // A full turn is spread evenly over the lap. Frame 33 of 99 is a third of it, so the
            // angle is 90 − 120 = −30 degrees.
            const double expected = kPi / 2 - 2 * kPi * (i * kFrame) / lap;
            const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
            // atan2 stays between −π and π while the expected angle runs down to −3π/2. The
            // remainder removes whole turns, so a difference of 2π at the end of the lap counts as
            // 0.
            EXPECT_NEAR(std::remainder(angle - expected, 2 * kPi), 0, 0.002) << "frame " << i;
        }
    }
    {
        SCOPED_TRACE("arches: two quadratic curves, the way back twice as high");
        restart([&] { scene->moveByPath3(fruit); });
        const double fruitHeight = fruit->size().height;
        const std::vector<std::vector<CGPoint>> curves{{{x, y}, {0.5 * w, y + fruitHeight}, {w - x, y}},
                                                       {{w - x, y}, {0.5 * w, y + 2 * fruitHeight}, {x, y}}};
        double there = -INFINITY, back = -INFINITY, lastX = x;
        bool returning = false;
        for (int i = 1; i <= lapFrames; ++i) {
            RunLoop::main().runFor(kFrame);
            const CGPoint p = fruit->position();
            ASSERT_LT(distanceToCurves(p, curves), 0.1) << "frame " << i;
            // The first step to the left marks the way back, and the flag then stays set. The two
            // arches get separate peaks, so the higher one cannot hide the lower.
            returning = returning || p.x < lastX;
            lastX = p.x;
            // A reference, so the line below updates the peak of the arch the fruit is on.
            double& highest = returning ? back : there;
            highest = std::max(highest, p.y);
        }
        // A quadratic arch rises half its control point's height.
        EXPECT_NEAR(there, y + fruitHeight / 2, 0.5);
        EXPECT_NEAR(back, y + fruitHeight, 0.5);
    }
}

} // namespace zurescenetest
