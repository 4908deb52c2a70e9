#include "TavikADAdTestSupport.h"

#include "platform/core/Crypto.h"
#include "platform/sdk/ASIdentifierManager.h"
#include "platform/sdk/GADInterstitialViewController.h"
#include "platform/sdk/GDTMobInterstitial.h"
#include "platform/sdk/GDTSplashAd.h"
#include "platform/sdk/STAAdViewController.h"
#include "platform/sdk/STASplashAd.h"

using namespace tavikadtest;

namespace {

class TavikADInterstitialTest : public TavikADAdTest {
protected:
    int startAppSplashes() const {
        return simulator().count(AdNetworks::StartApp, AdKinds::Splash,
                                 "showSplashAdWithDelegate:withPreferences:");
    }
    // The AdMob interstitial asked for now loads and shows.
    bool adMobInterstitialShows() {
        loop().runFor(0.5);
        return std::dynamic_pointer_cast<GADInterstitialViewController>(presentedAd()) != nullptr;
    }
};

} // namespace

// Limit check: the interval is measured from the last shown interstitial and the count is compared
// before it is added to.
TEST_F(TavikADInterstitialTest, IntervalAndCountLimits) {
    struct Case {
        double interval;
        long long maxCount;
        int shown;      // interstitials recorded at the start
        double elapsed; // seconds from the last of them to the check
        bool passes;
        const char* line;
    };
    const std::vector<Case> cases = {
        {45, 100, 0, 0, true, nullptr},
        {45, 100, 1, 44.9, false, "Interstitial show interval not enough[cur=44, min=45]"},
        {45, 100, 1, 45.0, true, nullptr},
        {0, 100, 3, 0, true, nullptr},
        {45, 1, 0, 0, true, nullptr},
        {45, 1, 1, 1000, false, "Interstitial show count exceeds max[cur=1, max=1]"},
        {45, 0, 0, 0, false, "Interstitial show count exceeds max[cur=0, max=0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interval << "s max " << c.maxCount << " shown " << c.shown
                                          << " after " << c.elapsed);
        TearDown();
        SetUp();
        launch();
        config().setInterstitialTimeInterval(c.interval);
        config().setInterstitialMaxShowCount(c.maxCount);
        for (int i = 0; i < c.shown; ++i)
            TavikAD::addAnInterstitialStat();
        loop().runFor(c.elapsed);
        LogCapture log(true);
        EXPECT_EQ(TavikAD::checkInterstitialIntervalAndCount(), c.passes);
        if (c.line)
            EXPECT_EQ(log.messages(LogFlagWarning), std::vector<std::string>{c.line});
        else
            EXPECT_EQ(log.count(), 0);
    }
}

// The whole road of normal requests with the default settings: AdMob, at most once every 45 s, counted
// when shown; unlimited requests ignore both limits; a return to the foreground resets the count.
TEST_F(TavikADInterstitialTest, NormalRequestsFollowTheLimitsAndUnlimitedOnesDoNot) {
    launch();
    config().setInterstitialMaxShowCount(2);
    EXPECT_TRUE(TavikAD::__showNormalInterstitial());
    EXPECT_EQ(root->interstitialCurrentShowCount(), 0); // counted when shown, not when asked
    ASSERT_TRUE(adMobInterstitialShows());
    EXPECT_EQ(root->interstitialCurrentShowCount(), 1);
    EXPECT_DOUBLE_EQ(root->lastInterstitialTimePoint(), kAbsoluteStart + 0.5);
    closeAd();
    EXPECT_EQ(root->googleInterstitial(), nullptr); // not caching: dropped after it closed

    loop().runFor(44.9); // after it was shown
    LogCapture log(true);
    EXPECT_FALSE(TavikAD::__showNormalInterstitial());
    EXPECT_TRUE(log.hasMessage("Interstitial show interval not enough[cur=44, min=45]", LogFlagWarning));
    EXPECT_EQ(adMobInterstitialsMade(), 1);
    loop().runFor(0.1001); // 45 s (the clock's sums are not exact)
    EXPECT_TRUE(TavikAD::__showNormalInterstitial());
    ASSERT_TRUE(adMobInterstitialShows());
    closeAd();

    // Unlimited: no interval, no count; the count still grows.
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    ASSERT_TRUE(adMobInterstitialShows());
    closeAd();
    EXPECT_EQ(root->interstitialCurrentShowCount(), 3);
    EXPECT_EQ(root->interstitialTotalShowCount(), 3);
    loop().runFor(100);
    EXPECT_FALSE(TavikAD::__showNormalInterstitial());
    EXPECT_TRUE(log.hasMessage("Interstitial show count exceeds max[cur=3, max=2]", LogFlagWarning));
    TavikAD::resetInterstitialCurrentShowCount();
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Reset interstitial current show count", LogFlagInfo));
    EXPECT_TRUE(TavikAD::__showNormalInterstitial());
    EXPECT_EQ(root->interstitialTotalShowCount(), 3);
}

TEST_F(TavikADInterstitialTest, ModuloRuleShowsEveryNthCallAndRetriesARefusedOne) {
    struct Case {
        const char* language;
        long long modulo, chinaModulo;
        std::vector<bool> answers; // of calls 1, 2, ...
    };
    const std::vector<Case> cases = {
        {"en", 4, 2, {false, false, false, true, false, false, false, true}},
        {"zh-Hans", 4, 2, {false, true, false, true}},
        {"en", 1, 2, {true, true}},
        {"en", 0, 2, {false, false, false}},
        {"en", -3, 2, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.language << " modulo " << c.modulo);
        TearDown();
        SetUp();
        UserDefaults::standardUserDefaults().setObject("AppleLanguages",
                                                       Value(ValueArray{Value(std::string(c.language))}));
        launch();
        config().setInterstitialModulo(c.modulo);
        config().setInterstitialChinaModulo(c.chinaModulo);
        int shows = 0;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const bool answer = TavikAD::__showModuloInterstitial();
            EXPECT_EQ(answer, c.answers[i]) << "call " << i + 1;
            if (answer) {
                ++shows;
                EXPECT_TRUE(adMobInterstitialShows());
                closeAd();
            }
            // Calls that do not show never reach a network.
            EXPECT_EQ(adMobInterstitialsMade(), shows);
        }
        EXPECT_EQ(root->moduloInterstitialHitCount(), static_cast<long long>(c.answers.size()));
    }

    // Call 4 is refused (no source): the hit is taken back, so call 5 asks again.
    TearDown();
    SetUp();
    launch();
    config().setInterstitialSource(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TavikAD::__showModuloInterstitial());
    LogCapture log(true);
    EXPECT_FALSE(TavikAD::__showModuloInterstitial());
    EXPECT_TRUE(log.hasMessage("Normal source disabled...", LogFlagError));
    EXPECT_TRUE(log.hasMessage("[ModuloInterstitial] Show ad fail: count=4, modulo=4", LogFlagWarning));
    EXPECT_EQ(root->moduloInterstitialHitCount(), 3);
    config().setInterstitialSource(5);
    EXPECT_TRUE(TavikAD::__showModuloInterstitial());
    EXPECT_TRUE(log.hasMessage("[ModuloInterstitial] Show ad success: count=4, modulo=4", LogFlagInfo));
}

// Which network a request reaches, by source bits, configured networks and device.
TEST_F(TavikADInterstitialTest, SourceBitsChooseTheNetworkAndFallThroughToAdMob) {
    enum class Request { Splash, Normal };
    enum class Served { AdMob, StartApp, GDTSplash, GDTInterstitial, Nothing };
    struct Case {
        const char* name;
        Request request;
        long long source;
        bool startApp, gdt, pad;
        Served served;
        const char* line; // the refusal
    };
    const std::vector<Case> cases = {
        {"default splash", Request::Splash, 5, false, false, false, Served::AdMob, nullptr},
        {"default normal", Request::Normal, 5, false, false, false, Served::AdMob, nullptr},
        {"StartApp splash", Request::Splash, 7, true, false, false, Served::StartApp, nullptr},
        {"StartApp splash without id", Request::Splash, 2, false, false, false, Served::AdMob, nullptr},
        {"bits 2 and 16, no keys: splash", Request::Splash, 18, false, false, false, Served::AdMob, nullptr},
        {"bits 2 and 16, no keys: normal", Request::Normal, 18, false, false, false, Served::AdMob, nullptr},
        {"GDT splash", Request::Splash, 8, false, true, false, Served::GDTSplash, nullptr},
        {"GDT interstitial", Request::Normal, 16, false, true, false, Served::GDTInterstitial, nullptr},
        {"AdMob before GDT", Request::Normal, 20, false, true, false, Served::AdMob, nullptr},
        {"pad: only the AdMob launch bit", Request::Splash, 7, true, false, true, Served::AdMob, nullptr},
        {"pad without bit 1", Request::Splash, 6, true, false, true, Served::Nothing,
         "[SplashFail] Source disabled..."},
        {"pad normal after a splash", Request::Normal, 5, false, false, true, Served::AdMob, nullptr},
        {"no splash bit", Request::Splash, 4, false, false, false, Served::Nothing,
         "[SplashFail] Source disabled..."},
        {"no normal bit", Request::Normal, 3, false, false, false, Served::Nothing,
         "Normal source disabled..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.pad) {
            DeviceProfile::setCurrent(*DeviceProfile::named("ipad"));
            UIDeviceHardware::resetForTesting();
        }
        LaunchOptions options;
        if (c.startApp) options.startAppID = "startapp-app";
        launch(options);
        if (c.gdt) TavikAD::setGDT("gdt-key", "gdt-inter", "gdt-splash");
        config().setInterstitialSource(c.source);
        config().setDisableSplashInterstitial(false);
        if (c.pad && c.request == Request::Normal) {
            ASSERT_TRUE(TavikAD::__showSplashInterstitial());
            ASSERT_TRUE(adMobInterstitialShows());
            closeAd();
            loop().runFor(45);
        }
        const int before = adMobInterstitialsMade();
        LogCapture log(true);
        const bool answer = c.request == Request::Splash ? TavikAD::__showSplashInterstitial()
                                                         : TavikAD::__showNormalInterstitial();
        EXPECT_EQ(answer, c.served != Served::Nothing);
        EXPECT_EQ(adMobInterstitialsMade() - before, c.served == Served::AdMob ? 1 : 0);
        EXPECT_EQ(startAppSplashes(), c.served == Served::StartApp ? 1 : 0);
        EXPECT_EQ(root->gdtSplash() != nullptr, c.served == Served::GDTSplash);
        EXPECT_EQ(root->gdtInterstitial() != nullptr, c.served == Served::GDTInterstitial);
        if (c.line) {
            EXPECT_TRUE(log.hasMessage(c.line, LogFlagError));
        }
        // The shared settings keep their mask, whatever the device.
        EXPECT_EQ(config().interstitialSource(), c.source);
    }
}

TEST_F(TavikADInterstitialTest, SplashIsRefusedOnTheFirstLaunchOfflineAndWhenSwitchedOff) {
    struct Case {
        bool hasUsedApp, offline, disabled;
        const char* line;
    };
    const std::vector<Case> cases = {
        {false, false, false, "[SplashFail] FirstTime disabled..."},
        {true, true, false, "[SplashFail] OfflineRelease disabled..."},
        {true, false, true, "[SplashFail] Flag disabled..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        hasUsedApp = c.hasUsedApp;
        offlineRelease = c.offline;
        launch();
        config().setDisableSplashInterstitial(c.disabled);
        LogCapture log(true);
        EXPECT_FALSE(TavikAD::__showSplashInterstitial());
        EXPECT_EQ(log.messages(LogFlagWarning), std::vector<std::string>{c.line});
        EXPECT_TRUE(hasUsedApp); // the first launch is marked as past
        EXPECT_EQ(adMobInterstitialsMade(), 0);
    }
    // The settings' default switches the splash off.
    EXPECT_TRUE(ADConfigInfo().disableSplashInterstitial());
}

TEST_F(TavikADInterstitialTest, RequestsAreRefusedWithoutIdsWhenOffAndOverProtectedScreens) {
    LogCapture log(true);
    EXPECT_FALSE(TavikAD::__showNormalInterstitial()); // before the root: nothing, quietly
    TavikAD::disableInterstitialAD();
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Disable interstitial AD Before System Start", LogFlagError));
    launch();
    EXPECT_TRUE(TavikAD::interstitialADActive());
    TavikAD::disableInterstitialAD();
    TavikAD::disableInterstitialAD();
    EXPECT_EQ(log.count("@@@ ### *** Disable interstitial AD"), 2); // one before the root, one now
    EXPECT_FALSE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(log.hasMessage("[GetInterAD][Failed]: AD disabled...", LogFlagError));
    TavikAD::enableInterstitialAD();
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Enable interstitial AD", LogFlagInfo));

    // While one interstitial is on show, no other covers it.
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    ASSERT_TRUE(adMobInterstitialShows());
    EXPECT_FALSE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(log.hasMessage("Can't present above google interstitial...", LogFlagError));
    EXPECT_TRUE(log.hasMessage("[GetInterAD][Failed]: Can't present...", LogFlagError));
    closeAd();

    TavikAD::resetForTesting();
    TavikAD::initADNavigation("ca-app-pub-1/banner", "short", false, std::nullopt, -1, std::nullopt,
                              std::nullopt);
    EXPECT_FALSE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_FALSE(TavikAD::interstitialADActive());
    // Both ids are needed: with one refused, neither kind of ad runs.
    EXPECT_TRUE(log.hasMessage("[GetInterAD][Failed]: Google ID empty...", LogFlagError));
}

// Caching mode: a request with nothing loaded answers YES and shows the interstitial when it arrives;
// a loaded one is shown at once; each dismissal and each configuration notice loads the next.
TEST_F(TavikADInterstitialTest, CachingModeKeepsOneInterstitialLoaded) {
    launch({.cacheInterstitial = true});
    EXPECT_EQ(root->googleInterstitial(), nullptr);
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(root->forceShowInterstitial());
    ASSERT_TRUE(adMobInterstitialShows());
    EXPECT_FALSE(root->forceShowInterstitial());
    closeAd();
    // The next one loads at once and waits.
    ASSERT_NE(root->googleInterstitial(), nullptr);
    EXPECT_EQ(adMobInterstitialsMade(), 2);
    loop().runFor(0.5);
    EXPECT_EQ(presentedAd(), nullptr);
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_NE(std::dynamic_pointer_cast<GADInterstitialViewController>(presentedAd()), nullptr);
    closeAd();

    // A cached one that failed to load is dropped; a request then loads a fresh one and shows it.
    simulator().script(AdNetworks::AdMob, AdKinds::Interstitial, {AdOutcome::fail(1)});
    NotificationCenter::defaultCenter().postNotification(kADConfigClientFinishedNotification);
    LogCapture log(true);
    loop().runFor(0.5);
    EXPECT_EQ(root->googleInterstitial(), nullptr);
    EXPECT_TRUE(log.contains("@@@ [Interstitial][Google][interstitial:didFailToReceiveAdWithError:]: error=",
                             LogFlagError));
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(adMobInterstitialShows());
    closeAd();

    // A cached one found not ready is replaced.
    loop().runFor(0.5);
    simulator().setReady(AdNetworks::AdMob, AdKinds::Interstitial, false);
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(log.hasMessage("GoogleInterstitial invalid: isReady=0, hasBeenUsed=0", LogFlagError));
    EXPECT_TRUE(root->forceShowInterstitial());
}

// An AdMob interstitial arriving while a protected screen is on top is dropped, not shown over it.
TEST_F(TavikADInterstitialTest, LoadedInterstitialIsDroppedWhenAProtectedScreenIsOnTop) {
    launch();
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    auto other = std::make_shared<STAAdViewController>(AdNetworks::StartApp, AdKinds::Interstitial);
    root->UIViewController::presentViewController(other, false);
    LogCapture log(true);
    loop().runFor(0.5);
    EXPECT_TRUE(log.hasMessage("Can't present google interstitial...", LogFlagError));
    EXPECT_EQ(root->googleInterstitial(), nullptr);
    EXPECT_EQ(root->interstitialCurrentShowCount(), 0);
    EXPECT_EQ(presentedAd(), other);
}

// A StartApp splash that fails hands over to one unlimited AdMob interstitial, once per process; after a
// StartApp splash was shown, an AdMob interstitial inside the first 5 seconds is dropped.
TEST_F(TavikADInterstitialTest, StartAppSplashFallsBackToAdMobOnceAndBlocksAnEarlyAdMobInterstitial) {
    LaunchOptions options;
    options.startAppID = " startapp-app \n";
    config().setDisableSplashInterstitial(false);
    config().setInterstitialSource(7);

    simulator().script(AdNetworks::StartApp, AdKinds::Splash, {AdOutcome::fail(3)});
    launch(options);
    EXPECT_EQ(STAStartAppSDK::sharedInstance().appID(), "startapp-app");
    EXPECT_EQ(STAStartAppSDK::sharedInstance().devID(), "123456789");
    EXPECT_FALSE(STAStartAppSDK::sharedInstance().returnAdEnabled());
    LogCapture log(true);
    EXPECT_TRUE(TavikAD::__showSplashInterstitial());
    const auto prefs = STAStartAppSDK::sharedInstance().splashAd()->preferences();
    EXPECT_EQ(prefs.splashMode, 1);
    EXPECT_EQ(prefs.splashUserDefinedImageName, "startapp-launch");
    loop().runFor(0.5);
    EXPECT_TRUE(log.hasMessage("Interstitial: Switch from StartApp to AdMob...", LogFlagError));
    EXPECT_EQ(adMobInterstitialsMade(), 1);
    EXPECT_TRUE(adMobInterstitialShows());
    closeAd();
    // A second StartApp failure does not switch again.
    root->failedLoadAd(*STAStartAppSDK::sharedInstance().splashAd(), AdError{"StartApp", 3, "no fill"});
    EXPECT_EQ(log.count("Interstitial: Switch from StartApp to AdMob..."), 1);

    // Second process: the StartApp splash shows; an AdMob interstitial then arriving within 5 s is dropped.
    TearDown();
    SetUp();
    config().setDisableSplashInterstitial(false);
    config().setInterstitialSource(7);
    launch(options);
    EXPECT_TRUE(TavikAD::__showSplashInterstitial());
    loop().runFor(0.5);
    EXPECT_EQ(root->startAppShowSuccessCount(), 1);
    EXPECT_EQ(root->interstitialCurrentShowCount(), 1);
    closeAd();
    LogCapture log2(true);
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    loop().runFor(0.5); // arrives 1 s after the start
    EXPECT_TRUE(log2.hasMessage("Can't present google startup interstitial...", LogFlagError));
    EXPECT_EQ(presentedAd(), nullptr);
    loop().runFor(4);
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    EXPECT_TRUE(adMobInterstitialShows());
}

TEST_F(TavikADInterstitialTest, GDTInterstitialIsPresentedByTheHelperAndCounted) {
    launch();
    TavikAD::setGDT("gdt-key", "gdt-inter", "gdt-splash");
    config().setInterstitialSource(16);
    EXPECT_TRUE(TavikAD::__showNormalInterstitial());
    ASSERT_NE(root->gdtInterstitial(), nullptr);
    EXPECT_TRUE(root->needNewGDTInterstitial());
    loop().runFor(0.5);
    EXPECT_EQ(root->interstitialCurrentShowCount(), 1);
    EXPECT_NE(presentedAd(), nullptr);
    closeAd();
    // A failed load drops it; the next request makes a new one.
    simulator().script(AdNetworks::GDT, AdKinds::Interstitial, {AdOutcome::fail(5)});
    loop().runFor(45);
    LogCapture log(true);
    EXPECT_TRUE(TavikAD::__showNormalInterstitial());
    loop().runFor(0.5);
    EXPECT_TRUE(log.contains("interstitial fail to load, Error : ", LogFlagError));
    EXPECT_EQ(root->gdtInterstitial(), nullptr);
}

// The automatic-interstitial timer starts at the end of fetch number 1 of the process. On the first run
// of an installation that fetch ends before the root exists, so no timer runs.
TEST_F(TavikADInterstitialTest, AutomaticTimerRunsFromTheFirstFetchButNotOnTheFirstRun) {
    constexpr double kPatience = 20;
    const std::string unreachable = "http://127.0.0.1:9/release";
    auto fetched = [](ADConfigClient& client, int count) {
        return RunLoop::main().runUntil([&] { return client.refreshCount() == count; }, kPatience);
    };
    int notices = 0;
    auto counter = NotificationCenter::defaultCenter().addObserver(
        kADConfigClientFinishedNotification, nullptr, [&](const Notification&) { ++notices; });

    // First run: the launch fetch is synchronous and ends before the factory.
    ASSERT_TRUE(ADConfigClient::initClient(unreachable));
    EXPECT_EQ(notices, 1);
    launch();
    LogCapture log(true);
    ADConfigClient::sharedInstance()->getConfig();
    ASSERT_TRUE(fetched(*ADConfigClient::sharedInstance(), 2));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return notices == 2; }, kPatience));
    EXPECT_TRUE(log.hasMessage("[ADSystem] Ignore ad config refresh count[2]...", LogFlagWarning));
    EXPECT_EQ(root->timer(), 0u);

    // Second run: the launch fetch ends after the factory and starts the timer.
    TearDown();
    SetUp();
    counter = NotificationCenter::defaultCenter().addObserver(kADConfigClientFinishedNotification, nullptr,
                                                              [&](const Notification&) { ++notices; });
    notices = 0;
    UserDefaults::standardUserDefaults().setBool("hasGotConfig", true);
    config().setFirstShowInterval(10);
    config().setAutoShowInterval(100);
    config().setDisableTimerInterstitial(false);
    launch();
    LogCapture log2(true);
    ASSERT_TRUE(ADConfigClient::initClient(unreachable));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return notices == 1; }, kPatience));
    EXPECT_TRUE(log2.hasMessage("[IntersAD]: firstShowInterval=10.0 autoShowInterval=100.0", LogFlagInfo));
    EXPECT_NE(root->timer(), 0u);
    loop().runFor(9.9);
    EXPECT_EQ(adMobInterstitialsMade(), 0);
    loop().runFor(0.1);
    EXPECT_EQ(adMobInterstitialsMade(), 1);
    EXPECT_TRUE(adMobInterstitialShows());
    closeAd();
    // The period, with the setting read at each firing.
    config().setDisableTimerInterstitial(true);
    loop().runFor(100);
    EXPECT_TRUE(log2.hasMessage("Timer interstitial disabled...", LogFlagWarning));
    EXPECT_EQ(adMobInterstitialsMade(), 1);
    config().setDisableTimerInterstitial(false);
    loop().runFor(100);
    EXPECT_EQ(adMobInterstitialsMade(), 2);
}

TEST_F(TavikADInterstitialTest, CheckVCLogsWhenTheVisibleScreenIsNotTheExpectedOne) {
    launch();
    LogCapture log(true);
    root->checkVC("[Interstitial][Google]", "GADInterstitialViewController");
    EXPECT_TRUE(log.hasMessage("Name of AD-VC has changed: before=[GADInterstitialViewController], "
                               "now=[BannerScreen,BannerScreen]",
                               LogFlagError));
    EXPECT_TRUE(TavikAD::__showUnlimitedInterstitial());
    ASSERT_TRUE(adMobInterstitialShows());
    log.clear();
    closeAd(); // will-dismiss checks while the ad is still on top
    EXPECT_TRUE(log.hasMessage("---------- [Interstitial][Google] -----------", LogFlagWarning));
    EXPECT_FALSE(log.contains("Name of AD-VC has changed"));
}

TEST_F(TavikADInterstitialTest, AdMobDeviceIDIsTheDigestOfTheAdvertisingIdentifier) {
    launch();
    ASIdentifierManager::sharedManager().setAdvertisingIdentifierForTesting(
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(root->admobDeviceID(), Crypto::md5Hex("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    ASIdentifierManager::sharedManager().setAdvertisingIdentifierForTesting(std::nullopt);
    const std::string id = root->admobDeviceID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, root->admobDeviceID());
}
