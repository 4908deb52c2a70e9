// The chopping game on the manual clock: the branch rule, the time bar and its refills, the sides, the two
// ways a branch ends the game, the music and sounds, the skins and scenery, and a tree or figure record
// that is missing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "GameSetTestSupport.h"
#include "RuvevoDavarTestSupport.h"
#include "engine/QTNAudio.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

namespace ruvevodavarscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;

// SetUp leaves a freshly presented game in its waiting state, so a test can begin with a touch.
// Tests that need other switches or another layout take that game off the view and call start()
// again.
class RuvevoDavarSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        QTNAudio::resetForTesting();
        makeView();
        start();
    }
    void TearDown() override {
        QTNAudio::resetForTesting();
        GameSetTest::TearDown();
    }

    void start() {
        scene = std::dynamic_pointer_cast<RuvevoDavarScene>(BaseMenuScene::getSceneByType(16));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    // A touch on one side of the screen, in view points (the two sides split at x = kWidth / 2).
    void touchSide(std::int64_t side) { touchAt(side == RuvevoDavarScene::kLeft ? 60 : kWidth - 60); }
    void touchAt(CGFloat x) {
        // The height is the same for both sides because only x decides the side. One frame
        // follows, so the chop or the end of the game is visible on return.
        window->tapAt(CGPointMake(x, kHeight - 200));
        RunLoop::main().runFor(kFrame);
    }
    std::int64_t freeSide() const { return gamesettest::freeSide(scene->treeDirection()); }
    std::shared_ptr<RuvevoDavarOverScene> overScene() const {
        return std::dynamic_pointer_cast<RuvevoDavarOverScene>(view->scene());
    }

    std::shared_ptr<RuvevoDavarScene> scene;
};

} // namespace

TEST_F(RuvevoDavarSceneTest, TheRegistryBuildsTheNinjaWithItsTreeAndAHalfBar) {
    EXPECT_EQ(scene->type(), 16);
    EXPECT_TRUE(scene->isNinja());
    EXPECT_EQ(scene->size(), CGSizeMake(kWidth, kHeight));
    EXPECT_GT(scene->numTreeOnePage(), 2);
    EXPECT_EQ(std::int64_t(scene->treeNodes().size()), scene->numTreeOnePage());
    // Both bottom segments are plain, so a new game blocks neither side, and the first chop brings
    // down a segment without a branch.
    EXPECT_EQ(scene->treeDirection()[0], RuvevoDavarScene::kPlain);
    EXPECT_EQ(scene->treeDirection()[1], RuvevoDavarScene::kPlain);
    // Segment n stands n rows above the bottom one.
    const double step = scene->treeNodes()[1]->position().y - scene->treeNodes()[0]->position().y;
    EXPECT_GT(step, 0);
    EXPECT_NEAR(scene->treeNodes()[5]->position().y - scene->treeNodes()[0]->position().y, 5 * step, 1e-6);
    EXPECT_DOUBLE_EQ(scene->timeWidth(), scene->fullTimeWidth() / 2);
    // A full bar lasts 11 s, so the half bar at the start lasts 5.5 s. A chop gives back a fifth
    // of a second of that drain.
    EXPECT_DOUBLE_EQ(scene->bloodDecreaseStep(), scene->fullTimeWidth() / 11);
    EXPECT_DOUBLE_EQ(scene->bloodIncreaseStep(), scene->bloodDecreaseStep() / 5);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->scoreLabel()->fontName(), "Press Start 2P");
    // The two places of the figure mirror each other.
    const auto& places = scene->timberPosition();
    // Mirrored about the middle of the screen, the two x values add up to its width.
    EXPECT_NEAR(places[0].x + places[1].x, kWidth, 1e-6);
    EXPECT_EQ(places[0].y, places[1].y);
    EXPECT_EQ(scene->timberNode()->position(), places[0]);
}

TEST_F(RuvevoDavarSceneTest, BranchesNeverFollowEachOtherOverTenThousandSegments) {
    // Continues after the segments the scene has drawn itself, so the numbers follow on without a
    // gap and each call adds one direction.
    for (std::int64_t n = scene->numTreeOnePage(); n < 10000; ++n)
        scene->drawTreeOnNum(n);
    const auto& d = scene->treeDirection();
    ASSERT_EQ(d.size(), 10000u);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 1);
    std::array<int, 3> afterPlain{};
    int plains = 0;
    for (std::size_t i = 1; i < d.size(); ++i) {
        ASSERT_TRUE(d[i] >= 0 && d[i] <= 2);
        // After a branch the next segment must be plain. Two opposite branches in a row could
        // leave the figure no side to stand on.
        if (d[i - 1] != RuvevoDavarScene::kPlain) {
            ASSERT_EQ(d[i], RuvevoDavarScene::kPlain) << i;
        } else {
            ++afterPlain[std::size_t(d[i])];
            ++plains;
        }
    }
    // After a plain segment each kind comes a third of the time.
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_NEAR(double(afterPlain[kind]) / plains, 1.0 / 3, 0.03) << kind;
}

TEST_F(RuvevoDavarSceneTest, TheBarStaysHalfUntilTheFirstTouchAndOneChopEmptiesItAfterFiveSevenSeconds) {
    // Ten seconds would empty the half bar if it drained before the first touch.
    RunLoop::main().runFor(10);
    EXPECT_FALSE(scene->gameStart());
    EXPECT_DOUBLE_EQ(scene->timeWidth(), scene->fullTimeWidth() / 2);

    touchSide(freeSide());
    EXPECT_TRUE(scene->gameStart());
    EXPECT_EQ(scene->score(), 1);
    // Half the bar plus a fifth of a second's drain, drained at a full bar per 11 s: 5.5 + 0.2 s.
    RunLoop::main().runFor(5.7 - 3 * kFrame);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_GT(scene->timeWidth(), 0);
    RunLoop::main().runFor(4 * kFrame);
    EXPECT_TRUE(scene->isGameOver());
    // Never drawn narrower than nothing.
    EXPECT_DOUBLE_EQ(scene->timeNode()->size().width, 0);
    EXPECT_EQ(scene->timeWidth(), 0);
}

TEST_F(RuvevoDavarSceneTest, TheRefillShrinksAtForty_EightyAndOneTwentyOnly) {
    struct Row {
        std::int64_t score;
        double divisor;
    };
    // The divisor is 5 plus one for each full 40 points, at most three: 39 gives 5, 40 gives 6 and
    // 120 gives 8. At 200 it is still 8.
    const Row rows[] = {{1, 5}, {39, 5}, {40, 6}, {79, 6}, {80, 7}, {119, 7}, {120, 8}, {160, 8}, {200, 8}};
    const double drain = scene->bloodDecreaseStep();
    EXPECT_DOUBLE_EQ(scene->bloodIncreaseStepOnLevel(0), drain / 5);
    EXPECT_DOUBLE_EQ(scene->bloodIncreaseStepOnLevel(3), drain / 8);
    for (const auto& row : rows) {
        // The score is raised directly and no frame runs, so nothing drains between the refills.
        // That pushes the bar to its upper limit, which is checked at the end.
        while (scene->score() < row.score)
            scene->onPassLevel();
        EXPECT_DOUBLE_EQ(scene->bloodIncreaseStep(), drain / row.divisor) << row.score;
    }
    // A bar at or below its full width takes one more step; above it, none.
    EXPECT_LE(scene->timeWidth(), scene->fullTimeWidth() + scene->bloodIncreaseStep() + 1e-9);
}

// Sides use the same numbers as branches, 0 for left and 2 for right, with 1 for a plain segment.
// A touched side can therefore be compared directly with a segment's direction.
TEST_F(RuvevoDavarSceneTest, HalfTheWidthExactlyCountsAsTheRight) {
    struct Row {
        CGFloat x;
        std::int64_t side;
    };
    for (const Row row : {Row{0, 0}, Row{kWidth / 2 - 0.001, 0}, Row{kWidth / 2, 2}, Row{kWidth - 1, 2}}) {
        EXPECT_EQ(scene->rightOrLeft(CGPointMake(row.x, 100)), row.side) << row.x;
    }
    // A touch there puts the figure on the right, mirrored.
    touchAt(kWidth / 2);
    EXPECT_EQ(scene->timberNode()->position(), scene->timberPosition()[1]);
    EXPECT_DOUBLE_EQ(scene->timberNode()->xScale(), -1);
}

TEST_F(RuvevoDavarSceneTest, TouchingTheBranchSideEndsTheGameWithoutChopping) {
    // Chop on the free side until the bottom segment carries a branch.
    while (scene->treeDirection()[0] == RuvevoDavarScene::kPlain) {
        touchSide(freeSide());
        ASSERT_FALSE(scene->isGameOver());
        RunLoop::main().runFor(0.2);
    }
    const auto branch = scene->treeDirection()[0];
    const auto score = scene->score();
    const auto bottom = scene->treeNodes()[0];
    touchSide(branch);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->score(), score);
    // The same node is still at the bottom, attached and without an action, so the game ended
    // before any part of the chop was done.
    EXPECT_EQ(scene->treeNodes()[0], bottom);
    EXPECT_TRUE(bottom->parent());
    EXPECT_FALSE(bottom->hasActions());
}

TEST_F(RuvevoDavarSceneTest, ABranchComingDownOnTheFigureEndsTheGameAfterTheChopCounts) {
    // Chop on the side where the next segment has its branch.
    while (scene->treeDirection()[1] == RuvevoDavarScene::kPlain) {
        touchSide(freeSide());
        ASSERT_FALSE(scene->isGameOver());
        RunLoop::main().runFor(0.2);
    }
    const auto branch = scene->treeDirection()[1];
    const auto score = scene->score();
    const auto chopped = scene->treeNodes()[0];
    touchSide(branch);
    EXPECT_TRUE(scene->isGameOver());
    // The chop is complete before the branch is looked at, so the point counts although the game
    // ends in the same touch.
    EXPECT_EQ(scene->score(), score + 1);
    EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(score + 1));
    EXPECT_DOUBLE_EQ(chopped->zPosition(), 2);
    RunLoop::main().runFor(0.4);
    EXPECT_FALSE(chopped->parent()); // the log flew away
}

TEST_F(RuvevoDavarSceneTest, MusicPlaysWhateverTheSwitchSaysAndSoundsArePlainActions) {
    auto shared = GameSetSharedObject::instance();
    shared->setMusicEnabled(false);
    shared->setSoundEnabled(false);
    // The game from SetUp has already started its music. It is taken off and the audio reset, so
    // that what is heard below was started with both switches off.
    view->presentScene(nullptr);
    QTNAudio::resetForTesting();
    start();
    ASSERT_TRUE(QTNAudio::sharedInstance().backgroundMusicPlayer());
    EXPECT_TRUE(QTNAudio::sharedInstance().backgroundPlaying());
    sink->played.clear();
    touchSide(freeSide());
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(sink->played, std::vector<std::string>{"timber_ninja_cut.mp3"});
    // One chop leaves 5.7 s on the bar, so the game ends by itself within these seven.
    RunLoop::main().runFor(7);
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_FALSE(QTNAudio::sharedInstance().backgroundPlaying());
    EXPECT_EQ(sink->played, (std::vector<std::string>{"timber_ninja_cut.mp3", "timber_ninja_dead.mp3"}));
}

TEST_F(RuvevoDavarSceneTest, GameOverStoresABetterBestShowsTheGraveAndPresentsItsOverScene) {
    defaults().setInteger("RuvevoDavar_score", 1);
    const auto played = defaults().integerForKey("GAME_PLAYED_COUNT");
    for (int i = 0; i < 3; ++i) {
        touchSide(freeSide());
        RunLoop::main().runFor(0.15);
    }
    ASSERT_EQ(scene->score(), 3);
    // Read before the end, because the figure is then removed and the grave has to stand on its
    // side.
    const auto side = scene->rightOrLeft(scene->timberNode()->position());
    scene->onGameOver();
    // The game stores the record as it ends, before its over scene exists. The over scene then
    // finds the score equal to the best.
    EXPECT_EQ(defaults().integerForKey("RuvevoDavar_score"), 3);
    RunLoop::main().runFor(0.15);
    EXPECT_FALSE(scene->timberNode()->parent());
    // The grave of the figure's side.
    bool grave = false;
    for (const auto& child : scene->children()) {
        auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
        if (!sprite || !sprite->texture() || sprite->texture()->imageName().find("rip") == std::string::npos)
            continue;
        grave = scene->rightOrLeft(sprite->position()) == side;
    }
    EXPECT_TRUE(grave);
    // Touches no longer chop; the sky still moves.
    const double skyX = scene->skyLayerNode()->position().x;
    touchSide(RuvevoDavarScene::kLeft);
    EXPECT_EQ(scene->score(), 3);
    // About 0.7 s after the end the game is still shown; the next wait brings it to about 1.3 s,
    // when the over scene has replaced it.
    RunLoop::main().runFor(0.5);
    EXPECT_LT(scene->skyLayerNode()->position().x, skyX);
    EXPECT_EQ(view->scene(), scene);
    RunLoop::main().runFor(0.6);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 3);
    EXPECT_TRUE(over->isNinja());
    EXPECT_EQ(over->scaleMode(), SKSceneScaleMode::AspectFill);
    EXPECT_EQ(defaults().integerForKey("GAME_PLAYED_COUNT"), played);
}

TEST_F(RuvevoDavarSceneTest, TheSkyIsAnEndlessStripOfThreeTiles) {
    RunLoop::main().runFor(60); // 3000 points: several widths of the screen
    const double layer = scene->skyLayerNode()->position().x;
    // SetUp has already run a tenth of a second, so the layer stands about 5 points past −3000.
    // The tolerance is 10 points.
    EXPECT_NEAR(layer, -50.0 * 60, 50.0 * 0.2);
    double left = 1e9, right = -1e9;
    for (const auto& sky : scene->skyLayerNode()->children()) {
        auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(sky);
        ASSERT_TRUE(sprite);
        // A tile's place is relative to the moving layer, so the layer's x is added to get screen
        // positions. Together the tiles must reach from the left edge to the right.
        left = std::min(left, sprite->position().x + layer);
        right = std::max(right, sprite->position().x + layer + sprite->size().width);
    }
    // After many widths of travel there are still three tiles: they are used again, not added to.
    EXPECT_EQ(scene->skyLayerNode()->children().size(), 3u);
    EXPECT_LE(left, 0);
    EXPECT_GE(right, kWidth);
}

TEST_F(RuvevoDavarSceneTest, SkinsAndSceneryComeFromTheirRecords) {
    struct Row {
        bool ninja;
        const char* rip;
    };
    // Neither name is contained in the other, so a grave of the wrong skin cannot satisfy the
    // search.
    for (const Row row : {Row{true, "timber-ninja-rip.png"}, Row{false, "timber-rip"}}) {
        for (int game = 0; game < 6; ++game) {
            view->presentScene(nullptr);
            scene = std::make_shared<RuvevoDavarScene>();
            // Built directly, because the registry gives the ninja and this loop needs both skins.
            ASSERT_TRUE(scene->initWithSize(CGSizeMake(kWidth, kHeight), row.ninja));
            view->presentScene(scene);
            EXPECT_EQ(scene->isNinja(), row.ninja);
            EXPECT_TRUE(scene->dayOrNight() == 0 || scene->dayOrNight() == 1);
            ASSERT_TRUE(scene->timberNode() && scene->timberNode()->texture());
            scene->onGameOver();
            RunLoop::main().runFor(0.05);
            bool found = false;
            for (const auto& child : scene->children()) {
                auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
                if (sprite && sprite->texture() &&
                    sprite->texture()->imageName().find(row.rip) != std::string::npos)
                    found = true;
            }
            EXPECT_TRUE(found) << row.rip;
        }
    }
}

// The game's layout without the records whose names hold `part`, in a bundle of its own.
void useLayoutWithout(const std::string& root, const std::string& part) {
    auto layout = PropertyList::readFile(std::string(TAVIK_BUNDLE_DIR) + "/timber-ninja_resource.plist");
    ASSERT_TRUE(layout && layout->isDictionary());
    ValueDictionary entries = layout->dictionary();
    // Erasing returns the following entry, which keeps the walk valid after a removal.
    for (auto it = entries.begin(); it != entries.end();)
        it = it->first.find(part) != std::string::npos ? entries.erase(it) : std::next(it);
    const std::string bundle = root + "/bundle";
    ASSERT_TRUE(FileSystem::createDirectories(bundle));
    ASSERT_TRUE(PropertyList::writeXMLFile(bundle + "/timber-ninja_resource.plist", Value(entries)));
    Bundle::mainBundle().setBundlePath(bundle);
    // Must follow the change of bundle: the shared object is dropped here so that the next use
    // reads the layout from the new place.
    BaseGameSetSharedObject::resetForTesting();
}

TEST_F(RuvevoDavarSceneTest, WithoutItsFigureRecordTheGameStillEndsOnItsOverScene) {
    useLayoutWithout(root, "play-ninja");
    // A failed assertion in the helper returns from the helper alone, so the test has to stop
    // itself before it goes on with the wrong layout.
    if (HasFatalFailure()) return;
    view->presentScene(nullptr);
    start();
    ASSERT_FALSE(scene->timberNode());
    // The first two segments are plain, so one chop on the left is allowed and starts the bar.
    touchSide(RuvevoDavarScene::kLeft);
    // The bar runs out 5.7 s after the first chop; the over scene follows 1.1 s later.
    RunLoop::main().runFor(6);
    EXPECT_TRUE(scene->isGameOver());
    RunLoop::main().runFor(1.2);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), scene->score());
}

TEST_F(RuvevoDavarSceneTest, AMissingTreeRecordDrawsNoTreeInsteadOfEndlessSegments) {
    useLayoutWithout(root, "-tree");
    if (HasFatalFailure()) return;

    // The capture has to be in place before the scene is built, since the error is logged during
    // start().
    LogCapture log(true);
    view->presentScene(nullptr);
    start();
    EXPECT_TRUE(log.contains("No tree segment height", LogFlagError));
    EXPECT_EQ(scene->numTreeOnePage(), 0);
    EXPECT_TRUE(scene->treeNodes().empty());
    // With no segments there is no branch to hit. A touch still scores and starts the bar, and the
    // empty tree must not end the game.
    touchSide(RuvevoDavarScene::kLeft);
    RunLoop::main().runFor(0.2);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_FALSE(scene->isGameOver());
}

} // namespace ruvevodavarscenetest
