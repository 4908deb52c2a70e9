// Every built game type through the app's real launch, headless on the manual clock: the scene registry
// builds the type, a seeded scripted player plays it for a while, then leaves it alone until its over
// scene is shown, where the back key leads home. A new game type is one row of kRoads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "GamePlayers.h"
#include "GameSetTestSupport.h"
#include "gameset/BaseMenuScene.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/RuvevoDavar/RuvevoDavarOverScene.h"
#include "platform/host/HostBackHandler.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Road {
    GameSetGameType type;
    const char* name;
    std::function<void(HostTestDriver&, int)> play;
    // Frames played before the player lets go.
    int playFrames;
    // What the player scores at least in that time.
    std::int64_t minScore;
};

void PrintTo(const Road& road, std::ostream* os) {
    *os << road.name;
}

const Road kRoads[] = {
    {kGameSetGameTypeAABB, "AABB", gameplayers::playAABBThenMiss, 1200, 1},
    {kGameSetGameTypeRadorEdidaz, "RadorEdidaz", gameplayers::playRadorEdidaz, 600, 5},
    {kGameSetGameTypeRadorEdidazPlus, "RadorEdidazPlus", gameplayers::playRadorEdidaz, 600, 5},
    {kGameSetGameTypeVovAzar, "VovAzar", gameplayers::playVovAzar, 600, 0},
    {kGameSetGameTypeVovAzarPlus, "VovAzarPlus", gameplayers::playVovAzar, 600, 0},
    {kGameSetGameTypeVovAzarDark, "VovAzarDark", gameplayers::playVovAzar, 600, 0},
    {kGameSetGameTypeVovAzarDarkPlus, "VovAzarDarkPlus", gameplayers::playVovAzar, 600, 0},
    {kGameSetGameTypeDaroriraRava, "DaroriraRava", gameplayers::playDaroriraRava, 300, 5},
    {kGameSetGameTypeRuvevoDavar, "RuvevoDavar", gameplayers::playRuvevoDavar, 300, 5},
    {kGameSetGameTypeRarodUver, "RarodUver", gameplayers::playRarodUver, 60, 0},
    {kGameSetGameTypeRovuzuRava, "RovuzuRava", acrossroads::playThenLetGo, 900, 3},
    {kGameSetGameTypeDareDizu, "DareDizu", fillgrid::play, 60 * 120, 1},
    {kGameSetGameTypeRidodOdiva, "RidodOdiva", gameplayers::playRidodOdiva, 600, 5},
    {kGameSetGameTypeRuvoviReza, "RuvoviReza", gameplayers::playRuvoviReza, 900, 3},
    {kGameSetGameTypeDiviZodi, "DiviZodi", gameplayers::playReredazeDuro, 900, 5},
    {kGameSetGameTypeDiviZodiPlus, "DiviZodiPlus", gameplayers::playReredazeDuro, 900, 5},
    {kGameSetGameTypeDovodeDove, "DovodeDove", gameplayers::playDovodeDove, 900, 5},
    {kGameSetGameTypeDozerOduz, "DozerOduz", gameplayers::playDozerOduz, 900, 5},
    {kGameSetGameTypeRuvuvIvid, "RuvuvIvid", gameplayers::playRuvuvIvid, 900, 5},
    {kGameSetGameTypeRavavuRev, "RavavuRev", gameplayers::playRavavuRev, 600, 10},
    {kGameSetGameTypeZaruVere, "ZaruVere", gameplayers::playZaruVereToLevel12, 60 * 120, 10},
    {kGameSetGameTypeSprinkleOfPong, "SprinkleOfPong", gameplayers::playSprinkleOfPongTenHits, 60 * 60, 10},
    {kGameSetGameTypeUU, "UU", gameplayers::playUUThenMiss, 1200, 2},
    {kGameSetGameTypeZURE, "ZURE", gameplayers::playZUREToTwenty, 60 * 90, 20},
    {kGameSetGameTypeZododozuvEdo, "ZododozuvEdo", gameplayers::playZododozuvEdoThenMiss, 1200, 1},
    {kGameSetGameTypeZivarOz, "ZivarOz", gameplayers::playZivarOz, 60 * 120, 1},
    {kGameSetGameTypeZovorIvi, "ZovorIvi", gameplayers::playZovorIviThenMiss, 60 * 60, 1},
    {kGameSetGameTypeRodorEreza, "RodorEreza", gameplayers::playRodorEreza, 60 * 60, 10},
    {kGameSetGameTypeRodorErezaPlus, "RodorErezaPlus", gameplayers::playRodorEreza, 60 * 60, 10},
    {kGameSetGameTypeDizedeVazore6, "DizedeVazore6", gameplayers::playDizedeVazore, 60 * 60, 8},
    {kGameSetGameTypeDizedeVazore7, "DizedeVazore7", gameplayers::playDizedeVazore, 60 * 60, 8},
    {kGameSetGameTypeDizedeVazore8, "DizedeVazore8", gameplayers::playDizedeVazore, 60 * 60, 8},
    {kGameSetGameTypeZavizOzezor, "ZavizOzezor", gameplayers::playZavizOzezorThenMiss, 60 * 40, 12},
    {kGameSetGameTypeZavizOzezorPlus, "ZavizOzezorPlus", gameplayers::playZavizOzezorThenMiss, 60 * 40, 12},
    {kGameSetGameTypeVezuzAdor, "VezuzAdor", gameplayers::playVaduziRarizToTen, 60 * 60, 10},
    {kGameSetGameTypeZadeDaduvAdar, "ZadeDaduvAdar",
     [](HostTestDriver& d, int f) { zadedaduvadar::play(d, f, 20); }, 60 * 30, 20},
    {kGameSetGameTypeDozAvo, "DozAvo", gameplayers::playDozAvoToTwenty, 60 * 90, 20},
};

// The score an over scene shows, or nothing while none is shown.
std::optional<std::int64_t> overScore(const std::shared_ptr<SKScene>& scene) {
    if (auto over = std::dynamic_pointer_cast<OverSceneV2>(scene)) return over->score();
    if (auto over = std::dynamic_pointer_cast<RuvevoDavarOverScene>(scene)) return over->score();
    return std::nullopt;
}

class GameTypesRoadTest : public gamesettest::AppRoadTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        AppRoadTest::SetUp();
        Random::seed(7);
    }
};

TEST_P(GameTypesRoadTest, PlayedToItsOverScene) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    const Road& road = GetParam();
    auto portal = shownScene();
    ASSERT_TRUE(portal && portal->view());
    auto game = BaseMenuScene::getSceneByType(road.type);
    ASSERT_TRUE(game) << "the registry builds type " << road.type;
    portal->view()->presentScene(game);
    driver->step(0.5);
    ASSERT_EQ(shownScene(), game);

    // Played until the over scene: a level game may show a new scene for each level it passes.
    int frame = 0;
    for (; frame < road.playFrames && !overScore(shownScene()); ++frame) {
        road.play(*driver, frame);
        driver->step(kFrame);
    }
    // Left alone, the game ends within a minute of play.
    for (int idle = 0; idle < 60 * 60 && !overScore(shownScene()); ++idle)
        driver->step(kFrame);
    const auto score = overScore(shownScene());
    ASSERT_TRUE(score) << road.name << " reached no over scene";
    EXPECT_GE(*score, road.minScore) << road.name;
    snapshot(std::string("road_") + road.name + "_over");

    // Esc, the back key, leads home from every game's over scene, as the common one's home button does:
    // outside a Chinese interface, to the first game, fresh.
    const auto over = shownScene();
    ASSERT_TRUE(HostBackHandler::invoke()) << "the app answers the back key";
    driver->step(0.5);
    auto home = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    ASSERT_TRUE(home) << road.name << "'s over scene did not go home";
    EXPECT_NE(std::static_pointer_cast<SKScene>(home), over);
    EXPECT_FALSE(home->gameStarted());
}

INSTANTIATE_TEST_SUITE_P(Types, GameTypesRoadTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
