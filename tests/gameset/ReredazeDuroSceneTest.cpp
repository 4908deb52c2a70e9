// The falling stick men on the manual clock, built through the scene registry: the two lane layouts, the
// side rule, the blocks' sides, the difficulty schedule, the lane of a contact point, touches (during a jump,
// several lanes at once), the end and its flash, and whole games played by the seeded scripted player to the
// over scene and replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "GameSetTestSupport.h"
#include "ReredazeDuroPlayer.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "support/LogCapture.h"

namespace reredazeduroscenetest {

using namespace gamesettest;

namespace {

// One step of the manual clock at 60 frames a second, the same rate at which the scripted games
// count their 12-frame looks.
constexpr double kFrame = 1.0 / 60;

// Each test calls start() for the type it wants, then works on `scene` while the manual clock
// moves only through RunLoop's runFor. A contact or a jump can therefore be placed at an exact
// time, such as 0.03 s into a move.
class ReredazeDuroSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // Taking the old scene off the view first lets it finish leaving before its successor is
    // built, so a test can call start() several times in a loop.
    void start(GameSetGameType type) {
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<ReredazeDuroScene>(BaseMenuScene::getSceneByType(type));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
    }

    // One finger a lane, all down in one event, then all up; then a frame.
    void touchLanes(const std::vector<std::int64_t>& lanes) {
        // Both events go in at the same clock time, so a tap lasts no time at all. The one frame
        // run afterwards is part of this helper's cost: a caller that counts frames must not run
        // another for the same pass.
        reredazeduro::Player::touchLanes(*window, *scene, lanes);
        RunLoop::main().runFor(kFrame);
    }

    // The man's x in his lane (from the lane's centre).
    double manX(std::int64_t t) const { return scene->stickmanNode(t)->position().x; }

    // Null as long as the game is still the shown scene, because the cast then fails.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // The lane-sized white flashes in lane t.
    int flashes(std::int64_t t) const {
        int count = 0;
        // The men are ruled out by their physics body, the lane's fill by being a shape and not a
        // sprite. What is left must be untextured and exactly as large as the lane.
        for (const auto& child : scene->bgNode(t)->children()) {
            auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
            if (sprite && !sprite->physicsBody() && !sprite->texture() && sprite->size() == scene->bgSize())
                ++count;
        }
        return count;
    }

    // A contact at a scene point, as the physics world hands it over.
    void contactAt(CGPoint point) {
        // The first body is man 0's whatever the point, and the second is a throwaway one by one
        // rectangle. A test that expects the flash in another lane thus proves that the lane comes
        // from the contact point and not from the bodies.
        scene->didBeginContact(std::make_shared<SKPhysicsContact>(
            scene->stickmanNode(0)->physicsBody(), SKPhysicsBody::bodyWithRectangleOfSize({1, 1}), point,
            CGVectorMake(0, 1), 0));
    }

    // Empty until start(). Holding it here keeps the game alive after it has left the view, so its
    // score and state can still be read once the over scene is shown.
    std::shared_ptr<ReredazeDuroScene> scene;
};

} // namespace

// Checks the geometry against the layout records instead of fixed pixel numbers, so it holds for
// whatever lane size and gaps the records give.
TEST_F(ReredazeDuroSceneTest, TwoLanesSideBySideOrFourInTwoRows) {
    struct Row {
        GameSetGameType type;
        std::int64_t lanes;
        const char* english;
        const char* laneRecord;
    };
    const Row rows[] = {{27, 2, "DiviZodi", "play-normal-bg"}, {28, 4, "DiviZodi+", "play-hard-bg"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.english);
        start(row.type);
        EXPECT_EQ(scene->type(), row.type);
        EXPECT_EQ(BaseGameSetSharedObject::gameEnglishNameByType(row.type), row.english);
        EXPECT_EQ(scene->stickmanCount(), row.lanes);
        EXPECT_EQ(scene->fontName(), "BrandonGrotesque-Medium");
        EXPECT_EQ(scene->scoreLabel()->text(), "0");
        EXPECT_EQ(scene->scoreLabel()->fontName(), "BrandonGrotesque-Medium");
        // No skin has been set, so there is no picture behind the lanes. The skin test below
        // covers the other case.
        EXPECT_FALSE(scene->wholeBGInfo());
        EXPECT_EQ(scene->physicsWorld().contactDelegate(), scene);

        const CGRect lane0 = scene->bgInfo()->imageRect();
        // The lane record carries both gaps: the first additional value lies between the columns,
        // the second between the rows.
        const double gapX = scene->bgInfo()->imageAdditionalInfo();
        const double gapY = scene->bgInfo()->imageAdditionalInfo1();
        // The lanes fill the screen: two across, one or two rows down.
        EXPECT_NEAR(2 * lane0.size.width + gapX, kWidth, 1e-4);
        // Two lanes make 2 / 2 = 1 row and no gap; four make 2 rows and 1 gap. The sum must give
        // the full height in both cases.
        EXPECT_NEAR(double(row.lanes / 2) * lane0.size.height + double(row.lanes / 2 - 1) * gapY, kHeight,
                    1e-4);
        // Runs over all four slots for both types, so that with two lanes slots 2 and 3 are shown
        // to be empty.
        for (std::int64_t t = 0; t < 4; ++t) {
            SCOPED_TRACE(t);
            if (t >= row.lanes) {
                EXPECT_FALSE(scene->tile(t));
                continue;
            }
            const auto& tile = scene->tile(t);
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->name(), std::to_string(t));
            EXPECT_EQ(tile->parent(), scene);
            EXPECT_TRUE(tile->isUserInteractionEnabled());
            // Column t mod 2, row t div 2, from the top left.
            const CGRect frame = tile->frame();
            EXPECT_NEAR(frame.origin.x, double(t % 2) * (lane0.size.width + gapX), 1e-9);
            // The scene's y grows upwards, so the distance from the top is the height less the
            // frame's upper edge. Lane 3 is column 1, row 1: one lane and one gap from the left
            // and from the top.
            EXPECT_NEAR(kHeight - CGRectGetMaxY(frame), double(t / 2) * (lane0.size.height + gapY), 1e-9);
            EXPECT_EQ(frame.size, lane0.size);
            EXPECT_EQ(scene->bgSize(), lane0.size);

            // The clipped container: the lane's fill first, then the man and his trail.
            const auto& crop = scene->bgNode(t);
            ASSERT_TRUE(crop);
            EXPECT_EQ(crop->parent(), tile);
            ASSERT_TRUE(crop->maskNode());
            // The mask is centred on the container's origin, so x in a lane runs from minus half
            // its width to plus half. The positions of man and blocks below are all measured that
            // way.
            EXPECT_EQ(crop->maskNode()->calculateAccumulatedFrame(),
                      CGRectMake(-lane0.size.width / 2, -lane0.size.height / 2, lane0.size.width,
                                 lane0.size.height));
            // At least three, since only the first three places are fixed; other nodes may follow
            // them. The fill has to come first so that it is drawn behind the rest.
            ASSERT_GE(crop->children().size(), 3u);
            auto fill = std::dynamic_pointer_cast<SKShapeNode>(crop->children()[0]);
            ASSERT_TRUE(fill);
            EXPECT_EQ(fill->fillColor(), scene->bgColorArray()[std::size_t(t)]);
            EXPECT_EQ(crop->children()[1], scene->stickmanNode(t));
            EXPECT_EQ(crop->children()[2], scene->emitterNode(t));

            // The man from the record's rectangle (lane top-left, y down), his trail at his top-left corner.
            const auto& man = scene->stickmanNode(t);
            const CGRect rect = scene->stickmanInfo()->imageRect();
            // From the lane's top-left corner to its centre: in a lane 200 wide, a rectangle at x
            // 20 and 30 wide gives 20 + 15 - 100 = -65.
            EXPECT_NEAR(man->position().x, rect.origin.x + rect.size.width / 2 - lane0.size.width / 2, 1e-9);
            // The same for y, turned over: in a lane 400 high, a rectangle at y 50 and 60 high
            // gives 200 - 50 - 30 = 120, above the centre.
            EXPECT_NEAR(man->position().y, lane0.size.height / 2 - rect.origin.y - rect.size.height / 2,
                        1e-9);
            const auto& trail = scene->emitterNode(t);
            EXPECT_EQ(trail->position(), CGPointMake(man->position().x - man->size().width / 2,
                                                     man->position().y + man->size().height / 2));
            EXPECT_DOUBLE_EQ(trail->particleBirthRate(), 15);
            // A quarter turn points straight up, so the particles rise past the man and he seems
            // to fall.
            EXPECT_DOUBLE_EQ(trail->emissionAngle(), std::numbers::pi / 2);
            const auto& body = man->physicsBody();
            ASSERT_TRUE(body);
            EXPECT_EQ(body->categoryBitMask(), 1u);
            // With no collision bits a touch is reported through the contact bit but pushes
            // nobody. Without gravity the man keeps his height while the blocks come to him.
            EXPECT_EQ(body->collisionBitMask(), 0u);
            EXPECT_EQ(body->contactTestBitMask(), 2u);
            EXPECT_FALSE(body->affectedByGravity());
        }
    }
}

TEST_F(ReredazeDuroSceneTest, TheSideRuleAndTheJump) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    for (GameSetGameType type : {27, 28}) {
        start(type);
        const double threshold = scene->bgSize().width / 2 - ReredazeDuroScene::kSideThreshold;
        // The gap plus his own width leaves exactly the gap between old and new place. With a gap
        // of 40 and a width of 30 he moves 70: his right edge was at x + 15, his new left edge is
        // at x + 55.
        const double distance =
            scene->stickmanInfo()->imageAdditionalInfo() + scene->stickmanNode(0)->size().width;
        struct Row {
            double x;
            double to;
        };
        // Just below the threshold counts as the left side, at it as the right.
        const Row rows[] = {{threshold - 1e-6, threshold - 1e-6 + distance},
                            {threshold, threshold - distance},
                            {manX(0), manX(0) + distance}};
        // All three rows use the same man one after the other. The third row's x was read when the
        // table was built, so it is his starting place and not where the second jump left him.
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "type " << type << " x " << row.x);
            const auto& man = scene->stickmanNode(0);
            man->setPosition(CGPointMake(row.x, man->position().y));
            // Read anew for each row, since every jump turns him round and the sign alternates.
            const double xScale = man->xScale();
            sink->played.clear();
            scene->goToNextPosition(0);
            // The action stays under this key until the jump is over. The scripted player also
            // looks for a running jump by key, and leaves such a lane alone.
            EXPECT_TRUE(man->actionForKey("stickman0Avtion"));
            EXPECT_TRUE(scene->emitterNode(0)->isHidden());
            // 0.06 s is past the middle of the 0.1 s move but before the turn at 0.07 s. A steady
            // move would have covered exactly 0.6 of the way by now, so the check for more than
            // that proves the easing.
            RunLoop::main().runFor(0.06);
            EXPECT_EQ(sink->played, std::vector<std::string>{"reredazeDuro_jump.wav"});
            EXPECT_EQ(man->xScale(), xScale) << "turns at 0.07 s";
            // Eased out: more than half way after half the time.
            EXPECT_GT(std::fabs(manX(0) - row.x), std::fabs(row.to - row.x) * 0.6);
            // 0.16 s in all, past the end of the move and the turn, so the final place can be
            // compared exactly.
            RunLoop::main().runFor(0.1);
            EXPECT_NEAR(manX(0), row.to, 1e-9);
            EXPECT_EQ(man->xScale(), -xScale);
            EXPECT_FALSE(man->actionForKey("stickman0Avtion"));
            // The trail waits at the top corner on the far side of the move, shown again.
            const auto& trail = scene->emitterNode(0);
            EXPECT_FALSE(trail->isHidden());
            const double w = man->size().width;
            EXPECT_NEAR(trail->position().x, row.to > row.x ? row.to + w / 2 : row.to - w / 2, 1e-9);
        }
    }
}

// Draws block positions directly, without running the game, and compares the scene's own record of
// side and run length with one kept here.
TEST_F(ReredazeDuroSceneTest, NeverThreeBlocksInARowOnOneSide) {
    start(28);
    view->presentScene(nullptr); // no loops running
    // A fixed seed makes the draws the same on each run, so the count of right sides below cannot
    // fail by chance from one run to the next.
    Random::seed(1234);
    auto block = std::make_shared<SKSpriteNode>();
    block->setSize(scene->blockInfo()->imageRect().size);
    const CGSize lane = scene->bgSize();
    const CGRect record = scene->blockInfo()->imageRect();
    // The left place comes from the record as the man's does; the right one lies a block's width
    // and the record's gap further on.
    const double left = record.origin.x + record.size.width / 2 - lane.width / 2;
    const double right = left + scene->blockInfo()->imageAdditionalInfo() + record.size.width;
    for (std::int64_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        int run = 0, longest = 0, rights = 0;
        std::int64_t last = -1;
        for (int i = 0; i < 10000; ++i) {
            const CGPoint p = scene->getBlockBeginPosition(t, block);
            // The block starts just out of sight, its top edge on the lane's lower edge: 40 high
            // in a lane of 600 it sits at -20 - 300 = -320, with its top at -300.
            ASSERT_DOUBLE_EQ(p.y, -record.size.height / 2 - lane.height / 2);
            ASSERT_TRUE(p.x == left || p.x == right) << p.x;
            const std::int64_t side = p.x == left ? 0 : 1;
            EXPECT_EQ(scene->randomIndex(t), side);
            // `last` starts at -1, which is neither side, so the first block begins a run of 1.
            // Left, left, right must give 1, 2, 1, and the scene's interval has to agree at each
            // draw.
            run = side == last ? run + 1 : 1;
            EXPECT_EQ(scene->randomInterval(t), run);
            longest = std::max(longest, run);
            rights += int(side);
            last = side;
        }
        // Exactly 2, not just at most: pairs must occur too, or the sides would simply alternate
        // and be easy to foresee.
        EXPECT_EQ(longest, 2);
        EXPECT_NEAR(rights, 5000, 300);
    }
}

// Scores a thousand points one by one with the scene off the view, so no passing block can add
// points of its own.
TEST_F(ReredazeDuroSceneTest, TheDifficultySchedule) {
    start(27);
    view->presentScene(nullptr);
    struct Step {
        std::int64_t score;
        double duration;
        double interval;
    };
    // Each 10 points take 0.04 s off the duration and add 0.02 s to the interval up to 40, then
    // half as much. At 550 that is 2.0 - 4 × 0.04 - 51 × 0.02 = 0.82. In every row duration plus
    // twice the interval is 2.0.
    const Step steps[] = {{9, 2.0, 0},     {10, 1.96, 0.02},  {40, 1.84, 0.08}, {50, 1.82, 0.09},
                          {60, 1.80, 0.1}, {550, 0.82, 0.59}, {560, 0.8, 0.6},  {1000, 0.8, 0.6}};
    std::set<std::int64_t> changes;
    double previous = scene->blockMoveDuration();
    std::size_t next = 0;
    for (std::int64_t score = 1; score <= 1000; ++score) {
        scene->ajustScore();
        ASSERT_EQ(scene->score(), score);
        if (scene->blockMoveDuration() != previous) changes.insert(score);
        previous = scene->blockMoveDuration();
        // Walks the table once alongside the score, so its rows must stay in rising order of
        // score. The check of `next` after the loop shows that none was passed over.
        if (next < std::size(steps) && steps[next].score == score) {
            SCOPED_TRACE(score);
            EXPECT_NEAR(scene->blockMoveDuration(), steps[next].duration, 1e-9);
            EXPECT_NEAR(scene->blockGenerateInterval(), steps[next].interval, 1e-9);
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(steps));
    EXPECT_EQ(scene->scoreLabel()->text(), "1000");
    // Every 10 points up to 560, none after.
    EXPECT_EQ(changes.size(), 56u);
    EXPECT_EQ(*changes.begin(), 10);
    EXPECT_EQ(*changes.rbegin(), 560);
}

TEST_F(ReredazeDuroSceneTest, TheLaneOfAContactPoint) {
    const double w = kWidth, h = kHeight;
    struct Row {
        GameSetGameType type;
        CGPoint point;
        std::int64_t lane;
    };
    // With two lanes only x counts, and the middle belongs to the right. With four, lanes 0 to 2
    // need a point strictly inside their quarter; anything on a middle line falls to lane 3, even
    // at the far left or the top. Scene y grows upwards, so h - 10 is in the upper row.
    const Row rows[] = {
        {27, {10, 10}, 0},
        {27, {w / 2 - 0.01, h / 2}, 0},
        {27, {w / 2, 5}, 1},
        {27, {w - 1, h - 1}, 1},
        {28, {10, h - 10}, 0},
        {28, {w - 10, h - 10}, 1},
        {28, {10, 10}, 2},
        {28, {w - 10, 10}, 3},
        {28, {w / 2, h - 10}, 3},
        {28, {w / 2, 10}, 3},
        {28, {10, h / 2}, 3},
        {28, {w - 10, h / 2}, 3},
        {28, {w / 2 - 0.01, h / 2 + 0.01}, 0},
    };
    for (GameSetGameType type : {27, 28}) {
        start(type);
        for (const auto& row : rows) {
            if (row.type != type) continue;
            SCOPED_TRACE(testing::Message() << type << " (" << row.point.x << ", " << row.point.y << ")");
            EXPECT_EQ(scene->getStickmanTypeFromPoint(row.point), row.lane);
        }
    }
}

TEST_F(ReredazeDuroSceneTest, ATouchDuringAJumpIsIgnoredAndSeveralLanesJumpAtOnce) {
    // Has to exist before the game leaves the view, since the leaving message is looked up at the
    // end.
    LogCapture log(true);
    start(28);
    ASSERT_TRUE(view->isMultipleTouchEnabled());
    // The base scene's appearance ran first: its tap, pan and long-press recognizers are on the view.
    EXPECT_EQ(view->gestureRecognizers().size(), 3u);
    const double from = manX(1);
    touchLanes({1});
    const double to =
        from + scene->stickmanInfo()->imageAdditionalInfo() + scene->stickmanNode(1)->size().width;
    // With the frame inside touchLanes about 0.047 s have passed, under half of the 0.1 s jump, so
    // the second touch finds the man still moving. Had it counted, he would not end at `to`.
    RunLoop::main().runFor(0.03);
    touchLanes({1}); // still on the way over: nothing
    RunLoop::main().runFor(0.2);
    EXPECT_NEAR(manX(1), to, 1e-9);
    EXPECT_EQ(scene->stickmanNode(1)->xScale(), -1);

    // Four fingers, one a lane: every man jumps; lane 1's back to the left.
    std::vector<double> before;
    for (std::int64_t t = 0; t < 4; ++t)
        before.push_back(manX(t));
    touchLanes({0, 1, 2, 3});
    RunLoop::main().runFor(0.2);
    for (std::int64_t t = 0; t < 4; ++t) {
        // Lane 1 has already jumped once and so returns to side 0, while the other three leave
        // their starting side for side 1.
        SCOPED_TRACE(t);
        EXPECT_NE(manX(t), before[std::size_t(t)]);
        EXPECT_EQ(reredazeduro::Player::manSide(*scene, t), t == 1 ? 0 : 1);
    }

    // Only one finger gets through once the game has left the view; the base scene logged the leaving.
    view->presentScene(nullptr);
    EXPECT_FALSE(view->isMultipleTouchEnabled());
    EXPECT_TRUE(log.hasMessage("ReredazeDuroScene will move from view ...", LogFlagInfo));
    // The scene lets go of its lanes when it leaves the view, so a test must read the lane nodes
    // before that.
    EXPECT_FALSE(scene->bgNode(0));
}

TEST_F(ReredazeDuroSceneTest, TheFirstContactEndsTheGameAndASecondIsIgnored) {
    auto shared = GameSetSharedObject::instance();
    shared->setSoundEnabled(true);
    start(28);
    // Shorter than the 2 s a block needs for its whole way at score 0, so the blocks are still in
    // their lanes and the score is still 0.
    RunLoop::main().runFor(1.7); // a block in every lane on its way up
    for (std::int64_t t = 0; t < 4; ++t)
        ASSERT_FALSE(scene->blocks(t).empty()) << t;
    // A copy of the pointer, so the same block can be followed after the end, whatever happens to
    // the lane's list.
    const auto block = scene->blocks(3).front();
    sink->played.clear();
    // The lower right corner, which belongs to lane 3.
    contactAt(CGPointMake(kWidth - 10, 10));
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(flashes(3), 1);
    // Later contacts and touches do nothing.
    contactAt(CGPointMake(10, kHeight - 10));
    touchLanes({0});
    EXPECT_EQ(flashes(0), 0);
    EXPECT_EQ(flashes(3), 1);
    // The exact list shows two things at once: the second contact made no second fall, and the
    // touch after the end made no jump.
    EXPECT_EQ(sink->played, std::vector<std::string>{"reredazeDuro_fall.wav"});
    const CGPoint frozen = block->position();
    // With the frame from touchLanes this is about 0.62 s after the contact, still short of the
    // 0.7 s delay. The next 0.2 s carry the clock past it.
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(block->position(), frozen);
    EXPECT_EQ(view->scene(), scene);
    EXPECT_EQ(scene->score(), 0);
    RunLoop::main().runFor(0.2);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->type(), 28);
    EXPECT_EQ(defaults().integerForKey("DiviZodi+_score"), 0);
}

TEST_F(ReredazeDuroSceneTest, TheClassLevelSkinAndTheReplaceOperations) {
    // Set on the class, so it must come before start(): the scenes built afterwards take their
    // pictures from it. The third name serves the two lanes, the fourth the four lanes.
    ReredazeDuroScene::setRoleImageName("skin-man.png", "skin-block.png", "skin-normal.png", "skin-hard.png");
    for (GameSetGameType type : {27, 28}) {
        start(type);
        EXPECT_EQ(scene->stickmanInfo()->imageName(), "skin-man.png");
        EXPECT_EQ(scene->blockInfo()->imageName(), "skin-block.png");
        ASSERT_TRUE(scene->wholeBGInfo());
        EXPECT_EQ(scene->wholeBGInfo()->imageName(), type == 27 ? "skin-normal.png" : "skin-hard.png");
        EXPECT_EQ(scene->wholeBGInfo()->imageRect(), CGRectMake(0, 0, kWidth, kHeight));
        // The lanes show the picture behind them.
        auto fill = std::dynamic_pointer_cast<SKShapeNode>(scene->bgNode(0)->children()[0]);
        EXPECT_EQ(fill->fillColor(), UIColor::clearColor());
    }
    // The skin belongs to the class and would outlive this scene, so it has to be cleared before
    // the defaults can be checked, and for the tests that follow.
    ReredazeDuroScene::resetForTesting();
    start(27);
    EXPECT_FALSE(scene->wholeBGInfo());
    EXPECT_EQ(scene->stickmanInfo()->imageName(), "stickman-fall-man.png");

    // The men already on the screen change at once. Giving them the block's picture, and the
    // blocks the man's, means that neither check could pass with the default.
    scene->replaceRoleWithImageNamed("stickman-fall-block.png");
    EXPECT_EQ(scene->stickmanInfo()->imageName(), "stickman-fall-block.png");
    EXPECT_EQ(scene->stickmanNode(1)->texture()->imageName(), "stickman-fall-block.png");
    scene->replaceBlockWithImageNamed("stickman-fall-man.png");
    RunLoop::main().runFor(1.7);
    ASSERT_FALSE(scene->blocks(0).empty());
    // The newest block in the lane, one that was added after the replacement.
    EXPECT_EQ(scene->blocks(0).back()->texture()->imageName(), "stickman-fall-man.png");
}

// Whole games by the seeded player through the registry: to 30 points, then no more touches until a block
// hits. The labels, the best score stored only when beaten, the sounds with sound on and off, the over
// scene's score and delay, and replay.
TEST_F(ReredazeDuroSceneTest, ScriptedGamesToThirtyThenTheOverSceneAndReplay) {
    struct Row {
        GameSetGameType type;
        bool sound;
        std::int64_t storedBest;
    };
    // The stored bests 0 and 3 are sure to be beaten by a game of at least 30 points; 500 and 999
    // are there to survive a lower score.
    const Row rows[] = {{27, true, 0}, {27, false, 500}, {28, false, 3}, {28, true, 999}};
    auto shared = GameSetSharedObject::instance();
    const reredazeduro::Player player;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << (row.sound ? " sound on" : " sound off"));
        const std::string key = row.type == 27 ? "DiviZodi_score" : "DiviZodi+_score";
        defaults().setInteger(key, row.storedBest);
        shared->setSoundEnabled(row.sound);
        start(row.type);
        // Cleared after the start, so the counts at the end cover this game alone.
        sink->played.clear();

        int jumps = 0, severalAtOnce = 0;
        // At most 3600 frames, a minute on the game's clock, so a game that stops scoring ends the
        // loop and fails the check after it instead of hanging.
        for (int frame = 0; frame < 60 * 60 && scene->score() < 30; ++frame) {
            ASSERT_FALSE(scene->isGameOver()) << "hit at score " << scene->score();
            // A look every 12 frames, as a quick hand: lanes due together get their fingers at once.
            const auto lanes = frame % 12 == 0 ? player.lanesToJump(*scene) : std::vector<std::int64_t>{};
            // Each pass must take exactly one frame. touchLanes runs its own, so only a pass
            // without touches runs one here.
            if (lanes.empty()) {
                RunLoop::main().runFor(kFrame);
                continue;
            }
            jumps += int(lanes.size());
            severalAtOnce += lanes.size() > 1 ? 1 : 0;
            touchLanes(lanes);
        }
        ASSERT_GE(scene->score(), 30);
        EXPECT_GT(jumps, 5);
        if (row.type == 28) {
            EXPECT_GT(severalAtOnce, 0) << "several fingers at once";
        }
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(scene->score()));
        // From 30 to 39 points three steps have been taken: 2.0 - 3 × 0.04 = 1.88.
        EXPECT_NEAR(scene->blockMoveDuration(), scene->score() >= 30 ? 1.88 : 1.92, 1e-9);

        // Hands off: a block reaches a man.
        int frames = 0;
        while (!scene->isGameOver() && frames++ < 60 * 20)
            RunLoop::main().runFor(kFrame);
        ASSERT_TRUE(scene->isGameOver());
        // Read again at the end, because blocks can still go by and score after the hands are off.
        const std::int64_t score = scene->score();
        const std::int64_t best = std::max(row.storedBest, score);
        // The best score is stored by the time the game is over, before the over scene appears.
        EXPECT_EQ(defaults().integerForKey(key), best);

        // The over scene 0.7 s after the contact.
        RunLoop::main().runFor(0.65);
        EXPECT_EQ(view->scene(), scene);
        const auto jumpsHeard = std::count(sink->played.begin(), sink->played.end(), "reredazeDuro_jump.wav");
        const auto fallsHeard = std::count(sink->played.begin(), sink->played.end(), "reredazeDuro_fall.wav");
        // One sound for each touched lane. This holds because the player never picks a man who is
        // still jumping, so no touch it sends is ignored.
        EXPECT_EQ(jumpsHeard, row.sound ? jumps : 0);
        EXPECT_EQ(fallsHeard, row.sound ? 1 : 0);
        RunLoop::main().runFor(0.1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), score);
        EXPECT_EQ(over->type(), row.type);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(best));
        EXPECT_FALSE(view->isMultipleTouchEnabled());

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<ReredazeDuroScene>(view->scene());
        ASSERT_TRUE(again);
        // The fixture still holds the finished game, so a different pointer proves that replay
        // built a new scene instead of resetting the old one.
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->type(), row.type);
        EXPECT_EQ(again->score(), 0);
        EXPECT_FALSE(again->isGameOver());
        EXPECT_TRUE(view->isMultipleTouchEnabled());
    }
}

} // namespace reredazeduroscenetest
