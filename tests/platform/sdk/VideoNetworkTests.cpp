/*
 * Runs the Chartboost, Unity Ads and Vungle clients against scripted outcomes, then checks the
 * activation reports and URL handling of two further clients. One recorder implements all three
 * video protocols, and the tests compare its log with the full expected sequence. The usual path
 * is to script outcomes, start the client, let the delay pass, show an ad over the root
 * controller, and tap to close it. Scripts have to be in place before the start or load that uses
 * them, and the clients are process-wide, so each needs a reset between tests.
 */
#include "SDKTestSupport.h"

#include <fmt/core.h>

#include "platform/core/Bundle.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/Chartboost.h"
#include "platform/sdk/UnityAds.h"
#include "platform/sdk/VungleSDK.h"
#include "support/LogCapture.h"

namespace {

// Hears the three video networks; each callback writes its name and arguments into `log`.
class VideoNetworkDelegate : public ChartboostDelegate, public UnityAdsDelegate, public VungleSDKDelegate {
public:
    CallLog log;
    // The answer given to shouldDisplayRewardedVideo. Set to false, it stops the show right after
    // the question, with nothing presented.
    bool allowDisplay = true;
    // Holds the info from the latest close only, since each close overwrites it.
    ValueDictionary lastViewInfo;

    // The bool is formatted as a word, so expected entries read "didInitialize(true)" and not
    // "didInitialize(1)".
    void didInitialize(bool status) override { log.push_back(fmt::format("didInitialize({})", status)); }
    bool shouldDisplayRewardedVideo(const CBLocation&) override {
        log.push_back("shouldDisplayRewardedVideo");
        return allowDisplay;
    }
    void didCacheRewardedVideo(const CBLocation& l) override { log.push_back("didCacheRewardedVideo " + l); }
    // The cast lets the enum be formatted as its number, so code 7 gives
    // "didFailToLoadRewardedVideo(7)".
    void didFailToLoadRewardedVideo(const CBLocation&, CBLoadError e) override {
        log.push_back(fmt::format("didFailToLoadRewardedVideo({})", static_cast<unsigned long long>(e)));
    }
    void willDisplayVideo(const CBLocation&) override { log.push_back("willDisplayVideo"); }
    void didDisplayRewardedVideo(const CBLocation&) override { log.push_back("didDisplayRewardedVideo"); }
    void didCompleteRewardedVideo(const CBLocation&, int reward) override {
        log.push_back(fmt::format("didCompleteRewardedVideo({})", reward));
    }
    void didDismissRewardedVideo(const CBLocation&) override { log.push_back("didDismissRewardedVideo"); }
    void didCloseRewardedVideo(const CBLocation&) override { log.push_back("didCloseRewardedVideo"); }
    void didCacheMoreApps(const CBLocation&) override { log.push_back("didCacheMoreApps"); }
    void didDisplayMoreApps(const CBLocation&) override { log.push_back("didDisplayMoreApps"); }
    void didClickMoreApps(const CBLocation&) override { log.push_back("didClickMoreApps"); }
    void didCloseMoreApps(const CBLocation&) override { log.push_back("didCloseMoreApps"); }

    void unityAdsReady(const std::string& p) override { log.push_back("ready " + p); }
    // The message is dropped and only the number is logged, so tests do not depend on its wording.
    void unityAdsDidError(UnityAdsError e, const std::string&) override {
        log.push_back(fmt::format("error({})", long(e)));
    }
    void unityAdsDidStart(const std::string& p) override { log.push_back("start " + p); }
    // Logs the placement and then the state as a number, as in "finish rewardedVideo 2".
    void unityAdsDidFinish(const std::string& p, UnityAdsFinishState s) override {
        log.push_back(fmt::format("finish {} {}", p, long(s)));
    }

    void vungleSDKAdPlayableChanged(bool playable) override {
        log.push_back(fmt::format("playable({})", playable));
    }
    void vungleSDKwillShowAd() override { log.push_back("willShowAd"); }
    // The info is copied into the member, so a test can read it after the callback has returned.
    void vungleSDKwillCloseAdWithViewInfo(const ValueDictionary& info, bool sheet) override {
        lastViewInfo = info;
        log.push_back(fmt::format("willCloseAd(sheet={})", sheet));
    }
    void vungleSDKwillCloseProductSheet() override { log.push_back("willCloseProductSheet"); }
};

} // namespace

class VideoNetworkTest : public SDKTest {
protected:
    // The base set-up goes first because it resets the simulator and builds the window these
    // clients present over.
    void SetUp() override {
        SDKTest::SetUp();
        Chartboost::resetForTesting();
        UnityAds::resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
        video = std::make_shared<VideoNetworkDelegate>();
    }
    // The video clients are reset while the window and simulator are still in place; the base
    // teardown then takes those away.
    void TearDown() override {
        Chartboost::resetForTesting();
        UnityAds::resetForTesting();
        VungleSDK::sharedSDK().resetForTesting();
        SDKTest::TearDown();
    }
    // Lets one default delay pass, enough for one asynchronous step. Starting and then caching are
    // two steps and need a call each.
    void settle() { RunLoop::main().runFor(AdOutcome::kDefaultDelay); }

    std::shared_ptr<VideoNetworkDelegate> video;
};

TEST_F(VideoNetworkTest, ChartboostStartsCachesAndCompletesAWatchedVideo) {
    // The amount scripted here comes back as the argument of the completion callback, logged as
    // "didCompleteRewardedVideo(3)".
    AdOutcome watched = AdOutcome::fill();
    watched.rewardAmount = 3;
    simulator().script(AdNetworks::Chartboost, AdKinds::RewardedVideo, {watched});
    Chartboost::startWithAppId("cb-app", "cb-secret", video);
    EXPECT_FALSE(Chartboost::isStarted()) << "the session starts asynchronously";
    settle();
    ASSERT_TRUE(Chartboost::isStarted());
    Chartboost::cacheRewardedVideo(CBLocationHomeScreen);
    EXPECT_FALSE(Chartboost::hasRewardedVideo(CBLocationHomeScreen));
    settle();
    ASSERT_TRUE(Chartboost::hasRewardedVideo(CBLocationHomeScreen));
    Chartboost::showRewardedVideo(CBLocationHomeScreen);
    auto shown = std::dynamic_pointer_cast<AdPlaceholderViewController>(root->presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "Chartboost rewarded video");
    EXPECT_FALSE(Chartboost::hasRewardedVideo(CBLocationHomeScreen)) << "a shown ad is used up";
    tapScreen();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(video->log,
              (CallLog{"didInitialize(true)", "didCacheRewardedVideo Home Screen",
                       "shouldDisplayRewardedVideo", "willDisplayVideo", "didDisplayRewardedVideo",
                       "didCompleteRewardedVideo(3)", "didDismissRewardedVideo", "didCloseRewardedVideo"}));
    // The signature is a secret and stays out of the record.
    for (const auto& event : simulator().events())
        EXPECT_EQ(event.detail.find("cb-secret"), std::string::npos) << event.call;
}

// Each case ends with no ad on screen, but for a different reason, and the exact log shows how far
// the sequence got before it stopped.
TEST_F(VideoNetworkTest, ChartboostFailuresAndRefusals) {
    struct Case {
        const char* name;
        std::vector<AdOutcome> start;
        std::vector<AdOutcome> video;
        bool allowDisplay;
        CallLog expected;
    };
    AdOutcome failShow = AdOutcome::failShow(8);
    // A failed start scripted with 1 is reported as false, and the later cache and show calls add
    // a single failure 7, not 1. Code 6 for no fill passes through unchanged, and the show after
    // it adds nothing. A failure to show comes after the display question and through the
    // load-failure callback, with the scripted 8. An empty script list lets that step succeed.
    const std::vector<Case> cases = {
        {"failed start",
         {AdOutcome::fail(1)},
         {},
         true,
         {"didInitialize(false)", "didFailToLoadRewardedVideo(7)"}},
        {"no fill", {}, {AdOutcome::fail(6)}, true, {"didInitialize(true)", "didFailToLoadRewardedVideo(6)"}},
        {"display refused",
         {},
         {},
         false,
         {"didInitialize(true)", "didCacheRewardedVideo Home Screen", "shouldDisplayRewardedVideo"}},
        {"fails to show",
         {},
         {failShow},
         true,
         {"didInitialize(true)", "didCacheRewardedVideo Home Screen", "shouldDisplayRewardedVideo",
          "didFailToLoadRewardedVideo(8)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Client, simulator and recorder are all renewed for each case, so neither a started
        // session, a cached ad nor old log entries carry over.
        Chartboost::resetForTesting();
        simulator().resetForTesting();
        video = std::make_shared<VideoNetworkDelegate>();
        video->allowDisplay = c.allowDisplay;
        // Scripted before the start below, because this outcome decides whether the session starts
        // at all.
        simulator().script(AdNetworks::Chartboost, AdKinds::SDK, c.start);
        simulator().script(AdNetworks::Chartboost, AdKinds::RewardedVideo, c.video);
        Chartboost::startWithAppId("cb-app", "sig", video);
        settle();
        Chartboost::cacheRewardedVideo(CBLocationHomeScreen);
        settle();
        // Called in every case without asking whether an ad is cached, so the failed start and the
        // missing fill also cover a show with nothing to present.
        Chartboost::showRewardedVideo(CBLocationHomeScreen);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(video->log, c.expected);
    }
}

TEST_F(VideoNetworkTest, ChartboostMoreAppsShowsFromTheGivenControllerAndClicksThrough) {
    AdOutcome click = AdOutcome::fill();
    click.clickThrough = true;
    simulator().script(AdNetworks::Chartboost, AdKinds::MoreApps, {click});
    Chartboost::startWithAppId("cb-app", "sig", video);
    settle();
    Chartboost::cacheMoreApps(CBLocationHomeScreen);
    settle();
    // Takes the presenting controller as an argument, whereas showRewardedVideo is given only a
    // location.
    Chartboost::showMoreApps(root, CBLocationHomeScreen);
    ASSERT_NE(root->presentedViewController(), nullptr);
    tapScreen();
    EXPECT_EQ(video->log, (CallLog{"didInitialize(true)", "didCacheMoreApps", "didDisplayMoreApps",
                                   "didClickMoreApps", "didCloseMoreApps"}));
    // The test does not make this call itself; the one recorded entry results from the
    // click-through on the tap.
    EXPECT_EQ(simulator().count(AdNetworks::Chartboost, AdKinds::MoreApps, "didCompleteAppStoreSheetFlow"),
              1);
}

TEST_F(VideoNetworkTest, UnityKeepsPlacementsReadyAndReportsHowEachShowFinished) {
    // Successive loads of the placement use these in order: the fill finishes with state 2, the
    // early close with 1, and the failed show gives error 8 and state 0. The scripted 3 does not
    // reach the delegate.
    simulator().script(AdNetworks::UnityAds, AdKinds::RewardedVideo,
                       {AdOutcome::fill(), AdOutcome::closedEarly(), AdOutcome::failShow(3)});
    UnityAds::initialize("unity-game", video);
    UnityAds::setDebugMode(false);
    EXPECT_FALSE(UnityAds::isReady("rewardedVideo"));
    settle();
    // Two delays are needed: one for the initialisation and one for the placements to load.
    settle();
    EXPECT_TRUE(UnityAds::isReady("video"));
    ASSERT_TRUE(UnityAds::isReady("rewardedVideo"));
    // Drops the "ready" lines, which come from more than one placement and would interleave with
    // the shows. A match at position 0 means the line begins with the word. The log is captured by
    // reference, so the result reflects the moment of the call.
    const auto finishes = [&] {
        CallLog out;
        for (const auto& line : video->log)
            if (line.rfind("finish", 0) == 0 || line.rfind("error", 0) == 0 || line.rfind("start", 0) == 0)
                out.push_back(line);
        return out;
    };

    UnityAds::show(root, "rewardedVideo");
    ASSERT_NE(root->presentedViewController(), nullptr);
    tapScreen();
    EXPECT_FALSE(UnityAds::isReady("rewardedVideo")) << "the next ad is loading";
    settle();
    ASSERT_TRUE(UnityAds::isReady("rewardedVideo"));
    UnityAds::show(root, "rewardedVideo");
    tapScreen();
    settle();
    UnityAds::show(root, "rewardedVideo");
    // The third show presents nothing and logs no "start", but it still reports a finish after its
    // error, so a caller waiting for the finish is released.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(finishes(), (CallLog{"start rewardedVideo", "finish rewardedVideo 2", "start rewardedVideo",
                                   "finish rewardedVideo 1", "error(8)", "finish rewardedVideo 0"}));

    video->log.clear();
    // The log is emptied first, so any entry found afterwards could only come from the show made
    // after the reset.
    UnityAds::resetForTesting();
    UnityAds::show(root, "video");
    EXPECT_EQ(video->log, CallLog{}) << "no delegate after a reset";
}

TEST_F(VideoNetworkTest, UnityFailedInitialisationLeavesNothingReady) {
    // The scripted code 0 is not what the delegate hears: a failed initialisation is reported as
    // error 1, and no "ready" line follows it.
    simulator().script(AdNetworks::UnityAds, AdKinds::SDK, {AdOutcome::fail(0)});
    UnityAds::initialize("unity-game", video);
    settle();
    EXPECT_FALSE(UnityAds::isInitialized());
    EXPECT_FALSE(UnityAds::isReady("video"));
    EXPECT_EQ(video->log, CallLog{"error(1)"});
}

TEST_F(VideoNetworkTest, VunglePlaysWithOptionsAndReportsTheClose) {
    AdOutcome early = AdOutcome::closedEarly();
    AdOutcome tapped = AdOutcome::fill();
    tapped.clickThrough = true;
    // The first ad is closed early and the second is clicked through, so the two plays below take
    // different closing paths.
    simulator().script(AdNetworks::Vungle, AdKinds::Video, {early, tapped});
    auto& sdk = VungleSDK::sharedSDK();
    AdError error;
    // Playing before the start returns false and fills in the error, which is how the caller
    // learns the reason.
    EXPECT_FALSE(sdk.playAd(root, {}, &error));
    EXPECT_EQ(error.code, VungleSDK::kErrorNotStarted);

    sdk.startWithAppId("vungle-app");
    // Set before the delay passes, so that the first "playable(true)" is heard.
    sdk.setDelegate(video);
    settle();
    ASSERT_TRUE(sdk.isAdPlayable());
    const ValueDictionary incentivized{{"incentivized", true},
                                       {"incentivizedTitle", "Careful!"},
                                       {"incentivizedBody", "Body"},
                                       {"incentivizedClose", "Close"},
                                       {"incentivizedContinue", "Keep Watching"}};
    ASSERT_TRUE(sdk.playAd(root, incentivized, &error));
    // The two seconds between the show and the tap become the reported play time of 2.
    RunLoop::main().runFor(2);
    tapScreen();
    EXPECT_EQ(video->lastViewInfo["completedView"], Value(false));
    EXPECT_DOUBLE_EQ(video->lastViewInfo["playTime"].asDouble(), 2);
    EXPECT_EQ(simulator().count(AdNetworks::Vungle, AdKinds::Video, "closeEarlyDialog"), 1);

    EXPECT_FALSE(sdk.playAd(root, {{"incentivized", false}}, &error)) << "the next ad is still loading";
    EXPECT_EQ(error.code, VungleSDK::kErrorNoAdAvailable);
    settle();
    ASSERT_TRUE(sdk.playAd(root, {{"incentivized", false}}, &error));
    tapScreen();
    // Each play turns playable off after "willShowAd", and a finished reload turns it on again.
    // The click-through gives sheet=true and then the product sheet's own close. No
    // "playable(true)" ends the list because the loop is not run after the last tap.
    EXPECT_EQ(video->log, (CallLog{"playable(true)", "willShowAd", "playable(false)",
                                   "willCloseAd(sheet=false)", "playable(true)", "willShowAd",
                                   "playable(false)", "willCloseAd(sheet=true)", "willCloseProductSheet"}));
    EXPECT_EQ(simulator().count(AdNetworks::Vungle, AdKinds::Video, "closeEarlyDialog"), 1)
        << "only an incentivized ad closed early asks first";
}

#include "platform/sdk/FBSDKAppEvents.h"
#include "platform/sdk/FBSDKApplicationDelegate.h"
#include "platform/sdk/GDTTrack.h"

TEST_F(VideoNetworkTest, ActivationReportsAndFacebookURLsAreRecordedOnly) {
    // These three clients are not covered by the fixture's resets, so the test clears them itself
    // before counting.
    GDTTrack::resetForTesting();
    FBSDKAppEvents::resetForTesting();
    FBSDKApplicationDelegate::sharedInstance().resetForTesting();
    GDTTrack::activateApp();
    FBSDKAppEvents::activateApp();
    FBSDKAppEvents::activateApp();
    // Activations are counted per call and not merged: one call gives 1 and two calls give 2, and
    // the simulator's record agrees.
    EXPECT_EQ(GDTTrack::activationCount(), 1);
    EXPECT_EQ(FBSDKAppEvents::activationCount(), 2);
    EXPECT_EQ(simulator().count(AdNetworks::GDT, "conversion", "activateApp"), 1);
    EXPECT_EQ(simulator().count("Facebook", "appEvents", "activateApp"), 2);

    auto& facebook = FBSDKApplicationDelegate::sharedInstance();
    auto& app = UIApplication::sharedApplication();
    // This overload takes launch options, here an empty dictionary, and marks the client as
    // launched; the overload below takes a URL.
    EXPECT_TRUE(facebook.application(app, Value(ValueDictionary{})));
    EXPECT_TRUE(facebook.launched());
    const Value appID = Bundle::mainBundle().objectForInfoDictionaryKey("FacebookAppID");
    // An empty ID would reduce the expected scheme to plain "fb", which the last check below
    // expects to be refused, so the test stops here in that case.
    ASSERT_TRUE(appID.isString() && !appID.string().empty()) << "the bundle's Info.plist names the app";
    EXPECT_TRUE(facebook.application(app, "fb" + appID.string() + "://authorize#token", "com.facebook", {}));
    EXPECT_FALSE(facebook.application(app, "wechat://share", "", {}));
    EXPECT_FALSE(facebook.application(app, "fb://", "", {}));
}
