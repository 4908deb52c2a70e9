#include "TavikADAdTestSupport.h"

using namespace tavikadtest;

namespace {

class TavikADBannerTest : public TavikADAdTest {};

bool isOn(const std::shared_ptr<GADBannerView>& banner, const std::shared_ptr<UIViewController>& screen) {
    return banner && screen && banner->superview() == screen->view();
}

} // namespace

TEST_F(TavikADBannerTest, BannerIsCreatedHiddenAndShownWhenItsFirstAdArrives) {
    launch();
    LogCapture log(true);
    TavikAD::getBannerADWithTarget(first, 0, false);
    auto banner = root->googleBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(isOn(banner, first));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->adUnitID(), "ca-app-pub-1/banner");
    EXPECT_EQ(banner->rootViewController(), root);
    EXPECT_EQ(TavikAD::getUseBannerADController(), first);
    EXPECT_TRUE(first->statuses.empty());
    // A portrait smart banner at the bottom edge of the 414 x 736 screen.
    EXPECT_EQ(banner->frame(), CGRectMake(0, 736 - 50, 414, 50));
    EXPECT_TRUE(log.contains("[BannerAD][KeepAlive] Update from google create: interval=0.0, total=0.0"));

    loop().runFor(0.5);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(first->statuses, std::vector<long>{0});
    EXPECT_TRUE(log.hasMessage("@@@ Google banner become alive"));
    EXPECT_TRUE(log.hasMessage("Update banner ad height: 0 -> 50"));
    EXPECT_DOUBLE_EQ(root->bannerADRealHeight(), 50);

    // Refreshes renew the keep-alive point and report nothing more.
    loop().runFor(60.5);
    EXPECT_EQ(banner->receivedAdCount(), 2);
    EXPECT_EQ(first->statuses, std::vector<long>{0});
    EXPECT_DOUBLE_EQ(root->keepAlive(), kAbsoluteStart + 61);

    // Moving it to the top edge, at once and animated.
    TavikAD::updateBannerPosition(20, true, true, 0);
    EXPECT_EQ(banner->frame(), CGRectMake(0, 20, 414, 50));
    TavikAD::updateBannerPosition(10, false, true, 0.3);
    loop().runFor(0.3);
    EXPECT_EQ(banner->frame(), CGRectMake(0, 736 - 10 - 50, 414, 50));
}

// Screen A holds the banner and screen B comes: in either order of A's release and B's request, B ends
// with the banner, A hears 1 once and B hears 0.
TEST_F(TavikADBannerTest, BannerMovesFromOneScreenToTheNext) {
    launch();
    TavikAD::getBannerADWithTarget(first, 0, false);
    loop().runFor(0.5);
    auto banner = root->googleBanner();
    ASSERT_NE(banner, nullptr);

    for (bool releaseFirst : {true, false}) {
        SCOPED_TRACE(releaseFirst ? "release, then take" : "take, then the late release");
        auto a = std::make_shared<BannerScreen>();
        auto b = std::make_shared<BannerScreen>();
        TavikAD::releaseBannerADWithTarget(first);
        TavikAD::getBannerADWithTarget(a, 0, false);
        a->statuses.clear();

        LogCapture log(true);
        if (releaseFirst) {
            TavikAD::releaseBannerADWithTarget(a);
            EXPECT_EQ(TavikAD::getUseBannerADController(), nullptr);
            EXPECT_EQ(banner->superview(), nullptr);
            TavikAD::getBannerADWithTarget(b, 0, false);
            EXPECT_EQ(log.count("[GetAd][Failed]"), 0);
        } else {
            TavikAD::getBannerADWithTarget(b, 0, false);
            EXPECT_TRUE(
                log.contains("[GetAd][Failed]: useBannerADController=<BannerScreen: 0x", LogFlagError));
            // A's release comes late: B keeps the banner.
            TavikAD::releaseBannerADWithTarget(a);
        }
        EXPECT_EQ(a->statuses, std::vector<long>{1});
        EXPECT_EQ(b->statuses, std::vector<long>{0});
        EXPECT_TRUE(isOn(banner, b));
        EXPECT_EQ(TavikAD::getUseBannerADController(), b);
        EXPECT_EQ(root->googleBanner(), banner); // the same banner view is lent on
        EXPECT_EQ(log.count("[ADStatus][TriggerWhenRelease]: Change to disappear"), 1);
        TavikAD::releaseBannerADWithTarget(b);
        first = nullptr;
    }

    // A screen without ADStatusChange takes and gives back the banner without a status line.
    auto quiet = std::make_shared<BannerScreen>(false);
    LogCapture log(true);
    TavikAD::getBannerADWithTarget(quiet, 0, true);
    EXPECT_TRUE(isOn(banner, quiet));
    EXPECT_EQ(banner->frame().origin.y, 0);
    TavikAD::releaseBannerADWithTarget(quiet);
    EXPECT_FALSE(log.contains("[ADStatus]"));
    EXPECT_EQ(banner->superview(), nullptr);
}

TEST_F(TavikADBannerTest, ReleaseByAScreenThatDoesNotHoldTheBannerChangesNothing) {
    launch();
    auto other = std::make_shared<BannerScreen>();
    TavikAD::getBannerADWithTarget(first, 0, false);
    loop().runFor(0.5);
    TavikAD::releaseBannerADWithTarget(other);
    TavikAD::releaseBannerADWithTarget(nullptr);
    EXPECT_TRUE(isOn(root->googleBanner(), first));
    EXPECT_EQ(TavikAD::getUseBannerADController(), first);
    EXPECT_EQ(first->statuses, std::vector<long>{0});
    EXPECT_TRUE(other->statuses.empty());
}

// The keep-alive check runs every 150 s from the factory; a banner whose last sign of life is exactly 150 s
// old is alive, one 150.1 s old is dead and is rebuilt at the next request.
TEST_F(TavikADBannerTest, KeepAliveMarksABannerSilentForMoreThan150SecondsDead) {
    struct Case {
        double createdAt;
        bool dead;
    };
    for (const Case& c : {Case{150.0, false}, Case{149.9, true}}) {
        SCOPED_TRACE(c.createdAt);
        TearDown();
        SetUp();
        // The banner never gets an ad, so only its creation renews the keep-alive point.
        simulator().setDefaultOutcome(AdNetworks::AdMob, AdKinds::Banner, AdOutcome::fill(10000));
        launch();
        LogCapture log(true);
        loop().runFor(c.createdAt);
        if (c.createdAt < 150) {
            EXPECT_EQ(log.count("[BannerAD][KeepAlive] Banner AD not init...", LogFlagInfo), 0);
        }
        TavikAD::getBannerADWithTarget(first, 0, false);
        auto banner = root->googleBanner();
        ASSERT_NE(banner, nullptr);
        loop().runFor(300 - c.createdAt + 0.01);
        EXPECT_EQ(root->needDestroyBannerAD(), c.dead);
        EXPECT_EQ(
            log.contains("[BannerAD][KeepAlive] Banner AD dead: lastTimePoint=500000149.9, interval=150.1",
                         LogFlagError),
            c.dead);
        EXPECT_EQ(
            log.contains("[BannerAD][KeepAlive] Banner AD alive: lastTimePoint=500000150.0, interval=150.0"),
            !c.dead);
        // The dead banner stays where it is until the next request rebuilds it.
        EXPECT_TRUE(isOn(banner, first));
        TavikAD::releaseBannerADWithTarget(first);
        TavikAD::getBannerADWithTarget(first, 0, false);
        EXPECT_EQ(root->googleBanner() != banner, c.dead);
        EXPECT_EQ(log.hasMessage("Destroy dead banner ad......", LogFlagError), c.dead);
        EXPECT_FALSE(root->needDestroyBannerAD());
        EXPECT_TRUE(isOn(root->googleBanner(), first));
    }
}

TEST_F(TavikADBannerTest, KeepAliveBeforeAnyBannerAndWhileBannersAreOff) {
    launch();
    LogCapture log(true);
    loop().runFor(150);
    EXPECT_TRUE(log.hasMessage("[BannerAD][KeepAlive] Banner AD not init...", LogFlagInfo));
    TavikAD::disableBannerAD();
    loop().runFor(150);
    EXPECT_TRUE(log.hasMessage("[BannerAD][KeepAlive] Banner AD disabled...", LogFlagInfo));
}

TEST_F(TavikADBannerTest, FailedBannerIsDroppedAndRebuiltAtTheNextRequest) {
    simulator().script(AdNetworks::AdMob, AdKinds::Banner, {AdOutcome::fail(1)});
    launch();
    LogCapture log(true);
    TavikAD::getBannerADWithTarget(first, 0, false);
    loop().runFor(0.5);
    EXPECT_EQ(root->googleBanner(), nullptr);
    EXPECT_TRUE(log.contains("@@@ Google banner dead[[", LogFlagInfo));
    EXPECT_EQ(first->statuses, std::vector<long>{1}); // taken off its view, though it never showed
    TavikAD::getBannerADWithTarget(first, 0, false);
    ASSERT_NE(root->googleBanner(), nullptr);
    loop().runFor(0.5);
    EXPECT_FALSE(root->googleBanner()->isHidden());
}

TEST_F(TavikADBannerTest, HeightsFollowTheDeviceAndTheSwitch) {
    struct Case {
        const char* device;
        bool landscape;
        double height;
    };
    for (const Case& c :
         {Case{"iphone6plus", false, 50}, Case{"iphone6plus", true, 32}, Case{"ipad", false, 90}}) {
        SCOPED_TRACE(std::string(c.device) + (c.landscape ? " landscape" : " portrait"));
        TearDown();
        SetUp();
        DeviceProfile::setCurrent(*DeviceProfile::named(c.device));
        UIDeviceHardware::resetForTesting();
        if (c.landscape)
            UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::LandscapeLeft);
        EXPECT_EQ(TavikAD::bannerADHeightConsiderPay(), 0); // no root controller yet
        launch();
        EXPECT_EQ(TavikAD::bannerADHeightAbsolute(), c.height);
        EXPECT_EQ(TavikAD::bannerADHeightConsiderPay(), c.height);
        LogCapture log(true);
        TavikAD::disableBannerAD();
        TavikAD::disableBannerAD();
        EXPECT_EQ(log.count("@@@ ### *** Disable banner AD"), 1);
        EXPECT_EQ(TavikAD::bannerADHeightConsiderPay(), 0);
        EXPECT_EQ(TavikAD::bannerADHeightAbsolute(), c.height);
        TavikAD::enableBannerAD();
        EXPECT_EQ(TavikAD::bannerADHeightConsiderPay(), c.height);
    }
}

TEST_F(TavikADBannerTest, RefusedRequestsAndSwitchesBeforeTheRoot) {
    LogCapture log(true);
    TavikAD::disableBannerAD();
    TavikAD::enableBannerAD();
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Disable banner AD Before System Start", LogFlagError));
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Enable banner AD Before System Start", LogFlagError));

    launch();
    TavikAD::getBannerADWithTarget(nullptr, 0, false);
    EXPECT_TRUE(log.hasMessage("[GetAd][Failed]: controller is nil...", LogFlagError));
    TavikAD::disableBannerAD();
    TavikAD::getBannerADWithTarget(first, 0, false);
    EXPECT_TRUE(log.hasMessage("[GetAd][Failed]: Banner AD disabled...", LogFlagWarning));
    EXPECT_EQ(root->googleBanner(), nullptr);

    // Ids the factory refused: no banner, ever.
    TavikAD::resetForTesting();
    auto refused = TavikAD::initADNavigation("short", "ca-app-pub-1/inter", false, std::nullopt, -1,
                                             std::nullopt, std::nullopt);
    TavikAD::getBannerADWithTarget(first, 0, false);
    EXPECT_TRUE(log.hasMessage("[GetAd][Failed]: Google ID empty...", LogFlagError));
    EXPECT_EQ(refused->googleBanner(), nullptr);
}

// Banners switched off while the first ad is on its way: the banner is dropped and the ad never shows.
TEST_F(TavikADBannerTest, SwitchingBannersOffDropsTheBannerAndItsLateAd) {
    launch();
    TavikAD::getBannerADWithTarget(first, 0, false);
    auto banner = root->googleBanner();
    TavikAD::disableBannerAD(); // drops it at once
    EXPECT_EQ(root->googleBanner(), nullptr);
    EXPECT_EQ(banner->superview(), nullptr);
    loop().runFor(1);
    EXPECT_EQ(first->statuses, std::vector<long>{1}); // taken off, never shown
}

// The configuration's "disableBanner" reaches the root controller through the client's hook.
TEST_F(TavikADBannerTest, ConfigurationSwitchesBannersOffThroughTheClientHook) {
    launch();
    ASSERT_TRUE(ADConfigClient::hooks().disableBannerAD);
    ADConfigClient::hooks().disableBannerAD();
    EXPECT_TRUE(root->bannerADDisabled());
}
