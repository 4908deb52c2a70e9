// The two-column hop on the manual clock: the halves of the screen, the hop's duration by the player's
// rhythm, a tap during a hop, the sinking speed, the pattern tables and the runs they make, the skin latch,
// the page of boards for a tall level, the wrong tap and its fall, mode 1's race, the snake skin's awards,
// the help hints, the plain skin's disc, and a seeded player through the registry to the over scene.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "GameSetTestSupport.h"
#include "ZadeDaduvAdarPlayer.h"
#include "foundation/UIInfo.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"

using namespace gamesettest;

namespace {

// The tests build a scene, through the registry or directly for other modes and skins, and present
// it in the fixture's view. They then drive it in one of two ways: run-loop frames with touches
// sent through the window, or a paused view where the test itself calls update() and hopTowards().
// The right tap is read from boardDirectionArray(), where index 0 is the board under the character
// and index 1 the next one to reach. Skin and layout records are class-wide, so a test sets them
// before it builds its scene.
constexpr double kZadeDaduvAdarFrame = 1.0 / 60;
constexpr const char* kBestKey = "ZadeDaduvAdar";

// The fixture holds the scene as a shared pointer, so a test can still read its score and nodes
// after the view has moved on to the over scene.
class ZadeDaduvAdarSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // A scene through the registry (stick-man skin) with the first seed from `seed` whose opening boards
    // satisfy `wanted`, shown.
    template <class Wanted> void start(Wanted wanted, std::uint64_t seed = 1) {
        // Seeds are tried in order up to 199, each with a new scene, so a test that needs a
        // certain opening gets the same boards on every run. With a predicate that accepts
        // anything, the scene of the first seed is used.
        for (; seed < 200; ++seed) {
            // The seed has to be set before the scene is built and shown, because the boards that
            // `wanted` judges are drawn from Random on the way there.
            Random::seed(seed);
            scene = std::dynamic_pointer_cast<ZadeDaduvAdarScene>(BaseMenuScene::getSceneByType(15));
            ASSERT_TRUE(scene);
            view->presentScene(scene);
            if (wanted(scene->boardDirectionArray())) return;
        }
        FAIL() << "no seed gives the boards wanted";
    }
    void start() {
        start([](const auto&) { return true; });
    }
    // The view stops its frames: the test calls update() and taps at the times it chooses.
    void holdClock() { view->setPaused(true); }

    void frames(int n) {
        // One run-loop turn per frame rather than one long turn, so counts convert directly to
        // time: frames(12) is 0.2 s.
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kZadeDaduvAdarFrame);
    }
    // A scene point in the middle of a half (0 left, 1 right).
    CGPoint half(std::int64_t side) const {
        // A quarter and three quarters of the width lie far from the dividing line, so rounding in
        // the window conversion can't move the tap to the other half.
        return CGPointMake(side == 1 ? kWidth * 0.75 : kWidth * 0.25, kHeight / 2);
    }
    std::int64_t sideOf(std::size_t board) const {
        // Sides are stored as strings, and anything but "1" reads as left. Index 0 is the board
        // under the character and index 1 the next target. A right tap moves the array on by one,
        // so sideOf(1) must be read again before each tap.
        return scene->boardDirectionArray()[board] == "1" ? 1 : 0;
    }
    // A touch through the window at a scene point.
    void touchAt(CGPoint point) {
        // The window measures y down from the top and the scene up from the bottom, so scene y 0
        // becomes window y kHeight. The touch begins and ends with no frame between.
        const CGPoint window = CGPointMake(point.x, kHeight - point.y);
        this->window->sendTouches({UITouchInput{0, UITouchPhase::Began, window}});
        this->window->sendTouches({UITouchInput{0, UITouchPhase::Ended, window}});
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        // The cast gives null while the game scene is still showing, so callers assert on the
        // result before they read the score.
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    double ballYInScene() const {
        // The character's position is in the board layer's coordinates, and the layer itself moves
        // as the boards sink. Only after conversion can y be compared with the screen's bottom
        // edge at 0.
        return scene->convertPointFromNode(scene->ballNode()->position(), *scene->boardLayer()).y;
    }

    std::shared_ptr<ZadeDaduvAdarScene> scene;
};

TEST_F(ZadeDaduvAdarSceneTest, TheMiddleOfTheScreenBelongsToTheRightHalf) {
    start();
    struct Case {
        double x;
        std::int64_t side;
    };
    // The exact middle counts as right, and a point 0.001 to its left still counts as left. The
    // two screen edges are included as the extreme inputs.
    const Case cases[] = {{0, 0}, {kWidth / 2 - 0.001, 0}, {kWidth / 2, 1}, {kWidth, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(scene->rightOrLeft(CGPointMake(c.x, 100)), c.side);
    }
}

TEST_F(ZadeDaduvAdarSceneTest, TheBuiltSceneStandsOnTheLevelZeroBoard) {
    start();
    EXPECT_EQ(scene->type(), kGameSetGameTypeZadeDaduvAdar);
    EXPECT_EQ(scene->skinType(), 2);
    EXPECT_EQ(scene->fontName(), "Berlin Sans FB Demi Bold");
    const double h = UIScreen::mainScreen().bounds().size.height;
    // The speed follows the screen's height: a 667-point screen gives 667 / 3.335 = 200.
    EXPECT_NEAR(scene->moveSpeed(), h / 3.335, 1e-9);
    // A page of boards covers the screen and then one more.
    EXPECT_EQ(scene->numBoardOnePage(), std::int64_t(kHeight / scene->yOffset() + 1));
    EXPECT_GE(scene->numBoardOnePage(), 2);
    ASSERT_EQ(std::int64_t(scene->boardNodeArray().size()), scene->numBoardOnePage());
    EXPECT_GE(scene->nextAwardIndex(), 2);
    EXPECT_LE(scene->nextAwardIndex(), 4);
    // The character stands on the inner end of the lowest board.
    const auto& board = scene->boardNodeArray().front();
    const auto& ball = scene->ballNode();
    ASSERT_TRUE(ball);
    // Both nodes are placed by their centres, so the character's centre less half its height has
    // to meet the board's centre plus half its own.
    EXPECT_NEAR(ball->position().y - ball->size().height / 2, board->position().y + board->size().height / 2,
                0.5);
    // The inner end faces the middle of the screen: the right edge of a left board (sign +1), the
    // left edge of a right board (sign -1). The next line uses the same sign to take the
    // character's edge on that side.
    const double innerEnd = board->position().x + (sideOf(0) == 0 ? 1 : -1) * board->size().width / 2;
    EXPECT_NEAR(ball->position().x + (sideOf(0) == 0 ? 1 : -1) * ball->size().width / 2, innerEnd, 0.5);
    // Board L stands L levels above the lowest, in its side's column.
    for (std::size_t i = 1; i < scene->boardNodeArray().size(); ++i) {
        const auto& b = scene->boardNodeArray()[i];
        EXPECT_NEAR(b->position().y - board->position().y, double(i) * scene->yOffset(), 0.5);
        EXPECT_EQ(scene->rightOrLeft(b->position()), sideOf(i));
    }
}

TEST_F(ZadeDaduvAdarSceneTest, AHopTakesItsTimeFromTheRhythmOfSameSideTaps) {
    struct Case {
        const char* name;
        double gap;      // seconds between the two taps
        bool secondSame; // the second tap keeps the character's side
        double duration; // of the second hop
    };
    // Between gaps of 0.13 s and 0.25 s the duration rises evenly from 0.15 s to 0.2 s, and
    // outside that range it stays at the nearer end. A gap of 0.19 s is halfway, so it gives 0.175
    // s. A side change takes 0.15 s whatever the gap.
    const Case cases[] = {
        {"0.13 s apart", 0.13, true, 0.15},        {"closer", 0.05, true, 0.15},
        {"0.25 s apart", 0.25, true, 0.2},         {"farther", 0.6, true, 0.2},
        {"0.19 s apart", 0.19, true, 0.175},       {"a side change, quick", 0.05, false, 0.15},
        {"a side change, slow", 0.6, false, 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first target is on the character's side.
        start([](const auto& sides) { return sides[0] == sides[1]; });
        holdClock();
        scene->update(1.0);
        // Read before the first hop, because that hop moves the direction array on and sideOf(0)
        // would then describe the next board.
        const std::int64_t side = sideOf(0);
        scene->hopTowards(half(side));
        ASSERT_FALSE(scene->isGameOver());
        EXPECT_DOUBLE_EQ(scene->lastHopDuration(), 0.2) << "the first same-side hop";
        // With the view paused, the times handed to update() are the scene's clock, so the new
        // time has to arrive before the second hop for the gap between the taps to be c.gap.
        scene->update(1.0 + c.gap);
        // Judged or not, the hop starts.
        scene->hopTowards(half(c.secondSame ? side : 1 - side));
        EXPECT_NEAR(scene->lastHopDuration(), c.duration, 1e-9);
    }
}

TEST_F(ZadeDaduvAdarSceneTest, ASideChangeAsFirstTapTakesTheQuickHop) {
    start([](const auto& sides) { return sides[0] != sides[1]; });
    holdClock();
    scene->update(1.0);
    scene->hopTowards(half(sideOf(1)));
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_DOUBLE_EQ(scene->lastHopDuration(), 0.15);
}

TEST_F(ZadeDaduvAdarSceneTest, ATapDuringAHopAimsAtTheLevelOfAllTaps) {
    start();
    frames(2);
    const CGPoint begin = scene->beginPosition();
    touchAt(half(sideOf(1)));
    // Four frames are about 0.067 s, less than the shortest hop of 0.15 s, so the second touch
    // lands while the character is still in the air.
    frames(4);
    const std::int64_t second = sideOf(1);
    touchAt(half(second));
    // Levels are counted at the tap, so the score is already 2 before the second hop has landed.
    EXPECT_EQ(scene->score(), 2);
    frames(30);
    ASSERT_FALSE(scene->isGameOver());
    const CGPoint p = scene->ballNode()->position();
    // The target is two whole levels above the starting place. Had the second hop been measured
    // from the point in mid-air where it began, the character would come to rest too low.
    EXPECT_NEAR(p.y, begin.y + 2 * scene->yOffset(), 0.01);
    const bool sameSideAsStart = second == scene->rightOrLeft(begin);
    const double x = sameSideAsStart ? begin.x : begin.x + (second == 1 ? 1 : -1) * scene->xOffset();
    EXPECT_NEAR(p.x, x, 0.01);
}

TEST_F(ZadeDaduvAdarSceneTest, TheSinkingSpeedGrowsUntilTwiceItsStart) {
    start();
    const double h = UIScreen::mainScreen().bounds().size.height;
    // The starting speed h / 3.335 is 100 of these steps, so 100 levels bring it to h / 1.6675,
    // twice the start.
    const double step = h / 333.5;
    int rises = 0;
    for (int level = 0; level < 200; ++level) {
        const double before = scene->moveSpeed();
        scene->passLevel();
        if (before < h / 1.6675) {
            EXPECT_NEAR(scene->moveSpeed() - before, step, 1e-9) << "level " << level;
            ++rises;
        } else {
            EXPECT_EQ(scene->moveSpeed(), before) << "level " << level;
        }
    }
    // Adding the step 100 times can end a rounding error above or below the limit, so one rise
    // more or less is accepted. For the same reason the final speed is only required to be at
    // least the limit.
    EXPECT_NEAR(rises, 100, 1);
    EXPECT_GE(scene->moveSpeed(), h / 1.6675);
    EXPECT_EQ(scene->score(), 200);
}

TEST_F(ZadeDaduvAdarSceneTest, ThePatternTablesDrawByTheirWeights) {
    start();
    struct Case {
        std::int64_t level;
        std::array<double, 3> weights;
    };
    // Both ends of every weight band are sampled, 0 and 20, 21 and 40, 41 and 60, then 61 and a
    // far level, so a boundary shifted by one level would show.
    const Case cases[] = {{0, {0.5, 0.2, 0.3}},  {20, {0.5, 0.2, 0.3}}, {21, {0.4, 0.3, 0.3}},
                          {40, {0.4, 0.3, 0.3}}, {41, {0.2, 0.6, 0.2}}, {60, {0.2, 0.6, 0.2}},
                          {61, {0.1, 0.7, 0.2}}, {500, {0.1, 0.7, 0.2}}};
    constexpr int kDraws = 10000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::array<int, 3> counts{};
        for (int i = 0; i < kDraws; ++i) {
            const std::int64_t pattern = scene->whichTypeForLevel(c.level);
            // These two checks also guard the line below, where the pattern is used as an index
            // into three counters.
            ASSERT_GE(pattern, 0);
            ASSERT_LT(pattern, 3);
            ++counts[std::size_t(pattern)];
        }
        // Three standard deviations of 10,000 draws are under 0.015.
        for (std::size_t p = 0; p < 3; ++p)
            EXPECT_NEAR(double(counts[p]) / kDraws, c.weights[p], 0.015) << "pattern " << p;
    }
}

TEST_F(ZadeDaduvAdarSceneTest, RunsZigzagOrGoStraightAndStartOnEitherSide) {
    start();
    // Boards drawn far above the page: each run of 1 to 4 levels keeps its pattern.
    std::set<std::pair<std::int64_t, std::int64_t>> starts;
    std::set<std::int64_t> lengths;
    std::int64_t previousSide = sideOf(scene->boardDirectionArray().size() - 1);
    for (std::int64_t level = scene->numBoardOnePage(); level < 4000; ++level) {
        // Taken before the draw, because drawing a board can begin a new run and replace the
        // current type.
        const std::int64_t typeBefore = scene->currentType();
        scene->drawBoardForLevel(level);
        const std::int64_t side = sideOf(scene->boardDirectionArray().size() - 1);
        // lastLevel() equals the level just drawn only when that board opens a new run. Its side
        // is free, so it is recorded and not compared with the board before it. Within a run a
        // zigzag must switch sides and a straight run must keep its side; the remaining pattern
        // has no rule checked here.
        if (scene->lastLevel() == level) {
            lengths.insert(scene->numLevel());
            starts.insert({scene->currentType(), side});
        } else if (typeBefore == ZadeDaduvAdarScene::kZigzag) {
            EXPECT_EQ(side, 1 - previousSide) << "level " << level;
        } else if (typeBefore == ZadeDaduvAdarScene::kStraight) {
            EXPECT_EQ(side, previousSide) << "level " << level;
        }
        previousSide = side;
    }
    EXPECT_EQ(lengths, (std::set<std::int64_t>{1, 2, 3, 4}));
    for (std::int64_t pattern : {ZadeDaduvAdarScene::kZigzag, ZadeDaduvAdarScene::kStraight}) {
        EXPECT_TRUE(starts.count({pattern, 0})) << "pattern " << pattern << " starts on the left";
        EXPECT_TRUE(starts.count({pattern, 1})) << "pattern " << pattern << " starts on the right";
    }
}

TEST_F(ZadeDaduvAdarSceneTest, TheFirstSkinRecordsLatchTheSkin) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> calls;
        std::int64_t skin;
        bool block, award;
    };
    const Case cases[] = {
        {"stick-man, then snake", {2, 0}, 2, true, false},
        {"snake, then stick-man and plain", {0, 2, 1}, 0, false, true},
        {"plain sets no record", {1, 0}, 0, false, true},
        {"an unknown skin sets no record", {7}, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The skin and its records belong to the class and would carry over from the previous row,
        // so each row starts from the reset state, skin 1 with no records.
        ZadeDaduvAdarScene::resetForTesting();
        EXPECT_EQ(ZadeDaduvAdarScene::skinTypeOfClass(), 1);
        for (std::int64_t skin : c.calls)
            ZadeDaduvAdarScene::setSkinType(skin);
        EXPECT_EQ(ZadeDaduvAdarScene::skinTypeOfClass(), c.skin);
        EXPECT_EQ(bool(ZadeDaduvAdarScene::classBlockInfo()), c.block);
        EXPECT_EQ(bool(ZadeDaduvAdarScene::classAwardInfo()), c.award);
    }
    // The registry's stick-man build changes nothing after a snake latch.
    ZadeDaduvAdarScene::resetForTesting();
    // With the snake's award record in place, the stick-man skin asked for by the registry is
    // refused, and the built scene reports skin 0.
    ZadeDaduvAdarScene::setSkinType(0);
    auto built = std::dynamic_pointer_cast<ZadeDaduvAdarScene>(BaseMenuScene::getSceneByType(15));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->skinType(), 0);
    EXPECT_TRUE(built->awardInfo());
}

TEST_F(ZadeDaduvAdarSceneTest, ALevelTallerThanTheSceneStillLeavesABoardToJudge) {
    // A board record whose level is twice the scene's height.
    auto data = BaseGameSetSharedObject::instance()->resources(ZadeDaduvAdarScene::kLayoutName);
    ASSERT_TRUE(data);
    auto block = UIInfo::infoWithData(*data, "board");
    ASSERT_TRUE(block);
    block->setImageAdditionalInfo1(2 * kHeight);
    // The record has to be installed before start(), since the scene takes its level height from
    // it while it is being built.
    ZadeDaduvAdarScene::setBGInfo(nullptr, block, nullptr, nullptr);
    start();
    EXPECT_GT(scene->yOffset(), kHeight);
    // With a level taller than the scene, kHeight / yOffset + 1 lies between 1 and 2 and truncates
    // to 1. The page still needs two boards, the one stood on and the one the next tap is judged
    // against.
    EXPECT_EQ(scene->numBoardOnePage(), 2);
    holdClock();
    for (int tap = 1; tap <= 5; ++tap) {
        scene->update(1 + 0.1 * tap);
        scene->hopTowards(half(sideOf(1)));
        ASSERT_FALSE(scene->isGameOver()) << "tap " << tap;
        EXPECT_EQ(scene->score(), tap);
        // A tap removes one board and draws one, so the array stays at two and sideOf(1) has an
        // entry for the next tap.
        EXPECT_EQ(scene->boardDirectionArray().size(), 2u);
    }
}

TEST_F(ZadeDaduvAdarSceneTest, AWrongTapStillHopsAndTheFallStartsLater) {
    start();
    frames(2);
    const double startY = scene->ballNode()->position().y;
    touchAt(half(1 - sideOf(1)));
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 0);
    frames(12); // 0.2 s: the hop is over
    const double hopped = scene->ballNode()->position().y;
    EXPECT_NEAR(hopped, startY + scene->yOffset(), 0.01);
    frames(5); // 0.283 s: still up
    EXPECT_NEAR(scene->ballNode()->position().y, hopped, 0.01);
    frames(3); // 0.333 s: falling
    EXPECT_LT(scene->ballNode()->position().y, hopped - 1);
    // Taps are ignored and the boards stand still once it is over.
    const double layerY = scene->boardLayer()->position().y;
    touchAt(half(0));
    // Only the wrong tap itself was counted; the touch after the end leaves the counter alone.
    EXPECT_EQ(scene->tapTimes(), 1);
    frames(10);
    EXPECT_EQ(scene->boardLayer()->position().y, layerY);
    frames(40);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 0);
    // A multiset because only the number of times a sound played matters here, not the order.
    std::multiset<std::string> played(sink->played.begin(), sink->played.end());
    EXPECT_EQ(played.count("left_right_jump.wav"), 1u);
    EXPECT_EQ(played.count("dead.wav"), 1u);
    EXPECT_EQ(played.count("left_right_fall.wav"), 1u);
}

TEST_F(ZadeDaduvAdarSceneTest, ThePlayerClimbsTwentyLevelsThenSinksOut) {
    // A best of 19 is the closest value that a score of 20 still beats, so the stored record must
    // change.
    BaseGameSetSharedObject::instance()->setScore(19, kBestKey);
    start();
    int frame = 0;
    for (; frame < 60 * 60 && view->scene() == scene; ++frame) {
        // The player's own touches, through the window.
        if (scene->score() < 20 && frame % 12 == 0 && !scene->isGameOver()) {
            CGPoint point;
            ASSERT_TRUE(zadedaduvadar::nextTapPoint(*scene, point));
            touchAt(point);
        }
        frames(1);
    }
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 20);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey(kBestKey), 20);
    // Sunk out: below the screen's bottom edge, without the fall.
    EXPECT_LT(ballYInScene(), 0);
    std::multiset<std::string> played(sink->played.begin(), sink->played.end());
    EXPECT_EQ(played.count("left_right_fall.wav"), 0u);
    EXPECT_EQ(played.count("dead.wav"), 1u);
}

TEST_F(ZadeDaduvAdarSceneTest, TheBestIsKeptWhenNotBeaten) {
    BaseGameSetSharedObject::instance()->setScore(3, kBestKey);
    start();
    frames(2);
    // The three touches come with no frame between them, and each argument reads the boards as the
    // touch before left them. They bring the score level with the stored 3, and the wrong tap that
    // follows adds nothing.
    touchAt(half(sideOf(1)));
    touchAt(half(sideOf(1)));
    touchAt(half(sideOf(1)));
    ASSERT_EQ(scene->score(), 3);
    touchAt(half(1 - sideOf(1)));
    frames(60);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey(kBestKey), 3);
}

TEST_F(ZadeDaduvAdarSceneTest, ModeOneRacesSixteenSecondsAndEndsAtZero) {
    ZadeDaduvAdarScene::setSkinType(2);
    scene = std::make_shared<ZadeDaduvAdarScene>();
    ASSERT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight), 1));
    view->presentScene(scene);
    const double h = UIScreen::mainScreen().bounds().size.height;
    // For a 667-point screen this is 350, against 200 in the ordinary mode.
    EXPECT_NEAR(scene->moveSpeed(), h / 1.9057142857, 1e-9);
    ASSERT_TRUE(scene->timeLabel());
    EXPECT_EQ(scene->timeLabel()->text(), "16");
    frames(30);
    EXPECT_DOUBLE_EQ(scene->timeLeft(), 16) << "the clock waits for the first tap";
    touchAt(half(sideOf(1)));
    // The label rounds up: 301 frames are about 5.02 s, which leaves 10.98 s and shows 11. After
    // 630 more frames about 0.48 s is left, and it shows 1, not 0.
    frames(60 * 5 + 1);
    EXPECT_EQ(scene->timeLabel()->text(), "11");
    frames(60 * 10 + 30);
    ASSERT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->timeLabel()->text(), "1");
    EXPECT_EQ(scene->timeLabel()->fontColor(), UIColor::redColor());
    frames(40);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_LE(scene->timeLeft(), 1e-9);
    // The race ends on the first frame that reaches zero, so the clock can run past it by less
    // than one frame.
    EXPECT_GT(scene->timeLeft(), -kZadeDaduvAdarFrame);
    frames(60);
    EXPECT_TRUE(overScene());
}

TEST_F(ZadeDaduvAdarSceneTest, SnakeAwardsScoreOnContactAndGoToTheOverScene) {
    // Latched first, so that the stick-man skin requested by the registry in start() can't replace
    // it.
    ZadeDaduvAdarScene::setSkinType(0);
    BaseGameSetSharedObject::instance()->setScore(0, kBestKey);
    start();
    ASSERT_EQ(scene->skinType(), 0);
    ASSERT_TRUE(scene->awardInfo());
    const std::int64_t firstAward = scene->nextAwardIndex();
    int frame = 0;
    for (; frame < 60 * 10 && scene->score() < 16; ++frame) {
        if (frame % 15 == 0) touchAt(half(sideOf(1)));
        frames(1);
    }
    ASSERT_FALSE(scene->isGameOver());
    // The sixteenth level counts at its tap; 20 frames let that last hop finish, so an award on
    // its way is touched before the count is read.
    frames(20);
    EXPECT_GE(scene->getAwardNum(), 1);
    EXPECT_GT(scene->nextAwardIndex(), firstAward);
    // The label counts awards, not levels.
    EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(scene->getAwardNum()));
    const std::int64_t awards = scene->getAwardNum();
    const std::int64_t levels = scene->score();
    touchAt(half(1 - sideOf(1)));
    frames(90);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), awards);
    // The two results differ for this skin: the over scene shows the awards, while the stored best
    // is the number of levels.
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey(kBestKey), levels);
}

TEST_F(ZadeDaduvAdarSceneTest, TheHelpHintsPointAtTheNextBoardUntilLevelFive) {
    scene = std::dynamic_pointer_cast<ZadeDaduvAdarScene>(BaseMenuScene::getSceneByType(15));
    ASSERT_TRUE(scene);
    scene->setIsHelp(true);
    view->presentScene(scene);
    holdClock();
    // Copies of the pointers keep both hint nodes alive after the scene drops them, so their
    // missing parents can be checked at the end.
    const auto left = scene->tapLeftNode();
    const auto right = scene->tapRightNode();
    ASSERT_TRUE(left && right);
    for (int tap = 0; tap <= 5; ++tap) {
        SCOPED_TRACE(tap);
        const std::int64_t next = sideOf(1);
        // A hint is hidden by an x scale of 0 and shown by 1, so exactly one of the two is
        // visible, on the side of the next board.
        EXPECT_EQ(left->xScale(), next == 0 ? 1 : 0);
        EXPECT_EQ(right->xScale(), next == 1 ? 1 : 0);
        scene->update(1 + 0.1 * tap);
        scene->hopTowards(half(next));
        ASSERT_FALSE(scene->isGameOver());
    }
    // The tap from level 5 takes the help away.
    EXPECT_FALSE(scene->isHelp());
    EXPECT_FALSE(scene->tapLeftNode());
    EXPECT_FALSE(left->parent());
    EXPECT_FALSE(right->parent());
}

TEST_F(ZadeDaduvAdarSceneTest, ThePlainSkinDrawsADiscOnNumberedBoards) {
    ZadeDaduvAdarScene::setSkinType(1);
    scene = std::make_shared<ZadeDaduvAdarScene>();
    ASSERT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight)));
    view->presentScene(scene);
    EXPECT_EQ(scene->skinType(), 1);
    ASSERT_TRUE(scene->ballNode());
    ASSERT_TRUE(scene->ballNode()->texture());
    EXPECT_NEAR(scene->ballNode()->size().width, scene->ballInfo()->imageRect().size.width, 2);
    for (std::size_t i = 0; i < scene->boardNodeArray().size(); ++i) {
        const auto& texture = scene->boardNodeArray()[i]->texture();
        ASSERT_TRUE(texture);
        // The image name ends in the board's side, so a right board's texture contains
        // "left-right-jump-board1".
        EXPECT_NE(texture->imageName().find("left-right-jump-board" + scene->boardDirectionArray()[i]),
                  std::string::npos);
    }
}

} // namespace
