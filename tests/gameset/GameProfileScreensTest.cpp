// The first games' rows of the screen table: each game running on every profile and language, and the
// chopping game's own over scene.
#include "ProfileScreens.h"
#include "RuvevoDavarTestSupport.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

#include <gtest/gtest.h>

using namespace profilescreens;

namespace {

PROFILE_SCREEN(RadorEdidazGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRadorEdidaz);
    EXPECT_TRUE(std::dynamic_pointer_cast<RududAduvozEduzeScene>(run.shownScene()));
});

PROFILE_SCREEN(RadorEdidazPlusGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRadorEdidazPlus);
    EXPECT_TRUE(std::dynamic_pointer_cast<RududAduvozEduzeScene>(run.shownScene()));
});

PROFILE_SCREEN(RarodUverGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRarodUver);
    EXPECT_TRUE(std::dynamic_pointer_cast<RarodUverScene>(run.shownScene()));
});

PROFILE_SCREEN(ZaruVereGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZaruVere);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZaruVereScene>(run.shownScene()));
});

PROFILE_SCREEN(RuvevoDavarGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvevoDavar);
    EXPECT_TRUE(std::dynamic_pointer_cast<RuvevoDavarScene>(run.shownScene()));
});

PROFILE_SCREEN(RuvevoDavarOverScene, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvevoDavar);
    auto game = std::dynamic_pointer_cast<RuvevoDavarScene>(run.shownScene());
    ASSERT_TRUE(game);
    // One safe chop starts the bar; left alone it runs out and the game's own over scene follows.
    const CGSize size = run.shownScene()->size();
    const bool left = gamesettest::freeSide(game->treeDirection()) == RuvevoDavarScene::kLeft;
    const CGPoint point = CGPointMake(left ? size.width * 0.15 : size.width * 0.85, size.height * 0.5);
    run.driver().tap(run.shownScene()->view()->convertPointToWindow(run.shownScene()->convertPointToView(point)));
    run.step(8);
    EXPECT_TRUE(std::dynamic_pointer_cast<RuvevoDavarOverScene>(run.shownScene()));
});

} // namespace
