// The road of one game through the app's real launch, headless: portal, play, DaroriraRava answered right
// from the generator's question a few times, the time running out, the over scene, replay. Set
// TAVIK_SCREENSHOT_DIR to keep the frames of each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <utility>
#include <vector>

#include "GameSetTestSupport.h"
#include "appshell/AppShellTestSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/LogCapture.h"

namespace {

// Plays the launched app from outside: each test launches it, taps nodes, steps the driver's clock
// and reads the result from the shown scene, the user defaults, the caches or the log. A launch
// must come before the scene is asked for, since the host that shows it is set up there. The image
// and font caches outlive a test within one process, so the two preload tests empty them first.
// The seed is set after the base set-up, and no test relies on particular equations: answers are
// read from the generator.
class GameSetRoadTest : public gamesettest::AppRoadTest {
protected:
    void SetUp() override {
        AppRoadTest::SetUp();
        Random::seed(3);
    }
};

} // namespace

TEST_F(GameSetRoadTest, PortalPlayAnswerRunOutOverSceneReplay) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    snapshot("1-portal");
    // Read before the game starts, so the check after the over scene is on the increase by one,
    // not on a fixed total.
    const auto played = appshelltest::defaults().integerForKey("GAME_PLAYED_COUNT");

    tapNode(portal->rateNode());
    driver->step(0.3);
    auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    ASSERT_TRUE(game);
    // Outside a Chinese interface home is the first game itself, so the over scene later has no
    // home button and replay is the way on.
    EXPECT_FALSE(OverSceneV2::enableHome());
    snapshot("2-game");

    const int right = 4;
    for (int i = 0; i < right; ++i) {
        // Read again in each round and before the tap: the answer is judged against the
        // generator's current equation, so one kept from the round before could pick the wrong
        // button.
        const auto& e = *EquationGenerator::instance().equation();
        tapNode(e.equal() ? game->rightNode() : game->wrongNode());
        driver->step(0.2);
    }
    EXPECT_EQ(game->scoreLabel()->text(), std::to_string(right));
    snapshot("3-answered");
    // With no more answers the time runs out. The end comes in two stages: after this second the
    // game is over but its scene still stands, and 1.2 seconds later the over scene has replaced
    // it.
    driver->step(1.0);
    EXPECT_TRUE(game->isGameOver());
    EXPECT_EQ(shownScene(), game); // still shaking
    driver->step(1.2);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    // The same 4 must arrive by three ways: the over scene's score, its best label and the stored
    // best. The label reads "Best 4" only because no higher best was stored before.
    EXPECT_EQ(over->score(), right);
    EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(right));
    EXPECT_EQ(appshelltest::defaults().integerForKey("DaroriraRava_score"), right);
    EXPECT_EQ(appshelltest::defaults().integerForKey("GAME_PLAYED_COUNT"), played + 1);
    EXPECT_FALSE(over->buttonNamed("home"));
    snapshot("4-over");

    tapNode(over->buttonNamed("replay"));
    driver->step(0.5);
    auto again = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    ASSERT_TRUE(again);
    // The test still holds the old scene, so its address can't be reused and a different pointer
    // does mean a new scene.
    EXPECT_NE(again, game);
    EXPECT_FALSE(again->gameStarted());
    // The generator is a single instance that outlives the scenes, so a replay must find it back
    // at level 1 after the four right answers.
    EXPECT_EQ(EquationGenerator::instance().level(), 1);
    snapshot("5-replay");
}

TEST_F(GameSetRoadTest, PlayDecodesTheFirstGamesPicturesWhileItsClickPlays) {
    UIImage::clearNamedImageCache(); // decoded by an earlier test in this process
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    auto data = GameSetSharedObject::instance()->resources(DaroriraRavaScene::kLayoutName);
    ASSERT_TRUE(data);
    std::vector<std::string> names;
    for (const char* key : {"play-math-right", "play-math-wrong"}) { // the time bar is a colour
        auto info = UIInfo::infoWithData(*data, key);
        ASSERT_TRUE(info && info->imageName()) << key;
        names.push_back(*info->imageName());
        // Not cached before the tap, so finding the pictures there afterwards shows that the tap
        // had them decoded.
        EXPECT_FALSE(UIImage::isNamedImageCached(names.back())) << key;
    }

    tapNode(portal->rateNode());
    // finishBackgroundWork drops blocks no worker has taken yet. The global queue's blocks are taken in
    // order: once a later one runs, the preload has been taken, and finishing waits for it.
    auto reached = std::make_shared<std::promise<void>>();
    // The block shares ownership of the promise: should it run only after the five-second wait has
    // given up, it still has a promise to set.
    DispatchQueue::global().async([reached] { reached->set_value(); });
    reached->get_future().wait_for(std::chrono::seconds(5));
    DispatchQueue::finishBackgroundWork(5);
    EXPECT_EQ(shownScene(), portal); // the click still plays
    for (const auto& name : names)
        EXPECT_TRUE(UIImage::isNamedImageCached(name)) << name;
}

// The fonts of a scene's labels, as its layout gives their sizes.
std::vector<std::pair<std::string, CGFloat>> labelFonts(const char* layout, const char* fontName,
                                                        std::initializer_list<const char*> keys) {
    // A missing layout or key adds no entry instead of failing, so callers must check the size of
    // the result.
    std::vector<std::pair<std::string, CGFloat>> fonts;
    auto data = GameSetSharedObject::instance()->resources(layout);
    for (const char* key : keys) {
        if (auto info = data ? UIInfo::infoWithData(*data, key) : nullptr)
            fonts.emplace_back(fontName, info->imageRect().size.height);
    }
    return fonts;
}

// True for an empty list as well, which is why the test below first asserts that each list holds
// two fonts.
bool allLoaded(const std::vector<std::pair<std::string, CGFloat>>& fonts) {
    return std::all_of(fonts.begin(), fonts.end(),
                       [](const auto& font) { return UIFont::isFontLoaded(font.first, font.second); });
}

TEST_F(GameSetRoadTest, TheNextScenesFontsLoadInTheFramesBeforeItShows) {
    UIFont::resetForTesting(); // loaded by an earlier test in this process
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    const auto gameFonts = labelFonts(DaroriraRavaScene::kLayoutName, DaroriraRavaScene::kFontName,
                                      {"play-math", "play-math-score"});
    const auto overFonts =
        labelFonts(OverSceneV2::kLayoutName, OverSceneV2::kFontName, {"scoreboard-score", "scoreboard-best"});
    ASSERT_EQ(gameFonts.size(), 2u);
    ASSERT_EQ(overFonts.size(), 2u);
    EXPECT_FALSE(allLoaded(gameFonts));
    EXPECT_FALSE(allLoaded(overFonts));
    // One frame is a clock step of 1/60 second followed by a real draw, so the loops below count
    // frames: 60 make a second, 6 a tenth.
    auto frame = [this] {
        driver->step(1.0 / 60);
        driver->session().drawFrame();
    };

    // The portal a second on screen: what the launch left to do ahead is done.
    for (int i = 0; i < 60; ++i)
        frame();
    tapNode(portal->rateNode());
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(shownScene(), portal); // the click still plays
    EXPECT_TRUE(allLoaded(gameFonts));
    // The preload goes one scene ahead: the tap brings the game's fonts, while those of the over
    // scene wait until the game is shown.
    EXPECT_FALSE(allLoaded(overFonts));

    // Bounded by two seconds of the run loop's time, about 120 frames. The loop ends the same way
    // on success and on timeout, so the assert after it tells them apart.
    const double start = RunLoop::main().now();
    while (!std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene()) && RunLoop::main().now() - start < 2)
        frame();
    ASSERT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene()));
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_TRUE(allLoaded(overFonts)); // while the game plays
}

TEST_F(GameSetRoadTest, ChineseHomeIsTheMenu) {
    // Set before the launch, because the fixture's set-up has just chosen English.
    appshelltest::setChinese(true);
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
    ASSERT_TRUE(portal);
    tapNode(portal->rateNode());
    driver->step(0.3);
    EXPECT_TRUE(std::dynamic_pointer_cast<GameSetMenuScene>(shownScene()));
    EXPECT_TRUE(OverSceneV2::enableHome());
    EXPECT_FALSE(OverSceneV2::enableAD());
}

TEST_F(GameSetRoadTest, AnUnknownFirstGameIsLoggedAndHomeIsTheMenu) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // Replaces the first game the delegate gave at launch. The game table ends at 36, so 40 has no
    // scene: presenting fails, both errors are logged and home falls back to the menu.
    GameSetSharedObject::setFirstGames(GameSetSharedObject::GameTypes{40});
    auto host =
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
    ASSERT_TRUE(host);
    LogCapture log(true);
    EXPECT_FALSE(host->presentSpecialScene());
    EXPECT_TRUE(log.hasMessage("Unknown type: 40", LogFlagError));
    EXPECT_TRUE(log.hasMessage("Can't find special scene with type: 40", LogFlagError));
    EXPECT_TRUE(OverSceneV2::enableHome());

    // With the portal skipped, going to the portal goes home: the first game.
    GameSetSharedObject::setFirstGames(GameSetSharedObject::GameTypes{14});
    GameSetGameViewController::setSkipPortalScene();
    host->backToPortal();
    EXPECT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene()));
    EXPECT_FALSE(OverSceneV2::enableHome());
}
