// The turning globe on the manual clock: the anchors from the layout, the level table, the grade of a tap
// against the oldest character, the life bar, characters riding past, the level step, the end, and a game
// played through the registry by the seeded scripted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "GameSetTestSupport.h"
#include "VaduziRarizPlayer.h"
#include "engine/Probability.h"
#include "foundation/UIInfo.h"
#include "gameset/games/VaduziRariz/VaduziRarizScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace vaduzirarizscenetest {

using namespace gamesettest;

namespace {

// One frame of the manual clock. Waits in the tests are counted in these, so 30 frames are half a
// second.
constexpr double kFrame = 1.0 / 60;
// The tests place characters at this angle plus an offset in radians; a positive offset lies
// counter-clockwise of the UFO.
constexpr double kUfo = VaduziRarizScene::kUfoRotation;

// Gives each test a fresh scene on show and helpers that set up a character or a life directly, so
// a test need not wait for the scene's own timing and random draws.
class VaduziRarizSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        // The scene comes from the registry by its type number, as the portal gets it, and not
        // from a constructor. If the cast fails, the fatal assertion ends SetUp and gtest skips
        // the test body.
        scene = std::dynamic_pointer_cast<VaduziRarizScene>(BaseMenuScene::getSceneByType(22));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
    }

    // The point can stay the same throughout, because the grade depends on the oldest character's
    // angle and not on where the finger lands.
    void tap() { window->tapAt(CGPointMake(200, 300)); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }
    // A character of `kind` standing still at `rotation`, the youngest on the globe.
    std::shared_ptr<SKSpriteNode> place(std::int64_t kind, double rotation) {
        // The scene builds the character and appends it to its array, so back() is the new one.
        // With several calls the first placed is the oldest, the one a tap grades.
        scene->drawCharacterWithRotation(rotation);
        auto character = scene->charecterNodeArray().back();
        // Stops the growing and riding that the scene has started; otherwise the angle would drift
        // from `rotation` as frames run. The scale is then set by hand, since the growth that
        // would have reached 1 is gone.
        character->removeAllActions();
        character->setScale(1);
        // The name carries the kind that grading reads: "0" black, "1" red, "2" yellow. It
        // replaces the kind the scene drew at random.
        character->setName(std::to_string(kind));
        return character;
    }
    // The life halves on show, by number (0 the left half of the first icon).
    std::set<int> halves() const {
        // Looks the halves up by name, so one that is popping drops out of the set at once
        // although its node still hangs in the icon; halfNodes() counts that node too.
        std::set<int> shown;
        const auto& icons = scene->lifeBGNodeArray();
        for (std::size_t i = 0; i < icons.size(); ++i) {
            if (icons[i]->childNodeWithName(VaduziRarizScene::kLeftBloodName)) shown.insert(int(2 * i));
            if (icons[i]->childNodeWithName(VaduziRarizScene::kRightBloodName)) shown.insert(int(2 * i + 1));
        }
        return shown;
    }
    // Life n shows halves 0 to n, one more than its number: upTo(5) is all six halves, upTo(0) a
    // single one, and a negative life gives the empty set.
    static std::set<int> upTo(int life) {
        std::set<int> s;
        for (int h = 0; h <= life; ++h)
            s.insert(h);
        return s;
    }
    // The life halves still hanging in the icons, popping or not.
    std::size_t halfNodes() const {
        std::size_t n = 0;
        for (const auto& icon : scene->lifeBGNodeArray())
            n += icon->children().size();
        return n;
    }
    // The life brought to `life` a half at a time, as play does; then the pops end.
    void setLife(std::int64_t life) {
        // Each half gets its own refresh, so the bar passes through the same states as in play.
        // Life 0 is still alive, so going down to it does not end the game.
        while (scene->bloodAmount() != life) {
            scene->setBloodAmount(scene->bloodAmount() + (life > scene->bloodAmount() ? 1 : -1));
            scene->refreshBloodAmount();
        }
        // Half a second lets the pops finish. It is also shorter than the one second before the
        // first character appears, so on a fresh scene the globe is still empty afterwards.
        frames(30);
    }
    void restart() {
        // Takes the old scene off the view before a new one is made, so the next table row starts
        // at full life with an empty globe.
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<VaduziRarizScene>(BaseMenuScene::getSceneByType(22));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
    }
    std::size_t played(const std::string& name) const {
        // Counts from the start of the sink's list, so a later check in the same test expects the
        // running total and not the new sounds alone.
        return std::size_t(std::count(sink->played.begin(), sink->played.end(), name));
    }
    // Null as long as the view still shows the game, which lets a test use it to tell whether the
    // hand-over has happened.
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // A shared owner, so a test can still compare the game with the view's scene after the view
    // has moved on to the next one.
    std::shared_ptr<VaduziRarizScene> scene;
};

} // namespace

TEST_F(VaduziRarizSceneTest, BuildsTheGlobeUfoAndLifeBarFromItsLayout) {
    EXPECT_EQ(scene->type(), 22);
    EXPECT_EQ(scene->fontName(), "ARBONNIE");
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_TRUE(scene->antiClockwise() == 1 || scene->antiClockwise() == -1);
    ASSERT_TRUE(scene->globeNode() && scene->ufoNode());
    EXPECT_EQ(scene->globeNode()->parent(), scene->worldNode());
    EXPECT_EQ(scene->ufoNode()->parent(), scene->worldNode());
    // Both nodes sit at the globe's centre. The anchor point holds the UFO out at its distance, so
    // turning the node moves it round the globe.
    EXPECT_EQ(scene->ufoNode()->position(), scene->globeNode()->position());
    EXPECT_DOUBLE_EQ(scene->ufoNode()->zRotation(), kUfo);
    EXPECT_EQ(scene->worldNode()->size(), CGSizeMake(kWidth, kHeight));
    EXPECT_EQ(scene->worldNode()->position(), CGPointMake(kWidth / 2, kHeight / 2));

    // A character standing at rotation 0 shows its body where its record puts it.
    auto character = place(0, 0);
    const CGRect record = scene->characterInfo()->imageRect();
    // The sprite's middle in its own coordinates, measured from the anchor. With a height of 40
    // and an anchor y of -1.5, say, it lies 40 * (0.5 + 1.5) = 80 points out from the globe's
    // centre.
    const CGPoint body = scene->convertPointFromNode(
        CGPointMake(0, character->size().height * (0.5 - scene->characterAnchorPoint().y)), *character);
    EXPECT_NEAR(body.x, CGRectGetMidX(record), 1e-3);
    // The record measures y down from the top and the scene measures it up from the bottom, hence
    // the flip.
    EXPECT_NEAR(body.y, kHeight - CGRectGetMidY(record), 1e-3);
    // The UFO hangs farther out than the characters by at least a tenth of a character's height.
    EXPECT_LT(scene->ufoAnchorPoint().y * scene->ufoNode()->size().height,
              scene->characterAnchorPoint().y * character->size().height);
    // The number of steps, each a tenth of the character's height, by which a struck character
    // rises to the UFO. The strike test below checks the whole rise against it.
    EXPECT_GE(scene->siphonNum(), 1);

    ASSERT_EQ(scene->lifeBGNodeArray().size(), 3u);
    EXPECT_EQ(halves(), upTo(5));
    const auto& icons = scene->lifeBGNodeArray();
    EXPECT_LT(icons[0]->position().x, icons[1]->position().x);
    EXPECT_LT(icons[1]->position().x, icons[2]->position().x);
}

TEST_F(VaduziRarizSceneTest, LevelsAndTheirSpawnIntervalsFollowTheScore) {
    // The rows come in pairs on either side of each threshold, so a limit moved by one point
    // fails: levels begin at 5, 9, 17 and 33, and the last one has no upper end.
    const struct {
        std::int64_t score, level;
    } kCases[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {32, 3}, {33, 4}, {500, 4}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(VaduziRarizScene::checkTheLevelWithScore(c.score), c.level);
    }
    // Angles are brought into one positive turn: -0.8 becomes 2π - 0.8, about 5.483. In the next
    // line three whole turns are taken off, which leaves 0.5 up to rounding.
    EXPECT_DOUBLE_EQ(VaduziRarizScene::changeToABSWithCurrentRotation(-0.8), VaduziRarizScene::kUfoAngle);
    EXPECT_NEAR(VaduziRarizScene::changeToABSWithCurrentRotation(0.5 + 6 * std::numbers::pi), 0.5, 1e-9);
}

TEST_F(VaduziRarizSceneTest, KindsAreDrawnByTheirWeights) {
    std::array<int, 3> counts{};
    for (int i = 0; i < 10000; ++i) {
        scene->randomCurrentType();
        ++counts[std::size_t(scene->currentType())];
    }
    // With 10000 draws the standard deviation of a share is about 0.005 at most, so a tolerance of
    // 0.02 is some four deviations wide and a chance failure is rare.
    EXPECT_NEAR(counts[0] / 10000.0, 0.7, 0.02);
    EXPECT_NEAR(counts[1] / 10000.0, 0.15, 0.02);
    EXPECT_NEAR(counts[2] / 10000.0, 0.15, 0.02);
}

TEST_F(VaduziRarizSceneTest, TheFirstCharacterAppearsAfterOneIntervalStandsThenRides) {
    frames(60); // the first frame and one second
    EXPECT_TRUE(scene->charecterNodeArray().empty());
    frames(2);
    ASSERT_EQ(scene->charecterNodeArray().size(), 1u);
    auto character = scene->charecterNodeArray().front();
    // The start depends on the turning direction, so that the ride leads round to the UFO: 1.5
    // when turning clockwise (-1), 3.0 when turning counter-clockwise.
    const double start = scene->antiClockwise() == -1 ? 1.5 : 3.0;
    EXPECT_DOUBLE_EQ(character->zRotation(), start);
    EXPECT_EQ(character->position(), scene->globeNode()->position());
    EXPECT_EQ(character->anchorPoint(), scene->characterAnchorPoint());
    EXPECT_EQ(character->parent(), scene->worldNode());
    EXPECT_EQ(character->name(), std::to_string(scene->currentType()));
    EXPECT_NEAR(character->xScale(), 0.6, 0.05);
    // The character stands for about 0.4 s while it grows from 0.6 to full size, and these frames
    // stay just inside that time.
    frames(23); // still growing, not turning
    EXPECT_DOUBLE_EQ(character->zRotation(), start);
    frames(25); // 0.4 s of riding at level 0: π/7 a 0.4 s
    // π/7 is about 0.449 rad in 24 frames, or 0.019 a frame, so the tolerance of 0.03 forgives
    // about one and a half frames of timing.
    EXPECT_NEAR(character->zRotation(), start + scene->antiClockwise() * std::numbers::pi / 7, 0.03);
    EXPECT_DOUBLE_EQ(character->xScale(), 1);
}

TEST_F(VaduziRarizSceneTest, GradesOfATapByKindAndDistanceFromTheUfo) {
    // Grade 0 is a perfect strike, 1 a good one, 2 a near miss and 3 a miss. For red and yellow
    // the order turns round near the UFO: dead under it is the worst grade, a little to the side a
    // near miss. The row at 4π checks that whole turns drop out.
    const struct {
        const char* name;
        std::int64_t kind;
        double offset; // radians from the UFO, either side
        std::int64_t grade;
    } kCases[] = {
        {"black under the UFO", 0, 0, 0},
        {"black 0.04 ahead", 0, 0.04, 0},
        {"black 0.04 behind", 0, -0.04, 0},
        {"black 0.07", 0, 0.07, 1},
        {"black -0.07", 0, -0.07, 1},
        {"black 0.5", 0, 0.5, 2},
        {"black -0.7", 0, -0.7, 2},
        {"black 1.0", 0, 1.0, 3},
        {"black a turn on, under the UFO", 0, 4 * std::numbers::pi, 0},
        {"red under the UFO", 1, 0.03, 3},
        {"yellow under the UFO", 2, -0.03, 3},
        {"red 0.07", 1, 0.07, 2},
        {"yellow -0.09", 2, -0.09, 2},
        {"red 0.5", 1, 0.5, 2},
        {"yellow 2.0", 2, 2.0, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A bare node that is never put on the globe: the name and the angle are all the test
        // gives the grading, and no tap is involved, so life and score stay out of it.
        auto node = SKSpriteNode::spriteNodeWithColor(UIColor::clearColor(), CGSizeMake(1, 1));
        node->setName(std::to_string(c.kind));
        node->setZRotation(CGFloat(kUfo + c.offset));
        EXPECT_EQ(scene->hitRightWithNode(*node), c.grade);
    }
}

TEST_F(VaduziRarizSceneTest, ATapOnAnEmptyGlobeIsAMissWithBoltSoundsAndShake) {
    tap();
    EXPECT_EQ(scene->bloodAmount(), 3);
    EXPECT_EQ(halves(), upTo(3));
    EXPECT_EQ(scene->score(), 0);
    EXPECT_TRUE(scene->worldNode()->hasActions()); // the shake
    ASSERT_EQ(scene->lightnings().size(), 1u);
    const auto bolt = scene->lightnings().front();
    EXPECT_DOUBLE_EQ(bolt->zRotation(), kUfo);
    EXPECT_EQ(bolt->anchorPoint(), scene->lightningAnchorPoint());
    EXPECT_EQ(bolt->position(), scene->globeNode()->position());
    // The sounds are checked after the clock has moved, not straight after the tap.
    frames(2);
    EXPECT_EQ(played(VaduziRarizScene::kLightningSound), 1u);
    EXPECT_EQ(played(VaduziRarizScene::kMissSound), 1u);
    frames(12); // 0.2 s
    EXPECT_TRUE(scene->lightnings().empty());
    frames(60);
    EXPECT_EQ(scene->worldNode()->position(), CGPointMake(kWidth / 2, kHeight / 2)); // the shake ends home
}

TEST_F(VaduziRarizSceneTest, ThePerfectAndGoodStrikesSuckUpTheBlackAndScore) {
    // Life 2 leaves room for the full gain of a perfect strike, 2 + 2 = 4; from full life the cap
    // would hide it.
    setLife(2);
    auto black = place(0, kUfo + 0.01);
    tap();
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(scene->bloodAmount(), 4);
    EXPECT_EQ(halves(), upTo(4));
    // The black leaves the array at the tap, so it can't be graded again, while its node stays on
    // until the rise is over.
    EXPECT_TRUE(scene->charecterNodeArray().empty());
    // The strike turns it the last 0.01 rad to the UFO's own angle, so that it rises straight into
    // it.
    EXPECT_DOUBLE_EQ(black->zRotation(), kUfo);
    frames(30);
    EXPECT_FALSE(black->parent()) << "gone into the UFO";
    // It rose by a tenth of its height a step, to the UFO.
    EXPECT_NEAR(black->anchorPoint().y, scene->characterAnchorPoint().y - 0.1 * double(scene->siphonNum()),
                1e-9);

    // A good strike scores one point like a perfect one but gives one life instead of two, 4 + 1 =
    // 5. Only 60 frames have run by now, so no character of the scene's own is older than this
    // one.
    place(0, kUfo - 0.07);
    tap();
    EXPECT_EQ(scene->score(), 2);
    EXPECT_EQ(scene->bloodAmount(), 5);
    EXPECT_EQ(halves(), upTo(5));
}

TEST_F(VaduziRarizSceneTest, TheLifeBarFollowsGainsAndLosses) {
    // Grades 0 to 3 change life by +2, +1, -1 and -2. Gains stop at 5, as in 4 + 2, but losses go
    // below zero, as in 1 - 2 = -1, and that is what ends the game.
    const struct {
        const char* name;
        std::int64_t life;
        std::int64_t kind; // -1: an empty globe
        double offset;
        std::int64_t after;
    } kCases[] = {
        {"+2 at full life", 5, 0, 0, 5}, {"+2 at 4", 4, 0, 0, 5},     {"+2 at 3", 3, 0, 0, 5},
        {"+2 at 2", 2, 0, 0, 4},         {"+1 at 1", 1, 0, 0.07, 2},  {"+1 at 0", 0, 0, 0.07, 1},
        {"-1 at 5", 5, 0, 0.5, 4},       {"-1 at 4", 4, 1, 0.07, 3},  {"-2 at 5", 5, 1, 0, 3},
        {"-2 at 4", 4, -1, 0, 2},        {"-2 at 3", 3, 2, 1.5, 1},   {"-2 at 2", 2, -1, 0, 0},
        {"-2 at 1", 1, -1, 0, -1},       {"-1 at 0", 0, 0, -0.5, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        restart();
        setLife(c.life);
        ASSERT_EQ(halves(), upTo(int(c.life)));
        if (c.kind >= 0) place(c.kind, kUfo + c.offset);
        tap();
        EXPECT_EQ(scene->bloodAmount(), c.after);
        EXPECT_EQ(halves(), upTo(int(c.after)));
        // Life 0 still plays on with its one half; the end comes below zero.
        EXPECT_EQ(scene->isGameOver(), c.after < 0);
        frames(30);
        EXPECT_EQ(halfNodes(), std::size_t(std::max<std::int64_t>(c.after + 1, 0))) << "the popped halves go";
    }
}

TEST_F(VaduziRarizSceneTest, AHalfAddedBackWhileItsPredecessorPopsIsTheOneALaterLossTakes) {
    place(0, kUfo + 0.5);
    tap(); // near miss: 4, the sixth half pops
    // 4 + 2 is more than the bar can show; the refresh brings it back to 5 and hangs a new sixth
    // half beside the popping one.
    scene->setBloodAmount(scene->bloodAmount() + 2);
    scene->refreshBloodAmount(); // back to 5 while the old half still pops
    scene->setBloodAmount(4);
    scene->refreshBloodAmount();
    // Had the loss taken the half that was already popping, the new sixth half would still be
    // found here.
    EXPECT_EQ(halves(), upTo(4));
    frames(30);
    EXPECT_EQ(halves(), upTo(4));
    // Five nodes mean that both sixth halves are gone, the old one and its replacement.
    EXPECT_EQ(halfNodes(), 5u);
}

TEST_F(VaduziRarizSceneTest, BlacksRidingPastCostTwoUnlessANearMissWasCharged) {
    scene->setAntiClockwise(1);
    // Ridden past: 0.22 to 0.44 rad beyond the UFO turning counter-clockwise, strictly.
    EXPECT_FALSE(scene->missHitWithRotation(kUfo + 0.22));
    EXPECT_TRUE(scene->missHitWithRotation(kUfo + 0.23));
    // A whole turn more makes no difference: 0.43 beyond the UFO is still inside the window.
    EXPECT_TRUE(scene->missHitWithRotation(kUfo + 0.43 + 2 * std::numbers::pi));
    EXPECT_FALSE(scene->missHitWithRotation(kUfo + 0.45));
    EXPECT_FALSE(scene->missHitWithRotation(kUfo - 0.3));
    scene->setAntiClockwise(-1);
    // Turning clockwise mirrors the window, so the same distance now counts on the other side of
    // the UFO.
    EXPECT_TRUE(scene->missHitWithRotation(kUfo - 0.3));
    EXPECT_FALSE(scene->missHitWithRotation(kUfo + 0.3));

    scene->setAntiClockwise(1);
    auto first = place(0, kUfo + 0.5);
    auto second = place(0, kUfo - 1.0);
    // At 0.5 rad this is a near miss: it costs one life, leaves the black on the globe and sets
    // hitMistake, which pays for this black's ride past.
    tap(); // first: near miss, -1
    EXPECT_EQ(scene->bloodAmount(), 4);
    EXPECT_TRUE(scene->hitMistake());
    // Moved into the window by hand, so that the next frame's update finds it ridden past without
    // waiting for the ride.
    first->setZRotation(CGFloat(kUfo + 0.3));
    frames(1);
    EXPECT_EQ(scene->bloodAmount(), 4) << "no further charge";
    // The waiver is used up with the black it belonged to; left set, it would let the second black
    // past for free.
    EXPECT_FALSE(scene->hitMistake());
    EXPECT_EQ(scene->charecterNodeArray().size(), 1u);
    EXPECT_EQ(played(VaduziRarizScene::kMissSound), 1u);
    frames(40);
    EXPECT_FALSE(first->parent()) << "it shrank away";

    second->setZRotation(CGFloat(kUfo + 0.3));
    frames(1);
    EXPECT_EQ(scene->bloodAmount(), 2) << "the next untapped black costs two";
    EXPECT_EQ(played(VaduziRarizScene::kMissSound), 2u);

    place(1, kUfo + 0.3);
    frames(1);
    EXPECT_EQ(scene->bloodAmount(), 2) << "red rides past free";
    EXPECT_TRUE(scene->charecterNodeArray().empty());
}

TEST_F(VaduziRarizSceneTest, ANearMissedBlackSuckedUpLaterLeavesNoFreeRide) {
    scene->setAntiClockwise(1);
    auto first = place(0, kUfo - 0.5);
    tap(); // near miss
    EXPECT_TRUE(scene->hitMistake());
    // The same black, charged once at 5 - 1 = 4, is now struck. The gain of two stops at 5, and
    // hitMistake must go with it, since this black will never ride past.
    first->setZRotation(CGFloat(kUfo));
    tap(); // perfect: sucked up
    EXPECT_FALSE(scene->hitMistake());
    EXPECT_EQ(scene->bloodAmount(), 5);
    place(0, kUfo + 0.3);
    frames(1);
    // The full charge, 5 - 2 = 3. With the flag left over from the struck black, life would have
    // stayed at 5.
    EXPECT_EQ(scene->bloodAmount(), 3);
}

TEST_F(VaduziRarizSceneTest, LifeZeroAndABlackRidingPastEndsTheGame) {
    setLife(0);
    scene->setAntiClockwise(1);
    place(0, kUfo + 0.3);
    frames(1);
    // The charge is not cut off at zero, and the empty bar has to cope with a life of -2.
    EXPECT_EQ(scene->bloodAmount(), -2);
    EXPECT_TRUE(halves().empty());
    EXPECT_TRUE(scene->isGameOver());
}

TEST_F(VaduziRarizSceneTest, OnlyTheOldestCharacterIsGraded) {
    auto red = place(1, kUfo + 1.0);
    auto black = place(0, kUfo);
    tap();
    EXPECT_EQ(scene->bloodAmount(), 3) << "the far red is a miss";
    EXPECT_EQ(scene->score(), 0);
    // A miss takes nothing off the globe. The black exactly under the UFO did not count, because
    // the red in front of it is older.
    ASSERT_EQ(scene->charecterNodeArray().size(), 2u);
    EXPECT_EQ(scene->charecterNodeArray().front(), red);
    EXPECT_TRUE(black->parent());
}

TEST_F(VaduziRarizSceneTest, TheTapToFiveStartsTheLevelStepOnTheNextFrame) {
    // Lets the scene run its first frame at level 0, so that the step below is due to the strike.
    frames(1);
    scene->setScore(4);
    const std::int64_t direction = scene->antiClockwise();
    place(0, kUfo);
    auto other = place(2, kUfo + 2);
    tap();
    EXPECT_EQ(scene->score(), 5);
    // The tap only raises the score. The next frame's update sees the new level, reverses the
    // globe and clears the array.
    EXPECT_FALSE(scene->oneProcess());
    frames(1);
    EXPECT_TRUE(scene->oneProcess());
    EXPECT_EQ(scene->lastLevel(), 1);
    EXPECT_EQ(scene->antiClockwise(), -direction);
    EXPECT_TRUE(scene->charecterNodeArray().empty());
    EXPECT_FALSE(other->actionForKey(VaduziRarizScene::kRotateKey));
    frames(37); // 0.6 s: the characters have shrunk away
    EXPECT_FALSE(other->parent());
    EXPECT_NEAR(other->xScale(), 0.6, 1e-9);
    // Counted from the frame that began the step, this ends at 67 frames, about 1.12 s, and the
    // six after it reach 1.22 s, so the two checks lie on either side of 1.2 s.
    frames(30); // the strike's own zoom or shake is over; the step's zoom waits for 1.2 s
    EXPECT_FALSE(scene->worldNode()->hasActions());
    frames(6);
    EXPECT_TRUE(scene->worldNode()->hasActions()) << "the step's zoom";
    // No characters for 2.4 s; the taps still count (an empty globe is a miss).
    frames(66);
    EXPECT_TRUE(scene->oneProcess());
    EXPECT_TRUE(scene->charecterNodeArray().empty());
    frames(8); // past 2.4 s
    EXPECT_FALSE(scene->oneProcess());
    // Characters again within one interval of level 1, 0.8 s, standing where a clockwise or
    // counter-clockwise turn brings them round to the UFO.
    int waited = 0;
    // The bound on `waited` keeps the test from hanging if no character comes; the check below
    // then fails.
    while (scene->charecterNodeArray().empty() && waited < 120) {
        frames(1);
        ++waited;
    }
    EXPECT_LE(waited, 48 + 2);
    ASSERT_EQ(scene->charecterNodeArray().size(), 1u);
    EXPECT_DOUBLE_EQ(scene->charecterNodeArray().front()->zRotation(), -direction == -1 ? 1.5 : 3.0);
    // The globe turns the other way at level 1's speed.
    const double before = scene->globeNode()->zRotation();
    frames(24);
    // Level 1 turns π/6, about 0.524 rad, in 0.4 s against 0.449 at level 0. The gap of 0.075 is
    // wider than the tolerance, so a speed left unchanged would fail, as would the old direction.
    EXPECT_NEAR(scene->globeNode()->zRotation() - before, -direction * std::numbers::pi / 6, 0.03);
}

TEST_F(VaduziRarizSceneTest, TheGameEndsOnceStoresABetterBestAndHandsOverAfterOnePointSixSeconds) {
    auto shared = BaseGameSetSharedObject::instance();
    shared->setScore(2, "VezuzAdor");
    scene->setScore(3);
    setLife(1);
    tap(); // empty globe: -2
    ASSERT_TRUE(scene->isGameOver());
    // The best is stored at the moment the game ends, before the closing animation and the
    // hand-over.
    EXPECT_EQ(shared->scoreForKey("VezuzAdor"), 3);
    EXPECT_FALSE(scene->globeNode()->hasActions());
    EXPECT_FALSE(scene->ufoNode()->hasActions());
    frames(2);
    const auto misses = played(VaduziRarizScene::kMissSound);
    EXPECT_EQ(misses, 1u);
    // Neither a tap nor a second gameOver() may act once the game has ended: life stays at -1 and
    // no further miss sound is played.
    tap();             // nothing
    scene->gameOver(); // nothing
    EXPECT_EQ(scene->bloodAmount(), -1);
    frames(2);
    EXPECT_EQ(played(VaduziRarizScene::kMissSound), misses);
    frames(68); // 1.2 s: the world's parts swell and vanish
    EXPECT_EQ(view->scene(), scene);
    EXPECT_GT(scene->globeNode()->xScale(), 0.1);
    // 2 + 2 + 68 + 23 = 95 frames are 1.58 s, and three more make 1.63 s, so the hand-over at 1.6
    // s falls between the two checks.
    frames(23); // 1.58 s
    EXPECT_EQ(view->scene(), scene);
    frames(3);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 3);
}

TEST_F(VaduziRarizSceneTest, ALowerScoreLeavesTheBestAlone) {
    auto shared = BaseGameSetSharedObject::instance();
    shared->setScore(7, "VezuzAdor");
    scene->setScore(7);
    // With one life left, the tap on the empty globe ends the game at 1 - 2 = -1, and the best is
    // read back after that.
    setLife(1);
    tap();
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(shared->scoreForKey("VezuzAdor"), 7);
}

TEST_F(VaduziRarizSceneTest, TheSeededPlayerStrikesBlacksThenStopsAndTheGameEnds) {
    int frame = 0;
    int taps = 0;
    std::shared_ptr<VaduziRarizScene> game = scene;
    // At most two minutes of game time. The loop normally ends sooner, when the view shows another
    // scene.
    for (; frame < 60 * 120 && view->scene() == game; ++frame) {
        // At 12 points the player stops for good. Untapped blacks then cost two lives each, so
        // from full life three of them end the game: 5, 3, 1, -1. On the way the score passes 5
        // and 9, so the run also goes through two level steps.
        if (vaduzirarizplayer::wantsTap(*game, 12)) {
            EXPECT_EQ(game->charecterNodeArray().front()->name(), "0") << "only blacks are struck";
            tap();
            ++taps;
        }
        frames(1);
    }
    ASSERT_TRUE(overScene()) << "after " << frame << " frames";
    EXPECT_EQ(overScene()->score(), 12);
    // As many taps as points: each tap struck a black, and none was spent on a miss or on a
    // character already taken.
    EXPECT_EQ(taps, 12);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("VezuzAdor"), 12);
}

} // namespace vaduzirarizscenetest
