/*
 * Runs actions on nodes of a scene at 60 frames per second and checks the properties they change
 * and the frame on which their blocks fire. The fixture supplies the scene, a node and a driver
 * that steps the scene; blocks made by note write into a timeline, which is compared as a list of
 * (text, frame) pairs. An action's time starts at zero on the first frame stepped after it is run,
 * so on a fresh driver frame n means n/60 s of progress. Timing curves and composite durations are
 * read straight from the action class, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SpriteTestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKAudioSink.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {
using Events = std::vector<std::pair<std::string, int>>;

// Members are built in declaration order, so scene has to stay above driver, which is constructed
// from it.
struct ActionFixture : ::testing::Test {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKSpriteNode> node =
        SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(10, 10));
    FrameDriver driver{scene};
    Timeline log;

    void SetUp() override {
        scene->addChild(node);
        log.driver = &driver;
    }
    // The block runs frames after this call has returned, so the text is captured by value; a
    // reference to a temporary string would dangle by then.
    std::shared_ptr<SKAction> note(const std::string& what) {
        return SKAction::runBlock([this, what] { log.note(what); });
    }
};

std::shared_ptr<SKTexture> solidTexture(int w, int h) {
    // Four bytes a pixel, so 2 by 2 needs 16 bytes. The callers use different sizes so that a
    // resized node shows which texture it has.
    return SKTexture::textureWithImage(
        UIImage::imageWithPixels(w, h, std::vector<std::uint8_t>(std::size_t(w * h * 4), 255)));
}
} // namespace

TEST_F(ActionFixture, SequenceInsideGroupInsideRepeatKeepsExactTimes) {
    // Each pass: a 0.5 s move then a mark, beside a 1 s wait; twice.
    auto pass = SKAction::group(
        {SKAction::sequence({SKAction::moveByX(10, 0, 0.5), note("moved")}), SKAction::waitForDuration(1.0)});
    // A pass lasts as long as its longest member, 1 s, so two passes finish at frame 120 although
    // the second move ends at frame 90.
    node->runAction(SKAction::repeatAction(pass, 2), [this] { log.note("done"); });
    struct Sample {
        int frame;
        CGFloat x;
    };
    // The move is relative: the second pass starts from x = 10, so 0.25 s into it, at frame 75, x
    // is 10 + 5 = 15.
    const Sample samples[] = {{15, 5}, {30, 10}, {60, 10}, {75, 15}, {90, 20}, {120, 20}};
    for (const auto& s : samples) {
        driver.runUntil(s.frame / 60.0);
        EXPECT_NEAR(node->position().x, s.x, 1e-9) << "frame " << s.frame;
    }
    EXPECT_EQ(log.events, (Events{{"moved", 30}, {"moved", 90}, {"done", 120}}));
    EXPECT_FALSE(node->hasActions());
}

TEST_F(ActionFixture, BlocksAfterWaitsRunOnTheFrameTheTimeIsReached) {
    // Blocks take no time, so the last two notes share frame 75, and the waits add up from the
    // sequence's start: 60 + 15 frames.
    node->runAction(SKAction::sequence({SKAction::waitForDuration(1.0), note("1s"),
                                        SKAction::waitForDuration(0.25), note("1.25s"), note("same frame")}));
    node->runAction(SKAction::sequence({note("at once"), SKAction::waitForDuration(0.5), note("0.5s")}));
    driver.runUntil(2);
    EXPECT_EQ(log.events,
              (Events{{"at once", 0}, {"0.5s", 30}, {"1s", 60}, {"1.25s", 75}, {"same frame", 75}}));
}

TEST_F(ActionFixture, CompletionBlocksRunInTheOrderActionsFinish) {
    node->runAction(SKAction::waitForDuration(0.5), [this] { log.note("A"); });
    node->runAction(SKAction::waitForDuration(0.25), [this] { log.note("B"); });
    node->runAction(SKAction::moveToX(50, 0.5), [this] { log.note("C"); });
    // With no members the group has no duration, so its completion runs on frame 0, ahead of the
    // actions started before it.
    node->runAction(SKAction::group({}), [this] { log.note("empty"); });
    driver.runUntil(1);
    // A and C both finish on frame 30; their completions then follow the order in which the
    // actions were run.
    EXPECT_EQ(log.events, (Events{{"empty", 0}, {"B", 15}, {"A", 30}, {"C", 30}}));
}

TEST_F(ActionFixture, KeyedActionReplacesTheRunningOneWithoutItsCompletion) {
    // The note is the last step of the keyed sequence, so replacing the sequence at its midpoint
    // must drop the note too.
    node->runAction(SKAction::sequence({SKAction::moveToX(100, 1.0), note("first done")}),
                    std::string("move"));
    driver.runUntil(0.5);
    EXPECT_NEAR(node->position().x, 50, 1e-9);
    // An absolute move takes its start from where the node is when it begins, here x = 50, the
    // point the replaced move had reached.
    auto second = SKAction::moveTo(CGPointMake(0, 50), 1.0);
    node->runAction(second, "move");
    EXPECT_EQ(node->actionForKey("move"), second);
    driver.runUntil(1.0); // the second started at frame 30's successor with no time lost
    // Frame 31 is the second action's time zero, so frame 60 is 29 frames in: 50 - 50 * 29/60 =
    // 25.83.
    EXPECT_NEAR(node->position().x, 50 - 50 * (29.0 / 60) / 1.0, 1e-9);
    driver.runUntil(2.0);
    EXPECT_EQ(node->position(), CGPointMake(0, 50));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(node->actionForKey("move"), nullptr);

    node->runAction(SKAction::moveToX(100, 1), "again");
    // The first of these ten frames is time zero, so nine frames of movement bring x to 15 before
    // the key is removed.
    driver.steps(10);
    node->removeActionForKey("again");
    const CGFloat stopped = node->position().x;
    driver.steps(10);
    EXPECT_EQ(node->position().x, stopped);
}

TEST(SKActionTiming, ModeValuesAtStartMiddleAndEnd) {
    struct Case {
        SKActionTimingMode mode;
        double at0, at05, at1;
    };
    // The midpoint tells the curves apart: easing in gives 0.5 squared, easing out gives 1 - 0.5
    // squared, and the symmetric curve meets the linear one there.
    const Case cases[] = {{SKActionTimingMode::Linear, 0, 0.5, 1},
                          {SKActionTimingMode::EaseIn, 0, 0.25, 1},
                          {SKActionTimingMode::EaseOut, 0, 0.75, 1},
                          {SKActionTimingMode::EaseInEaseOut, 0, 0.5, 1}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SKAction::timingModeValue(c.mode, 0), c.at0);
        EXPECT_DOUBLE_EQ(SKAction::timingModeValue(c.mode, 0.5), c.at05);
        EXPECT_DOUBLE_EQ(SKAction::timingModeValue(c.mode, 1), c.at1);
    }
}

TEST_F(ActionFixture, TimingModeShapesTheMoveAndItsCustomFunctionWins) {
    auto easeIn = SKAction::moveToX(100, 1);
    easeIn->setTimingMode(SKActionTimingMode::EaseIn);
    node->runAction(easeIn);
    auto other = SKSpriteNode::spriteNodeWithColor(UIColor::blueColor(), CGSizeMake(1, 1));
    scene->addChild(other);
    auto custom = SKAction::moveToX(100, 1);
    custom->setTimingMode(SKActionTimingMode::EaseOut);
    custom->setTimingFunction([](float t) { return t * t * t; });
    other->runAction(custom);
    driver.runUntil(0.5);
    EXPECT_NEAR(node->position().x, 25, 1e-4);
    // 0.5 cubed is 0.125 of the way to 100. The ease-out mode set on the same action would have
    // given 75.
    EXPECT_NEAR(other->position().x, 12.5, 1e-4);
    driver.runUntil(1);
    EXPECT_NEAR(node->position().x, 100, 1e-9);
}

TEST_F(ActionFixture, ScaleRotateFadeAndColorizeReachTheirTargets) {
    // The four members change different properties, so they can run side by side; the two
    // sequences each fill their steps one after another.
    node->runAction(SKAction::group({
        SKAction::scaleXTo(2, 3, 0.5),
        SKAction::sequence(
            {SKAction::rotateToAngle(std::numbers::pi / 2, 0.5), SKAction::rotateByAngle(-1, 0.5)}),
        SKAction::sequence({SKAction::fadeOutWithDuration(0.25), SKAction::fadeAlphaTo(0.5, 0.25)}),
        SKAction::colorizeWithColor(UIColor::blueColor(), 0.8, 1.0),
    }));
    driver.runUntil(0.25);
    // Halfway through 0.5 s, x has gone from 1 to 1.5 on its way to 2 and y from 1 to 2 on its way
    // to 3, while the fade-out has just ended.
    EXPECT_NEAR(node->xScale(), 1.5, 1e-9);
    EXPECT_NEAR(node->yScale(), 2.0, 1e-9);
    EXPECT_NEAR(node->alpha(), 0.0, 1e-9);
    driver.runUntil(1.0);
    EXPECT_NEAR(node->xScale(), 2, 1e-9);
    // The relative turn starts from the angle the absolute one reached, so the result is their
    // sum.
    EXPECT_NEAR(node->zRotation(), std::numbers::pi / 2 - 1, 1e-9);
    EXPECT_NEAR(node->alpha(), 0.5, 1e-9);
    EXPECT_EQ(node->color(), UIColor::blueColor());
    EXPECT_NEAR(node->colorBlendFactor(), 0.8, 1e-9);

    // Doubling takes the scale from (2, 3) to (4, 6); the single-axis actions must then change
    // their own axis and leave the other alone.
    node->runAction(SKAction::sequence(
        {SKAction::scaleBy(2, 0.5), SKAction::scaleXTo(1, 0.1), SKAction::scaleYTo(4, 0.1)}));
    driver.runUntil(2.0);
    EXPECT_NEAR(node->xScale(), 1, 1e-9);
    EXPECT_NEAR(node->yScale(), 4, 1e-9);
}

TEST_F(ActionFixture, MovesRunningTogetherAddUp) {
    node->runAction(SKAction::moveByX(100, 0, 1));
    node->runAction(SKAction::moveBy(CGVectorMake(0, -40), 0.5));
    node->runAction(SKAction::moveToY(10, 2)); // absolute: wins on y at the end
    // The two other actions touch y alone, so x shows the relative move undisturbed.
    driver.runUntil(1);
    EXPECT_NEAR(node->position().x, 100, 1e-9);
    driver.runUntil(2);
    EXPECT_NEAR(node->position().y, 10, 1e-9);
    EXPECT_NEAR(SKAction::moveByX(3, 4, 1)->reversedAction()->x(), -3, 0);
}

TEST_F(ActionFixture, RepeatForeverKeepsGoingAndRemoveAllActionsStopsItFromInside) {
    // The blocks capture the counters by reference, so these must outlive the frames that run the
    // blocks.
    int count = 0;
    node->runAction(SKAction::repeatActionForever(
        SKAction::sequence({SKAction::waitForDuration(0.1), SKAction::runBlock([&] { ++count; })})));
    // A wait of 0.1 s is six frames, so passes end at frames 6, 12 and so on up to 60, which is
    // stepped too: ten in all.
    driver.runUntil(1.0);
    EXPECT_EQ(count, 10);
    // An instant action repeated forever runs once per frame, not without end.
    auto other = SKNode::node();
    scene->addChild(other);
    int ticks = 0;
    other->runAction(SKAction::repeatActionForever(SKAction::runBlock([&] { ++ticks; })));
    driver.steps(5);
    EXPECT_EQ(ticks, 5);

    // This sequence runs beside the endless one. Its block removes both, itself included, so the
    // step after it must not run even though it is due on the same frame.
    node->runAction(SKAction::sequence(
        {SKAction::waitForDuration(0.05), SKAction::runBlock([&] { node->removeAllActions(); }),
         SKAction::runBlock([&] { ADD_FAILURE() << "ran after removeAllActions"; })}));
    driver.steps(10);
    EXPECT_FALSE(node->hasActions());
}

TEST_F(ActionFixture, RemoveFromParentAndCustomAndHide) {
    std::vector<CGFloat> seen;
    node->runAction(SKAction::sequence({
        SKAction::customActionWithDuration(0.5, [&](SKNode&, CGFloat elapsed) { seen.push_back(elapsed); }),
        SKAction::hide(),
        SKAction::waitForDuration(0.5),
        SKAction::removeFromParent(),
    }));
    driver.runUntil(0.5);
    EXPECT_TRUE(node->isHidden());
    // Reading front or back of an empty vector is undefined, so the test stops here if the custom
    // block did not run.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_NEAR(seen.back(), 0.5, 1e-12);
    driver.runUntil(1.0);
    // The fixture still owns the node, so it can be examined after it has left the scene.
    EXPECT_EQ(node->parent(), nullptr);
}

TEST_F(ActionFixture, AnimateTexturesAndSetTexture) {
    std::vector<std::shared_ptr<SKTexture>> frames = {solidTexture(2, 2), solidTexture(4, 4),
                                                      solidTexture(6, 6)};
    auto original = node->texture();
    // With both flags on, the node takes the size of each texture while it shows, and gets its
    // earlier texture and size back after 3 * 0.1 s.
    node->runAction(SKAction::animateWithTextures(frames, 0.1, true, true));
    // The samples fall in the middle of each texture's 0.1 s, away from the frames where one gives
    // way to the next.
    driver.runUntil(0.05);
    EXPECT_EQ(node->texture(), frames[0]);
    EXPECT_EQ(node->size(), CGSizeMake(2, 2));
    driver.runUntil(0.15);
    EXPECT_EQ(node->texture(), frames[1]);
    driver.runUntil(0.25);
    EXPECT_EQ(node->texture(), frames[2]);
    driver.runUntil(0.3);
    EXPECT_EQ(node->texture(), original); // restored
    EXPECT_EQ(node->size(), CGSizeMake(10, 10));

    node->runAction(SKAction::setTexture(frames[2]));
    driver.step();
    EXPECT_EQ(node->texture(), frames[2]);
    EXPECT_EQ(node->size(), CGSizeMake(10, 10)); // kept without resize
}

namespace {
// Stands in for sound output: it keeps the names it is given, and the 0.5 s it reports is what a
// waiting sound action lasts, hence the note at frame 30.
struct RecordingSink : SKAudioSink {
    std::vector<std::string> played, preloaded;
    double playSoundFileNamed(const std::string& name) override {
        played.push_back(name);
        return 0.5;
    }
    void preloadSoundFileNamed(const std::string& name) override { preloaded.push_back(name); }
};
} // namespace

TEST_F(ActionFixture, SoundActionsGoToTheAudioSinkAndMayWaitForTheSound) {
    auto sink = std::make_shared<RecordingSink>();
    SKAudioSink::setShared(sink);
    node->runAction(
        SKAction::sequence({SKAction::playSoundFileNamed("click.wav", true), note("after waiting")}));
    node->runAction(SKAction::sequence({SKAction::playSoundFileNamed("jump.wav", false), note("at once")}));
    // Made, the actions have their sounds readied before they play them.
    EXPECT_EQ(sink->preloaded, (std::vector<std::string>{"click.wav", "jump.wav"}));
    EXPECT_TRUE(sink->played.empty());
    driver.runUntil(1);
    // The sink is shared state that outlasts this test, so it is cleared here. The checks above do
    // not end the test when they fail, so this line is still reached.
    SKAudioSink::setShared(nullptr);
    EXPECT_EQ(sink->played, (std::vector<std::string>{"click.wav", "jump.wav"}));
    EXPECT_EQ(log.events, (Events{{"at once", 0}, {"after waiting", 30}}));
}

TEST_F(ActionFixture, PausedAndSlowedNodesRunTheirActionsAccordingly) {
    auto parent = SKNode::node();
    scene->addChild(parent);
    auto child = SKNode::node();
    parent->addChild(child);
    child->runAction(SKAction::moveToX(100, 1));
    // The parent's speed scales its child's actions: one second at half speed is half of the move.
    parent->setSpeed(0.5);
    driver.runUntil(1);
    EXPECT_NEAR(child->position().x, 50, 1e-9);
    parent->setPaused(true);
    driver.runUntil(2);
    EXPECT_NEAR(child->position().x, 50, 1e-9);
    parent->setPaused(false);
    parent->setSpeed(1);
    // The pause is not made up for afterwards; the half of the move still left takes 0.5 s at full
    // speed.
    driver.runUntil(2.5);
    EXPECT_NEAR(child->position().x, 100, 1e-9);
}

TEST_F(ActionFixture, ActionsOfNodesOutsideTheSceneWaitUntilTheyAreAdded) {
    auto loose = SKNode::node();
    loose->runAction(SKAction::moveToX(60, 1));
    driver.runUntil(1);
    EXPECT_EQ(loose->position().x, 0);
    scene->addChild(loose);
    // The move starts at zero once the node is in the scene, so it needs a second from there; 1.5
    // s leaves room.
    driver.runUntil(2.5);
    EXPECT_NEAR(loose->position().x, 60, 1e-9);
}

TEST(SKActionDuration, CompositeDurations) {
    // A sequence adds its durations and a group takes the longest: 1 + max(0.5, 2) = 3.
    auto a = SKAction::sequence({SKAction::waitForDuration(1),
                                 SKAction::group({SKAction::waitForDuration(0.5), SKAction::moveToX(1, 2)})});
    EXPECT_DOUBLE_EQ(a->duration(), 3);
    EXPECT_DOUBLE_EQ(SKAction::repeatAction(a, 3)->duration(), 9);
    EXPECT_TRUE(std::isinf(SKAction::repeatActionForever(a)->duration()));
    // The duration comes from the number of textures, 2 * 0.25, so null entries count as well.
    EXPECT_DOUBLE_EQ(SKAction::animateWithTextures({nullptr, nullptr}, 0.25)->duration(), 0.5);
}
