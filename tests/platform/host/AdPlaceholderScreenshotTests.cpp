// Shown ads are drawn as visible placeholders: a banner at the bottom and a full-screen AdMob
// interstitial over it, each in the network's colour, the interstitial closing on a tap.

#include <cstdlib>

#include "HostTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/GADBannerView.h"
#include "platform/sdk/GADInterstitial.h"
#include "platform/sdk/GADRequest.h"
#include "platform/ui/UIViewController.h"

namespace {

// The ad simulator is one shared instance that outlives a test, so it is reset on both sides: no
// test starts with another's ads or leaves its own behind.
class AdPlaceholderShot : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AdNetworkSimulator::sharedInstance().resetForTesting();
    }
    void TearDown() override {
        HostTest::TearDown();
        AdNetworkSimulator::sharedInstance().resetForTesting();
    }
    // TAVIK_SHOT_DIR keeps the picture for a look.
    static void keep(const std::shared_ptr<UIImage>& image, const std::string& name) {
        // With the variable unset nothing is written, and the checks don't depend on it.
        if (const char* dir = std::getenv("TAVIK_SHOT_DIR"))
            FileSystem::writeFileAtomically(std::string(dir) + "/" + name, UIImagePNGRepresentation(image));
    }
};

// AdMob's placeholder colour, (0.16, 0.45, 0.85).
constexpr std::array<int, 4> kAdMobBlue = {41, 115, 217, 255};

} // namespace

TEST_F(AdPlaceholderShot, BannerAndInterstitialAreDrawnAndTheInterstitialClosesOnATap) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    auto root = std::make_shared<UIViewController>();
    // Declared out here because the build block fills it by reference and the test queries it
    // afterwards.
    std::shared_ptr<GADBannerView> banner;
    delegate->build = [&](UIWindow& window) {
        window.setRootViewController(root);
        root->view()->setBackgroundColor(UIColor::whiteColor());
        // A standard banner is 50 points high, so at y 430 it ends exactly at the bottom of the
        // 480-point screen.
        banner = GADBannerView::create(kGADAdSizeBanner, CGPointMake(0, 430));
        banner->setRootViewController(root);
        root->view()->addSubview(banner);
        banner->loadRequest(GADRequest::request());
    };
    LAUNCH_OR_SKIP(delegate, CGSizeMake(320, 480));
    driver->step(0.5);
    // Stops here if no ad arrived, since the colour checks below would then say nothing about the
    // drawing.
    ASSERT_TRUE(banner->hasAd());
    auto shot = driver->screenshot();
    keep(shot, "admob-banner.png");
    // The point lies inside the banner, near its left edge and away from the middle. The expected
    // red is 0.16 * 255 = 40.8, rounded to 41, and each channel has some tolerance.
    EXPECT_TRUE(colorNear(shot, 5, 470, kAdMobBlue, 10));
    EXPECT_TRUE(colorNear(shot, 160, 200, {255, 255, 255, 255}));

    auto interstitial = GADInterstitial::create("ca-app-pub-1/inter");
    interstitial->loadRequest(GADRequest::request());
    driver->step(0.5);
    ASSERT_TRUE(interstitial->isReady());
    interstitial->presentFromRootViewController(root);
    driver->step(0.1);
    ASSERT_TRUE(interstitial->isShowing());
    shot = driver->screenshot();
    keep(shot, "admob-interstitial.png");
    // Both points are above the banner, where the root view is white, so blue here must come from
    // the interstitial.
    EXPECT_TRUE(colorNear(shot, 10, 100, kAdMobBlue, 10));
    EXPECT_TRUE(colorNear(shot, 300, 400, kAdMobBlue, 10));

    driver->tap(160, 300);
    driver->step(0.5);
    EXPECT_FALSE(interstitial->isShowing());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The same point was white before the interstitial, so white again means the root view is
    // uncovered, not just that the state was cleared.
    EXPECT_TRUE(colorNear(driver->screenshot(), 160, 200, {255, 255, 255, 255}));
}
