/*
 * Runs the recommended-apps screen, first inside a launched host app and then by direct calls. The
 * fixture caches the posters, builds the screen with an English list of three pages and a Chinese
 * list of one, and gives it a listener; launch() then passes the screen to an app delegate that
 * makes it the first controller. From there swipes and taps go through the flow view to the
 * screen, and the test reads the title, the page control, the log and the listener's count. Lists
 * and listener are set before the launch, because the pages are already in place when it returns.
 */
#include "RecommendPagesTestSupport.h"
#include "appshell/AppShellTestSupport.h"

#include "editing/AppRecommendViewController.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace appshelltest;

namespace {

class ScreenAppDelegate : public TavikAppDelegate {
public:
    // Has to be set before the launch, as applicationDidFinishLaunchingPre hands it on as the
    // first controller.
    std::shared_ptr<UIViewController> screen;
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        setGoogleBannerID("ca-app-pub-1/banner");
        setGoogleInterstitialID("ca-app-pub-1/interstitial");
        setFirstAPPController(screen);
    }
};

class GameCenterListener : public AppRecommendViewControllerDelegate {
public:
    // Lets a test show both that the Game Center page reaches the delegate and that a store page
    // does not.
    int taps = 0;
    bool AppRecommendViewControllerGameCenterButtonDidTap() override {
        ++taps;
        return true;
    }
};

// The Game Center entries in these tests have an empty id, and tapping one goes to the delegate;
// the tapped entry with an id goes to the store.
std::shared_ptr<AppRecommendMaterialConfig> entry(const char* image, const char* title, const char* id) {
    auto config = std::make_shared<AppRecommendMaterialConfig>();
    config->adImageName = image;
    config->titleName = title;
    config->ad_Id = id;
    return config;
}

class AppRecommendTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        // The posters as a finished download leaves them: the pages show pictures, not the grey placeholder.
        recommendtest::cachePosters({{"a.jpg", "Alpha"}, {"b.jpg", "Game Center"}, {"c.jpg", "Gamma"}});
        screen = std::make_shared<AppRecommendViewController>();
        screen->adInfoEN = AppRecommendViewController::ConfigList{entry("a.jpg", "Alpha", "111111111"),
                                                                  entry("b.jpg", "Game Center", ""),
                                                                  entry("c.jpg", "Gamma", "333333333")};
        // One entry against three in the English list, so the size alone tells which list was
        // chosen.
        screen->adInfoCN = AppRecommendViewController::ConfigList{entry("z.jpg", "中文", "444444444")};
        listener = std::make_shared<GameCenterListener>();
        screen->delegate = listener;
    }
    void TearDown() override {
        // The driver goes first, while the environment set up by the base fixture still stands.
        driver.reset();
        AppShellTest::TearDown();
    }
    // Returns false when no driver could be made, so that the caller can skip its test instead of
    // failing. The step lets the app run on before a test reads the screen.
    bool launch() {
        auto delegate = std::make_shared<ScreenAppDelegate>();
        delegate->screen = screen;
        HostTestDriver::Options options;
        options.device = "iphone6plus";
        driver = HostTestDriver::launch(delegate, options);
        if (driver) driver->step(1);
        return driver != nullptr;
    }

    std::shared_ptr<AppRecommendViewController> screen;
    std::shared_ptr<GameCenterListener> listener;
    std::unique_ptr<HostTestDriver> driver;
};

} // namespace

TEST_F(AppRecommendTest, PagesFollowTheListAndTapsOpenStoreOrGameCenter) {
    if (!launch()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto flow = screen->flowView();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->pageCount(), 3);
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(screen->headTitleLabel()->text(), "Alpha");
    // On a phone the flow is as wide as the screen, under the head, tall by the page's aspect ratio.
    auto page = UIInfo::infoWithImageNamePrefix("discover-material-bg-image");
    auto head = UIInfo::infoWithImageNamePrefix("discover-head-bg-image");
    const CGFloat width = UIScreen::mainScreen().bounds().size.width;
    EXPECT_NEAR(flow->frame().origin.y, head->imageRect().size.height, 1e-9);
    // The page keeps the proportions of its background image: an image of 400 × 300 on a screen
    // 414 points wide would give 300 × 414 / 400 = 310.5.
    EXPECT_NEAR(flow->frame().size.height,
                page->imageRect().size.height * width / page->imageRect().size.width, 1e-9);
    EXPECT_EQ(flow->cells()[0]->tag(), 10000);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "discover-screen"));

    const CGFloat y = flow->frame().origin.y + flow->frame().size.height / 2;
    auto swipe = [&] {
        // The finger travels 250 points to the left, more than half of the 414 point wide page.
        // The step that follows lets the paging settle before the index is read.
        driver->drag({width / 2 + 100, y}, {width / 2 - 150, y}, 0.1, 6);
        driver->step(1);
    };
    swipe();
    EXPECT_EQ(flow->currentPageIndex(), 1);
    EXPECT_EQ(screen->pageControl()->currentPage(), 1);
    EXPECT_EQ(screen->headTitleLabel()->text(), "Game Center");
    // Opened only now, so it holds nothing from the launch or the swipe.
    LogCapture capture(true);
    driver->tap(width / 2, y);
    driver->step(1);
    EXPECT_EQ(listener->taps, 1);
    EXPECT_TRUE(capture.hasMessage("click game center button", LogFlagInfo));
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    swipe();
    EXPECT_EQ(screen->headTitleLabel()->text(), "Gamma");
    EXPECT_EQ(screen->pageControl()->currentPage(), 2);
    // Drops the messages of the Game Center tap, so the store lines checked below belong to the
    // third page.
    capture.clear();
    driver->tap(width / 2, y);
    driver->step(1);
    EXPECT_TRUE(capture.hasMessage("[AppStore] Got appStoreID(333333333) from caller", LogFlagInfo));
    EXPECT_TRUE(capture.hasMessage("[AppStore][Download] Goto app store page.", LogFlagInfo));
    // Still 1, since the store page did not call the Game Center callback.
    EXPECT_EQ(listener->taps, 1);
}

TEST_F(AppRecommendTest, TheListIsChosenOnceAndAMissingDelegateIsAsked) {
    setChinese(true);
    // The first request fixes the list. In Chinese it has one entry, and after the switch back to
    // English the answer is still 1 and not 3, because the choice is kept.
    EXPECT_EQ(screen->currentAdInfoArr()->size(), 1u);
    setChinese(false);
    EXPECT_EQ(screen->currentAdInfoArr()->size(), 1u);
    EXPECT_EQ(AppRecommendViewController::imageURL("x.jpg"),
              Settings::shared().string("RecommendImageBaseURL") + "x.jpg");

    // A second screen without a delegate, called directly, so this test needs no launch and no
    // OpenGL. The flow view only fills the callback's reference argument.
    auto other = std::make_shared<AppRecommendViewController>();
    other->adInfoEN = AppRecommendViewController::ConfigList{entry("b.jpg", "Game Center", "")};
    LogCapture capture(true);
    auto flow = CorvaneView::create(CGRectMake(0, 0, 100, 100));
    other->flowViewDidTapPageAtIndex(*flow, 0);
    EXPECT_TRUE(capture.contains("does not handle the Game Center page", LogFlagError));
    // Index 7 lies far beyond the list of one entry; the call only has to return, and no result is
    // checked.
    other->flowViewDidTapPageAtIndex(*flow, 7);
}
