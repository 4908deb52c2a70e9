// The common game-over scene: the best-score rule, the button sets and the interstitial request on every
// appearance.
#include <gtest/gtest.h>

#include <set>

#include "GameSetTestSupport.h"
#include "ads/VungleHelper.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sprite/SKLabelNode.h"
#include "support/LogCapture.h"

using namespace gamesettest;

namespace {

// Shows game-over scenes in a real view and reads back their labels, nodes and positions, the
// stored best score and the interstitial hit count. The fixture opens the view and sets the advert
// rule; show then builds a scene, presents it and runs the main loop, so a test must set defaults,
// language and switches before calling it. What one show stores is still there for the next show
// in the same test, and the best-score test builds on that.
class OverSceneV2Test : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        // Every request counts: a hit-count rule that never shows.
        ADConfigInfo::sharedInstance().setHitCountBased(true);
        ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    }

    // Checks with EXPECT because gtest's ASSERT macros can only return from void functions.
    std::shared_ptr<OverSceneV2> show(std::int64_t score, GameSetGameType type = 14) {
        auto over = std::make_shared<OverSceneV2>();
        EXPECT_TRUE(over->initWithSize(CGSizeMake(kWidth, kHeight), score, type));
        view->presentScene(over);
        RunLoop::main().runFor(0.05);
        return over;
    }

    // A set drops order and repeats, so this tells which names are present, not how many nodes
    // carry them.
    static std::set<std::string> buttons(const OverSceneV2& over) {
        std::set<std::string> names;
        for (const auto& node : over.nodes())
            names.insert(node->name());
        return names;
    }
};

} // namespace

TEST_F(OverSceneV2Test, TheBestIsStoredOnlyWhenBeaten) {
    defaults().setInteger("DaroriraRava_score", 12);
    // Equal is not beaten: 12 against a stored 12 leaves the label without actions.
    auto same = show(12);
    EXPECT_EQ(same->scoreLabel()->text(), "12");
    EXPECT_EQ(same->bestLabel()->text(), "Best 12");
    EXPECT_FALSE(same->bestLabel()->hasActions());

    auto beaten = show(13);
    EXPECT_EQ(defaults().integerForKey("DaroriraRava_score"), 13);
    EXPECT_EQ(beaten->bestLabel()->text(), "Best 13");
    EXPECT_TRUE(beaten->bestLabel()->hasActions());
    EXPECT_EQ(beaten->bestLabel()->fontName(), "RittswoodRedStar_Regular_8");

    // The score of 1 also proves that a lower result keeps the 13 stored by the step before.
    setChinese(true);
    EXPECT_EQ(show(1)->bestLabel()->text(), "最高 13");
}

TEST_F(OverSceneV2Test, ButtonSetsForEachSwitchCombination) {
    struct Row {
        bool home;
        bool video;
        bool prefix;
        std::set<std::string> expected;
        const char* replayAt; // the record whose place the replay button takes
    };
    // Video and ranking never appear together: with both available, as in the fifth row, ranking
    // wins. Replay moves to the home record only when home, video and ranking are all absent.
    const Row rows[] = {
        {false, false, false, {"share", "replay"}, "home"},
        {false, true, false, {"share", "video", "replay"}, "replay"},
        {true, false, false, {"share", "home", "replay"}, "replay"},
        {true, true, false, {"share", "video", "home", "replay"}, "replay"},
        {true, true, true, {"share", "ranking", "home", "replay"}, "replay"},
        {false, false, true, {"share", "ranking", "replay"}, "replay"},
    };
    VungleHelper::startWithAppId("vungle-test");
    auto layout = *GameSetSharedObject::instance()->resources(OverSceneV2::kLayoutName);
    for (const auto& row : rows) {
        OverSceneV2::setEnableHome(row.home, false);
        AdNetworkSimulator::sharedInstance().setReady(AdNetworks::Vungle, AdKinds::Video, row.video);
        // The nullopt matters as much as the value, since the shared object would otherwise keep
        // an earlier row's prefix.
        GameSetSharedObject::instance()->setLeaderboardIDPrefix(row.prefix ? std::optional<std::string>("p")
                                                                           : std::nullopt);
        auto over = show(3);
        EXPECT_EQ(buttons(*over), row.expected) << row.home << row.video << row.prefix;
        auto replayPlace = UIInfo::infoWithData(layout, row.replayAt);
        auto replay = over->buttonNamed("replay");
        // Both pointers are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(replay && replayPlace);
        const CGRect r = replayPlace->imageRect();
        // The node's position is compared with the middle of the record's rectangle: an origin of
        // 100 and a width of 40 give 120.
        EXPECT_NEAR(replay->position().x, r.origin.x + r.size.width / 2, 0.5) << row.home << row.video;
    }
}

TEST_F(OverSceneV2Test, EveryAppearanceAsksForAnInterstitialButDrawsTheButtonsOnce) {
    auto over = show(4);
    EXPECT_EQ(VideoAD::instance()->hitCount(), 1);
    const auto count = over->nodes().size();
    // Another scene has to take the view first, so that presenting the same object again is a
    // second appearance.
    view->presentScene(SKScene::sceneWithSize(CGSizeMake(kWidth, kHeight)));
    view->presentScene(over);
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(VideoAD::instance()->hitCount(), 2);
    EXPECT_EQ(over->nodes().size(), count);
}

TEST_F(OverSceneV2Test, ShareTextAndLeaderboardReports) {
    EXPECT_EQ(OverSceneV2::shareText("DaroriraRava", 7), "I got 7 points in #DaroriraRava");
    setChinese(true);
    EXPECT_EQ(OverSceneV2::shareText("智力测试", 7), "我在 #智力测试 获得7分，快来打败我吧");
}
