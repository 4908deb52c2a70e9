/*
 * Tests the simulated AdMob rewarded video, which is one shared object rather than an ad per load:
 * its delegate is set, a request is loaded, and the same object is presented and loaded again
 * later. A watched video must report its reward before it closes, and one closed early must give
 * none. Loading during a load and presenting without an ad are refused with a log message and no
 * callback.
 */
#include "SDKTestSupport.h"

#include "platform/sdk/GADRequest.h"
#include "support/LogCapture.h"

class GADRewardBasedVideoAdTest : public SDKTest {
protected:
    GADRewardBasedVideoAd& video() { return GADRewardBasedVideoAd::sharedInstance(); }
    // Waits the default delay only, so a scripted outcome with a longer delay would still be
    // pending on return.
    void load() {
        video().setDelegate(delegate);
        video().loadRequest(GADRequest::request(), "ca-app-pub-1/3");
        RunLoop::main().runFor(AdOutcome::kDefaultDelay);
    }
};

TEST_F(GADRewardBasedVideoAdTest, AWatchedVideoRewardsBeforeItCloses) {
    AdOutcome outcome = AdOutcome::fill();
    outcome.rewardType = "gems";
    outcome.rewardAmount = 5;
    simulator().script("AdMob", "rewardedVideo", {outcome});
    load();
    EXPECT_TRUE(video().isReady());
    video().presentFromRootViewController(root);
    EXPECT_FALSE(video().isReady());
    ASSERT_TRUE(video().isShowing());
    EXPECT_EQ(root->presentedViewController(), video().placeholder());
    // The tap ends the video as watched, since the outcome was a plain fill.
    tapScreen();
    EXPECT_EQ(delegate->log, (CallLog{"rewardedDidReceiveAd", "rewardedDidOpen", "rewardedDidStartPlaying",
                                      "didRewardUser", "rewardedDidClose"}));
    ASSERT_EQ(delegate->rewards.size(), 1u);
    EXPECT_EQ(delegate->rewards[0].type, "gems");
    EXPECT_DOUBLE_EQ(delegate->rewards[0].amount, 5);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // isReady is listed twice because the test asked twice, before and after presenting. isShowing
    // and placeholder were called as well but leave no record.
    EXPECT_EQ(simulator().calls("AdMob", "rewardedVideo", false),
              (CallLog{"setDelegate:", "loadRequest:withAdUnitID:", "isReady",
                       "presentFromRootViewController:", "isReady"}));
}

TEST_F(GADRewardBasedVideoAdTest, ClosedEarlyGivesNoReward) {
    AdOutcome early = AdOutcome::closedEarly();
    // Leaving the app does not count as watching to the end: the log gains rewardedWillLeave but
    // no reward.
    early.clickThrough = true;
    simulator().script("AdMob", "rewardedVideo", {early});
    load();
    video().presentFromRootViewController(root);
    tapScreen();
    EXPECT_EQ(delegate->log, (CallLog{"rewardedDidReceiveAd", "rewardedDidOpen", "rewardedDidStartPlaying",
                                      "rewardedWillLeave", "rewardedDidClose"}));
    EXPECT_TRUE(delegate->rewards.empty());
}

TEST_F(GADRewardBasedVideoAdTest, FailuresAndRefusals) {
    LogCapture logs(true);
    simulator().script("AdMob", "rewardedVideo", {AdOutcome::fail(kGADErrorNoFill, {}, 1)});
    video().setDelegate(delegate);
    video().loadRequest(GADRequest::request(), "ca-app-pub-1/3");
    video().loadRequest(GADRequest::request(), "ca-app-pub-1/3");
    EXPECT_TRUE(logs.contains("is loading already"));
    // Well past the first load's 1 s, so an accepted second load would have answered too.
    RunLoop::main().runFor(5);
    EXPECT_EQ(delegate->log, CallLog{"rewarded:didFail(1)"}) << "the second load was ignored";
    EXPECT_FALSE(video().isReady());

    video().presentFromRootViewController(root);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(logs.contains("presented while not ready"));

    // After a failure a new load may fill.
    load();
    // The script held one outcome and the failure used it, so this load gets the default fill.
    EXPECT_TRUE(video().isReady());
    EXPECT_EQ(delegate->log.back(), "rewardedDidReceiveAd");
}
