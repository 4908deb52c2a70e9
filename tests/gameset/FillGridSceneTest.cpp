// The grid of tiles on the manual clock: the level table and its clamping, start cells over many seeded
// grids, the swipe directions and the moves they allow, boards and the pass to the next level (level 9
// repeating), the failure once only and ignored after a pass, and the continue bought with a rewarded video
// from the simulated networks through the real host; then a game played through the registry by the seeded
// player to the over scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FillGridPlayer.h"
#include "GameSetTestSupport.h"
#include "ads/ChartboostHelper.h"
#include "ads/UnityHelper.h"
#include "ads/VungleHelper.h"
#include "engine/TavikAlertNode.h"
#include "gameset/games/FillGrid/FillGridScene.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/Chartboost.h"
#include "platform/sdk/UnityAds.h"
#include "platform/sdk/VungleSDK.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "support/LogCapture.h"

namespace fillgridscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
// The centre of a 414 by 736 point screen, far enough from the edges for a 60 point swipe either
// way.
const CGPoint kMiddle = CGPointMake(207, 368);
// Window offsets of a swipe in each direction (down, up, left, right).
constexpr CGPoint kSwipes[] = {{0, 60}, {0, -60}, {-60, 0}, {60, 0}};

// Drives a scene directly in a test view: touches go to the window, and time passes only when a
// test runs the main loop. Scene rules can thus be checked between two chosen moments of a jump or
// a pause.
class FillGridSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        // The scene comes from the menu's lookup by game type, so this also checks that the type
        // leads to FillGrid; a wrong class would make the cast null and stop the test here.
        scene =
            std::dynamic_pointer_cast<FillGridScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeDareDizu));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        frames(2);
    }

    static void frames(int count) { RunLoop::main().runFor(count * kFrame); }
    // One finger goes down, moves in three equal parts and lifts at the full offset. No time
    // passes between the touches, so the scene gets the whole swipe before its next frame.
    void swipe(CGPoint offset, CGPoint from = kMiddle) {
        window->sendTouches({UITouchInput{0, UITouchPhase::Began, from}});
        for (int i = 1; i <= 3; ++i)
            window->sendTouches({UITouchInput{
                0, UITouchPhase::Moved, CGPointMake(from.x + offset.x * i / 3, from.y + offset.y * i / 3)}});
        window->sendTouches(
            {UITouchInput{0, UITouchPhase::Ended, CGPointMake(from.x + offset.x, from.y + offset.y)}});
    }
    // A swipe, then the jump's flight and landing.
    void move(std::int64_t direction) {
        // Twenty frames are a third of a second, enough for the jump to finish so that the next
        // swipe is accepted.
        swipe(kSwipes[direction]);
        frames(20);
    }
    // The cell is read from the node's name, which changes when a jump starts; during a flight
    // this is already the target, not the place where the picture is.
    std::int64_t cell() const { return FillGridScene::tagOf(*scene->characterNode()); }
    // The octopuses stay where they are and touch nothing: the rules of boards are seen alone.
    void calmOctopuses() {
        // The hops run as actions of the scene, so removing those stops them. The contact masks
        // belong to the current pieces: after a level change there are new pieces and new hops,
        // and this has to be called again.
        scene->removeAllActions();
        for (const auto& octopus : scene->octopusNodeArray())
            octopus->physicsBody()->setContactTestBitMask(0);
        scene->characterNode()->physicsBody()->setContactTestBitMask(0);
    }
    // Name and position must change together: the rules read the cell from the name, while the
    // picture and the physics body follow the position.
    void putOctopus(const std::shared_ptr<SKSpriteNode>& octopus, std::int64_t cell) {
        octopus->setName(std::to_string(cell));
        octopus->setPosition(scene->getNextPositionWithNextTag(cell, scene->octopusInitPosition()));
    }
    // A contact as the physics world reports it, the octopus's body first (its order is the world's).
    static std::shared_ptr<SKPhysicsContact> contactOf(const std::shared_ptr<SKSpriteNode>& character,
                                                       const std::shared_ptr<SKSpriteNode>& octopus) {
        // Builds the contact by hand so that a test can deliver it at an exact moment, without
        // waiting for the physics step.
        return std::make_shared<SKPhysicsContact>(octopus->physicsBody(), character->physicsBody(),
                                                  CGPointZero, CGVectorMake(0, 0), 0);
    }
    std::int64_t played(const char* name) const {
        return std::count(sink->played.begin(), sink->played.end(), name);
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    // Counts the boards on the tiles themselves, independently of the scene's own finishNum, so
    // the two can be compared.
    std::int64_t boards() const {
        return std::count_if(
            scene->planconNodeArray().begin(), scene->planconNodeArray().end(),
            [](const auto& tile) { return bool(tile->childNodeWithName(FillGridScene::kBoardName)); });
    }

    std::shared_ptr<FillGridScene> scene;
};

} // namespace

TEST(FillGridLevelTest, TheTableGrowsTheGridsAndALevelOutsideItClamps) {
    struct Case {
        std::int64_t level, columns, octopuses;
    };
    // Each row is level, columns, octopuses. The grids are square, so the loop compares the rows
    // with the column count too.
    const Case cases[] = {{0, 4, 1}, {1, 4, 2}, {2, 5, 2}, {3, 5, 3}, {4, 6, 2},
                          {5, 6, 3}, {6, 6, 4}, {7, 7, 3}, {8, 7, 4}, {9, 7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto& row = FillGridScene::kLevels[std::size_t(c.level)];
        EXPECT_EQ(row.columns, c.columns);
        EXPECT_EQ(row.rows, c.columns);
        EXPECT_EQ(row.octopuses, c.octopuses);
    }
    LogCapture log(true);
    // Out-of-range levels go to the nearest end, 10 to 9 and -1 to 0, each with a warning, so the
    // table is never indexed outside its ten rows.
    EXPECT_EQ(FillGridScene::clampLevel(10), 9);
    EXPECT_TRUE(log.hasMessage("[FillGrid] Level 10 is outside 0...9, playing level 9", LogFlagWarning));
    EXPECT_EQ(FillGridScene::clampLevel(-1), 0);
    EXPECT_TRUE(log.hasMessage("[FillGrid] Level -1 is outside 0...9, playing level 0", LogFlagWarning));
}

TEST(FillGridDirectionTest, TheLongerAxisAndItsSignGiveTheDirectionAndAStillSwipeItsVelocity) {
    struct Case {
        const char* what;
        CGPoint begin, end, velocity;
        std::int64_t direction;
    };
    // In the first four cases the velocity points against the movement, which shows that it is
    // ignored once the finger has moved. A move of 0.0004 still counts as still: there the
    // velocity of -300 gives left although the finger drifted right. With equal axes the vertical
    // one wins, and a vertical value that is not positive means up.
    const Case cases[] = {
        {"right", {10, 10}, {40, 20}, {-500, 0}, 3},
        {"left", {40, 10}, {10, 20}, {500, 0}, 2},
        {"down (view y grows)", {10, 10}, {20, 40}, {0, -500}, 0},
        {"up", {10, 40}, {20, 10}, {0, 500}, 1},
        {"a tie is vertical", {0, 0}, {5, -5}, {0, 0}, 1},
        {"still: the velocity, right", {7, 7}, {7, 7}, {300, 100}, 3},
        {"still: the velocity, left", {7, 7}, {7.0004, 7}, {-300, 100}, 2},
        {"still: the velocity, down", {7, 7}, {7, 7}, {10, 300}, 0},
        {"no move and no speed is up", {7, 7}, {7, 7}, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FillGridScene::getTheDirectionWithBeginPosition(c.begin, c.end, c.velocity), c.direction);
    }
}

TEST_F(FillGridSceneTest, ANewGameIsLevelZeroWithTheCharacterOnABoardAndItsOctopusApart) {
    EXPECT_EQ(scene->type(), 25);
    EXPECT_EQ(scene->level(), 0);
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->planconNodeArray().size(), 16u);
    ASSERT_EQ(scene->octopusNodeArray().size(), 1u);
    EXPECT_EQ(scene->finishNum(), 1) << "the start cell already counts";
    EXPECT_EQ(boards(), 1);
    EXPECT_TRUE(fillgrid::hasBoard(*scene, cell()));
    EXPECT_NE(FillGridScene::tagOf(*scene->octopusNodeArray()[0]), cell());

    // The masks name each other: the character is category 2 and tests against 1, the octopus is
    // category 1 and tests against 2. SpriteKit reports no contact between two static bodies, so
    // the character has to be dynamic while the octopuses are not.
    const auto& character = *scene->characterNode()->physicsBody();
    EXPECT_EQ(character.categoryBitMask(), 2u);
    EXPECT_EQ(character.contactTestBitMask(), 1u);
    // The collision mask leaves out the octopuses' category 1, so a meeting is reported without
    // the character being pushed off its tile.
    EXPECT_EQ(character.collisionBitMask(), 2u);
    EXPECT_TRUE(character.isDynamic());
    const auto& octopus = *scene->octopusNodeArray()[0]->physicsBody();
    EXPECT_EQ(octopus.categoryBitMask(), 1u);
    EXPECT_EQ(octopus.contactTestBitMask(), 2u);
    EXPECT_FALSE(octopus.isDynamic());

    // Tiles in rows of four, each the tile record's size and gaps apart; pieces stand on their cells.
    const auto& tiles = scene->planconNodeArray();
    // The distance between neighbours is the picture's size plus a gap, with separate gaps for
    // columns and rows.
    const CGRect first = scene->planconInfo()->imageRect();
    const double stepX = first.size.width + scene->planconInfo()->imageAdditionalInfo();
    const double stepY = first.size.height + scene->planconInfo()->imageAdditionalInfo1();
    EXPECT_NEAR(tiles[1]->position().x - tiles[0]->position().x, stepX, 1e-6);
    EXPECT_NEAR(tiles[0]->position().y - tiles[4]->position().y, stepY, 1e-6);
    // Cell 5 in rows of four is column 1, row 1: one step right and one down from the first cell.
    // Scene y grows upwards, so going down a row lowers y.
    const CGPoint onCell = scene->getNextPositionWithNextTag(5, scene->characterInitPosition());
    EXPECT_NEAR(onCell.x - scene->characterInitPosition().x, stepX, 1e-6);
    EXPECT_NEAR(scene->characterInitPosition().y - onCell.y, stepY, 1e-6);
}

// Sixty grids with five octopuses give 300 start cells over the 49 tiles, enough to expect more
// than 40 different ones. Each grid has its own seed, 100 to 159, so a failing one can be repeated
// from the traced game number.
TEST_F(FillGridSceneTest, OctopusesNeverStartOnAnOccupiedCellButAnyOtherCellMayBeAStart) {
    std::set<std::int64_t> starts;
    for (int game = 0; game < 60; ++game) {
        SCOPED_TRACE(game);
        Random::seed(std::uint32_t(100 + game));
        auto grid = std::make_shared<FillGridScene>();
        ASSERT_TRUE(grid->initWithSize(scene->size(), 9));
        // The set starts with the character's cell, so a failed insert catches an octopus placed
        // on the character as well as two octopuses sharing a cell.
        std::set<std::int64_t> cells{FillGridScene::tagOf(*grid->characterNode())};
        for (const auto& octopus : grid->octopusNodeArray()) {
            const std::int64_t tag = FillGridScene::tagOf(*octopus);
            EXPECT_TRUE(tag >= 0 && tag < 49);
            EXPECT_TRUE(cells.insert(tag).second) << "cell " << tag << " taken twice";
            starts.insert(tag);
            EXPECT_FALSE(fillgrid::hasBoard(*grid, tag)) << "an octopus's start cell gets no board";
        }
        EXPECT_EQ(grid->octopusNodeArray().size(), 5u);
    }
    EXPECT_TRUE(starts.contains(0)) << "the top-left cell is a start cell like any other";
    EXPECT_GT(starts.size(), 40u);
}

TEST_F(FillGridSceneTest, SwipesMoveOneTileUnlessTheyLeaveTheGridOrEndDuringAJump) {
    calmOctopuses();
    // The octopus goes to the last cell, or the one before it if the character stands there, so it
    // does not start on the character's cell.
    putOctopus(scene->octopusNodeArray()[0], cell() == 15 ? 14 : 15);
    // To the top-left corner, turning to face each way.
    while (cell() % 4 != 0) {
        // With four columns a step left lowers the cell by one: 6 goes to 5, then 4, where the
        // remainder is 0 and the loop ends. Moving up then lowers it by four, from 4 to 0.
        const std::int64_t before = cell();
        move(2);
        EXPECT_EQ(cell(), before - 1);
        EXPECT_EQ(scene->characterNode()->xScale(), -1) << "facing left: the right picture mirrored";
        EXPECT_EQ(scene->characterNode()->texture()->imageName(), "play-grid-jump-matchman3.png");
    }
    while (cell() / 4 != 0)
        move(1);
    EXPECT_EQ(scene->characterNode()->xScale(), 1);
    ASSERT_EQ(cell(), 0);
    EXPECT_FALSE(scene->isOneProcess());

    // The sound count and position before the refused moves are the base for the checks below;
    // from cell 0 both up (1) and left (2) leave the grid.
    const auto jumps = played(FillGridScene::kJumpSound);
    const CGPoint at = scene->characterNode()->position();
    for (const std::int64_t off : {1, 2}) {
        move(off);
        EXPECT_EQ(cell(), 0);
        EXPECT_FALSE(scene->isOneProcess());
    }
    EXPECT_EQ(played(FillGridScene::kJumpSound), jumps) << "a move off the grid makes no sound";
    EXPECT_EQ(scene->characterNode()->position().x, at.x);

    // A second swipe that ends while the first jump flies is dropped.
    swipe(kSwipes[3]);
    // Two frames put the character in mid-flight, where isOneProcess blocks further moves.
    frames(2);
    EXPECT_TRUE(scene->isOneProcess());
    EXPECT_EQ(cell(), 1) << "the name is the target from the jump's start";
    // Had this downward swipe been accepted or queued, the character would end on cell 5 and a
    // second jump sound would be counted.
    swipe(kSwipes[0]);
    frames(20);
    EXPECT_EQ(cell(), 1);
    EXPECT_EQ(scene->characterNode()->position().x,
              scene->getNextPositionWithNextTag(1, scene->characterInitPosition()).x);
    EXPECT_EQ(played(FillGridScene::kJumpSound), jumps + 1);
}

TEST_F(FillGridSceneTest, LandingOnAnOctopusCellOrABoardLaysNothing) {
    calmOctopuses();
    const auto& octopus = scene->octopusNodeArray()[0];
    const std::int64_t start = cell();
    // Steps right unless the start is in the last column: from cell 7 the remainder is 3, so it
    // goes left to 6. The way back is then the opposite direction and always exists.
    const std::int64_t direction = start % 4 == 3 ? 2 : 3;
    const std::int64_t next = scene->nextTagWithCurrentTag(start, direction);
    putOctopus(octopus, next);
    move(direction);
    EXPECT_EQ(cell(), next);
    EXPECT_FALSE(fillgrid::hasBoard(*scene, next));
    // The octopus's presence keeps the tile bare, so the count stays at the one board of the start
    // cell.
    EXPECT_EQ(scene->finishNum(), 1);
    move(direction == 3 ? 2 : 3);
    EXPECT_EQ(cell(), start);
    EXPECT_EQ(scene->finishNum(), 1) << "a tile that has a board counts once";
    EXPECT_EQ(boards(), 1);
}

TEST_F(FillGridSceneTest, LevelZeroPassesAfterFifteenNewLandingsAndLevelNineRepeats) {
    calmOctopuses();
    // Out of the way on the start cell, which has its board.
    putOctopus(scene->octopusNodeArray()[0], cell());
    // Tracks the distinct cells landed on, starting with the one that has a board from the
    // beginning, so its size should match finishNum after every new landing.
    std::set<std::int64_t> visited{cell()};
    int landings = 0;
    // The limit of 80 landings ends the loop if the level never passes; the assertion after it
    // then reports the failure.
    while (!scene->isPassing() && landings < 80) {
        // The shared player avoids the octopus's cell and the tiles beside it, so it may find no
        // direction even though this octopus is harmless. The value -1 marks that case.
        const auto direction = fillgrid::chooseDirection(*scene, false);
        // The octopus on the start cell is no threat here.
        std::int64_t d = direction.value_or(-1);
        if (d < 0) {
            // First fallback: a neighbouring tile without a board, so that the tiles the player
            // avoids get covered too.
            for (std::int64_t t = 0; t < 4 && d < 0; ++t)
                if (auto n = fillgrid::step(*scene, cell(), t); n && !fillgrid::hasBoard(*scene, *n)) d = t;
            // Second fallback: any neighbour on the grid. Every cell has at least two, so d is a
            // valid direction before the move.
            for (std::int64_t t = 0; t < 4 && d < 0; ++t)
                if (fillgrid::step(*scene, cell(), t)) d = t;
        }
        move(d);
        ++landings;
        if (visited.insert(cell()).second) {
            EXPECT_EQ(scene->finishNum(), std::int64_t(visited.size()));
        }
        // The 4 by 4 grid passes only when all 16 cells are covered; with 15 it must still be in
        // play.
        if (visited.size() < 16) {
            EXPECT_FALSE(scene->isPassing());
        }
    }
    ASSERT_TRUE(scene->isPassing());
    EXPECT_EQ(visited.size(), 16u) << "15 more distinct landings";
    EXPECT_EQ(scene->finishNum(), 16);

    // The octopus fades away; contacts in the pause change nothing.
    scene->didBeginContact(contactOf(scene->characterNode(), scene->octopusNodeArray()[0]));
    EXPECT_FALSE(scene->isGameOver());
    // The change of level takes longer than the fade: after this second the old octopus has left
    // the scene but the level is still 0, and the next 0.6 s bring level 1 with its two octopuses.
    RunLoop::main().runFor(1.0);
    EXPECT_FALSE(scene->octopusNodeArray()[0]->parent()) << "faded out and removed";
    EXPECT_EQ(scene->level(), 0);
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(scene->level(), 1);
    EXPECT_EQ(scene->octopusNodeArray().size(), 2u);
    EXPECT_EQ(scene->planconNodeArray().size(), 16u);
    EXPECT_EQ(scene->finishNum(), 1);
    EXPECT_FALSE(scene->isPassing());
    // Passing alone does not raise the score. The failure tests below find the level reached there
    // after a level has been lost.
    EXPECT_EQ(scene->score(), 0);

    // From level 9 a pass plays level 9 again.
    scene->startNextWithLevel(9);
    EXPECT_EQ(scene->planconNodeArray().size(), 49u);
    calmOctopuses();
    // All five octopuses share the character's cell, which already has a board, so no bare tile is
    // occupied and each can take one.
    for (std::size_t i = 0; i < scene->octopusNodeArray().size(); ++i)
        putOctopus(scene->octopusNodeArray()[i], cell());
    // Lays the boards directly instead of jumping 48 times. The loop also visits the start cell,
    // which is covered already; the other 48 complete the 49.
    for (std::int64_t n = 0; n < 49; ++n)
        scene->addBoardToPlanconNode(n);
    EXPECT_TRUE(scene->isPassing());
    RunLoop::main().runFor(1.6);
    EXPECT_EQ(scene->level(), 9);
    // Level and width alone were the same before the pass; isPassing above is what shows that the
    // grid was really completed.
    EXPECT_EQ(scene->boardSizeX(), 7);
    EXPECT_EQ(scene->octopusNodeArray().size(), 5u);
}

TEST_F(FillGridSceneTest, OctopusesHopOneTileEverySecond) {
    // Contacts are turned off on both sides, as an octopus hopping onto the character would end
    // the game and the hops being counted.
    scene->characterNode()->physicsBody()->setContactTestBitMask(0);
    for (const auto& octopus : scene->octopusNodeArray())
        octopus->physicsBody()->setContactTestBitMask(0);
    const auto& octopus = scene->octopusNodeArray()[0];
    std::int64_t last = FillGridScene::tagOf(*octopus);
    RunLoop::main().runFor(0.9);
    EXPECT_EQ(FillGridScene::tagOf(*octopus), last) << "the first hop comes after a second";
    for (int hop = 0; hop < 6; ++hop) {
        RunLoop::main().runFor(1.0);
        const std::int64_t now = FillGridScene::tagOf(*octopus);
        // Every wait of one second must show exactly one step along a row or a column: a missed
        // hop would give 0, a diagonal one 2.
        EXPECT_EQ(fillgrid::distance(*scene, last, now), 1) << hop;
        last = now;
    }
    RunLoop::main().runFor(0.5);
    EXPECT_NEAR(octopus->position().x,
                scene->getNextPositionWithNextTag(last, scene->octopusInitPosition()).x, 1e-6);
    EXPECT_EQ(played(FillGridScene::kJumpSound), 0) << "octopuses hop silently";
}

TEST_F(FillGridSceneTest, TwoOctopusesInOneStepFailOnceAndWithoutAVideoTheOverSceneFollows) {
    // Level 3 has three octopuses, enough for two separate contacts; stopping the actions keeps
    // any other hop from interfering.
    scene->startNextWithLevel(3);
    scene->removeAllActions();
    const auto& octopuses = scene->octopusNodeArray();
    putOctopus(octopuses[0], cell());
    // A copy of the pointer is needed: the scene drops its character at the first contact, and the
    // second contact is still built from that node's body.
    const auto character = scene->characterNode();
    scene->didBeginContact(contactOf(character, octopuses[0]));
    // Both contacts arrive before any time passes, as when one physics step reports two. The
    // second must not start another failure, which the single fail sound below confirms.
    scene->didBeginContact(contactOf(character, octopuses[1]));
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->characterNode());
    ASSERT_TRUE(scene->deadNode());
    EXPECT_EQ(scene->deadNode()->zPosition(), 1);
    EXPECT_EQ(defaults().integerForKey("DareDizu_score"), 3) << "the level reached is the new best";
    frames(2);
    EXPECT_EQ(played(FillGridScene::kFailSound), 1);

    // No network has a video: the over scene once, 2 s after the contact, with the level as the score.
    RunLoop::main().runFor(1.9);
    // Two frames and 1.9 s make about 1.93 s, just before the over scene is due; the next 0.3 s go
    // past the 2 s mark.
    EXPECT_FALSE(overScene());
    RunLoop::main().runFor(0.3);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 3);
    EXPECT_EQ(overScene()->type(), 25);
}

// ---- The continue, through the app's host and the simulated ad networks

namespace {

// Runs the game inside the real host, where the driver sends the touches and steps the clock. Here
// failures come from the physics world and answers from taps on the alert, so the whole way from
// contact to video and back is covered.
class FillGridContinueTest : public FirstGameTest {
protected:
    void SetUp() override {
        FirstGameTest::SetUp();
        game = openFirstGame<FillGridScene>(kGameSetGameTypeDareDizu);
        // Skipping or failing in SetUp keeps GoogleTest from running the test body, so the tests
        // can use driver and game without checking them again. TearDown still runs.
        if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
        ASSERT_TRUE(game);
        // The video networks started with ids, their first videos loaded.
        VideoAD::startWithChartboostAppId("cb-app", "cb-signature", "unity-game", "vungle-app");
        // Two seconds let the simulated networks finish loading; without a loaded video a failure
        // would make no offer.
        driver->step(2);
    }
    // The networks started here stop with the test: another test's video button follows only its own.
    void TearDown() override {
        FirstGameTest::TearDown();
        ChartboostHelper::resetForTesting();
        UnityHelper::resetForTesting();
        VungleHelper::resetForTesting();
        Chartboost::resetForTesting();
        UnityAds::resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
    }

    // Puts an octopus on the character: the contact fails the level.
    void failNow() {
        ASSERT_TRUE(game->characterNode());
        ASSERT_FALSE(game->isGameOver());
        // The octopuses stop where they are, so that only this contact fails the level.
        game->removeAllActions();
        const auto& octopus = game->octopusNodeArray().front();
        // The name has to be set first, because the position is worked out from the cell it holds.
        octopus->setName(std::to_string(FillGridScene::tagOf(*game->characterNode())));
        octopus->setPosition(
            game->getNextPositionWithNextTag(FillGridScene::tagOf(*octopus), game->octopusInitPosition()));
        // Three frames let the physics step find the overlap and report it. These 0.05 s count
        // towards the 2 s until the offer.
        driver->step(kFrame * 3);
        ASSERT_TRUE(game->isGameOver());
    }
    // Gives the alert only when it carries the continue offer's name, so another alert in the
    // scene is not taken for it.
    std::shared_ptr<TavikAlertNode> offer() const {
        auto alert = game->alertNode();
        return alert && alert->name() == FillGridScene::kAlertName ? alert : nullptr;
    }
    // Button 0 declines and button 1 asks for the video. The tap goes through the host, and the
    // half second afterwards lets the answer take effect.
    void answer(std::int64_t index) {
        auto alert = offer();
        ASSERT_TRUE(alert);
        hostdriving::tapNode(*driver, alert->nodes()[std::size_t(index)]);
        driver->step(0.5);
    }
    // Closing the placeholder stands for the end of the video; the half second lets the result
    // reach the game. If nothing is presented, the assertion stops before the null pointer is
    // used.
    void closeVideo() {
        auto ad = std::dynamic_pointer_cast<AdPlaceholderViewController>(
            AdPlaceholderViewController::keyWindowPresenter());
        ASSERT_TRUE(ad) << "a full-screen video is shown";
        ad->closeAd();
        driver->step(0.5);
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    }
    // Turns off every kind of video in all four networks, as a single ready one would be enough
    // for an offer.
    static void noVideos() {
        auto& simulator = AdNetworkSimulator::sharedInstance();
        for (const char* kind : {AdKinds::RewardedVideo, AdKinds::MoreApps})
            simulator.setReady(AdNetworks::Chartboost, kind, false);
        simulator.setReady(AdNetworks::UnityAds, "rewardedVideo", false);
        simulator.setReady(AdNetworks::UnityAds, "video", false);
        simulator.setReady(AdNetworks::Vungle, AdKinds::Video, false);
        simulator.setReady(AdNetworks::AdMob, AdKinds::RewardedVideo, false);
    }

    // The test's own reference keeps the game readable after the over scene has replaced it on
    // screen.
    std::shared_ptr<FillGridScene> game;
};

} // namespace

TEST_F(FillGridContinueTest, WatchingRestartsTheLevelOnANewGridAndASecondFailureEndsTheGame) {
    game->startNextWithLevel(2);
    driver->step(0.5);
    // Checked first, since without a ready video the missing offer would say nothing about the 2 s
    // delay.
    ASSERT_TRUE(VideoAD::hasRewardedVideo());
    failNow();
    // With the 0.05 s from failNow this is 1.55 s after the contact; the following 0.6 s lead to
    // 2.15 s, past the delay.
    driver->step(1.5);
    EXPECT_FALSE(offer()) << "the offer comes 2 s after the contact";
    driver->step(0.6);
    ASSERT_TRUE(offer());
    hostdriving::snapshot(*driver, "fill-grid-offer");
    EXPECT_EQ(offer()->nodes().size(), 2u);
    EXPECT_EQ(game->score(), 2);

    // A copy, not a reference: it keeps the old tiles alive, so a new tile cannot reuse an old
    // address and the comparison below is meaningful.
    const auto oldTiles = game->planconNodeArray();
    answer(1);
    // The continue is counted as soon as the video is requested, not when it ends. Until the video
    // closes the request stays open and the game remains the shown scene.
    EXPECT_TRUE(game->hasVideoRequested());
    EXPECT_EQ(game->continueTimes(), 1);
    EXPECT_FALSE(offer());
    EXPECT_EQ(shownScene(), game);
    closeVideo();
    EXPECT_FALSE(game->hasVideoRequested());
    EXPECT_FALSE(game->isGameOver());
    EXPECT_EQ(game->level(), 2);
    EXPECT_EQ(game->score(), 2) << "the score is kept";
    // Level 2 is a 5 by 5 grid, so 25 tiles show that the same level was built again, with only
    // the start cell covered.
    ASSERT_EQ(game->planconNodeArray().size(), 25u);
    EXPECT_NE(game->planconNodeArray().front(), oldTiles.front()) << "a new grid";
    EXPECT_FALSE(game->deadNode());
    EXPECT_EQ(game->finishNum(), 1);

    // The continue is spent: the next failure goes straight to the over scene.
    driver->step(0.5);
    // Videos may still be ready here, so the missing offer comes from the continue already used in
    // this game.
    failNow();
    driver->step(2.2);
    EXPECT_FALSE(offer());
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 2);
}

TEST_F(FillGridContinueTest, DecliningShowsTheOverSceneWithTheLevel) {
    game->startNextWithLevel(4);
    driver->step(0.5);
    failNow();
    driver->step(2.1);
    ASSERT_TRUE(offer());
    answer(0);
    // Declining leads to the over scene within the half second that answer waits, and no video
    // request is left open.
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 4);
    EXPECT_FALSE(game->hasVideoRequested());
}

TEST_F(FillGridContinueTest, WithoutAVideoOrWhenItIsRefusedTheOverSceneFollows) {
    // Refused: the offer was made, but no network can show the video after the tap.
    failNow();
    driver->step(2.1);
    ASSERT_TRUE(offer());
    // The videos disappear between the offer and the tap, so the game has to handle a refusal
    // after it has already promised a video.
    noVideos();
    LogCapture log(true);
    answer(1);
    EXPECT_TRUE(log.hasMessage("[FillGrid] The rewarded video could not be shown", LogFlagWarning));
    ASSERT_TRUE(overScene()) << "not left failed for ever";
    EXPECT_EQ(overScene()->score(), 0);
    EXPECT_FALSE(game->hasVideoRequested());
}

TEST_F(FillGridContinueTest, NoVideoReadyMeansNoOffer) {
    noVideos();
    driver->step(0.1);
    // Confirms that turning the kinds off really leaves nothing to show; otherwise the missing
    // offer would have another cause.
    ASSERT_FALSE(VideoAD::hasRewardedVideo());
    failNow();
    driver->step(2.2);
    EXPECT_FALSE(offer());
    EXPECT_TRUE(overScene());
}

// ---- A game through the registry

TEST_F(FillGridContinueTest, TheSeededPlayerClearsLevelZeroAndFailsInLevelOne) {
    // Without videos the first failure goes to the over scene with no offer, which the scripted
    // player would not answer.
    noVideos();
    int frame = 0;
    std::int64_t highest = 0;
    // At most 7200 frames, two minutes of game time, so a player that never loses ends in a failed
    // assertion instead of an endless loop.
    for (; frame < 60 * 120 && !overScene(); ++frame) {
        fillgrid::play(*driver, frame);
        driver->step(kFrame);
        // Once the over scene is shown the cast gives null, so the highest level is taken only
        // while the game is on screen.
        if (auto shown = std::dynamic_pointer_cast<FillGridScene>(shownScene()))
            highest = std::max(highest, shown->level());
    }
    ASSERT_TRUE(overScene()) << "the player reaches the over scene";
    // The player stays safe in level 0 and seeks an octopus from level 1 on, so level 1 is the
    // highest reached, the final score and the stored best.
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(overScene()->score(), 1);
    EXPECT_EQ(defaults().integerForKey("DareDizu_score"), 1);
}

} // namespace fillgridscenetest
