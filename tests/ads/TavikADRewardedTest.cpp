/*
 * Drives rewarded videos and native express views through TavikAD against a simulated ad network,
 * with time advanced by hand through the run loop. A rewarded test launches, runs the loop until
 * the load begun at launch is done, hands in a VideoRequester, plays the ad out and then compares
 * rewards, stored count and number of loads. The native tests follow one view through failing and
 * filled loads. The stored count lives in the user defaults and is looked at during launch, so a
 * starting value has to be written before launch().
 */
#include "TavikADAdTestSupport.h"

#include "platform/sdk/GADNativeExpressAdView.h"

using namespace tavikadtest;

namespace {

constexpr const char* kExceedsMax = "[RewardedVideo] Request rewarded video exceeds max show count...";

class TavikADRewardedTest : public TavikADAdTest {
protected:
    // Counts requests sent, not videos received, so failed loads and loads still under way are
    // included.
    int rewardedLoads() const {
        return simulator().count(AdNetworks::AdMob, AdKinds::RewardedVideo, "loadRequest:withAdUnitID:");
    }
    // Reads the defaults directly, so the tests compare what was persisted with what TavikAD
    // reports. A count that was never written reads as 0.
    static long long storedCount() {
        return UserDefaults::standardUserDefaults().integerForKey("googleRewardedVideoCurrentShowCount");
    }
    // Watches the video on show to its end: the reward, then the close.
    void watchToTheEnd() {
        // A load scripted as closedEarly() goes through the same two calls and gives no reward.
        // Running the pending work lets callbacks queued by the close arrive before the caller
        // checks anything.
        closeAd();
        loop().runPending();
    }
};

} // namespace

// The device's count of rewarded videos against the maximum: what loads at start and what a request gets.
TEST_F(TavikADRewardedTest, MaximumShowCountLimitsLoadingAndShowing) {
    struct Case {
        // A max of -1 means no limit: 40 stored videos still allow the 41st. A max of 0 allows
        // none.
        long long max, stored;
        bool loadsAtStart, shows;
        // Compared only in rows that show a video, since refused rows leave the loop body early.
        long long countAfter;
        bool reloads; // after the reward
    };
    // With max 3 and 2 stored, one more video loads and shows, the count becomes 3, and 3 of 3
    // stops the reload. A count already past the maximum, 7 of 3, is refused like an equal one.
    const std::vector<Case> cases = {
        {-1, 0, true, true, 1, true}, {-1, 40, true, true, 41, true}, {0, 0, false, false, 0, false},
        {3, 2, true, true, 3, false}, {3, 3, false, false, 3, false}, {3, 7, false, false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "max " << c.max << " stored " << c.stored);
        // The framework has already run SetUp once, so each row first undoes the previous setup
        // and then starts from a fresh state.
        TearDown();
        SetUp();
        // Zero is left unwritten, so those rows also cover a device that has no count yet.
        if (c.stored)
            UserDefaults::standardUserDefaults().setInteger("googleRewardedVideoCurrentShowCount", c.stored);
        LogCapture log(true);
        launch({.rewardedMax = c.max});
        EXPECT_EQ(GADRewardBasedVideoAd::sharedInstance().delegate(), root);
        EXPECT_EQ(rewardedLoads(), c.loadsAtStart ? 1 : 0);
        EXPECT_EQ(log.hasMessage(kExceedsMax, LogFlagError), !c.loadsAtStart);
        loop().runFor(0.5);
        EXPECT_EQ(TavikAD::videoInterstitialReady(), c.loadsAtStart);

        auto requester = std::make_shared<VideoRequester>();
        // The refusal at launch logs the same message, so it is cleared to prove that the request
        // logs its own.
        log.clear();
        EXPECT_EQ(TavikAD::__loadVideoInterstitial(requester), c.shows);
        if (!c.shows) {
            EXPECT_TRUE(log.hasMessage(kExceedsMax, LogFlagError));
            EXPECT_EQ(presentedAd(), nullptr);
            continue;
        }
        // The requester is held as delegate only while its video is on show; after the close it is
        // null again.
        EXPECT_EQ(root->videoADDelegate(), requester);
        EXPECT_NE(presentedAd(), nullptr);
        watchToTheEnd();
        EXPECT_EQ(requester->rewards, std::vector<bool>{true});
        EXPECT_EQ(root->videoADDelegate(), nullptr);
        EXPECT_EQ(storedCount(), c.countAfter);
        EXPECT_EQ(TavikAD::__rewardedVideoWatchCount(), c.countAfter);
        EXPECT_TRUE(TavikAD::__hasWatchedRewardedVideo());
        EXPECT_TRUE(log.hasMessage("[RewardedVideo] Reward finished: currency=coins, amount=1.000000",
                                   LogFlagWarning));
        EXPECT_TRUE(log.hasMessage(
            "[RewardedVideo] Reflesh current show count to " + std::to_string(c.countAfter), LogFlagWarning));
        // Two means the load at launch plus one begun after the reward.
        EXPECT_EQ(rewardedLoads(), c.reloads ? 2 : 1);
        EXPECT_EQ(root->rewardedVideoReady(), c.reloads);
        loop().runFor(0.5);
        // Asking again with the same requester shows that the finished video no longer blocks
        // requests; only the maximum can refuse now.
        EXPECT_EQ(TavikAD::__loadVideoInterstitial(requester), c.reloads);
    }
}

TEST_F(TavikADRewardedTest, RequestsAreRefusedWhileAVideoPlaysOrNoneIsLoaded) {
    // The load needs two seconds to fill, so the first request arrives while it is still under
    // way.
    simulator().setDefaultOutcome(AdNetworks::AdMob, AdKinds::RewardedVideo, AdOutcome::fill(2));
    launch();
    auto one = std::make_shared<VideoRequester>();
    auto two = std::make_shared<VideoRequester>();
    LogCapture log(true);
    EXPECT_FALSE(TavikAD::__loadVideoInterstitial(one));
    EXPECT_TRUE(
        log.hasMessage("[RewardedVideo] Request rewarded video while ad is not ready...", LogFlagWarning));
    EXPECT_EQ(rewardedLoads(), 1); // no load is started by a request
    loop().runFor(2);
    EXPECT_FALSE(TavikAD::cacheVideoInterstitial());
    EXPECT_TRUE(log.hasMessage("[RewardedVideo] No need to cache video...", LogFlagError));

    EXPECT_TRUE(TavikAD::__loadVideoInterstitial(one));
    // The refused second requester must not take the place of the first, which alone gets the
    // reward below.
    EXPECT_FALSE(TavikAD::__loadVideoInterstitial(two));
    EXPECT_TRUE(log.hasMessage("[RewardedVideo] Request rewarded video while last user has not done...",
                               LogFlagError));
    watchToTheEnd();
    EXPECT_EQ(one->rewards, std::vector<bool>{true});
    EXPECT_TRUE(two->rewards.empty());
}

// A video closed before its reward: nobody is rewarded or counted, and the next request is served by a
// freshly loaded video rather than refused for the rest of the process.
TEST_F(TavikADRewardedTest, VideoClosedBeforeItsRewardLetsTheNextRequestThrough) {
    // Only the first load is scripted; the one after it falls back to the default outcome and can
    // be watched to its reward.
    simulator().script(AdNetworks::AdMob, AdKinds::RewardedVideo, {AdOutcome::closedEarly()});
    launch();
    loop().runFor(0.5);
    auto requester = std::make_shared<VideoRequester>();
    ASSERT_TRUE(TavikAD::__loadVideoInterstitial(requester));
    watchToTheEnd();
    EXPECT_TRUE(requester->rewards.empty());
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(root->videoADDelegate(), nullptr);
    EXPECT_EQ(rewardedLoads(), 2);
    loop().runFor(0.5);
    EXPECT_TRUE(TavikAD::__loadVideoInterstitial(requester));
    watchToTheEnd();
    EXPECT_EQ(requester->rewards, std::vector<bool>{true});
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(TavikADRewardedTest, FailedLoadIsRetriedAMinuteLater) {
    simulator().script(AdNetworks::AdMob, AdKinds::RewardedVideo, {AdOutcome::fail(2), AdOutcome::fail(2)});
    LogCapture log(true);
    launch();
    loop().runFor(0.5);
    EXPECT_TRUE(log.contains("[RewardedVideo] Reward based video ad failed to load: ", LogFlagError));
    // This step ends 60.4 s after launch and the next at 60.5 s, so the retry falls between them:
    // a minute after a failure reported within the first half second.
    loop().runFor(59.9);
    EXPECT_EQ(rewardedLoads(), 1);
    loop().runFor(0.1);
    EXPECT_EQ(rewardedLoads(), 2);
    loop().runFor(60.5);
    EXPECT_EQ(rewardedLoads(), 3);
    loop().runFor(0.5);
    EXPECT_TRUE(TavikAD::videoInterstitialReady());
    loop().runFor(600);
    EXPECT_EQ(rewardedLoads(), 3); // nothing more once one is loaded
}

TEST_F(TavikADRewardedTest, RequesterWithoutTheCallbackIsStillCounted) {
    launch();
    loop().runFor(0.5);
    // The false makes a requester without the reward callback. Counting and reloading must not
    // depend on it.
    auto requester = std::make_shared<VideoRequester>(false);
    LogCapture log(true);
    ASSERT_TRUE(TavikAD::__loadVideoInterstitial(requester));
    watchToTheEnd();
    EXPECT_TRUE(log.hasMessage("[RewardedVideo] Please implement |rewardedVideoHasFinished:|", LogFlagError));
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(rewardedLoads(), 2);
}

// Native express views: tags for loading and received, and a retry every 3 s for as long as the view lives.
TEST_F(TavikADRewardedTest, NativeViewRetriesEveryThreeSecondsWhileItLives) {
    simulator().setDefaultOutcome(AdNetworks::AdMob, AdKinds::NativeExpress, AdOutcome::fail(1, {}, 0.5));
    launch();
    LogCapture log(true);
    auto view = TavikAD::getNativeADView(first, CGSizeMake(320, 50), CGPointMake(0, 100));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tag(), TavikAD::kNativeTagLoading);
    EXPECT_EQ(view->adSize(), kGADAdSizeBanner);
    EXPECT_EQ(view->frame(), CGRectMake(0, 100, 320, 50));
    EXPECT_EQ(view->adUnitID(), "ca-app-pub-1/native");
    EXPECT_EQ(view->rootViewController(), first);
    // Counts the loads of all native views together, not of one view.
    const auto loads = [] {
        return simulator().count(AdNetworks::AdMob, AdKinds::NativeExpress, "loadRequest:");
    };
    EXPECT_EQ(loads(), 1);
    // Half a second for the load to fail plus the 3 s wait: loads start at 0, 3.5 and 7 s.
    loop().runFor(0.5 + 3);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(log.count("[NativeAD] Create new request...", LogFlagWarning), 1);
    loop().runFor(3.5);
    EXPECT_EQ(loads(), 3);

    // Received: tag 88888 (the load under way still fails; the one after it fills).
    simulator().setDefaultOutcome(AdNetworks::AdMob, AdKinds::NativeExpress, AdOutcome::fill(0.5));
    // The third load fails at 7.5 s, the fourth starts at 10.5 s and fills at 11 s, exactly where
    // these 4 s end.
    loop().runFor(4);
    EXPECT_EQ(view->tag(), TavikAD::kNativeTagReceived);
    EXPECT_TRUE(log.hasMessage("[NativeAD] nativeExpressAdViewDidReceiveAd:", LogFlagWarning));

    // A view let go of stops retrying.
    simulator().setDefaultOutcome(AdNetworks::AdMob, AdKinds::NativeExpress, AdOutcome::fail(1, {}, 0.5));
    auto custom = TavikAD::getNativeADView(first, CGSizeMake(300, 120), CGPointZero);
    EXPECT_EQ(custom->adSize(), GADAdSizeFromCGSize(CGSizeMake(300, 120)));
    // Taken after the second view has sent its first load; the first view has its ad and adds no
    // more.
    const int before = loads();
    loop().runFor(0.5);
    // By now the load has failed and a retry is due, so dropping the reference must be what
    // prevents it.
    custom.reset();
    loop().runFor(30);
    EXPECT_EQ(loads(), before);
}

TEST_F(TavikADRewardedTest, NativeViewNeedsItsIdAndBanners) {
    LogCapture log(true);
    launch({.nativeID = std::nullopt});
    EXPECT_EQ(TavikAD::getNativeADView(first, CGSizeMake(320, 50), CGPointZero), nullptr);
    EXPECT_TRUE(log.hasMessage("[NativeAD] Please config native ad id...", LogFlagError));
    // The factory keeps its first instance, so a launch with a native id needs a full reset.
    TearDown();
    SetUp();
    launch();
    // Disabling banners also turns native views off, even with a valid id.
    TavikAD::disableBannerAD();
    EXPECT_EQ(TavikAD::getNativeADView(first, CGSizeMake(320, 50), CGPointZero), nullptr);
    EXPECT_TRUE(log.hasMessage("[NativeAD] Banner AD disabled...", LogFlagWarning));
}
