// Running frames of the two ring games as the host draws them, against their golden images: each opened
// from the portal as the first game and played by its seeded player for a few catches, then drawn on the
// iPhone 6 Plus screen: the four-block swirl with balls falling onto it, and the seven-block ring with its
// ball bouncing inside. Set TAVIK_UPDATE_GOLDEN=1 to rewrite them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameSetRoadSupport.h"
#include "GameSetTestSupport.h"
#include "RodorErezaPlayer.h"
#include "gameset/games/RodorEreza/SwirlRingScene.h"
#include "platform/host/HostTestDriver.h"
#include "support/GoldenImage.h"

namespace rodorerezagoldentest {

namespace {

// A ring game played from its first frame for `frames` by its seeded player, and its running frame's golden.
struct Ring {
    const char* name;
    GameSetGameType type;
    void (*play)(HostTestDriver&, int);
    int frames;
    const char* golden;
    friend void PrintTo(const Ring& c, std::ostream* out) { *out << c.name; }
};

const Ring kRings[] = {
    // The four-block swirl with balls falling onto it.
    {"FourBlockSwirl", kGameSetGameTypeRodorErezaPlus, gameplayers::playRodorErezaForever, 5 * 60 + 10,
     "crazy-swirl-running"},
    // The seven-block ring with its ball bouncing inside.
    {"SevenBlockRing", kGameSetGameTypeDizedeVazore7, gameplayers::playDizedeVazoreForever, 4 * 60 + 20,
     "twisty-bounce-running"},
};

class RodorErezaGoldenTest : public gamesettest::FirstGameTest, public ::testing::WithParamInterface<Ring> {};

// The blocks' slanted edges and the balls' rims are soft.
constexpr GoldenTolerance kRingTolerance{16, 0.01};

TEST_P(RodorErezaGoldenTest, RunningAfterAFewCatches) {
    const Ring& ring = GetParam();
    auto game = openFirstGame<SwirlRingScene>(ring.type);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    ASSERT_TRUE(game);
    ASSERT_EQ(game->type(), ring.type);
    for (int frame = 0; frame < ring.frames; ++frame) {
        ring.play(*driver, frame);
        driver->step(1.0 / 60);
    }
    ASSERT_FALSE(game->isGameOver());
    EXPECT_GE(game->score(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), ring.golden, kRingTolerance));
}

INSTANTIATE_TEST_SUITE_P(Rings, RodorErezaGoldenTest, ::testing::ValuesIn(kRings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace rodorerezagoldentest
