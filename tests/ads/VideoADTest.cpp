#include "TavikADAdTestSupport.h"

#include "ads/ChartboostHelper.h"
#include "ads/RecommendedAD.h"
#include "ads/UnityHelper.h"
#include "ads/VideoAD.h"
#include "ads/VideoADDelegate.h"
#include "ads/VungleHelper.h"
#include "foundation/UIInfo.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/Chartboost.h"
#include "platform/sdk/UnityAds.h"
#include "platform/sdk/VungleSDK.h"

using namespace tavikadtest;

namespace {

// Counts how often the facade reports a completed video. Tests hand it over as a shared pointer
// and keep their own copy to read the number.
class CompletionCounter : public VideoADDelegate {
public:
    int completed = 0;
    void didCompleteVideoAD() override { ++completed; }
};

} // namespace

class VideoADTest : public TavikADAdTest {
protected:
    // The base fixture is set up first and torn down last, so the video resets run inside its
    // lifetime. Resetting on both sides keeps attempt counts and loaded ads from leaking into the
    // next test.
    void SetUp() override {
        TavikADAdTest::SetUp();
        resetVideo();
        UIInfo::setIsChinese(false);
    }
    void TearDown() override {
        resetVideo();
        TavikADAdTest::TearDown();
    }
    static void resetVideo() {
        VideoAD::resetForTesting();
        ChartboostHelper::resetForTesting();
        UnityHelper::resetForTesting();
        VungleHelper::resetForTesting();
        Chartboost::resetForTesting();
        UnityAds::resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
        RecommendedAD::resetForTesting();
    }
    // The three networks started, with their first ads loaded.
    void startNetworks() {
        // The call returns before the networks have reported their start. The two simulated
        // seconds that follow deliver those reports and the first loads; without them the helpers
        // would still refuse to show.
        VideoAD::startWithChartboostAppId("cb-app", "cb-signature", "unity-game", "vungle-app");
        loop().runFor(2);
    }
    int vungleShows() const {
        // Vungle's rewarded and plain videos share one kind in the simulator, so this number
        // covers both.
        return simulator().count(AdNetworks::Vungle, AdKinds::Video, "playAd:withOptions:error:");
    }
    int unityShows() const {
        // Unity has a separate placement for rewarded and plain videos, so the two counts are
        // added to cover either request.
        return simulator().count(AdNetworks::UnityAds, "video", "show:placementId:") +
               simulator().count(AdNetworks::UnityAds, "rewardedVideo", "show:placementId:");
    }
    // Answers the shown full-screen ad, as its close button does.
    void closeShown() {
        // If the presenter is not a placeholder ad, the cast gives null and nothing is closed. A
        // test that needs an ad on screen must therefore check the show call itself.
        if (auto ad = std::dynamic_pointer_cast<AdPlaceholderViewController>(
                AdPlaceholderViewController::keyWindowPresenter()))
            ad->closeAd();
        // Runs what the close queued, so a test can check delegates and counters right after this
        // helper.
        loop().runPending();
    }
};

TEST_F(VideoADTest, StartLogsEachNetworkAndKeepsTheSignatureOutOfTheLog) {
    launch();
    LogCapture logs(true);
    // The missing Unity id is reported as an error and leaves that helper uninitialized, while
    // Chartboost and Vungle still start.
    VideoAD::startWithChartboostAppId("cb-app", "cb-signature", std::nullopt, "vungle-app");
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] Init Chartboost: id=cb-app", LogFlagInfo));
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] Init Unity: nil id...", LogFlagError));
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] Init Vungle: id=vungle-app", LogFlagInfo));
    EXPECT_FALSE(logs.contains("cb-signature"));
    EXPECT_FALSE(ChartboostHelper::sharedInstance()->initialized()) << "until Chartboost reports its start";
    loop().runFor(1);
    EXPECT_TRUE(ChartboostHelper::sharedInstance()->initialized());
    EXPECT_FALSE(UnityHelper::sharedInstance()->initialized());
    EXPECT_TRUE(VungleHelper::sharedInstance()->initialized());
    EXPECT_FALSE(UnityHelper::showVideoAD(true));
    EXPECT_TRUE(logs.hasMessage("[UnityAD] showVideoAD:: not initialized...", LogFlagError));
}

// The share of four comes from the default config, as the test sets no modulo. A turn is a video
// when the attempts made before it divide by 4: 0 before the first and 4 before the fifth.
TEST_F(VideoADTest, TimeBasedShareIsAVideoEveryFourthAttemptStartingWithTheFirst) {
    launch();
    startNetworks();
    // With no minimum interval, the five requests can follow one another without the time limit
    // refusing them.
    config().setInterstitialTimeInterval(0);
    std::vector<std::string> kinds;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // The simulator's totals keep growing, so a turn is classified by which count rose since
        // this snapshot.
        const int videosBefore = vungleShows() + unityShows();
        const int staticBefore = adMobInterstitialsMade();
        EXPECT_TRUE(VideoAD::showConfigBasedInterstitial()) << attempt;
        kinds.push_back(vungleShows() + unityShows() > videosBefore ? "video"
                        : adMobInterstitialsMade() > staticBefore   ? "static"
                                                                    : "none");
        // Time passes before the close so that the ad is up, and again after it so that the
        // networks can load the next one.
        loop().runFor(1);
        closeShown();
        loop().runFor(2);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"video", "static", "static", "static", "video"}));
    // Static turns advance the attempt count as well: two videos and three static ads make 5.
    // Counting videos alone would break the rhythm of four.
    EXPECT_EQ(VideoAD::videoAttemptCount(), 5u);
    EXPECT_TRUE(VideoAD::instance()->timeBased());
    EXPECT_EQ(root->interstitialCurrentShowCount(), 5)
        << "each video and each static interstitial counted once";
}

TEST_F(VideoADTest, VideoModuloOneIsAlwaysVideoAndZeroNever) {
    launch();
    startNetworks();
    config().setInterstitialTimeInterval(0);
    // Zero switches the video share off: the request still succeeds, but with a static ad.
    config().setVideoInterstitialModulo(0);
    EXPECT_TRUE(VideoAD::showConfigBasedInterstitial());
    EXPECT_EQ(vungleShows() + unityShows(), 0);
    EXPECT_EQ(VideoAD::videoAttemptCount(), 0u) << "M = 0 counts no attempt";
    loop().runFor(1);
    closeShown();

    config().setVideoInterstitialModulo(1);
    // Two rounds are needed, since the first turn would be a video under a modulo of 4 as well.
    for (int i = 0; i < 2; ++i) {
        const int before = vungleShows() + unityShows();
        EXPECT_TRUE(VideoAD::showConfigBasedInterstitial());
        EXPECT_EQ(vungleShows() + unityShows(), before + 1);
        closeShown();
        loop().runFor(2);
    }
}

// Both refusals hit a video turn, once through the interstitial switch and once through the
// limits. The default interval is kept here, because the second half depends on it.
TEST_F(VideoADTest, TimeBasedVideoObeysTheSwitchAndLimitsButNoStaticReplacesIt) {
    launch();
    startNetworks();
    LogCapture logs(true);
    TavikAD::disableInterstitialAD();
    EXPECT_FALSE(VideoAD::showConfigBasedInterstitial());
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] |interstitialADActive| fail...", LogFlagWarning));
    TavikAD::enableInterstitialAD();
    // Records an interstitial as just shown, so the interval has not yet passed at the next
    // request.
    TavikAD::addAnInterstitialStat();
    // Puts the attempt count back to zero, which makes the next request a video turn again.
    // Otherwise it could fall on a static turn and miss the branch under test.
    VideoAD::resetForTesting();
    EXPECT_FALSE(VideoAD::showConfigBasedInterstitial());
    EXPECT_TRUE(
        logs.hasMessage("-----[VideoAD] |checkInterstitialIntervalAndCount| fail...", LogFlagWarning));
    EXPECT_EQ(vungleShows() + unityShows(), 0);
    EXPECT_EQ(adMobInterstitialsMade(), 0) << "a failed video turn is not replaced by a static interstitial";
}

// Follows the hit counter with N = 4. Calls 1 to 3 raise it to 1, 2 and 3 and ask for nothing.
// Call 4 reaches 4, fails and drops back to 3, so call 5 reaches 4 again and retries at once
// instead of waiting for call 8.
TEST_F(VideoADTest, HitCountRuleAsksEveryNthCallAndRetriesAfterAFailure) {
    launch();
    // No video network started: the video turn fails.
    config().setHitCountBased(true);
    config().setInterstitialModulo(4);
    TavikAD::addAnInterstitialStat(); // limits do not apply to the hit-count rule
    std::vector<bool> answers;
    for (int call = 1; call <= 4; ++call)
        answers.push_back(VideoAD::showConfigBasedInterstitial());
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(adMobInterstitialsMade(), 0) << "calls 1 to 3 ask for no ad; call 4's video turn failed";
    EXPECT_EQ(VideoAD::instance()->hitCount(), 3) << "the 4th call took its hit back";
    // The first three calls never got as far as the video share, so the failed fourth is the one
    // attempt counted. A failed turn is still used up, which is why the next one is static.
    EXPECT_EQ(VideoAD::videoAttemptCount(), 1u);
    EXPECT_TRUE(VideoAD::instance()->timeBased()) << "the video attempt put it back";

    // Call 5 tries again; the share's turn is now static: the unlimited AdMob interstitial, despite the
    // interval of the time-based rule.
    EXPECT_TRUE(VideoAD::showConfigBasedInterstitial());
    EXPECT_EQ(adMobInterstitialsMade(), 1);
    EXPECT_EQ(VideoAD::instance()->hitCount(), 4);
    EXPECT_EQ(VideoAD::videoAttemptCount(), 2u);

    // An N of zero cannot select any call, so the request ends before the counter moves.
    config().setInterstitialModulo(0);
    EXPECT_FALSE(VideoAD::showConfigBasedInterstitial());
    EXPECT_EQ(VideoAD::instance()->hitCount(), 4) << "N < 1 counts nothing";
    EXPECT_FALSE(VideoAD::instance()->timeBased()) << "left NO until the next request";
}

// The numbers in the log are positions in the trial order: 0 is Vungle, 1 Unity and 2 Chartboost.
// Networks are knocked out one by one to push the request further along.
TEST_F(VideoADTest, VideoNetworksAreTriedVungleUnityChartboost) {
    launch();
    startNetworks();
    LogCapture logs(true);
    // Forces the simulator's answer, so Vungle is asked, declines, and the request moves on to
    // Unity at position 1.
    simulator().setReady(AdNetworks::Vungle, AdKinds::Video, false);
    EXPECT_TRUE(VideoAD::showVideoAD(true));
    EXPECT_EQ(unityShows(), 1);
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] random-ad-type=0, loop-ad-type=1, success", LogFlagWarning));
    closeShown();

    simulator().setReady(AdNetworks::UnityAds, "rewardedVideo", false);
    // The plain placement goes too, because the later request for a normal video would otherwise
    // be served by Unity.
    simulator().setReady(AdNetworks::UnityAds, "video", false);
    EXPECT_TRUE(VideoAD::showVideoAD(true)) << "Chartboost serves rewarded videos";
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] random-ad-type=0, loop-ad-type=2, success", LogFlagWarning));
    closeShown();

    // Earlier messages are dropped, as the next check compares the whole log in order. Note that
    // the first network's failure gets no loop-ad-type line of its own; those lines begin with the
    // second one tried.
    logs.clear();
    EXPECT_FALSE(VideoAD::showVideoAD(false)) << "Chartboost has no normal video";
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{
                                   "-----[VideoAD] Show Vungle Video...",
                                   "[VungleAD] Video is not ready, rewarded=NO",
                                   "-----[VideoAD] Show Unity Video...",
                                   "[UnityAD] Video is not ready, rewarded=NO",
                                   "-----[VideoAD] random-ad-type=0, loop-ad-type=1, fail",
                                   "-----[VideoAD] Chartboost Video has no normal video...",
                                   "-----[VideoAD] random-ad-type=0, loop-ad-type=2, fail",
                                   "-----[VideoAD] random-ad-type=0, all fail",
                               }));
    // 7 lies outside the types 0 to 2. It is refused with an error, not passed on to another
    // network.
    EXPECT_FALSE(VideoAD::showVideoADWithType(7, true));
    EXPECT_TRUE(logs.hasMessage("-----[VideoAD] Video AD type error: 7", LogFlagError));
}

TEST_F(VideoADTest, RewardedVideoPrefersAdMobButOnlyTheNetworksCountAsAvailable) {
    launch();
    startNetworks();
    EXPECT_TRUE(VideoAD::hasRewardedVideo());
    // The Vungle count of zero below proves a preference only if AdMob really had a video to
    // offer, so this is a hard precondition.
    ASSERT_TRUE(TavikAD::videoInterstitialReady());
    auto counter = std::make_shared<CompletionCounter>();
    VideoAD::setDelegate(counter);
    EXPECT_TRUE(VideoAD::showRewardedVideo());
    EXPECT_EQ(vungleShows(), 0) << "AdMob first, though Vungle has a video";
    closeShown();
    EXPECT_EQ(counter->completed, 1) << "AdMob's reward reaches the facade's delegate";

    // Takes all three networks out, so the availability answer has to turn false before AdMob's
    // part in it can be tested.
    for (const char* kind : {AdKinds::RewardedVideo, AdKinds::MoreApps})
        simulator().setReady(AdNetworks::Chartboost, kind, false);
    simulator().setReady(AdNetworks::UnityAds, "rewardedVideo", false);
    simulator().setReady(AdNetworks::Vungle, AdKinds::Video, false);
    EXPECT_FALSE(VideoAD::hasRewardedVideo());
    simulator().setReady(AdNetworks::AdMob, AdKinds::RewardedVideo, true);
    EXPECT_FALSE(VideoAD::hasRewardedVideo()) << "a loaded AdMob video does not count";
    // An empty value lifts the forced answer, and Unity's own loaded state counts again. One
    // network with a rewarded video is enough.
    simulator().setReady(AdNetworks::UnityAds, "rewardedVideo", std::nullopt);
    EXPECT_TRUE(VideoAD::hasRewardedVideo());
}

// Each helper keeps its own watch count in the user defaults, and the facade adds them to the
// AdMob count held by the root controller. The delegate is told at the same moments the helpers
// count.
TEST_F(VideoADTest, WatchCountsPersistPerNetworkAndAddUp) {
    launch();
    startNetworks();
    auto counter = std::make_shared<CompletionCounter>();
    VideoAD::setDelegate(counter);
    EXPECT_FALSE(VideoAD::hasWatchedRewardedVideo());

    // Vungle: a rewarded ad closed early still counts; a plain one never does.
    simulator().script(AdNetworks::Vungle, AdKinds::Video, {AdOutcome::closedEarly(), AdOutcome::fill()});
    // The ad loaded by startNetworks predates the script. Restarting the SDK makes the first
    // scripted outcome, the early close, the ad that is shown next.
    VungleSDK::sharedSDK().resetForTesting();
    VungleHelper::startWithAppId("vungle-app");
    loop().runFor(1);
    EXPECT_TRUE(VungleHelper::showVideoAD(true));
    closeShown();
    loop().runFor(1);
    EXPECT_TRUE(VungleHelper::showVideoAD(false));
    closeShown();
    EXPECT_EQ(VungleHelper::rewardedVideoWatchCount(), 1);

    // Unity: finished states 1 and 2 of the rewarded placement count, 0 and the plain placement never.
    auto unity = UnityHelper::sharedInstance();
    // The finish callback is called directly, so no ad has to be shown to reach the different end
    // states.
    unity->unityAdsDidFinish("rewardedVideo", UnityAdsFinishState::Completed);
    unity->unityAdsDidFinish("rewardedVideo", UnityAdsFinishState::Skipped);
    unity->unityAdsDidFinish("rewardedVideo", UnityAdsFinishState::Error);
    unity->unityAdsDidFinish("video", UnityAdsFinishState::Completed);
    EXPECT_EQ(UnityHelper::rewardedVideoWatchCount(), 2);

    // Chartboost: a completed rewarded video.
    ASSERT_TRUE(ChartboostHelper::showRewardedVideo());
    closeShown();
    EXPECT_EQ(ChartboostHelper::rewardedVideoWatchCount(), 1);

    // One from Vungle, two from Unity and one from Chartboost. The uncounted endings did not reach
    // the delegate either.
    EXPECT_EQ(counter->completed, 4);
    EXPECT_EQ(VideoAD::rewardedVideoWatchCount(), 4 + root->googleRewardedVideoCurrentShowCount());
    EXPECT_TRUE(VideoAD::hasWatchedRewardedVideo());

    // A relaunch reads the counts back.
    UserDefaults::standardUserDefaults().resetForTesting();
    EXPECT_EQ(UnityHelper::rewardedVideoWatchCount(), 2);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Tavik+Vungle+kRewardedVideoWatchCountKey"),
              1);
    EXPECT_EQ(
        UserDefaults::standardUserDefaults().integerForKey("Tavik+Chartboost+kRewardedVideoWatchCountKey"),
        1);
}

// Goes through the three cases in turn: Chartboost not started, started without a page, and
// started with one. A click type of 4 marks the cross-promotion fallback, and 0 is the value after
// a reset.
TEST_F(VideoADTest, MoreAppsFallsBackToCrossPromotionAndCachesAPage) {
    launch();
    LogCapture logs(true);
    VideoAD::showMoreApps();
    EXPECT_TRUE(logs.hasMessage("[ChartboostAD] showMoreApps: not initialized...", LogFlagError));
    EXPECT_EQ(RecommendedAD::sharedInstance()->adClickType(), 4u);

    RecommendedAD::resetForTesting();
    // The page is requested during the start, so the failure has to be scripted beforehand. Code 6
    // gives the "no ad found" text expected below.
    simulator().script(AdNetworks::Chartboost, AdKinds::MoreApps, {AdOutcome::fail(6)});
    startNetworks();
    EXPECT_TRUE(logs.hasMessage(
        "[ChartboostAD] didFailToLoadMoreApps:withError:: Failed to load MoreApps, no ad found !",
        LogFlagError));
    const int cachesBefore = simulator().count(AdNetworks::Chartboost, AdKinds::MoreApps, "cacheMoreApps:");
    // No page is loaded, so the fallback is shown and a new page is requested in the same call.
    // The script held a single failure, so this request can succeed.
    VideoAD::showMoreApps();
    EXPECT_EQ(RecommendedAD::sharedInstance()->adClickType(), 4u);
    EXPECT_EQ(simulator().count(AdNetworks::Chartboost, AdKinds::MoreApps, "cacheMoreApps:"),
              cachesBefore + 1)
        << "a page is cached for the next time";
    loop().runFor(1);
    // Clears the 4 left by the fallback; a 0 at the end then shows that it did not run again.
    RecommendedAD::resetForTesting();
    EXPECT_TRUE(VideoAD::showMoreApps());
    EXPECT_NE(std::dynamic_pointer_cast<AdPlaceholderViewController>(root->presentedViewController()),
              nullptr);
    EXPECT_EQ(RecommendedAD::sharedInstance()->adClickType(), 0u) << "Chartboost's page served it";
}

TEST_F(VideoADTest, ChartboostErrorTextsAndRefusalsBeforeItsStart) {
    // Codes without a text of their own, here 9 and 99, fall through to the unknown error with
    // their number. The text for 11 names Interstitial even when another kind is passed.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "Failed to load Video, internal error !"},
        {6, "Failed to load Video, no ad found !"},
        {9, "Failed to load Video, unknown error 9l!"},
        {11, "Failed to load Interstitial, missing location parameter !"},
        {21, "Failed to load Video, prefetching of video content is incomplete !"},
        {99, "Failed to load Video, unknown error 99l!"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ChartboostHelper::getErrorText(code, "Video"), text) << code;

    launch();
    LogCapture logs(true);
    ChartboostHelper::startWithAppId("cb-app", "sig");
    EXPECT_FALSE(ChartboostHelper::showRewardedVideo());
    EXPECT_EQ(simulator().count(AdNetworks::Chartboost, AdKinds::RewardedVideo, "cacheRewardedVideo:"), 0)
        << "no cache is asked for before the start report";
    EXPECT_TRUE(logs.hasMessage("[ChartboostAD] showRewardedVideo: not initialized...", LogFlagError));
    // Delivers the start report, which sets off the first caching of both kinds: one request each,
    // with none left over from the refused show.
    loop().runFor(1);
    EXPECT_TRUE(logs.hasMessage("[ChartboostAD] Init Chartboost success...", LogFlagWarning));
    EXPECT_EQ(simulator().count(AdNetworks::Chartboost, AdKinds::RewardedVideo, "cacheRewardedVideo:"), 1);
    EXPECT_EQ(simulator().count(AdNetworks::Chartboost, AdKinds::Interstitial, "cacheInterstitial:"), 1);

    // An interstitial obeys the root controller's switch and feeds its statistics.
    TavikAD::disableInterstitialAD();
    EXPECT_FALSE(ChartboostHelper::showInterstitial());
    TavikAD::enableInterstitialAD();
    // The refused show comes before this snapshot, so the rise by one belongs to the interstitial
    // that was shown.
    const auto shownBefore = root->interstitialCurrentShowCount();
    EXPECT_TRUE(ChartboostHelper::showInterstitial());
    EXPECT_EQ(root->interstitialCurrentShowCount(), shownBefore + 1);
}
