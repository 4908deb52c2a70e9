// The stick game on the manual clock: its rules (the inclusive edges, the red mark, new blocks that fit),
// the release timeline, the press from either gesture, and one game played through the registry by a
// seeded player from start to the over scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameSetTestSupport.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace raroduverscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;

class RarodUverSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        start();
    }

    void start() {
        scene = std::dynamic_pointer_cast<RarodUverScene>(BaseMenuScene::getSceneByType(23));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    static double W() { return UIScreen::mainScreen().bounds().size.width; }
    const SKSpriteNode& stick() const { return *scene->stickNodeArray().front(); }
    const SKSpriteNode& target() const { return *scene->blockNodeArray()[1]; }

    // A stick whose tip lies at x (bgLayer coordinates), without a release.
    void standStickTo(double tip) {
        scene->press(1);
        auto& s = *scene->stickNodeArray().back();
        s.setSize(CGSizeMake(s.size().width, tip - s.position().x));
    }
    // One whole pass with the tip on the middle of the target block.
    void passOnce() {
        standStickTo(target().position().x + target().size().width / 2);
        scene->press(3);
        RunLoop::main().runFor(1.1); // the scroll ends 1.0 s after the release, on a frame
    }

    // A touch held on the screen, in view points.
    void touch(UITouchPhase phase, CGPoint at = CGPointMake(200, 300)) {
        window->sendTouches({UITouchInput{0, phase, at}});
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    std::shared_ptr<RarodUverScene> scene;
};

} // namespace

TEST_F(RarodUverSceneTest, BuildsTwoBlocksTheFigureCloudsAndTheScore) {
    EXPECT_EQ(scene->type(), 23);
    EXPECT_EQ(scene->fontName(), "ARBONNIE");
    ASSERT_EQ(scene->blockNodeArray().size(), 2u);
    const auto& first = *scene->blockNodeArray()[0];
    EXPECT_DOUBLE_EQ(first.position().x, 0);
    EXPECT_NEAR(first.size().width, 0.1953125 * W(), 1e-9);
    EXPECT_DOUBLE_EQ(first.size().height, scene->blockHeight());
    EXPECT_GT(scene->blockHeight(), 0);
    EXPECT_FALSE(RarodUverScene::awardNodeOf(first)); // no mark on the first block
    EXPECT_TRUE(RarodUverScene::awardNodeOf(target()));
    EXPECT_GE(target().position().x, first.size().width + 100.0 / 768 * W() - 1e-9);
    EXPECT_LE(target().position().x + target().size().width, W() + 1e-9);

    ASSERT_TRUE(scene->heroNode());
    EXPECT_NEAR(scene->heroNode()->position().x, first.size().width - 30.0 / 768 * W(), 1e-9);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->scoreLabel()->fontName(), "ARBONNIE");
    EXPECT_DOUBLE_EQ(scene->bgLayer()->zPosition(), 2);
    int clouds = 0, emitters = 0;
    for (const auto& child : scene->children()) {
        clouds += child->name() == "cloudNode";
        emitters += std::dynamic_pointer_cast<SKEmitterNode>(child) != nullptr;
    }
    EXPECT_EQ(clouds, 5);
    EXPECT_EQ(emitters, 1);
}

TEST_F(RarodUverSceneTest, TheTipPassesOnEitherEdgeAndScoresTwoOnEitherEndOfTheMark) {
    struct Row {
        const char* name;
        int where; // 0 block left edge, 1 block right edge, 2 mark left, 3 mark right, 4 just short, 5 just
                   // past
        bool pass, award;
    };
    const Row rows[] = {{"left edge", 0, true, false},    {"right edge", 1, true, false},
                        {"mark left end", 2, true, true}, {"mark right end", 3, true, true},
                        {"just short", 4, false, false},  {"just beyond", 5, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        view->presentScene(nullptr);
        start();
        // The target block and its mark moved to places whose sums are exact, so edges are edges.
        const double x = 200, w = 48;
        auto& block = *scene->blockNodeArray()[1];
        block.setPosition(CGPointMake(x, 0));
        block.setSize(CGSizeMake(w, block.size().height));
        auto mark = RarodUverScene::awardNodeOf(target());
        ASSERT_TRUE(mark);
        mark->setPosition(CGPointMake(8, mark->position().y));
        const double a = x + 8, m = 18.0 / 768 * W();
        const double tips[] = {x, x + w, a, a + m, x - 1.0 / 64, x + w + 1.0 / 64};
        const double tip = tips[row.where];
        const bool award = row.award;
        standStickTo(tip);
        EXPECT_EQ(scene->judgePass(), row.pass);
        EXPECT_EQ(scene->judgeAward(), award);
        const auto before = scene->score();
        scene->press(3);
        RunLoop::main().runFor(0.85);
        EXPECT_EQ(scene->score(), before + (row.pass ? (award ? 2 : 1) : 0));
        EXPECT_EQ(scene->isGameOver(), !row.pass);
    }
}

TEST_F(RarodUverSceneTest, ReleaseTimelineIgnoresPressesUntilPointEightSeconds) {
    standStickTo(target().position().x + target().size().width / 2);
    const auto firstStick = scene->stickNodeArray().front();
    scene->press(3);
    EXPECT_TRUE(scene->isOneProcess());
    RunLoop::main().runFor(0.7);
    scene->press(1); // ignored: the release is still playing out
    EXPECT_FALSE(scene->isLongPress());
    EXPECT_EQ(scene->stickNodeArray().size(), 1u);
    EXPECT_EQ(scene->score(), 0);

    RunLoop::main().runFor(0.15); // 0.85 s
    EXPECT_FALSE(scene->isOneProcess());
    EXPECT_GT(scene->score(), 0);
    scene->press(1); // accepted: the scroll still runs, the stick stands on the new current block
    EXPECT_TRUE(scene->isLongPress());
    ASSERT_EQ(scene->stickNodeArray().size(), 1u);
    EXPECT_NE(scene->stickNodeArray().front(), firstStick);
    const auto& current = *scene->blockNodeArray().front();
    EXPECT_NEAR(stick().position().x, current.position().x + current.size().width, 1e-9);
    EXPECT_DOUBLE_EQ(stick().zRotation(), 0);
    // The fallen stick lies on the blocks: rotated a quarter turn to the right.
    EXPECT_NEAR(firstStick->zRotation(), -M_PI / 2, 1e-9);
}

TEST_F(RarodUverSceneTest, ANewBlockAlwaysFitsOnScreen) {
    const double w = W(), gap = 100.0 / 768 * w, margin = 80.0 / 768 * w;
    for (int i = 0; i < 1000; ++i) {
        passOnce();
        ASSERT_EQ(scene->blockNodeArray().size(), 2u);
        const auto& current = *scene->blockNodeArray()[0];
        const auto& next = *scene->blockNodeArray()[1];
        // On screen: through the scrolled layer.
        const double layerX = scene->bgLayer()->position().x;
        const double currentRight = current.position().x + current.size().width + layerX;
        const double nextLeft = next.position().x + layerX;
        const double nextRight = nextLeft + next.size().width;
        ASSERT_NEAR(currentRight, 150.0 / 768 * w, 1e-6) << i;
        ASSERT_GE(nextLeft - currentRight, gap - 1e-6) << i;
        ASSERT_LE(nextRight, w - margin + 1e-6) << i;
        ASSERT_GE(next.size().width, 40.0 / 768 * w - 1e-9);
        ASSERT_LE(next.size().width, 150.0 / 768 * w + 1e-9);
        ASSERT_TRUE(RarodUverScene::awardNodeOf(next)) << i;
        // The passed stick and block of the pass before last are gone; the last ones stay in view.
        ASSERT_LE(scene->unUsedNodeArray().size(), 3u);
    }
    EXPECT_EQ(scene->bgLayer()->children().size(), 2u /*blocks*/ + 1 /*hero*/ + 2 /*passed*/);
}

TEST_F(RarodUverSceneTest, APressThatEndsCancelledOrFailedReleasesTheStick) {
    struct Row {
        const char* name;
        std::int64_t state;
    };
    for (const Row row : {Row{"cancelled", 4}, Row{"failed", 5}}) {
        SCOPED_TRACE(row.name);
        view->presentScene(nullptr);
        start();
        scene->press(1);
        RunLoop::main().runFor(0.2);
        const double grown = stick().size().height;
        scene->press(row.state);
        EXPECT_FALSE(scene->isLongPress());
        EXPECT_TRUE(scene->isOneProcess());
        RunLoop::main().runFor(0.5);
        EXPECT_DOUBLE_EQ(stick().size().height, grown);
    }
    // Changed and possible do nothing; a second beginning while a stick grows adds no stick.
    view->presentScene(nullptr);
    start();
    scene->press(1);
    scene->press(2);
    scene->press(0);
    scene->press(1);
    EXPECT_TRUE(scene->isLongPress());
    EXPECT_EQ(scene->stickNodeArray().size(), 1u);
}

TEST_F(RarodUverSceneTest, AHeldFingerOrADragGrowsTheStickAQuickTapDoesNot) {
    // Shorter than 0.07 s: nothing.
    touch(UITouchPhase::Began);
    RunLoop::main().runFor(0.05);
    touch(UITouchPhase::Ended);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(scene->stickNodeArray().empty());

    // Held: the stick grows 9/768 W a frame until the finger lifts.
    touch(UITouchPhase::Began);
    RunLoop::main().runFor(0.1);
    ASSERT_TRUE(scene->isLongPress());
    const double h0 = stick().size().height;
    for (int i = 0; i < 10; ++i)
        RunLoop::main().runFor(kFrame);
    EXPECT_NEAR(stick().size().height - h0, 10 * 9.0 / 768 * W(), 1e-6);
    touch(UITouchPhase::Ended);
    EXPECT_FALSE(scene->isLongPress());
    EXPECT_TRUE(scene->isOneProcess());
    RunLoop::main().runFor(1.0);

    if (scene->isGameOver()) return; // the held stick happened to miss
    // A drag no target takes grows a stick as well.
    const auto sticks = scene->stickNodeArray().size();
    window->sendTouches({UITouchInput{0, UITouchPhase::Began, CGPointMake(100, 300)}});
    for (int i = 1; i <= 6; ++i) {
        RunLoop::main().runFor(kFrame / 4);
        window->sendTouches({UITouchInput{0, UITouchPhase::Moved, CGPointMake(100 + 8.0 * i, 300)}});
    }
    RunLoop::main().runFor(kFrame);
    EXPECT_TRUE(scene->isLongPress());
    EXPECT_EQ(scene->stickNodeArray().size(), sticks + 1);
    window->sendTouches({UITouchInput{0, UITouchPhase::Ended, CGPointMake(150, 300)}});
    EXPECT_FALSE(scene->isLongPress());
    RunLoop::main().runFor(1.1);

    // A finger held, then dragged: still one stick.
    if (scene->isGameOver()) return;
    const auto before = scene->stickNodeArray().size();
    window->sendTouches({UITouchInput{0, UITouchPhase::Began, CGPointMake(100, 300)}});
    RunLoop::main().runFor(0.1);
    for (int i = 1; i <= 6; ++i) {
        window->sendTouches({UITouchInput{0, UITouchPhase::Moved, CGPointMake(100 + 8.0 * i, 300)}});
        RunLoop::main().runFor(kFrame);
    }
    EXPECT_EQ(scene->stickNodeArray().size(), before + 1);
    window->sendTouches({UITouchInput{0, UITouchPhase::Ended, CGPointMake(150, 300)}});
}

TEST_F(RarodUverSceneTest, OnlyTheGrowingSoundObeysTheSoundSwitch) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(on);
        view->presentScene(nullptr);
        start();
        sink->played.clear();
        scene->press(1);
        for (int i = 0; i < 3; ++i)
            RunLoop::main().runFor(kFrame);
        auto& s = *scene->stickNodeArray().back();
        auto mark = RarodUverScene::awardNodeOf(target());
        s.setSize(
            CGSizeMake(s.size().width, target().position().x + mark->position().x + 1 - s.position().x));
        scene->press(3);
        RunLoop::main().runFor(1.0);
        const auto grows = std::count(sink->played.begin(), sink->played.end(), "棍子伸长.mp3");
        if (on)
            EXPECT_GE(grows, 3);
        else
            EXPECT_EQ(grows, 0);
        std::vector<std::string> rest;
        for (const auto& name : sink->played)
            if (name != "棍子伸长.mp3") rest.push_back(name);
        EXPECT_EQ(rest, (std::vector<std::string>{"棍子正中红心.mp3", "过关.mp3"}));
        EXPECT_EQ(scene->score(), 2);
    }
}

TEST_F(RarodUverSceneTest, AMissDropsTheFigureThenTheOverSceneFollows) {
    GameSetSharedObject::instance()->setSoundEnabled(false);
    defaults().setInteger("RarodUver_score", 1);
    const auto played = defaults().integerForKey("GAME_PLAYED_COUNT");
    passOnce();
    passOnce();
    const auto score = scene->score();
    ASSERT_GE(score, 2);
    sink->played.clear();
    standStickTo(target().position().x - 5);
    const CGPoint tip = CGPointMake(stick().position().x + stick().size().height, 0);
    const double standing = scene->heroNode()->position().y;
    scene->press(3);
    // The timeline's steps start on frames: allow each a few.
    RunLoop::main().runFor(0.75);
    EXPECT_FALSE(scene->isGameOver());
    RunLoop::main().runFor(0.12);
    EXPECT_TRUE(scene->isGameOver());
    // The figure walked to the tip.
    EXPECT_NEAR(scene->heroNode()->position().x, tip.x, 1e-6);
    EXPECT_EQ(defaults().integerForKey("RarodUver_score"), score);
    EXPECT_EQ(sink->played, (std::vector<std::string>{"棍子落地.mp3"}));
    // Stick and figure fall together, then the sound.
    RunLoop::main().runFor(0.45);
    EXPECT_NEAR(stick().zRotation(), -M_PI, 1e-6);
    EXPECT_NEAR(scene->heroNode()->position().y, standing - scene->blockHeight(), 1e-6);
    EXPECT_EQ(sink->played, (std::vector<std::string>{"棍子落地.mp3", "火柴人掉地.mp3"}));
    EXPECT_EQ(view->scene(), scene);
    RunLoop::main().runFor(0.45);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), score);
    EXPECT_EQ(over->type(), 23);
    EXPECT_EQ(defaults().integerForKey("GAME_PLAYED_COUNT"), played);
}

TEST_F(RarodUverSceneTest, ALowerScoreLeavesTheBest) {
    defaults().setInteger("RarodUver_score", 50);
    passOnce();
    standStickTo(target().position().x + target().size().width + 5);
    scene->press(3);
    RunLoop::main().runFor(2.0);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(defaults().integerForKey("RarodUver_score"), 50);
    EXPECT_EQ(overScene()->bestLabel()->text(), "Best 50");
}

TEST_F(RarodUverSceneTest, ASeededPlayerScoresTenWithAMarkHitThenFallsShortThroughTheRegistry) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        defaults().setInteger("RarodUver_score", 4);
        const auto played = defaults().integerForKey("GAME_PLAYED_COUNT");
        view->presentScene(nullptr);
        start();
        sink->played.clear();

        // Each turn: hold until the stick reaches the red mark of the next block, then lift.
        int marks = 0;
        while (scene->score() < 10) {
            auto mark = RarodUverScene::awardNodeOf(target());
            ASSERT_TRUE(mark);
            const double aim = target().position().x + mark->position().x;
            touch(UITouchPhase::Began);
            int frames = 0;
            do {
                RunLoop::main().runFor(kFrame);
                ASSERT_LT(++frames, 600);
            } while (scene->stickNodeArray().empty() || stick().position().x + stick().size().height < aim);
            touch(UITouchPhase::Ended);
            const auto before = scene->score();
            RunLoop::main().runFor(1.1);
            ASSERT_FALSE(scene->isGameOver()) << scene->score();
            marks += scene->score() - before == 2;
        }
        EXPECT_GE(marks, 1);
        const auto score = scene->score();
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(score));

        // Then a press too short to reach the next block.
        touch(UITouchPhase::Began);
        RunLoop::main().runFor(0.1);
        touch(UITouchPhase::Ended);
        RunLoop::main().runFor(0.85);
        EXPECT_TRUE(scene->isGameOver());
        EXPECT_EQ(defaults().integerForKey("RarodUver_score"), score);
        RunLoop::main().runFor(1.0);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), score);
        EXPECT_EQ(over->scoreLabel()->text(), std::to_string(score));
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(score));
        EXPECT_FALSE(over->bestLabel()->hasActions()); // the game stored it first
        EXPECT_EQ(defaults().integerForKey("GAME_PLAYED_COUNT"), played);

        // The growing sound follows the switch; the others play regardless.
        const auto count = [this](const char* name) {
            return std::count(sink->played.begin(), sink->played.end(), name);
        };
        EXPECT_EQ(count("棍子伸长.mp3") > 0, sound);
        EXPECT_EQ(count("棍子正中红心.mp3"), marks);
        EXPECT_EQ(count("过关.mp3") + 1, count("棍子正中红心.mp3") + count("棍子落地.mp3"));
        EXPECT_EQ(count("火柴人掉地.mp3"), 1);

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<RarodUverScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->score(), 0);
    }
}

} // namespace raroduverscenetest
