// The games' rows of the screen table: each game running on every profile and language, the chopping game's
// own over scene and the arrow game's hint.
#include "ProfileScreens.h"
#include "RuvevoDavarTestSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/games/AABB/AABBScene.h"
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"
#include "gameset/games/DizedeVazore/DizedeVazoreScene.h"
#include "gameset/games/DovodeDove/DovodeDoveScene.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "gameset/games/FillGrid/FillGridScene.h"
#include "gameset/games/RarodUver/RarodUverScene.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "gameset/games/ReredazeDuro/ReredazeDuroScene.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "gameset/games/RodorEreza/RodorErezaScene.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarScene.h"
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "gameset/games/SprinkleOfPong/SprinkleOfPongScene.h"
#include "gameset/games/UU/UUScene.h"
#include "gameset/games/VaduziRariz/VaduziRarizScene.h"
#include "gameset/games/VovAzar/VovAzarScene.h"
#include "gameset/games/ZURE/ZUREScene.h"
#include "gameset/games/ZadeDaduvAdar/ZadeDaduvAdarScene.h"
#include "gameset/games/ZaruVere/ZaruVereScene.h"
#include "gameset/games/ZavizOzezor/ZavizOzezor.h"
#include "gameset/games/ZivarOz/ZivarOzScene.h"
#include "gameset/games/ZododozuvEdo/ZododozuvEdoScene.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

#include <gtest/gtest.h>

using namespace profilescreens;

namespace {

// The cast gives null both when nothing is shown and when a scene of another class is up, so one
// check covers a game that did not open and a type that leads to the wrong scene.
PROFILE_SCREEN(AABBGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeAABB);
    EXPECT_TRUE(std::dynamic_pointer_cast<AABBScene>(run.shownScene()));
});

PROFILE_SCREEN(RadorEdidazGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRadorEdidaz);
    EXPECT_TRUE(std::dynamic_pointer_cast<RududAduvozEduzeScene>(run.shownScene()));
});

// The plus type is expected to open the same scene class as the plain one. The cast tells the
// class alone, so the type handed to playGame is what makes this row differ from the one above.
PROFILE_SCREEN(RadorEdidazPlusGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRadorEdidazPlus);
    EXPECT_TRUE(std::dynamic_pointer_cast<RududAduvozEduzeScene>(run.shownScene()));
});

// The row plays the plus type although its own name leaves that out.
PROFILE_SCREEN(RodorErezaGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRodorErezaPlus);
    EXPECT_TRUE(std::dynamic_pointer_cast<RodorErezaScene>(run.shownScene()));
});

PROFILE_SCREEN(DizedeVazoreGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDizedeVazore7);
    EXPECT_TRUE(std::dynamic_pointer_cast<DizedeVazoreScene>(run.shownScene()));
});

// This row and the next three expect the same VovAzarScene class and differ just in the game type
// they open, so a change to that scene can alter the pictures of all four.
PROFILE_SCREEN(VovAzarGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeVovAzar);
    EXPECT_TRUE(std::dynamic_pointer_cast<VovAzarScene>(run.shownScene()));
});

PROFILE_SCREEN(VovAzarPlusGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeVovAzarPlus);
    EXPECT_TRUE(std::dynamic_pointer_cast<VovAzarScene>(run.shownScene()));
});

PROFILE_SCREEN(VovAzarDarkGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeVovAzarDark);
    EXPECT_TRUE(std::dynamic_pointer_cast<VovAzarScene>(run.shownScene()));
});

PROFILE_SCREEN(VovAzarDarkPlusGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeVovAzarDarkPlus);
    EXPECT_TRUE(std::dynamic_pointer_cast<VovAzarScene>(run.shownScene()));
});

PROFILE_SCREEN(RarodUverGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRarodUver);
    EXPECT_TRUE(std::dynamic_pointer_cast<RarodUverScene>(run.shownScene()));
});

// Type and scene class carry unrelated names here: RovuzuRava is expected to open
// AcrossRoadsScene, and DareDizu in the next row FillGridScene.
PROFILE_SCREEN(RovuzuRavaGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRovuzuRava);
    EXPECT_TRUE(std::dynamic_pointer_cast<AcrossRoadsScene>(run.shownScene()));
});

PROFILE_SCREEN(DareDizuGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDareDizu);
    EXPECT_TRUE(std::dynamic_pointer_cast<FillGridScene>(run.shownScene()));
});

// The staircase as shown: the character on block 0, the saw at the left edge and both jump hints.
PROFILE_SCREEN(RavavuRevGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRavavuRev);
    EXPECT_TRUE(std::dynamic_pointer_cast<RavavuRevScene>(run.shownScene()));
});

PROFILE_SCREEN(DovodeDoveGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDovodeDove);
    EXPECT_TRUE(std::dynamic_pointer_cast<DovodeDoveScene>(run.shownScene()));
});

// The runner's start screen: best score, sound switch and play button over the scenery.
PROFILE_SCREEN(DozerOduzGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDozerOduz);
    auto game = std::dynamic_pointer_cast<DozerOduzScene>(run.shownScene());
    // On a null cast ASSERT_TRUE returns from the lambda, so the line below can use the pointer.
    // EXPECT_TRUE would carry on into a null dereference.
    ASSERT_TRUE(game);
    // Having the node is not enough: without a parent it hangs in no node tree and would not be
    // drawn.
    EXPECT_TRUE(game->gameNode() && game->gameNode()->parent());
});

PROFILE_SCREEN(ZaruVereGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZaruVere);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZaruVereScene>(run.shownScene()));
});

PROFILE_SCREEN(SprinkleOfPongGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeSprinkleOfPong);
    EXPECT_TRUE(std::dynamic_pointer_cast<SprinkleOfPongScene>(run.shownScene()));
});

PROFILE_SCREEN(ZavizOzezorGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZavizOzezor);
    // The tiles at rest.
    run.step(1.5);
    // The scene is asked for after the wait, so the cast judges what is on screen once the tiles
    // have settled, not what playGame first opened.
    auto game = std::dynamic_pointer_cast<ZavizOzezor>(run.shownScene());
    ASSERT_TRUE(game);
    // A round that ended during the wait would put a finished game into the picture, so the row
    // asks for one still running.
    EXPECT_FALSE(game->isGameOver());
});

PROFILE_SCREEN(ZadeDaduvAdarGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZadeDaduvAdar);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZadeDaduvAdarScene>(run.shownScene()));
});

PROFILE_SCREEN(ZivarOzGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZivarOz);
    auto game = std::dynamic_pointer_cast<ZivarOzScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isGameOver());
});

PROFILE_SCREEN(VezuzAdorGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeVezuzAdor);
    // The scene is fetched before the wait here. The shared pointer keeps it alive, and its
    // character array is read after the step, when the first character is due.
    auto game = std::dynamic_pointer_cast<VaduziRarizScene>(run.shownScene());
    ASSERT_TRUE(game);
    run.step(1.5); // a character on the rim
    EXPECT_FALSE(game->charecterNodeArray().empty());
});

PROFILE_SCREEN(DozAvoGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDozAvo);
    auto game = std::dynamic_pointer_cast<DozAvoScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->alertNode()) << "the hint and its play button are looked at";
});

PROFILE_SCREEN(ZUREGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZURE);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZUREScene>(run.shownScene()));
});

PROFILE_SCREEN(RuvevoDavarGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvevoDavar);
    EXPECT_TRUE(std::dynamic_pointer_cast<RuvevoDavarScene>(run.shownScene()));
});

PROFILE_SCREEN(RuvoviRezaGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvoviReza);
    auto game = std::dynamic_pointer_cast<RuvoviRezaScene>(run.shownScene());
    ASSERT_TRUE(game);
    // The first touch starts the world; the dot is still rising when the screen is looked at.
    const CGSize size = game->size();
    // The tap goes in as a window point, so the middle of the scene is converted twice, from scene
    // to view and from view to window. Scene coordinates passed directly would miss the middle
    // wherever the two systems differ in scale or origin.
    run.driver().tap(game->view()->convertPointToWindow(
        game->convertPointToView(CGPointMake(size.width / 2, size.height / 2))));
    run.step(0.2);
    // The first check proves that the tap reached the scene and started play, the second that the
    // dot has survived the short step. A much longer step could let the round end before the
    // picture.
    EXPECT_TRUE(game->isPlaying());
    EXPECT_FALSE(game->isGameOver());
});

PROFILE_SCREEN(RuvuvIvidGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvuvIvid);
    EXPECT_TRUE(std::dynamic_pointer_cast<RuvuvIvidScene>(run.shownScene()));
});

PROFILE_SCREEN(UUGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeUU);
    auto game = std::dynamic_pointer_cast<UUScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->pens().empty()) << "the first group waits on the ring";
});

PROFILE_SCREEN(RuvevoDavarOverScene, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeRuvevoDavar);
    auto game = std::dynamic_pointer_cast<RuvevoDavarScene>(run.shownScene());
    ASSERT_TRUE(game);
    // One safe chop starts the bar; left alone it runs out and the game's own over scene follows.
    const CGSize size = run.shownScene()->size();
    // The chop has to land on the side that freeSide reports for the current tree, as a fixed side
    // could end the game at once and the bar would never be what ends it. The tap is 15 percent of
    // the width in from that side: on a scene 320 wide, x is 48 for left and 272 for right.
    const bool left = gamesettest::freeSide(game->treeDirection()) == RuvevoDavarScene::kLeft;
    const CGPoint point = CGPointMake(left ? size.width * 0.15 : size.width * 0.85, size.height * 0.5);
    run.driver().tap(
        run.shownScene()->view()->convertPointToWindow(run.shownScene()->convertPointToView(point)));
    // The step has to outlast the whole bar and the change of scene after it. If the bar is made
    // slower, this time must grow with it.
    run.step(8);
    // The shown scene is asked for anew, because game still points to the scene that was chopped
    // in and would never cast to the over scene.
    EXPECT_TRUE(std::dynamic_pointer_cast<RuvevoDavarOverScene>(run.shownScene()));
});

PROFILE_SCREEN(RidodOdivaGame, [](ScreenRun& run) {
    // The key is written before the game opens, so the scene already finds the hint marked as
    // shown when it starts.
    UserDefaults::standardUserDefaults().setBool(RidodOdivaScene::kHintShownKey, true);
    run.playGame(kGameSetGameTypeRidodOdiva);
    auto game = std::dynamic_pointer_cast<RidodOdivaScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->hintNode());
});

PROFILE_SCREEN(RidodOdivaHint, [](ScreenRun& run) {
    // The key is left alone here and the hint is expected, so a value written by the row above
    // must not carry over into this one.
    run.playGame(kGameSetGameTypeRidodOdiva);
    auto game = std::dynamic_pointer_cast<RidodOdivaScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->hintNode());
});

// The falling stick men: every man starts on his lane's left side by the side rule, and one jump across lands
// him on the right side, within the rule's 76 points of the lane's right edge, on every profile.
void openReredazeDuro(ScreenRun& run, GameSetGameType type) {
    run.playGame(type);
    auto game = std::dynamic_pointer_cast<ReredazeDuroScene>(run.shownScene());
    // This return leaves the helper, not the lambda that called it. The callers do nothing after
    // the call, so a failed cast still ends the row.
    ASSERT_TRUE(game);
    // Positions in a lane are compared with half its width, so x counts from the middle of the
    // lane and its right edge lies at half.
    const double half = game->bgSize().width / 2;
    for (std::int64_t t = 0; t < game->stickmanCount(); ++t) {
        SCOPED_TRACE(t);
        const auto& man = game->stickmanNode(t);
        const double left = man->position().x;
        // One jump moves a man by his own width plus the additional info value, so this is where
        // he would stand after it.
        const double right = left + game->stickmanInfo()->imageAdditionalInfo() + man->size().width;
        // A man counts as left while his distance to the right edge is above the threshold, and as
        // right when it is equal or less. With a lane 200 wide, half is 100, and a threshold of 76
        // puts the border at x 24: 23 is left, 24 is right.
        EXPECT_GT(half - left, ReredazeDuroScene::kSideThreshold);
        EXPECT_LE(half - right, ReredazeDuroScene::kSideThreshold);
        // The position is the man's middle, so half his width is added to check that he does not
        // stick out of the lane after the jump.
        EXPECT_LE(right + man->size().width / 2, half);
    }
    game->goToNextPosition(0);
    run.step(0.2);
    // After the jump the first man keeps a gap of origin.x between his right side and the lane's
    // edge. With half 100, a gap of 10 and a width of 40 his middle is at 100 - 10 - 20 = 70. The
    // step before gives the move time to finish.
    EXPECT_NEAR(game->stickmanNode(0)->position().x,
                game->bgSize().width / 2 - game->stickmanInfo()->imageRect().origin.x -
                    game->stickmanNode(0)->size().width / 2,
                1e-3);
}

PROFILE_SCREEN(DiviZodiGame, [](ScreenRun& run) { openReredazeDuro(run, kGameSetGameTypeDiviZodi); });

PROFILE_SCREEN(DiviZodiPlusGame, [](ScreenRun& run) { openReredazeDuro(run, kGameSetGameTypeDiviZodiPlus); });

// The pen game under its first-play guide, playing with its pens drawn, and under the last level's message.
PROFILE_SCREEN(ZododozuvEdoGuide, [](ScreenRun& run) {
    // The guided flag is not set here, unlike in the next two rows, because the guide is the top
    // node this row wants to show.
    run.playGame(kGameSetGameTypeZododozuvEdo);
    auto game = std::dynamic_pointer_cast<ZododozuvEdoScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->hasTopNode());
});

PROFILE_SCREEN(ZododozuvEdoGame, [](ScreenRun& run) {
    // The flag must be set before the game opens, or the guide would lie over the pens this row is
    // meant to show.
    BaseGameSetSharedObject::instance()->setGuided(true);
    run.playGame(kGameSetGameTypeZododozuvEdo);
    auto game = std::dynamic_pointer_cast<ZododozuvEdoScene>(run.shownScene());
    ASSERT_TRUE(game);
    run.step(0.5);
    EXPECT_EQ(game->stuckPens().size(), 4u);
    EXPECT_TRUE(game->pen());
});

PROFILE_SCREEN(ZododozuvEdoAllLevelsPassed, [](ScreenRun& run) {
    // hasTopNode answers true for the guide as well, as the guide row shows. Without this flag the
    // check at the end could pass on the guide and say nothing about the last level's message.
    BaseGameSetSharedObject::instance()->setGuided(true);
    run.playGame(kGameSetGameTypeZododozuvEdo);
    auto game = std::dynamic_pointer_cast<ZododozuvEdoScene>(run.shownScene());
    ASSERT_TRUE(game);
    // The end is called for directly instead of playing through the levels, and the step after it
    // gives the message time to appear.
    game->finishAllLevels();
    run.step(0.5);
    EXPECT_TRUE(game->hasTopNode());
});

PROFILE_SCREEN(ZovorIviGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZovorIvi);
    auto game = std::dynamic_pointer_cast<ZovorIviScene>(run.shownScene());
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->segments().empty());
});

PROFILE_SCREEN(ZovorIviAllLevelsPassed, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeZovorIvi);
    auto game = std::dynamic_pointer_cast<ZovorIviScene>(run.shownScene());
    ASSERT_TRUE(game);
    // The same shortcut as in the pen game: the end of the last level is triggered by hand, then
    // the scene runs on for a moment before its message is looked for.
    game->finishAllLevels();
    run.step(0.5);
    EXPECT_TRUE(game->hasTopNode());
});

} // namespace
