// The vertical jumper on the manual clock: the timing table and its speed-up, the kind rule over seeded
// levels, the geometry and motion of the obstacle kinds and which of their parts are deadly, the layout's
// resting emoji, the jump, the camera, scoring through door levels to the speed-up prompt, the game-over
// sequence through the registry for every type, and the dark window, blinking and countdown modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "GameSetTestSupport.h"
#include "VovAzarPlayer.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Action.h"
#include "gameset/games/VovAzar/VovAzarConfig.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIScreen.h"

namespace vovazarscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

// The timing table is read as floats, so an expected value must take the same rounding before an
// exact comparison: 0.9 becomes about 0.89999998, while 1.5 and 0.75 come through unchanged.
double asFloat(double value) {
    return double(float(value));
}

// The difference of two angles, brought into -pi ... pi.
double turnBetween(double from, double to) {
    // std::remainder takes off the nearest whole number of turns, so a node that has wound past a
    // full circle still compares equal to its expected angle. From 3 to -3 the raw difference is
    // -6, which becomes about 0.283.
    return std::remainder(to - from, 2 * kPi);
}

class VovAzarSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // Built through the registry and shown.
    void open(GameSetGameType type) {
        // The registry hands back a base scene pointer; the cast gives null for a type that builds
        // some other scene, and the assertion below catches that.
        scene = std::dynamic_pointer_cast<VovAzarScene>(BaseMenuScene::getSceneByType(type));
        ASSERT_TRUE(scene);
        show();
    }
    // Goes past the registry and gives the mode straight to initWithSize, for tests that need a
    // particular mode rather than a game type.
    void openMode(std::int64_t mode) {
        scene = std::make_shared<VovAzarScene>();
        ASSERT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight), mode));
        show();
    }
    void show() {
        view->presentScene(scene);
        // This one frame counts in tests that time things from the showing, such as the blink
        // timeline.
        frames(1);
    }
    // An action run between frames starts with the next frame, which it spends at its start: `after(n)`
    // steps until n frames of it have passed.
    static void after(int n) { frames(n + 1); }
    // Each pass advances the manual clock by a single frame, so actions, physics and the scene's
    // own update take n steps instead of one long one.
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }
    // Both phases are sent with no frame between them. Flags such as isGameStarted can be read
    // straight afterwards, but the speed a jump gives is seen only after the next frame. The place
    // is the same for each touch, so nothing here depends on aiming.
    void touch() {
        window->sendTouches({UITouchInput{0, UITouchPhase::Began, CGPointMake(200, 300)}});
        window->sendTouches({UITouchInput{0, UITouchPhase::Ended, CGPointMake(200, 300)}});
    }
    std::int64_t played(const char* name) const {
        return std::count(sink->played.begin(), sink->played.end(), name);
    }

    // Every level drawn so far goes; the emoji stays.
    void clearLevels() {
        // The loop runs over a copy, because removeFromParent changes the layer's own list of
        // children. After this no level is left to hit, so a test meets only what it draws itself.
        for (const auto& child : std::vector<std::shared_ptr<SKNode>>(scene->blockLayer()->children()))
            if (child != scene->emoji()) child->removeFromParent();
    }
    // The bars a draw adds to the block layer, in the order drawn.
    std::vector<std::shared_ptr<SKSpriteNode>> draw(std::int64_t kind, std::int64_t level) {
        // The count is taken before drawing because new children are appended: whatever stands
        // from that index on belongs to this draw, even if levels drawn earlier are still in the
        // layer.
        const auto before = scene->blockLayer()->children().size();
        scene->drawBlock(kind, level);
        std::vector<std::shared_ptr<SKSpriteNode>> bars;
        const auto& children = scene->blockLayer()->children();
        for (std::size_t i = before; i < children.size(); ++i)
            bars.push_back(std::dynamic_pointer_cast<SKSpriteNode>(children[i]));
        return bars;
    }
    // The deadly children of a bar: sticks and blades.
    static std::vector<std::shared_ptr<SKSpriteNode>> pieces(const std::shared_ptr<SKSpriteNode>& bar) {
        // Having a physics body is what picks a child, so a decoration without one, such as the
        // nail, is not returned. The order is that of the children, which the tables of expected
        // rotations rely on.
        std::vector<std::shared_ptr<SKSpriteNode>> found;
        for (const auto& child : bar->children())
            if (child->physicsBody()) found.push_back(std::dynamic_pointer_cast<SKSpriteNode>(child));
        return found;
    }
    // A point of the block layer's space under the resting emoji, which then stays put there.
    void placeEmoji(CGPoint layerPoint) {
        // Before the first touch the emoji's body is not dynamic, so gravity does not carry it
        // off. The two frames give the physics step time to find the overlap and the scene time to
        // act on it.
        scene->emoji()->setPosition(layerPoint);
        frames(2);
    }
    // A node's position is in its parent's space. Sticks and blades hang under a bar, so their
    // position has to be converted before the emoji, a child of the block layer, can be put there.
    // The node must have a parent.
    CGPoint inLayer(const std::shared_ptr<SKNode>& node) const {
        return scene->blockLayer()->convertPointFromNode(node->position(), *node->parent());
    }
    // Null for as long as the view shows some other scene, so the result also serves as the check
    // that the over scene has arrived.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // Replaced by each open or openMode, so a test that loops over rows gets a fresh game in each
    // row, and nodes fetched from the earlier scene no longer belong to this one.
    std::shared_ptr<VovAzarScene> scene;
};

// ---- The timing table

TEST_F(VovAzarSceneTest, EveryTimingIsTheTablesTripleReadAsFloats) {
    openMode(0);
    // A triple holds the shortest period, the starting period in mode 0 and the starting period in
    // the other column, in that order; the door test below shows how each is used.
    const struct {
        const char* key;
        const VovAzarScene::DurationRange& (VovAzarScene::*field)() const;
        VovAzarScene::DurationRange values;
    } rows[] = {
        {"door", &VovAzarScene::doorMoveDuration, {0.75, 1.5, 0.9}},
        {"flow", &VovAzarScene::flowMoveDuration, {2.6, 6, 4}},
        {"single", &VovAzarScene::singleRotateDuration, {1, 2.5, 1.3}},
        {"inverse single", &VovAzarScene::inverseSingleRotateDuration, {2, 4.5, 2.7}},
        {"sync single", &VovAzarScene::syncSingleRotateDuration, {2, 5, 3.5}},
        {"cross", &VovAzarScene::crossRotateDuration, {1.2, 4, 2.25}},
        {"inverse cross", &VovAzarScene::inverseCrossRotateDuration, {4, 8, 4.5}},
        {"wind stick", &VovAzarScene::windStickRotateDuration, {1, 3, 1.67}},
        {"inverse wind stick", &VovAzarScene::inverseWindStickRotateDuration, {5, 14, 8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The field is a pointer to a getter, and the call binds tighter than the member access,
        // hence the outer parentheses.
        const auto& range = (*scene.*row.field)();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(range[i], asFloat(row.values[i]));
    }
    // The float nearest 1.67 written out as a double, which checks the rounding without going
    // through asFloat.
    EXPECT_EQ(scene->windStickRotateDuration()[2], 1.6699999570846558);
    EXPECT_EQ(scene->timeLeft(), 45);
    EXPECT_EQ(&VovAzarConfig::data(), &VovAzarConfig::data()) << "built once";
}

// The period drops by a sixth of the way from the starting to the shortest value for every eight
// full levels. In mode 0 the door's step is (1.5 - 0.75) / 6 = 0.125 s, so levels 8 to 15 take
// 1.375 s and level 48, after six steps, reaches 0.75 s. In mode 1 the step is (0.9 - 0.75) / 6 =
// 0.025 s. Level 200 shows that the period stops at the shortest value.
TEST_F(VovAzarSceneTest, TheDoorSpeedsUpEveryEightLevelsFromItsModesColumn) {
    auto modeZero = std::make_shared<VovAzarScene>();
    auto modeOne = std::make_shared<VovAzarScene>();
    ASSERT_TRUE(modeZero->initWithSize(CGSizeMake(kWidth, kHeight), 0));
    ASSERT_TRUE(modeOne->initWithSize(CGSizeMake(kWidth, kHeight), 1));
    const auto& door = modeZero->doorMoveDuration();
    const struct {
        std::int64_t level;
        double modeZero, otherModes;
    } rows[] = {{0, 1.5, asFloat(0.9)},
                {7, 1.5, asFloat(0.9)},
                {8, 1.375, asFloat(0.9) - 0.025},
                {15, 1.375, asFloat(0.9) - 0.025},
                {16, 1.25, asFloat(0.9) - 0.05},
                {48, 0.75, 0.75},
                {200, 0.75, 0.75}};
    // The second tolerance is wider because the expected values take off a plain 0.025 per step,
    // while the scene derives its step from the float 0.9. That differs by about 4e-9 a step, more
    // than 1e-9 would allow.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_NEAR(modeZero->duraionForLevel(row.level, door), row.modeZero, 1e-9);
        EXPECT_NEAR(modeOne->duraionForLevel(row.level, door), row.otherModes, 1e-7);
    }
}

TEST_F(VovAzarSceneTest, EachScissorsEntrySpeedsUpFromItsOwnTriple) {
    auto modeZero = std::make_shared<VovAzarScene>();
    ASSERT_TRUE(modeZero->initWithSize(CGSizeMake(kWidth, kHeight), 0));
    const VovAzarScene::DurationRange expected[] = {{1, 2.5, 2}, {1, 2.5, 2}, {1.2, 2.5, 2},
                                                    {1, 5, 3},   {1.2, 5, 3}, {1.2, 5, 3}};
    // The two angles of an entry lie 90 apart in every row; the last three rows repeat the pairs
    // of the first three with a range of 90 in place of 60.
    const double angles[][3] = {{45, -45, 60}, {60, -30, 60}, {30, -60, 60},
                                {45, -45, 90}, {60, -30, 90}, {30, -60, 90}};
    const auto& entries = modeZero->crossFlexibleDatas();
    ASSERT_EQ(entries.size(), 6u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto range = VovAzarScene::crossFlexibleRange(entries[i]);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(range[j], asFloat(expected[i][j]));
        EXPECT_EQ(entries[i]["angle0"].asDouble(), angles[i][0]);
        EXPECT_EQ(entries[i]["angle1"].asDouble(), angles[i][1]);
        EXPECT_EQ(entries[i]["angle_range"].asDouble(), angles[i][2]);
        // Level 7 is still in the first block of eight, so the start value comes back exactly. At
        // level 8 the first entry has dropped by (2.5 - 1) / 6 = 0.25 to 2.25, and at level 48 the
        // six steps end exactly on the shortest value.
        EXPECT_EQ(modeZero->duraionForLevel(7, range), range[1]);
        EXPECT_NEAR(modeZero->duraionForLevel(8, range), range[1] - (range[1] - range[0]) / 6, 1e-12);
        EXPECT_EQ(modeZero->duraionForLevel(48, range), range[0]);
    }
}

// ---- The kind rule

TEST_F(VovAzarSceneTest, TenThousandSeededLevelsKeepTheKindRules) {
    // Not shown: the rule chooses and remembers, nothing is drawn.
    auto unshown = std::make_shared<VovAzarScene>();
    ASSERT_TRUE(unshown->initWithSize(CGSizeMake(kWidth, kHeight), 0));
    // The kinds allowed on levels 0 to 3. Later levels may draw from all eleven.
    const std::set<std::int64_t> early = {0, 3, 5, 6, 1, 2};
    std::set<std::int64_t> seenEarly, seenLate;
    for (int game = 0; game < 1000; ++game) {
        // An empty history makes the same scene start a new game, while its random sequence runs
        // on, so the thousand games differ.
        unshown->setPrevBlockTypes({});
        std::vector<std::int64_t> kinds;
        for (std::int64_t level = 0; level < 10; ++level) {
            unshown->drawBlockForLevel(level);
            // The newest kind is at the back of the history, which is how the choice can be read
            // although nothing is drawn.
            const std::int64_t kind = unshown->prevBlockTypes().back();
            kinds.push_back(kind);
            (level <= 3 ? seenEarly : seenLate).insert(kind);
            if (level <= 3) {
                ASSERT_TRUE(early.count(kind)) << "level " << level << " drew kind " << kind;
            }
            // The history holds three kinds at most. A longer one would bar more kinds from the
            // next draw than the rule means to.
            ASSERT_LE(unshown->prevBlockTypes().size(), 3u);
        }
        // A window of four levels slides over the ten, from levels 0 to 3 up to levels 6 to 9. A
        // set drops duplicates, so four different kinds are the only way to reach a size of 4.
        for (std::size_t i = 0; i + 3 < kinds.size(); ++i) {
            const std::set<std::int64_t> four(kinds.begin() + long(i), kinds.begin() + long(i) + 4);
            ASSERT_EQ(four.size(), 4u)
                << "game " << game << " repeats a kind within levels " << i << " to " << i + 3;
        }
    }
    // Equality in both directions: besides nothing foreign turning up, each early kind must really
    // have been drawn within the 4000 early levels.
    EXPECT_EQ(seenEarly, early);
    EXPECT_EQ(seenLate.size(), 11u);
}

// With 0, 3 and 5 remembered, a late level has 11 - 3 = 8 kinds left and an early one 6 - 3 = 3.
// The 400 draws are there so that each remaining kind turns up.
TEST_F(VovAzarSceneTest, AfterDoorSingleAndCrossTheDrawComesFromTheOthers) {
    auto unshown = std::make_shared<VovAzarScene>();
    ASSERT_TRUE(unshown->initWithSize(CGSizeMake(kWidth, kHeight), 0));
    const struct {
        std::int64_t level;
        std::set<std::int64_t> expected;
    } rows[] = {{5, {1, 2, 4, 6, 7, 8, 9, 10}}, {2, {6, 1, 2}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        std::set<std::int64_t> drawn;
        for (int i = 0; i < 400; ++i) {
            // Set again on every pass, since the draw itself pushes its kind into the history and
            // drops the oldest.
            unshown->setPrevBlockTypes({0, 3, 5});
            unshown->drawBlockForLevel(row.level);
            const std::int64_t kind = unshown->prevBlockTypes().back();
            drawn.insert(kind);
            ASSERT_EQ(unshown->prevBlockTypes(), (std::deque<std::int64_t>{3, 5, kind}))
                << "the oldest dropped";
        }
        EXPECT_EQ(drawn, row.expected);
    }
}

// ---- Geometry and motion

TEST_F(VovAzarSceneTest, ADoorClosesInTheMiddleAfterHalfAPeriodAndOpensAgain) {
    open(kGameSetGameTypeVovAzar);
    clearLevels();
    const auto bars = draw(VovAzarScene::kDoor, 1);
    ASSERT_EQ(bars.size(), 2u);
    // The width of the supporting block is what an open door leaves visible at each edge, so each
    // half travels kWidth / 2 - w to meet the other in the middle.
    const double w = scene->blockSupportInfo()->imageRect().size.width;
    const double half = kWidth / 2;
    for (const auto& bar : bars) {
        EXPECT_EQ(bar->size().width, half);
        // Layout rects measure y downwards and the scene measures it upwards, so the bar's top
        // edge lies the rect's origin below the level's height.
        EXPECT_NEAR(CGRectGetMaxY(bar->frame()),
                    scene->levelHeight(1) - scene->blockSupportInfo()->imageRect().origin.y, 1e-3);
    }
    EXPECT_NEAR(CGRectGetMaxX(bars[0]->frame()), w, 1e-3);
    EXPECT_NEAR(CGRectGetMinX(bars[1]->frame()), kWidth - w, 1e-3);
    // T = 1.5 s at level 1 in mode 0.
    after(45);
    // 45 frames are 0.75 s, half of the period, and both inner edges stand on the middle of the
    // screen.
    EXPECT_NEAR(CGRectGetMaxX(bars[0]->frame()), half, 1e-3);
    EXPECT_NEAR(CGRectGetMinX(bars[1]->frame()), half, 1e-3);
    // Plain frames, not after: the action is already running, so 45 more complete the 1.5 s and
    // bring the halves back to the open position.
    frames(45);
    EXPECT_NEAR(CGRectGetMinX(bars[1]->frame()) - CGRectGetMaxX(bars[0]->frame()), kWidth - 2 * w, 1e-3);
}

TEST_F(VovAzarSceneTest, AFlowsGapIsTwoEmojiWidthsAndSweepsAtTwoWidthsAPeriod) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "to the right" : "to the left");
        open(kGameSetGameTypeVovAzar);
        clearLevels();
        const auto bars = draw(right ? VovAzarScene::kFlowRight : VovAzarScene::kFlowLeft, 1);
        ASSERT_EQ(bars.size(), 2u);
        const double gap = 2 * scene->emoji()->size().width;
        const double t = 6; // level 1, mode 0
        // The gap lies between the bar behind and the bar ahead.
        auto gapNow = [&] {
            // Behind and ahead are meant by x, left and right of the gap, not by the direction of
            // the sweep. bars[0] is the leading bar either way, which is why the roles swap for a
            // flow to the left.
            const auto& behind = right ? bars[1] : bars[0];
            const auto& ahead = right ? bars[0] : bars[1];
            return CGRectGetMinX(ahead->frame()) - CGRectGetMaxX(behind->frame());
        };
        EXPECT_NEAR(gapNow(), gap, 1e-3);
        const double start = bars[0]->position().x;
        after(30);
        // Two screen widths in 6 s is a third of a width a second, so half a second moves the bar
        // by a sixth of the screen. The two checks after it show that both bars move together.
        EXPECT_NEAR(bars[0]->position().x - start, (right ? 1 : -1) * 2 * kWidth / t * 0.5, 1e-3);
        EXPECT_NEAR(gapNow(), gap, 1e-3);
        EXPECT_NEAR(bars[0]->position().x - bars[1]->position().x, right ? kWidth : -kWidth, 1e-3);
    }
}

TEST_F(VovAzarSceneTest, CrossesAndWindSticksTurnAPeriodAboutTheirPivotsTheRightSideMirrored) {
    // Three blades evenly spread over a circle stand 120 degrees apart.
    const double third = 2 * kPi / 3;
    const struct {
        std::int64_t kind;
        double turn; // per period, left side
        double period;
        std::vector<double> left, right;
    } rows[] = {
        {VovAzarScene::kCross, 2 * kPi, 4, {-kPi / 2, 0}, {kPi / 2, 0}},
        {VovAzarScene::kCross60, 2 * kPi, 4, {-kPi / 2, kPi / 3 - kPi / 2}, {kPi / 2, kPi / 2 - kPi / 3}},
        {VovAzarScene::kInverseCross60,
         -2 * kPi,
         8,
         {-kPi / 2, kPi / 3 - kPi / 2},
         {kPi / 2, kPi / 2 - kPi / 3}},
        {VovAzarScene::kWindStick, 2 * kPi, 3, {0, third, -third}, {0, third, -third}},
        {VovAzarScene::kInverseWindStick, -2 * kPi, 14, {0, third, -third}, {0, third, -third}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        open(kGameSetGameTypeVovAzar);
        clearLevels();
        const auto bars = draw(row.kind, 1);
        ASSERT_EQ(bars.size(), 2u);
        const double w = scene->blockSupportInfo()->imageRect().size.width;
        // This is the distance between the centres of two blocks of width w that stand flush with
        // the left and right edges of the screen.
        EXPECT_NEAR(bars[1]->position().x - bars[0]->position().x, kWidth - w, 1e-3);
        // The pivots are in the space of each bar, because the sticks and blades are its children;
        // for the same reason their y is 0.
        const double pivots[2] = {scene->leftBlockPositionX(), scene->rightBlockPositionX()};
        const std::vector<double>* rotations[2] = {&row.left, &row.right};
        std::vector<std::shared_ptr<SKSpriteNode>> sides[2];
        for (int side = 0; side < 2; ++side) {
            EXPECT_FALSE(bars[side]->physicsBody()) << "a turning kind's bar is harmless";
            sides[side] = pieces(bars[side]);
            ASSERT_EQ(sides[side].size(), rotations[side]->size());
            for (std::size_t i = 0; i < sides[side].size(); ++i) {
                EXPECT_NEAR(sides[side][i]->position().x, pivots[side], 1e-3);
                EXPECT_NEAR(sides[side][i]->position().y, 0, 1e-3);
                EXPECT_NEAR(turnBetween(sides[side][i]->zRotation(), (*rotations[side])[i]), 0, 1e-6);
                // The comparison relies on the two wind stick kinds being numbered above the
                // crosses. Only the blades are checked for the anchor here.
                if (row.kind >= VovAzarScene::kWindStick) {
                    EXPECT_NEAR(sides[side][i]->anchorPoint().y, scene->windStickBlockAnchorPoint().y, 1e-9);
                }
            }
        }
        // A quarter period on: the left side a quarter turn one way, the right side the other.
        after(int(std::lround(row.period / 4 * 60)));
        // All periods in the table give whole frames for a quarter: 60 for 4 s, 120 for 8 s, 45
        // for 3 s and 210 for 14 s. A quarter turn is also what tells the directions apart, since
        // half a turn either way would end at the same angle.
        for (int side = 0; side < 2; ++side) {
            for (std::size_t i = 0; i < sides[side].size(); ++i) {
                const double expected = (*rotations[side])[i] + (side == 0 ? 1 : -1) * row.turn / 4;
                EXPECT_NEAR(turnBetween(sides[side][i]->zRotation(), expected), 0, 1e-4);
                EXPECT_NEAR(sides[side][i]->position().x, pivots[side], 1e-3) << "turns about its pivot";
            }
        }
    }
}

TEST_F(VovAzarSceneTest, SticksBladesDoorsAndFlowsAreDeadlyTheTurningKindsBarsAreNot) {
    for (std::int64_t kind = 0; kind < VovAzarScene::kBlockKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // Relies on the numbering: the door and the two flows come before kSingle, and everything
        // from it on has turning parts.
        const bool turning = kind >= VovAzarScene::kSingle;
        // A deadly part: the first stick or blade, or the first bar.
        open(kGameSetGameTypeVovAzar);
        clearLevels();
        auto bars = draw(kind, 0);
        ASSERT_EQ(bars.size(), 2u);
        auto deadly = turning ? pieces(bars[0]).front() : bars[0];
        const auto& body = deadly->physicsBody();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->categoryBitMask(), VovAzarScene::kBlockCategory);
        // No collisions, so a bar never pushes the emoji; touching it is only reported. With the
        // contact mask at 0 on this side, the report has to be asked for by the emoji's body.
        EXPECT_EQ(body->collisionBitMask(), 0u);
        EXPECT_EQ(body->contactTestBitMask(), 0u);
        // The resting emoji's body is static, and SpriteKit reports a contact only if at least one
        // of the two bodies is dynamic. Gravity is off so that the part keeps to its actions and
        // does not fall.
        EXPECT_TRUE(body->isDynamic());
        EXPECT_FALSE(body->affectedByGravity());
        const CGRect box = deadly->frame();
        // A turning part is met at its pivot, which stays on it however far it has turned. A door
        // or flow is met at the middle of its frame, so the result does not depend on the bar's
        // anchor point.
        placeEmoji(turning ? inLayer(deadly)
                           : scene->blockLayer()->convertPointFromNode(
                                 CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box)), *deadly->parent()));
        EXPECT_TRUE(scene->isGameOver());

        if (!turning) continue;
        // The bar alone, its sticks and nail taken off.
        open(kGameSetGameTypeVovAzar);
        // A new scene is needed, because the first one has just ended its game.
        clearLevels();
        bars = draw(kind, 0);
        bars[0]->removeAllChildren();
        // The bar is a direct child of the block layer, so its position needs no conversion. With
        // its children gone, only the bar itself could end the game.
        placeEmoji(bars[0]->position());
        EXPECT_FALSE(scene->isGameOver());
    }
}

TEST_F(VovAzarSceneTest, ACustomPictureReplacesTheLayoutsAndACustomBackgroundKeepsTheBallSkin) {
    // Set on the class before the scene is built, since this is what makes the scene stay with
    // skin 0.
    VovAzarScene::setBGImageName("emoji-jump-stick-bg.png");
    open(kGameSetGameTypeVovAzar);
    EXPECT_EQ(scene->skinType(), 0) << "the registry asked for the stick-man";
    EXPECT_EQ(scene->bgImageName(), "emoji-jump-stick-bg.png");
    // The name outlives the scene it is set through: the scene opened next reads it, for the left
    // and the right long sticks alike, while the short stick keeps the layout's picture.
    scene->setLongBlockImageName("emoji-jump-nail.png");
    EXPECT_EQ(scene->longBlockImageName(), "emoji-jump-nail.png");
    EXPECT_FALSE(scene->shortBlockImageName());
    // Read when a scene is shown: the next one draws its long sticks with it.
    open(kGameSetGameTypeVovAzar);
    EXPECT_EQ(scene->longBlockInfo()->imageName(), "emoji-jump-nail.png");
    EXPECT_EQ(scene->blockInfoOfRight()->imageName(), "emoji-jump-nail.png");
    EXPECT_EQ(scene->shortBlockInfo()->imageName(), "emoji-jump-block2.png");
    // Clears the custom names, so the skin asked for afterwards is taken as it is.
    VovAzarScene::resetForTesting();
    VovAzarScene::setSkinType(1);
    EXPECT_EQ(VovAzarScene::skinTypeOfClass(), 1);
}

// ---- Layout and play

TEST_F(VovAzarSceneTest, TheRestingEmojiIsBelowLevelZeroAndClearOfTheFallLineOnEveryProfile) {
    for (const char* device : {"iphone6plus", "ipad", "iphone4"}) {
        const auto profile = DeviceProfile::named(device);
        ASSERT_TRUE(profile);
        // The profile has to be switched before the hardware helper is reset and the screen is
        // read; otherwise the sizes and the isPad answer below could belong to the previous
        // device.
        DeviceProfile::setCurrent(*profile);
        UIDeviceHardware::resetForTesting();
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        for (std::int64_t skin : {0, 1}) {
            SCOPED_TRACE(std::string(device) + (skin ? " stick-man" : " ball"));
            VovAzarScene::setSkinType(skin);
            auto built = std::make_shared<VovAzarScene>();
            ASSERT_TRUE(built->initWithSize(screen, 0));
            ASSERT_TRUE(built->emojiInfo() && built->blockSupportInfo() && built->longBlockInfo());
            const CGRect emoji = built->emojiInfo()->imageRect();
            // The layout's y runs down from the top, so the emoji's height in the scene is the
            // screen height less the middle of its rect.
            const double centre = screen.height - CGRectGetMidY(emoji);
            EXPECT_LT(centre + emoji.size.height / 2, built->levelHeight(0));
            // A third of the emoji's height is the lowest its centre may sink, the same limit that
            // wantsHoverTouch works with.
            EXPECT_GE(centre, emoji.size.height / 3);
            EXPECT_NEAR(CGRectGetMidX(emoji), screen.width / 2, 0.5);
            // A long stick reaches into the emoji's column; an open door lets it through.
            const double reach = CGRectGetMaxX(built->longBlockInfo()->imageRect());
            // The layout has to be playable and still dangerous: the stick's end passes the left
            // edge of the emoji's column, while an open door leaves more than three emoji widths.
            EXPECT_GT(reach, screen.width / 2 - emoji.size.width / 2);
            EXPECT_GT(screen.width - 2 * built->blockSupportInfo()->imageRect().size.width,
                      3 * emoji.size.width);
            EXPECT_GT(built->emojiMaxSpeed(), 0);
            // The speed is 485 on phones and 485 * 1.6 = 776 on pads.
            EXPECT_EQ(built->emojiMaxSpeed(), UIDeviceHardware::isPad() ? 485 * 1.6 : 485);
        }
    }
}

TEST_F(VovAzarSceneTest, TheFirstTouchTakesTheTipAndStartsTheFlyOnceLaterTouchesOnlyJump) {
    open(kGameSetGameTypeVovAzar);
    ASSERT_EQ(scene->skinType(), 1) << "the menu's stick-man switch starts on";
    ASSERT_TRUE(scene->tip());
    EXPECT_FALSE(scene->emoji()->hasActions());
    EXPECT_FALSE(scene->emoji()->physicsBody()->isDynamic());
    // Resting, nothing passes or falls.
    frames(30);
    // Half a second at rest: the emoji neither falls nor scores before the first touch.
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 0);

    clearLevels(); // the jump alone
    touch();
    EXPECT_FALSE(scene->tip());
    EXPECT_TRUE(scene->isGameStarted());
    EXPECT_TRUE(scene->emoji()->hasActions());
    frames(1);
    const auto& body = scene->emoji()->physicsBody();
    EXPECT_TRUE(body->isDynamic());
    // Clamped before the step, then one frame of gravity.
    const double afterAStep = scene->emojiMaxSpeed() - scene->gravityStrength() * 150 / 60;
    // SpriteKit counts 150 points to the metre, so one frame of gravity takes strength * 150 / 60
    // off the speed. The same value is expected after each of the three touches, whatever the
    // speed was before.
    EXPECT_NEAR(body->velocity().dy, afterAStep, 0.01) << "clamped";
    EXPECT_EQ(played("jump.wav"), 1);
    const auto textureBefore = scene->emoji()->texture();
    frames(13); // mid-rise, 0.2 s after
    EXPECT_NE(scene->emoji()->texture(), textureBefore) << "flying frames";
    // Rising: a touch keeps the speed at the clamp.
    touch();
    frames(1);
    EXPECT_NEAR(body->velocity().dy, afterAStep, 0.01);
    // Falling: a touch first stops the fall.
    frames(40);
    // Makes sure that the case is really a fall. If the emoji were still rising, the touch below
    // would repeat the case before.
    ASSERT_LT(body->velocity().dy, 0);
    touch();
    frames(1);
    EXPECT_NEAR(body->velocity().dy, afterAStep, 0.01);
    // One sound for each touch, the first one included.
    EXPECT_EQ(played("jump.wav"), 3);
}

TEST_F(VovAzarSceneTest, ARunThroughDoorLevelsScoresEightShowsThePromptAndSpeedsUp) {
    open(kGameSetGameTypeVovAzar);
    clearLevels();
    // Doors held open: the run is about passing and counting, the door's motion has its own test.
    auto drawOpenDoor = [&](std::int64_t level) {
        // Without their actions the halves stay where they were drawn, leaving the opening of
        // kWidth - 2 * w for good.
        for (const auto& bar : draw(VovAzarScene::kDoor, level))
            bar->removeAllActions();
    };
    drawOpenDoor(0);
    // A fixed seed makes the run the same each time. The limit of 30 s below keeps a run that
    // stops scoring from going on without end.
    vovazarplayer::RhythmPlayer player(5);
    std::int64_t score = 0;
    double layerY = 0;
    for (int frame = 0; frame < 60 * 30 && scene->score() < 8; ++frame) {
        if (player.wantsTouch(*scene)) touch();
        frames(1);
        ASSERT_FALSE(scene->isGameOver()) << "frame " << frame;
        ASSERT_LE(scene->blockLayer()->position().y, layerY) << "the camera only moves down";
        layerY = scene->blockLayer()->position().y;
        if (scene->score() == score) continue;
        // The loop draws a single door per point, so two points in one frame would leave a level
        // of the scene's own choosing in the way.
        ASSERT_EQ(scene->score(), score + 1) << "one level a frame at most";
        score = scene->score();
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(score));
        if (score == 8) break;
        // The scene drew the next level of a kind of its choice; a door takes its place.
        const auto layerChildren = scene->blockLayer()->children();
        // Goes from the newest child to the oldest over a copy of the list, so removing from the
        // layer does not disturb the walk.
        for (std::size_t i = layerChildren.size(); i-- > 0;) {
            const auto& child = layerChildren[i];
            if (child == scene->emoji()) continue;
            // The new level's parts are known by where they are: the top, with sticks counted in,
            // lies within 200 of the new level's height, and the position is above the previous
            // level, whose open door has to stay.
            if (std::abs(CGRectGetMaxY(child->calculateAccumulatedFrame()) - scene->levelHeight(score)) <
                    200 &&
                child->position().y > scene->levelHeight(score - 1))
                child->removeFromParent();
        }
        drawOpenDoor(score);
    }
    ASSERT_EQ(scene->score(), 8);
    // Held where it is while the prompt and the next level are watched.
    scene->emoji()->physicsBody()->setDynamic(false);
    // The layer moves down as the emoji climbs, so a negative y beyond four levels' height means
    // that the view has gone up at least that far.
    EXPECT_LT(scene->blockLayer()->position().y, -scene->levelHeight(4)) << "the camera followed";
    EXPECT_EQ(played("get.wav"), 8);

    std::shared_ptr<SKLabelNode> prompt;
    // The prompt is looked up by its text among the scene's direct children, so the camera's
    // movement of the block layer does not carry it along.
    for (const auto& child : scene->children())
        if (auto label = std::dynamic_pointer_cast<SKLabelNode>(child); label && label->text() == "Faster!")
            prompt = label;
    ASSERT_TRUE(prompt);
    EXPECT_NEAR(prompt->fontSize(), scene->fasterInfo()->imageRect().size.height * 1.2, 1e-3);
    const double startY = prompt->position().y;
    // After one of its two seconds the prompt is on its way up and partly faded.
    frames(60);
    EXPECT_GT(prompt->position().y, startY);
    EXPECT_GT(prompt->alpha(), 0.3);
    EXPECT_LT(prompt->alpha(), 1);
    frames(60);
    // At 120 frames it has risen by one height of its layout rect; one frame more lets its removal
    // take effect.
    EXPECT_NEAR(prompt->position().y, startY + scene->fasterInfo()->imageRect().size.height, 0.5);
    frames(1);
    EXPECT_FALSE(prompt->parent()) << "gone after 2 s";

    // Level 8 runs the first shortened timings: a door there closes in 1.375 / 2 s.
    const auto bars = draw(VovAzarScene::kDoor, 8);
    // draw returns only the bars just added, so the obstacle that the scene itself drew for level
    // 8 does not get in the way of the measurement.
    const double x = bars[0]->position().x;
    const double m = kWidth / 2 - scene->blockSupportInfo()->imageRect().size.width;
    after(30);
    // A half travels m in 0.6875 s, so after 0.5 s it has gone about 0.727 of the way.
    EXPECT_NEAR(bars[0]->position().x - x, m * 0.5 / (1.375 / 2), 1e-3);
}

// One game type on its way from the registry to the over scene. bestKey is both the type's English
// name and the key its best score is stored under. storedBest is put there beforehand: 0 gives way
// to any score above it, and 1000 stays unless the run beats it.
struct RoadRow {
    GameSetGameType type;
    const char* bestKey;
    std::int64_t storedBest;
};

TEST_F(VovAzarSceneTest, EveryTypePlaysThroughTheRegistryToItsOverSceneWithTheDeadSoundAndAShake) {
    const RoadRow rows[] = {{kGameSetGameTypeVovAzar, "VovAzar", 0},
                            {kGameSetGameTypeVovAzarPlus, "VovAzar+", 1000},
                            {kGameSetGameTypeVovAzarDark, "VovAzarDark", 0},
                            {kGameSetGameTypeVovAzarDarkPlus, "VovAzarDark+", 1000}};
    auto shared = BaseGameSetSharedObject::instance();
    // Switched off on purpose, to show that the closing sound is played regardless while the jump
    // and score sounds stay silent.
    shared->setSoundEnabled(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bestKey);
        // The sink gathers sounds across rows, and the counts below are for one game.
        sink->played.clear();
        shared->setScore(row.storedBest, row.bestKey);
        const auto playedBefore = shared->gamePlayedCount();
        open(row.type);
        EXPECT_EQ(scene->type(), row.type);
        EXPECT_EQ(*BaseGameSetSharedObject::gameEnglishNameByType(row.type), row.bestKey);
        // The type is the seed, so each row has its own run that repeats exactly.
        vovazarplayer::RhythmPlayer player(std::uint32_t(row.type));
        int frame = 0;
        for (; frame < 60 * 60 && !scene->isGameOver(); ++frame) {
            if (player.wantsTouch(*scene)) touch();
            frames(1);
        }
        ASSERT_TRUE(scene->isGameOver());
        ASSERT_GT(frame, 1);
        frames(1); // the closing sequence starts
        EXPECT_TRUE(view->layer().animationForKey(UIViewAction::kShakeAnimationKey)) << "the view shakes";
        EXPECT_EQ(shared->gamePlayedCount(), playedBefore + 1);
        // Kept now, because the over scene and the stored best must both show the score as it was
        // when the game ended.
        const std::int64_t score = scene->score();
        // Touches after the end do nothing.
        touch();
        // With the frame above this makes 49 frames since the end, short of the second the over
        // scene waits; the 15 further ones make 64, just past it.
        frames(48);
        EXPECT_EQ(view->scene(), scene) << "the over scene waits a second";
        EXPECT_EQ(played("dead.wav"), 1) << "heard with the sound switched off";
        EXPECT_EQ(played("jump.wav"), 0);
        EXPECT_EQ(played("get.wav"), 0);
        frames(15);
        ASSERT_TRUE(overScene());
        EXPECT_EQ(overScene()->score(), score);
        EXPECT_EQ(shared->scoreForKey(row.bestKey), std::max(score, row.storedBest));
        EXPECT_EQ(shared->gamePlayedCount(), playedBefore + 1) << "counted once";
    }
}

TEST_F(VovAzarSceneTest, TheBestIsStoredOnlyWhenStrictlyHigher) {
    auto shared = BaseGameSetSharedObject::instance();
    const struct { std::int64_t stored, score, expected; } rows[] = {{3, 5, 5}, {5, 5, 5}, {7, 5, 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        shared->setScore(row.stored, "VovAzarDark");
        // Mode 3 stores its best under the dark type's key.
        openMode(3);
        // Score and end are set directly, with no play, so that the stored value is the only thing
        // that varies.
        scene->setScore(row.score);
        scene->gameOver();
        EXPECT_EQ(shared->scoreForKey("VovAzarDark"), row.expected);
    }
}

// ---- Modes

TEST_F(VovAzarSceneTest, TheDarkModeShowsOnlyTheWindowAroundTheEmojiAndTheScore) {
    open(kGameSetGameTypeVovAzarDark);
    ASSERT_TRUE(scene->cropNode());
    // The world hangs under the crop node and shows only where the mask is; the score label is a
    // child of the scene itself and so stays visible outside the window.
    EXPECT_EQ(scene->worldNode()->parent(), scene->cropNode());
    EXPECT_EQ(scene->cropNode()->maskNode(), scene->mask());
    EXPECT_EQ(scene->scoreLabel()->parent(), scene);
    EXPECT_EQ(scene->upMask()->parent(), scene->worldNode());
    EXPECT_EQ(scene->mask()->size(), scene->upMask()->size());
    touch();
    for (int i = 0; i < 40; ++i) {
        if (i % 20 == 0) touch();
        frames(1);
        // The camera moves the block layer, so the emoji's position is converted to the scene's
        // space before it is compared with the mask.
        const CGPoint emoji = scene->convertPointFromNode(scene->emoji()->position(), *scene->blockLayer());
        ASSERT_NEAR(scene->mask()->position().x, emoji.x, 1e-3);
        ASSERT_NEAR(scene->mask()->position().y, emoji.y, 1e-3);
        ASSERT_NEAR(scene->upMask()->position().y, emoji.y, 1e-3);
    }
    EXPECT_GT(scene->mask()->position().y, scene->size().height / 4) << "it followed the climb";
}

TEST_F(VovAzarSceneTest, TheDarkPlusModeBlinksOnAOneSecondFadeOneSecondWaitTimeline) {
    open(kGameSetGameTypeVovAzarDarkPlus);
    const auto& emoji = scene->emoji();
    // Shown a frame ago: the cycle is fade out, wait, fade in, wait, a second each.
    const struct {
        int frames;
        double alpha;
    } timeline[] = {{30, 0.5}, {30, 0}, {30, 0}, {30, 0},   {30, 0.5},
                    {30, 1},   {30, 1}, {30, 1}, {30, 0.5}, {30, 0}};
    for (const auto& step : timeline) {
        frames(step.frames);
        // The steps add up: samples fall every half second from 0.5 s to 5 s, and the cycle of 4 s
        // starts over after the eighth. The tolerance of 0.02 leaves room for one frame of fading,
        // which is 1/60 or about 0.017.
        EXPECT_NEAR(emoji->alpha(), step.alpha, 0.02);
    }
    touch();
    frames(1);
    EXPECT_TRUE(emoji->hasActions()) << "the blink outlives the touches";
}

TEST_F(VovAzarSceneTest, TheTimerModeCountsFortyFiveSecondsFromTheFirstTouchAndEndsMidJump) {
    openMode(2);
    EXPECT_EQ(scene->type(), kGameSetGameTypeVovAzarDarkPlus);
    const auto& label = scene->timeLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Time Left: 45");
    EXPECT_LT(label->position().y, scene->scoreLabel()->position().y) << "below the score";
    // Two seconds of waiting take nothing off the countdown, which starts with the first touch.
    frames(120);
    EXPECT_EQ(scene->timeLeft(), 45) << "not started";
    // An open sky: the emoji bobs under where level 0 was until the time is up.
    clearLevels();

    int frame = 0;
    bool red = false;
    for (; frame < 60 * 50 && !scene->isGameOver(); ++frame) {
        // The hover player answers yes while the game has not started, so the first pass is also
        // the touch that starts the countdown.
        if (vovazarplayer::wantsHoverTouch(*scene)) touch();
        frames(1);
        // Checked after 61 frames, the first of which goes to starting the countdown, so one
        // second has been taken off.
        if (frame == 60) {
            EXPECT_EQ(label->text(), "Time Left: 44");
            EXPECT_NE(label->fontColor(), UIColor::redColor());
        }
        // The latch makes this run once, at the first frame with 8 seconds left, by which time the
        // label must have changed.
        if (!red && scene->timeLeft() < 9) {
            red = true;
            EXPECT_EQ(label->fontColor(), UIColor::redColor());
            EXPECT_NE(label->xScale(), 1) << "pulsing";
        }
    }
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_TRUE(red);
    // The frames passed since the first touch give the length of the game; 0.1 s allows six frames
    // either way.
    EXPECT_NEAR(frame / 60.0, 45, 0.1);
    // Higher than the fall line, so it was the clock and not a fall that ended the game.
    EXPECT_GT(scene->emoji()->position().y, scene->emoji()->size().height) << "ended in mid-air";
    // 70 frames are enough to pass the one second wait before the over scene.
    frames(70);
    EXPECT_TRUE(overScene());
}

} // namespace

} // namespace vovazarscenetest
