// The rising colour strips on the manual clock, built through the scene registry in both modes: the scene
// as its layout makes it, the tiles' slide-in, the first pair, the swap on a tap, the tiles taking the next
// pair's colours, the strip colour rule, the duration table, the tile copies, and the game over, with a
// seeded player's game to the over scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "GameSetTestSupport.h"
#include "ZavizOzezorPlayer.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/games/ZavizOzezor/ZavizOzezor.h"
#include "platform/core/Random.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"

namespace zavizozezorscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
// The phone layout's strip spacing: 300 of 2208 canvas pixels on a 736-point screen.
constexpr double kSpacing = 100;

class ZavizOzezorSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    void open(GameSetGameType type) {
        scene = std::dynamic_pointer_cast<ZavizOzezor>(BaseMenuScene::getSceneByType(type));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }

    // A tap anywhere, without moving the clock.
    void tap() { window->tapAt(CGPointMake(kWidth / 2, kHeight / 2)); }

    // Frames until the slide-in is over.
    void arrive() {
        for (int i = 0; i < 120 && !scene->canTouch(); ++i)
            frames(1);
        ASSERT_TRUE(scene->canTouch());
    }

    // Frames (the player tapping when it wants) until the score changes or the game ends.
    void playOnePair(const ZavizOzezorPlayer& player) {
        const auto before = scene->score();
        for (int i = 0; i < 60 * 10 && scene->score() == before && !scene->isGameOver(); ++i) {
            if (player.wantsTouch(*scene)) tap();
            frames(1);
        }
    }

    // The right strip nearest the tiles.
    std::shared_ptr<SKNode> oldestRightStrip() const {
        std::shared_ptr<SKNode> oldest;
        for (const auto& child : scene->moveNode()->children())
            if (child->name() == ZavizOzezor::kRightStripName &&
                (!oldest || scene->stripTop(*child) > scene->stripTop(*oldest)))
                oldest = child;
        return oldest;
    }

    std::size_t count(const char* name) const {
        std::size_t n = 0;
        for (const auto& child : scene->moveNode()->children())
            n += child->name() == name;
        return n;
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    std::size_t heard(const std::string& name) const {
        return std::size_t(std::count(sink->played.begin(), sink->played.end(), name));
    }

    std::shared_ptr<ZavizOzezor> scene;
};

struct ModeCase {
    GameSetGameType type;
    std::int64_t modeType;
    float startDuration;
    const char* name;
};

const ModeCase kModes[] = {
    {kGameSetGameTypeZavizOzezor, 0, 0.909f, "ZavizOzezor"},
    {kGameSetGameTypeZavizOzezorPlus, 1, 0.667f, "ZavizOzezor+"},
};

} // namespace

TEST_F(ZavizOzezorSceneTest, BuiltFromItsLayoutInBothModes) {
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.name);
        sink->played.clear();
        open(mode.type);
        EXPECT_EQ(scene->type(), mode.type);
        EXPECT_EQ(scene->modeType(), mode.modeType);
        EXPECT_EQ(scene->fontName(), "RittswoodRedStar_Regular_8");
        EXPECT_EQ(scene->score(), 0);
        EXPECT_EQ(scene->currentScoreNode()->text(), "0");
        EXPECT_EQ(scene->currentScoreNode()->zPosition(), 21);
        EXPECT_EQ(scene->stringNode()->zPosition(), 14);
        EXPECT_EQ(heard("zavizOzezor_start.mp3"), 1u);
        ASSERT_NEAR(scene->stripSpacing(), kSpacing, 1e-3);
        EXPECT_EQ(scene->currentDuration(), double(mode.startDuration));
        EXPECT_DOUBLE_EQ(scene->currentSpeed(), scene->stripSpacing() / double(mode.startDuration));

        // The tiles start above the top edge in palette pair 0, the game waiting for them.
        const auto& palette = scene->palette();
        EXPECT_FALSE(scene->canTouch());
        EXPECT_EQ(scene->leftTileColor(), palette[0].first);
        EXPECT_EQ(scene->rightTileColor(), palette[0].second);
        EXPECT_EQ(scene->leftTile()->name(), "tile");
        EXPECT_EQ(scene->leftTile()->anchorPoint(), CGPointMake(1, 0));
        EXPECT_EQ(scene->rightTile()->anchorPoint(), CGPointMake(0, 0));
        EXPECT_GT(scene->leftTile()->position().y, kHeight - 20);

        // Six pairs: pair 0 is the tiles' pair in order, pair 1 the same entry in either order.
        EXPECT_EQ(count(ZavizOzezor::kLeftStripName), 6u);
        EXPECT_EQ(count(ZavizOzezor::kRightStripName), 6u);
        ASSERT_EQ(scene->colorArray().size(), 6u);
        EXPECT_EQ(scene->colorArray()[0], palette[0]);
        EXPECT_EQ(scene->colorSignArray()[0], 0);
        EXPECT_EQ(scene->colorSignArray()[1], 0);
        const auto& second = scene->colorArray()[1];
        EXPECT_TRUE(second == palette[0] || second == std::pair(palette[0].second, palette[0].first));
        // The first pair starts 400/667 of the screen height below where the tiles' bottom edge will rest.
        EXPECT_NEAR(kHeight - 520.0 / 3 - scene->stripTop(*oldestRightStrip()), kHeight * 400 / 667, 1);
        EXPECT_NEAR(scene->lastRightStripNode()->position().y,
                    oldestRightStrip()->position().y - 5 * scene->stripSpacing(), 1e-6);
    }
}

TEST_F(ZavizOzezorSceneTest, TheSlideInIgnoresTapsAndHoldsTheStrips) {
    open(kGameSetGameTypeZavizOzezor);
    const CGPoint layer = scene->moveNode()->position();
    frames(30);
    tap();
    frames(30);
    EXPECT_EQ(heard("click.wav"), 0u);
    EXPECT_EQ(scene->rightTileColor(), scene->palette()[0].second);
    EXPECT_EQ(scene->moveNode()->position(), layer);

    arrive();
    // At rest each tile's bottom edge is on its record's top edge, the tiles meeting in the middle.
    EXPECT_NEAR(scene->leftTile()->position().y, scene->rightTile()->position().y, 1e-9);
    EXPECT_NEAR(scene->judgeLine(), kHeight - 520.0 / 3, 1e-3);
    EXPECT_NEAR(scene->leftTile()->position().x, scene->rightTile()->position().x, 1e-3);
    frames(30);
    EXPECT_NEAR(scene->moveNode()->position().y - layer.y, 30 * kFrame * scene->currentSpeed(), 1);
}

TEST_F(ZavizOzezorSceneTest, TheFirstPairMatchesWithoutATap) {
    open(kGameSetGameTypeZavizOzezor);
    arrive();
    for (int i = 0; i < 60 * 6 && scene->score() == 0 && !scene->isGameOver(); ++i)
        frames(1);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->currentScoreNode()->text(), "1");
    EXPECT_EQ(heard("zavizOzezor_correct.mp3"), 1u);
    EXPECT_EQ(heard("click.wav"), 0u) << "the first pair needs no tap";
    // The judged pair left and one more came at the bottom.
    EXPECT_EQ(count(ZavizOzezor::kLeftStripName), 6u);
    EXPECT_EQ(count(ZavizOzezor::kRightStripName), 6u);
    EXPECT_EQ(scene->colorArray().size(), 6u);
}

TEST_F(ZavizOzezorSceneTest, OneTapBeforeTheFirstPairEndsTheGame) {
    BaseGameSetSharedObject::instance()->setScore(3, "ZavizOzezor");
    open(kGameSetGameTypeZavizOzezor);
    arrive();
    tap();
    frames(1);
    EXPECT_EQ(heard("click.wav"), 1u);
    for (int i = 0; i < 60 * 6 && !scene->isGameOver(); ++i)
        frames(1);
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(heard("zavizOzezor_miss.mp3"), 1u);
    // The strips vanish at once; the tiles leave upwards in 1.2 s, then the over scene comes.
    EXPECT_TRUE(scene->moveNode()->children().empty());
    const auto colours = std::pair(scene->leftTileColor(), scene->rightTileColor());
    tap();
    frames(1);
    EXPECT_EQ(heard("click.wav"), 1u) << "taps after the end do nothing";
    EXPECT_EQ(std::pair(scene->leftTileColor(), scene->rightTileColor()), colours);
    frames(65);
    EXPECT_EQ(view->scene(), scene);
    EXPECT_GT(scene->leftTile()->position().y, kHeight);
    frames(8);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 0);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("ZavizOzezor"), 3) << "not beaten";
}

TEST_F(ZavizOzezorSceneTest, TwoQuickTapsRestoreTheOrderBeforeTheFlipIsDrawn) {
    open(kGameSetGameTypeZavizOzezor);
    arrive();
    const auto& palette = scene->palette();
    tap();
    // The fields swap at the tap; the tiles are still edge-on towards their old colour.
    EXPECT_EQ(scene->leftTileColor(), palette[0].second);
    EXPECT_EQ(scene->rightTileColor(), palette[0].first);
    EXPECT_EQ(scene->leftTile()->color(), palette[0].first);
    frames(1);
    tap();
    EXPECT_EQ(scene->leftTileColor(), palette[0].first);
    EXPECT_EQ(scene->rightTileColor(), palette[0].second);
    frames(12);
    // Both flips done: the tiles show the restored order, full width.
    EXPECT_EQ(scene->leftTile()->color(), palette[0].first);
    EXPECT_EQ(scene->rightTile()->color(), palette[0].second);
    EXPECT_DOUBLE_EQ(scene->leftTile()->xScale(), 1);
    EXPECT_DOUBLE_EQ(scene->rightTile()->xScale(), 1);
    playOnePair(ZavizOzezorPlayer());
    EXPECT_EQ(scene->score(), 1);
}

// A match that recolours the tiles while a flip is half done: the flip shows the new colours, not the ones
// the tiles had at the tap.
TEST_F(ZavizOzezorSceneTest, AFlipDuringARecolouringMatchShowsTheNewColours) {
    const ZavizOzezorPlayer player;
    bool tried = false;
    for (std::uint64_t seed = 1; seed < 40 && !tried; ++seed) {
        Random::seed(seed);
        open(kGameSetGameTypeZavizOzezor);
        arrive();
        while (!scene->isGameOver() && scene->score() < 30 && !tried) {
            if (player.wantsTouch(*scene)) tap();
            const auto strip = oldestRightStrip();
            const double toGo = scene->judgeLine() - scene->stripTop(*strip);
            const bool recolours = scene->colorSignArray()[1] != scene->tileColorSign();
            if (recolours && !player.wantsTouch(*scene) && toGo > 0 &&
                toGo < scene->currentSpeed() * kFrame) {
                // Two taps: the same order, a flip running over the judgement of the next frame.
                tap();
                tap();
                frames(1);
                // The judgement comes two frames later (checked before the layer moves), the paint after it.
                frames(10);
                ASSERT_NE(scene->tileColorSign(), -1);
                EXPECT_EQ(scene->leftTile()->color(), scene->leftTileColor());
                EXPECT_EQ(scene->rightTile()->color(), scene->rightTileColor());
                tried = true;
                break;
            }
            frames(1);
        }
    }
    EXPECT_TRUE(tried) << "no seed gave a recolouring match";
}

TEST_F(ZavizOzezorSceneTest, TheTilesTakeTheNextPairsColoursOnlyFromAnotherEntry) {
    Random::seed(3);
    open(kGameSetGameTypeZavizOzezor);
    arrive();
    const ZavizOzezorPlayer player;
    int kept = 0, inOrder = 0, swapped = 0;
    while (scene->score() < 40) {
        const auto sign = scene->tileColorSign();
        const auto nextSign = scene->colorSignArray()[1];
        const auto next = scene->colorArray()[1];
        // The player's tap, if any, comes before the colours are read.
        if (player.wantsTouch(*scene)) tap();
        const auto before = std::pair(scene->leftTileColor(), scene->rightTileColor());
        const auto score = scene->score();
        playOnePair(player);
        ASSERT_EQ(scene->score(), score + 1) << "the player matches every pair";
        const auto after = std::pair(scene->leftTileColor(), scene->rightTileColor());
        if (nextSign == sign) {
            EXPECT_EQ(after, before) << "the same entry: the tiles keep their order";
            EXPECT_EQ(scene->tileColorSign(), sign);
            ++kept;
        } else {
            EXPECT_EQ(scene->tileColorSign(), nextSign);
            const bool same = after == next;
            EXPECT_TRUE(same || after == std::pair(next.second, next.first));
            ++(same ? inOrder : swapped);
        }
        EXPECT_EQ(scene->leftTile()->color(), scene->leftTileColor());
        EXPECT_EQ(scene->rightTile()->color(), scene->rightTileColor());
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(inOrder, 0);
    EXPECT_GT(swapped, 0);
}

TEST_F(ZavizOzezorSceneTest, TheStripColourRuleNeverDrawsTheLastPalettePair) {
    open(kGameSetGameTypeZavizOzezor);
    const auto& palette = scene->palette();
    std::set<std::int64_t> drawn;
    for (int i = 0; i < 10000; ++i) {
        const auto interval = scene->interval();
        const auto previous = scene->colorSignArray().back();
        scene->nextStripColors();
        const auto sign = scene->colorSignArray().back();
        const auto& pair = scene->colorArray().back();
        ASSERT_GE(sign, 0);
        ASSERT_LT(sign, 7) << "pair " << i;
        const auto& entry = palette[std::size_t(sign)];
        ASSERT_TRUE(pair == entry || pair == std::pair(entry.second, entry.first));
        if (interval > 0) {
            // A repeat of the newest entry, counting down.
            ASSERT_EQ(sign, previous);
            ASSERT_EQ(scene->interval(), interval - 1);
        } else {
            // A fresh draw in order, followed by 0 to 2 repeats.
            ASSERT_EQ(pair, entry);
            ASSERT_LE(scene->interval(), 2);
            drawn.insert(sign);
        }
    }
    EXPECT_EQ(drawn.size(), 7u);
}

// The seconds per spacing by score reached, as the game's table lists them.
TEST(ZavizOzezorDurationTest, TheTableOfBothModes) {
    const double mode20[] = {0.909, 0.849, 0.789, 0.749, 0.709, 0.669, 0.629,
                             0.589, 0.549, 0.509, 0.469, 0.488, 0.488};
    const double mode21[] = {0.667, 0.627, 0.587, 0.547, 0.507, 0.467, 0.488,
                             0.488, 0.488, 0.488, 0.488, 0.488, 0.488};
    struct Row {
        std::int64_t modeType;
        float start;
        const double* table;
    };
    for (const Row& row : {Row{0, 0.909f, mode20}, Row{1, 0.667f, mode21}}) {
        double duration = row.start;
        for (std::int64_t step = 0; step < 13; ++step) {
            SCOPED_TRACE(testing::Message() << "mode type " << row.modeType << ", score " << step * 10);
            EXPECT_NEAR(duration, row.table[step], 1e-6);
            duration = ZavizOzezor::nextDuration(duration, (step + 1) * 10, row.modeType);
        }
    }
}

TEST_F(ZavizOzezorSceneTest, TileCopiesRiseEveryFifthOfASecondAndGo) {
    open(kGameSetGameTypeZavizOzezor);
    const auto copies = [&] {
        std::size_t n = 0;
        for (const auto& child : scene->worldNode()->children())
            n += child != scene->leftTile() && child != scene->rightTile() && child != scene->moveNode();
        return n;
    };
    arrive();
    frames(120);
    // Five pairs a second, each gone after its one-second rise.
    EXPECT_GE(copies(), 8u);
    EXPECT_LE(copies(), 12u);
    tap();
    for (int i = 0; i < 60 * 6 && !scene->isGameOver(); ++i)
        frames(1);
    ASSERT_TRUE(scene->isGameOver());
    frames(63);
    EXPECT_EQ(copies(), 0u) << "no more copies after the end; the last ones have gone";
}

// A seeded player through the registry: past two speed-ups, then one miss; the best is stored only when
// beaten, under each type's own name.
TEST_F(ZavizOzezorSceneTest, ASeededPlayerReachesTheOverSceneOnce) {
    struct Case {
        ModeCase mode;
        std::int64_t storedBefore;
        std::int64_t storedAfter;
    };
    const Case cases[] = {{kModes[0], 5, 12}, {kModes[0], 12, 12}, {kModes[1], 0, 12}, {kModes[1], 40, 40}};
    const double at10[] = {0.849, 0.627};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode.name << " stored " << c.storedBefore);
        auto shared = BaseGameSetSharedObject::instance();
        shared->setScore(c.storedBefore, c.mode.name);
        sink->played.clear();
        open(c.mode.type);
        arrive();
        const ZavizOzezorPlayer player(12);
        int overs = 0;
        std::shared_ptr<OverSceneV2> over;
        for (int i = 0; i < 60 * 60 && !over; ++i) {
            if (player.wantsTouch(*scene)) tap();
            frames(1);
            if (scene->score() == 10 && !scene->isGameOver()) {
                EXPECT_NEAR(scene->currentDuration(), at10[c.mode.modeType], 1e-6);
            }
            if ((over = overScene())) ++overs;
        }
        ASSERT_TRUE(over);
        EXPECT_EQ(overs, 1);
        EXPECT_EQ(over->score(), 12);
        EXPECT_EQ(over->type(), c.mode.type);
        EXPECT_EQ(heard("zavizOzezor_correct.mp3"), 12u);
        EXPECT_EQ(heard("zavizOzezor_miss.mp3"), 1u);
        EXPECT_EQ(shared->scoreForKey(c.mode.name), c.storedAfter);
        EXPECT_NEAR(scene->currentSpeed(), scene->stripSpacing() / scene->currentDuration(), 1e-9);
    }
}

} // namespace zavizozezorscenetest
