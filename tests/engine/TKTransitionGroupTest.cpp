// Node-group transitions: the stagger (rank r waits w x r and moves for w x (n - r), so a group arrives
// together), the six styles, refused ranks and rank counts, the last rank's motion of no length, the
// styler, and the picture half-way through an entrance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EasingCurves.h"
#include "engine/TKTransitionGroup.h"
#include "engine/TKTransitionStyler.h"
#include "foundation/UIColor+Tavik.h"
#include "platform/core/DeviceProfile.h"
#include "platform/host/HostTestSupport.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PhoneScreen.h"

namespace {

using Sprite = std::shared_ptr<SKSpriteNode>;

// A 375 x 667 phone; a scene of that size in a view, stepped at exact 1/60 s frames.
class TKTransitionGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        usePhoneScreen(375, 667);
        view->presentScene(scene);
    }
    void TearDown() override { DeviceProfile::resetForTesting(); }

    // A 60 x 40 sprite centred at the point.
    Sprite sprite(CGPoint at) {
        auto node = SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(60, 40));
        node->setPosition(at);
        scene->addChild(node);
        return node;
    }
    // Starts the clock: the next frame starts what was just run, later ones move it on.
    void begin() {
        startFrame = frame;
        view->stepFrame(frame++ / 60.0);
    }
    // Steps until `seconds` have passed since begin().
    void runUntil(double seconds) {
        while (frame - 1 - startFrame < std::lround(seconds * 60))
            view->stepFrame(frame++ / 60.0);
    }

    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(375, 667));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 375, 667));
    int frame = 0;
    int startFrame = 0;
};

} // namespace

TEST_F(TKTransitionGroupTest, TwoRanksOverAShortEntranceArriveTogether) {
    TKTransitionGroup group;
    EXPECT_EQ(group.durationPerRank(), 0.3);
    EXPECT_EQ(group.rankNum(), 1);
    group.setDuration(0.6, 2);
    EXPECT_EQ(group.durationPerRank(), 0.3);
    auto first = sprite({100, 300});
    auto second = sprite({200, 400});
    group.addNode(first, 0);
    group.addNode(second, 1);
    ASSERT_EQ(group.items().size(), 2u);
    EXPECT_EQ(group.items()[1].rank(), 1);
    EXPECT_EQ(group.items()[1].position(), CGPointMake(200, 400));

    // Both jump off the left edge at once: their right edges on x = 0.
    group.enter();
    EXPECT_EQ(first->position(), CGPointMake(-30, 300));
    EXPECT_EQ(second->position(), CGPointMake(-30, 400));
    begin();
    // Linear: the first crosses 130 points in 0.6 s; the second waits 0.3 s, then crosses 230 in 0.3 s.
    const struct {
        double at;
        double firstX, secondX;
    } rows[] = {{0.15, -30 + 130 * 0.25, -30}, {0.3, 35, -30}, {0.45, -30 + 130 * 0.75, 85}, {0.6, 100, 200}};
    for (const auto& row : rows) {
        runUntil(row.at);
        EXPECT_NEAR(first->position().x, row.firstX, 1e-6) << row.at;
        EXPECT_NEAR(second->position().x, row.secondX, 1e-6) << row.at;
    }
    EXPECT_EQ(first->position(), CGPointMake(100, 300));
    EXPECT_EQ(second->position(), CGPointMake(200, 400));
    EXPECT_FALSE(first->hasActions());
    EXPECT_FALSE(second->hasActions());

    // Leaving goes back off the left edge with the same stagger; the nodes stay in their parent. Entering
    // again starts from the recorded places.
    group.leave();
    EXPECT_EQ(second->position(), CGPointMake(200, 400));
    begin();
    runUntil(0.6);
    EXPECT_NEAR(first->position().x, -30, 1e-6);
    EXPECT_NEAR(second->position().x, -30, 1e-6);
    EXPECT_EQ(first->parent(), scene);
    group.enter();
    begin();
    runUntil(0.6);
    EXPECT_EQ(first->position(), CGPointMake(100, 300));
    EXPECT_EQ(second->position(), CGPointMake(200, 400));
}

TEST_F(TKTransitionGroupTest, FourRanksShareTheDurationInSteps) {
    TKTransitionGroup group;
    group.setDuration(1.2, 4);
    EXPECT_NEAR(group.durationPerRank(), 0.3, 1e-12);
    group.setEntryStyle(3); // from the bottom: the top edge starts on y = 0
    std::vector<Sprite> nodes;
    for (int rank = 0; rank <= 4; ++rank) {
        nodes.push_back(sprite({60.0 + 60 * rank, 300}));
        group.addNode(nodes.back(), rank);
    }
    group.enter();
    begin();
    for (const auto& node : nodes)
        EXPECT_EQ(node->position().y, -20);
    // Rank 1 waits 0.3 s and moves 320 points in 0.9 s.
    runUntil(0.3);
    EXPECT_NEAR(nodes[1]->position().y, -20, 1e-6);
    runUntil(0.75);
    EXPECT_NEAR(nodes[1]->position().y, -20 + 320 * 0.5, 1e-6);
    EXPECT_NEAR(nodes[3]->position().y, -20, 1e-6); // waits 0.9 s
    runUntil(1.2 - 1.0 / 60);
    EXPECT_NEAR(nodes[4]->position().y, -20, 1e-6); // the last rank moves only at the very end
    runUntil(1.2);
    for (const auto& node : nodes) {
        EXPECT_EQ(node->position().y, 300);
        EXPECT_FALSE(node->hasActions());
    }
}

TEST_F(TKTransitionGroupTest, RefusedRanksAndRankCountsLeaveTheGroupAsItWas) {
    TKTransitionGroup group;
    group.setDuration(1.2, 4);
    group.addNode(sprite({50, 50}), 4);
    LogCapture log(true);
    const struct {
        std::int64_t rank;
        const char* message;
    } ranks[] = {{5, "too large rank for time interval, 5 vs 4..."},
                 {-1, "negative rank for time interval, -1..."}};
    for (const auto& row : ranks) {
        group.addNode(sprite({80, 80}), row.rank);
        EXPECT_TRUE(log.hasMessage(row.message, LogFlagError)) << row.rank;
    }
    ASSERT_EQ(group.items().size(), 1u);
    EXPECT_EQ(group.items()[0].rank(), 4);

    // No ranks to share the duration over: the timing stays.
    for (const std::int64_t count : {0, -2}) {
        log.clear();
        group.setDuration(2.0, count);
        EXPECT_EQ(log.count("", LogFlagError), 1) << count;
        EXPECT_EQ(group.rankNum(), 4);
        EXPECT_NEAR(group.durationPerRank(), 0.3, 1e-12);
    }
}

TEST_F(TKTransitionGroupTest, EveryStyleEntersAndLeaves) {
    // A 60 x 40 sprite at (100, 300); the screen is 375 x 667.
    struct Row {
        const char* name;
        std::int64_t style;
        CGPoint offEdge; // where a move starts when entering and ends when leaving
    };
    const Row rows[] = {
        {"left", 0, {-30, 300}},
        {"right", 1, {375 + 30, 300}},
        {"top", 2, {100, 667 + 20}},
        {"bottom", 3, {100, -20}},
        {"out of range as left", 7, {-30, 300}},
        {"negative as left", -1, {-30, 300}},
        {"fade", 4, {100, 300}},
        {"fold", 5, {100, 300}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto node = sprite({100, 300});
        const bool tween = row.style == 4 || row.style == 5;
        // The edge moves go by the node's frame: only the tweens start from another alpha and scale.
        if (tween) {
            node->setAlpha(0.4);
            node->setYScale(0.5);
        }
        TKTransitionGroup group;
        group.setDuration(0.6, 2);
        group.setEntryStyle(row.style);
        group.setLeaveStyle(row.style);
        group.addNode(node, 1);
        group.enter();
        // The moves put the node off the edge at once; the tweens leave it as it is until they start.
        EXPECT_EQ(node->position(), row.offEdge);
        begin();
        runUntil(0.3 - 1.0 / 60);
        EXPECT_EQ(node->alpha(), tween ? 0.4 : 1);
        EXPECT_EQ(node->yScale(), tween ? 0.5 : 1);
        runUntil(0.45);
        if (row.style == 4) {
            EXPECT_NEAR(node->alpha(), 0.5, 1e-6);
        }
        if (row.style == 5) {
            EXPECT_NEAR(node->yScale(), 0.5, 1e-6);
        }
        if (row.style == 5) {
            EXPECT_EQ(node->xScale(), 1);
        }
        runUntil(0.6);
        EXPECT_EQ(node->position(), CGPointMake(100, 300));
        if (row.style == 4) {
            EXPECT_EQ(node->alpha(), 1);
        }
        if (row.style == 5) {
            EXPECT_EQ(node->yScale(), 1);
        }

        // Leaving fades from 1 (not the alpha the node has), folds from (1, 1), or moves out.
        node->setAlpha(0.7);
        group.leave();
        begin();
        runUntil(0.3 + 1.0 / 60);
        if (row.style == 4) {
            EXPECT_NEAR(node->alpha(), 1 - 1.0 / 18, 1e-6);
        }
        runUntil(0.6);
        EXPECT_EQ(node->position(), row.offEdge);
        if (row.style == 4) {
            EXPECT_EQ(node->alpha(), 0);
        }
        if (row.style == 5) {
            EXPECT_EQ(node->yScale(), 0);
        }
        EXPECT_EQ(node->parent(), scene);
        node->removeFromParent();
    }
}

TEST_F(TKTransitionGroupTest, TheLastRanksMotionOfNoLengthEndsInPlace) {
    // A curve that comes back to its start would leave a motion of no length where it began.
    for (const std::int64_t style : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(style);
        auto last = sprite({100, 300});
        TKTransitionGroup group;
        group.setDuration(0.6, 2);
        group.setTimingFunction(EaseDampedBounce);
        group.setEntryStyle(style);
        group.setLeaveStyle(style);
        group.addNode(last, 2);
        group.enter();
        begin();
        runUntil(0.6);
        EXPECT_EQ(last->position(), CGPointMake(100, 300));
        EXPECT_EQ(last->alpha(), 1);
        EXPECT_EQ(last->yScale(), 1);
        EXPECT_FALSE(last->hasActions());

        group.leave();
        begin();
        runUntil(0.6);
        EXPECT_EQ(last->position().x == 100 && last->position().y == 300, style >= 4);
        EXPECT_EQ(last->alpha(), style == 4 ? 0 : 1);
        EXPECT_EQ(last->yScale(), style == 5 ? 0 : 1);
        last->removeFromParent();
    }
}

TEST_F(TKTransitionGroupTest, TheStylerStartsEveryGroupInOrder) {
    TKTransitionStyler styler;
    EXPECT_TRUE(styler.groups().empty());
    auto title = std::make_shared<TKTransitionGroup>();
    title->setEntryStyle(2);
    auto buttons = std::make_shared<TKTransitionGroup>();
    buttons->setEntryStyle(1);
    buttons->setLeaveStyle(4);
    auto a = sprite({100, 500});
    auto b = sprite({100, 200});
    title->addNode(a);
    buttons->addNode(b);
    styler.groups().push_back(title);
    styler.groups().push_back(buttons);

    styler.enter();
    EXPECT_EQ(a->position(), CGPointMake(100, 667 + 20));
    EXPECT_EQ(b->position(), CGPointMake(375 + 30, 200));
    begin();
    runUntil(0.3);
    EXPECT_EQ(a->position(), CGPointMake(100, 500));
    EXPECT_EQ(b->position(), CGPointMake(100, 200));
    styler.leave();
    begin();
    runUntil(0.3);
    EXPECT_NEAR(a->position().x, -30, 1e-6);
    EXPECT_EQ(b->alpha(), 0);
    EXPECT_EQ(b->position(), CGPointMake(100, 200));
}

// ---- The picture half-way through an entrance

class TKTransitionPictureTest : public HostTest {};

TEST_F(TKTransitionPictureTest, HalfWayThroughAnEntrance) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    const CGSize size = CGSizeMake(240, 200);
    delegate->frame = CGRectMake(0, 0, size.width, size.height);
    TKTransitionStyler styler;
    delegate->build = [&](UIWindow& window) {
        auto view = SKView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
        auto scene = SKScene::sceneWithSize(size);
        scene->setBackgroundColor(UIColorTavik::colorWithIntegerRed(24, 28, 44));
        const auto add = [&](CGRect frame, UIColor colour) {
            auto node = SKSpriteNode::spriteNodeWithColor(colour, frame.size);
            node->setPosition(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
            scene->addChild(node);
            return node;
        };
        // A title that unfolds, three buttons from the left a third apart, a badge that fades in. (The
        // moves from the top and right go by the whole device screen, far beyond this small picture.)
        auto title = std::make_shared<TKTransitionGroup>();
        title->setEntryStyle(5);
        title->setDuration(0.6, 1);
        title->addNode(add(CGRectMake(40, 150, 160, 30), UIColorTavik::colorWithIntegerRed(249, 220, 81)));
        auto buttons = std::make_shared<TKTransitionGroup>();
        buttons->setDuration(0.6, 3);
        for (int rank = 0; rank < 3; ++rank) {
            buttons->addNode(add(CGRectMake(60, 100 - 40 * rank, 120, 28),
                                 UIColorTavik::colorWithIntegerRed(46 + 80 * rank, 123, 199 - 60 * rank)),
                             rank);
        }
        auto badge = std::make_shared<TKTransitionGroup>();
        badge->setEntryStyle(4);
        badge->setDuration(0.6, 1);
        badge->addNode(add(CGRectMake(196, 8, 36, 36), UIColorTavik::colorWithIntegerRed(240, 47, 61)));
        styler.setGroups({title, buttons, badge});
        view->presentScene(scene);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate, size);
    driver->step(0.1);
    styler.enter();
    driver->step(0.3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "engine_transition_half_entered"));
}
