/*
 * Tests a static push wrapper against a simulated service on a hand-driven clock. Until an app id
 * and key are configured, its calls must leave no trace; afterwards they reach the service, whose
 * scripted answers arrive later and end up as log lines. The run loop, simulator, service and
 * wrapper keep process-wide state, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "appshell/XGPushWrapper.h"
#include "platform/core/RunLoop.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/XGPush.h"
#include "support/LogCapture.h"

class XGPushWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        XGPush::resetForTesting();
        XGPushWrapper::resetForTesting();
    }
    void TearDown() override {
        XGPush::resetForTesting();
        XGPushWrapper::resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
    }
    std::vector<std::string> pushCalls() {
        return AdNetworkSimulator::sharedInstance().calls("XGPush", "push");
    }

    // 0x0a needs its leading zero in the text form: these bytes must read 0aff10, not aff10.
    const Data token{0x0a, 0xff, 0x10};
    const Value payload{ValueDictionary{{"aps", ValueDictionary{{"alert", "hi"}}}}};
};

TEST_F(XGPushWrapperTest, DoesNothingUntilConfigured) {
    LogCapture logs(true);
    EXPECT_FALSE(XGPushWrapper::checkConfigState());
    XGPushWrapper::handleLaunching(Value(ValueDictionary{}));
    EXPECT_EQ(XGPushWrapper::registerDevice(token), std::nullopt);
    XGPushWrapper::handleReceiveNotification(payload);
    RunLoop::main().runFor(1);
    EXPECT_TRUE(pushCalls().empty());
    EXPECT_EQ(logs.count("[XGPush]"), 0);
}

TEST_F(XGPushWrapperTest, ConfiguredCallsReachTheServiceAndLogTheirAnswers) {
    LogCapture logs(true);
    // The outcomes are used in call order: launch succeeds, registration fails, the notification
    // succeeds, each after 0.1 s.
    AdNetworkSimulator::sharedInstance().script(
        "XGPush", "push", {AdOutcome::fill(0.1), AdOutcome::fail(1, {}, 0.1), AdOutcome::fill(0.1)});
    // The id is above 2147483647, so it would not survive a signed 32-bit field.
    XGPushWrapper::configAPIWithAppID(2200012345u, "secret-key");
    EXPECT_TRUE(XGPushWrapper::checkConfigState());
    EXPECT_EQ(XGPush::appId(), 2200012345u);
    XGPushWrapper::handleLaunching(Value(ValueDictionary{}));
    // The token text comes back at once, although the answer to this registration will be a
    // failure.
    EXPECT_EQ(XGPushWrapper::registerDevice(token), "0aff10");
    XGPushWrapper::handleReceiveNotification(payload);
    EXPECT_EQ(logs.count("[XGPush]"), 0) << "the answers come later";
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(logs.hasMessage("[XGPush] Handle launch success...", LogFlagInfo));
    EXPECT_TRUE(logs.hasMessage("[XGPush] Register device[0aff10] fail...", LogFlagError));
    EXPECT_TRUE(logs.hasMessage("[XGPush] Handle notification success...", LogFlagInfo));
    for (const auto& event : AdNetworkSimulator::sharedInstance().events())
        EXPECT_EQ(event.detail.find("secret-key"), std::string::npos) << "the key stays out of the record";
    // The short names follow all three requests, so they are recorded later than the calls they
    // belong to, in the same order.
    EXPECT_EQ(pushCalls(), (std::vector<std::string>{
                               "startApp:appKey:", "handleLaunching:successCallback:errorCallback:",
                               "registerDevice:successCallback:errorCallback:",
                               "handleReceiveNotification:successCallback:errorCallback:", "handleLaunching:",
                               "registerDevice:", "handleReceiveNotification:"}));
}
