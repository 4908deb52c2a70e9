// The road through the menu in a Chinese interface, headless: portal, menu, the first game, its over
// scene, home, and the menu back where it was left. Set TAVIK_SCREENSHOT_DIR to keep the frames.
#include <gtest/gtest.h>

#include "GameSetTestSupport.h"
#include "ads/ADConfigClient.h"
#include "appshell/AppShellTestSupport.h"
#include "engine/TavikScrollNode.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sprite/SKShapeNode.h"

namespace {

// The app's own delegate, in Chinese, where the portal opens the game menu.
class GameSetMenuRoadTest : public gamesettest::AppRoadTest {
protected:
    void SetUp() override {
        AppRoadTest::SetUp();
        GameSetMenuScene::resetForTesting();
        appshelltest::setChinese(true);
        Random::seed(11);
    }
    void TearDown() override {
        driver.reset();
        GameSetMenuScene::resetForTesting();
        AppRoadTest::TearDown();
    }
    bool launch(const std::string& device = "iphone6plus") {
        HostTestDriver::Options options;
        options.device = device;
        options.language = "zh-Hans";
        return AppRoadTest::launch(options);
    }
    static CGPoint windowPoint(const std::shared_ptr<SKNode>& node) {
        return hostdriving::screenPoint(*node);
    }
    // The portal's menu button tapped: the menu, or nullptr when it did not come.
    std::shared_ptr<GameSetMenuScene> openMenu() {
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
        if (!portal) return nullptr;
        tapNode(portal->rateNode());
        driver->step(0.3);
        return std::dynamic_pointer_cast<GameSetMenuScene>(shownScene());
    }
};

} // namespace

TEST_F(GameSetMenuRoadTest, PortalMenuGameOverHomeRestoresTheMenu) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    const auto stored = GameSetConfig::sharedInstance().data()["selectedGames"].array();
    ASSERT_EQ(stored.size(), 37u);
    const auto& items = menu->scrollNode()->itemNodes();
    ASSERT_EQ(items.size(), 37u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->name(), std::to_string(stored[i].asInt())) << i;
    EXPECT_EQ(menu->scrollNode()->itemPerLine(), 2);
    EXPECT_EQ(items[36]->position().x, items[0]->position().x); // the nineteenth row holds one icon
    EXPECT_EQ(items[0]->name(), "14");
    // The first appearance scrolls to the end and back.
    EXPECT_TRUE(menu->scrollNode()->scrollLayer()->hasActions());
    driver->step(0.9);
    snapshot("menu-1-hint");
    driver->step(1.0);
    EXPECT_EQ(menu->scrollNode()->scrollLayerPosition(), CGPointZero);
    snapshot("menu-2-rest");

    // A short drag up; the list glides and rests.
    const CGPoint from = windowPoint(items[2]);
    driver->drag(from, CGPointMake(from.x, from.y - 60), 0.5, 10);
    driver->step(1.5);
    const CGPoint left = menu->scrollNode()->scrollLayerPosition();
    EXPECT_GT(left.y, 20);
    EXPECT_FALSE(menu->scrollNode()->scrollLayer()->hasActions());
    snapshot("menu-3-scrolled");

    tapNode(items[0]);
    driver->step(0.3);
    auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
    ASSERT_TRUE(game);
    EXPECT_TRUE(OverSceneV2::enableHome());
    menu.reset();

    const auto& e = *EquationGenerator::instance().equation();
    tapNode(e.equal() ? game->wrongNode() : game->rightNode());
    driver->step(3.0);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
    ASSERT_TRUE(over);
    game.reset();
    snapshot("menu-4-over");
    ASSERT_TRUE(over->buttonNamed("home"));
    tapNode(over->buttonNamed("home"));
    driver->step(0.5);

    auto again = std::dynamic_pointer_cast<GameSetMenuScene>(shownScene());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->scrollNode()->scrollLayerPosition(), left);
    EXPECT_FALSE(again->scrollNode()->scrollLayer()->hasActions());
    snapshot("menu-5-home");
}

TEST_F(GameSetMenuRoadTest, OnThePadTheGridIsCentredBelowTheHeader) {
    if (!launch("ipad")) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    driver->step(1.7); // the first appearance's scroll to the end and back
    const auto& items = menu->scrollNode()->itemNodes();
    ASSERT_EQ(items.size(), 37u);
    // Two icons of 560 canvas pixels, 80 apart, centred on the 768-point screen.
    const CGPoint left = menu->convertPointFromNode(items[0]->position(), *items[0]->parent());
    const CGPoint right = menu->convertPointFromNode(items[1]->position(), *items[1]->parent());
    EXPECT_NEAR(left.x + right.x, 768, 1e-3);
    EXPECT_NEAR(items[0]->size().width, 280, 1e-3);
    EXPECT_NEAR(right.x - left.x, 320, 1e-3);
    // The first row sits below the header band.
    EXPECT_LT(left.y + 140, 1024 - 125);
    snapshot("menu-pad");
}

// A game that skips the base scene's set-up (ZovorIvi takes its touches itself) does not inherit the menu's
// recognizers: a tap where an icon was fires a ball and opens nothing.
TEST_F(GameSetMenuRoadTest, InAGameOpenedFromTheMenuATapOnAFormerIconsPlaceOnlyFires) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    driver->step(2.0); // the first appearance's scroll to the end and back
    const auto& items = menu->scrollNode()->itemNodes();
    std::vector<CGPoint> iconPlaces;
    for (const auto& item : items)
        iconPlaces.push_back(windowPoint(item));
    std::int64_t zovorIvi = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->name() == std::to_string(kGameSetGameTypeZovorIvi)) zovorIvi = std::int64_t(i);
    ASSERT_GE(zovorIvi, 0);
    // Picked as a tap on its icon is, wherever the list has it.
    auto owner = std::dynamic_pointer_cast<TavikScrollNodeDelegate>(menu);
    ASSERT_TRUE(owner);
    const auto& icon = items[std::size_t(zovorIvi)];
    if (!owner->scrollNode(menu->scrollNode(), icon, zovorIvi, CGPointZero))
        owner->scrollNode(menu->scrollNode(), icon, zovorIvi);
    driver->step(0.5);
    auto game = std::dynamic_pointer_cast<ZovorIviScene>(shownScene());
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->view()->gestureRecognizers().empty()) << "the menu took its recognizers along";
    auto host =
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
    ASSERT_TRUE(host);
    EXPECT_NE(host->sceneDelegate(), std::dynamic_pointer_cast<TavikSceneDelegate>(menu));
    menu.reset();

    // The first icon place outside the blue circle, where the game fires.
    const auto outside = std::find_if(iconPlaces.begin(), iconPlaces.end(), [&](CGPoint place) {
        const CGPoint inScene = game->convertPointFromView(game->view()->convertPointFromWindow(place));
        return CGRectContainsPoint(game->frame(), inScene) && !game->blueCircle()->containsPoint(inScene);
    });
    ASSERT_NE(outside, iconPlaces.end());
    driver->tap(*outside);
    driver->step(0.1);
    EXPECT_EQ(shownScene(), game) << "no other game opened";
    EXPECT_EQ(game->shootCircles().size(), 1u);
}

TEST_F(GameSetMenuRoadTest, WheelingUpBringsTheListToTheTopADragReaches) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto menu = openMenu();
    ASSERT_TRUE(menu);
    driver->step(2); // past the first appearance's hint
    auto scroll = menu->scrollNode();
    const auto& items = scroll->itemNodes();
    const CGPoint firstRow = windowPoint(items[0]);
    const CGPoint over = windowPoint(items[4]);
    const auto wheel = [&](CGFloat step, int notches) {
        for (int notch = 0; notch < notches; ++notch) {
            EXPECT_TRUE(driver->session().wheel(over, CGPointMake(0, step)));
            driver->step(0.1);
        }
        driver->step(1);
    };

    // A drag down past the top springs back to where the list rests.
    driver->drag(over, CGPointMake(over.x, over.y + 80), 0.5, 10);
    driver->step(1.5);
    const CGPoint top = scroll->scrollLayerPosition();
    EXPECT_EQ(top, scroll->scrollSideA());

    // Notches toward the user show what lies below; as many away, or more, bring the first row back to
    // that top, whole below the header (a step ending exactly at the top, or just short of it, included).
    struct Case {
        CGFloat step;
        int down, up;
    };
    for (const Case& c : {Case{40, 3, 3}, Case{40, 3, 5}, Case{25, 4, 4}, Case{37, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.step << " x " << c.down << " down, " << c.up << " up");
        wheel(-c.step, c.down);
        EXPECT_GT(scroll->scrollLayerPosition().y, top.y + c.step * c.down * 0.9);
        wheel(c.step, c.up);
        EXPECT_EQ(scroll->scrollLayerPosition(), top);
        EXPECT_EQ(windowPoint(items[0]), firstRow);
    }

    // Toward the user the wheel stops at the end of the list and moves it no further.
    wheel(-400, 12);
    EXPECT_EQ(scroll->scrollLayerPosition(), scroll->scrollSideB());
}
