/*
 * Checks the CommonUtility helpers for version comparison, host lookup, page counts, App Store
 * links and gesture states. Most tests walk a table of inputs and expected answers, and where a
 * helper also logs, a LogCapture created before the call checks the text and level of the message.
 * The device profile and the shared application are process-wide, so the fixture resets both after
 * each test.
 */
#include "foundation/CommonUtility.h"

#include "platform/core/DeviceProfile.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "support/LogCapture.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct CommonUtilityTest : ::testing::Test {
    void TearDown() override {
        DeviceProfile::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }
};

} // namespace

TEST_F(CommonUtilityTest, VersionTestReadsTheLeadingNumberInSinglePrecision) {
    // Reading stops where the leading number ends: "10.3.1" counts as 10.3, and "beta" holds no
    // number and counts as 0, which still meets 0.0. Leading blanks are skipped.
    struct Case {
        const char* systemVersion;
        double asked;
        bool answer;
    } cases[] = {
        {"10.3.1", 10.0, true}, {"10.0", 10.0, true}, {"9.3.5", 10.0, false}, {"9.0", 9.0, true},
        {"8.4", 9.0, false},    {"11", 10.0, true},   {"9.3", 9.3, true}, // 9.3f reads slightly above 9.3
        {"", 1.0, false},       {"beta", 0.0, true},  {" 10.2", 10.0, true},
    };
    for (const auto& c : cases) {
        // Changes a copy of the current profile so that just the version differs. It has to be
        // installed before the call, which gets no version passed in.
        DeviceProfile profile = DeviceProfile::current();
        profile.systemVersion = c.systemVersion;
        DeviceProfile::setCurrent(profile);
        EXPECT_EQ(CommonUtility::versionEqualOrAbove(c.asked), c.answer)
            << c.systemVersion << " >= " << c.asked;
    }
}

TEST_F(CommonUtilityTest, HostLookupAnswersOneIPv4Address) {
    LogCapture capture(true);
    EXPECT_EQ(CommonUtility::getIPFromHost("localhost"), std::optional<std::string>("127.0.0.1"));
    EXPECT_TRUE(capture.hasMessage("DNSResolved: name=localhost, ip=127.0.0.1", LogFlagInfo));

    // An address already in dotted form comes back unchanged, so callers may pass either a name or
    // an address.
    EXPECT_EQ(CommonUtility::getIPFromHost("10.1.2.3"), std::optional<std::string>("10.1.2.3"));
}

TEST_F(CommonUtilityTest, HostLookupFailuresAreLoggedAndNil) {
    LogCapture capture(true);
    // An absent host has its own message, distinct from that of a name that does not resolve.
    EXPECT_EQ(CommonUtility::getIPFromHost(std::nullopt), std::nullopt);
    EXPECT_TRUE(capture.hasMessage("Nil host...", LogFlagError));

    // The .invalid domain is reserved for names that must not resolve, so this case does not
    // depend on a real host being down.
    for (const char* host : {"no-such-host.invalid", ""}) {
        capture.clear();
        EXPECT_EQ(CommonUtility::getIPFromHost(host), std::nullopt) << host;
        EXPECT_TRUE(
            capture.hasMessage(std::string("gethostbyname return nil hostent for ") + host, LogFlagError))
            << host;
    }
}

TEST_F(CommonUtilityTest, PageCount) {
    // The answers match truncating division plus one page when the remainder is positive. 10 / 3
    // is 3 remainder 1, so 4; -7 / 3 is -2 remainder -1, so it stays -2; 7 / -3 is -2 remainder 1,
    // so -1.
    struct Case {
        long total, perPage, pages;
    } cases[] = {
        {10, 3, 4}, {9, 3, 3}, {1, 3, 1}, {3, 1, 3}, {7, 10, 1}, {-7, 3, -2}, {7, -3, -1},
    };
    for (const auto& c : cases) {
        LogCapture capture(true);
        EXPECT_EQ(CommonUtility::pageNum(c.total, c.perPage), c.pages) << c.total << "/" << c.perPage;
        EXPECT_TRUE(capture.hasMessage("totalNum=" + std::to_string(c.total) + ", onePageNum=" +
                                           std::to_string(c.perPage) + ", pageNum=" + std::to_string(c.pages),
                                       LogFlagInfo));
    }
}

TEST_F(CommonUtilityTest, PageCountOfNothingIsZeroAndAnError) {
    // LONG_MIN / -1 belongs with the zeros because its result is one more than a long can hold, so
    // the division must not be carried out.
    struct Case {
        long total, perPage;
    } cases[] = {{0, 3}, {10, 0}, {0, 0}, {LONG_MIN, -1}};
    for (const auto& c : cases) {
        LogCapture capture(true);
        EXPECT_EQ(CommonUtility::pageNum(c.total, c.perPage), 0);
        EXPECT_TRUE(capture.hasMessage("totalNum=" + std::to_string(c.total) +
                                           ", onePageNum=" + std::to_string(c.perPage),
                                       LogFlagError));
    }
}

TEST_F(CommonUtilityTest, AppStoreShortLink) {
    // Letters are lowered, "&" becomes "and", and blanks, hyphens and commas vanish. Other
    // characters are percent-encoded byte by byte in UTF-8, so the one letter é becomes %C3%A9.
    struct Case {
        const char* name;
        const char* url;
    } cases[] = {
        {"Tom & Jerry - Fun, Free", "http://appstore.com/tomandjerryfunfree"},
        {"GameSet", "http://appstore.com/gameset"},
        {"A&B", "http://appstore.com/aandb"},
        {"", "http://appstore.com/"},
        {"What? 100%", "http://appstore.com/what%3F100%25"}, // still one usable address
        {"Caf\u00E9", "http://appstore.com/caf%C3%A9"},
    };
    for (const auto& c : cases) {
        LogCapture capture(true);
        EXPECT_EQ(CommonUtility::convertToAppStoreURL(c.name), c.url);
        EXPECT_TRUE(capture.hasMessage(
            std::string("OriginalString=<") + c.name + "> FinalString=<" + c.url + ">", LogFlagInfo));
    }
}

TEST_F(CommonUtilityTest, JumpOpensTheShortLink) {
    CommonUtility::jumpToAppStoreWithName("Tom & Jerry");
    // Comparing the whole list also proves that the link is opened exactly once.
    EXPECT_EQ(UIApplication::sharedApplication().openedURLsForTesting(),
              std::vector<std::string>{"http://appstore.com/tomandjerry"});
}

TEST_F(CommonUtilityTest, GestureStateNames) {
    // The order must follow the numeric values of the states, since the loop uses the index as the
    // state.
    const char* names[] = {"UIGestureRecognizerStatePossible",  "UIGestureRecognizerStateBegan",
                           "UIGestureRecognizerStateChanged",   "UIGestureRecognizerStateEnded",
                           "UIGestureRecognizerStateCancelled", "UIGestureRecognizerStateFailed"};
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(CommonUtility::gestureStateString(state), std::optional<std::string>(names[state]));
    EXPECT_EQ(CommonUtility::gestureStateString(6), std::nullopt);
    EXPECT_EQ(CommonUtility::gestureStateString(-1), std::nullopt);
}

TEST_F(CommonUtilityTest, GestureBeganAndEndedFollowTheState) {
    // Cancelled and Failed count as ended too, while Possible and Changed are neither began nor
    // ended.
    struct Case {
        UIGestureRecognizerState state;
        bool began, ended;
    } cases[] = {
        {UIGestureRecognizerState::Possible, false, false}, {UIGestureRecognizerState::Began, true, false},
        {UIGestureRecognizerState::Changed, false, false},  {UIGestureRecognizerState::Ended, false, true},
        {UIGestureRecognizerState::Cancelled, false, true}, {UIGestureRecognizerState::Failed, false, true},
    };
    for (const auto& c : cases) {
        auto gesture = std::make_shared<UIGestureRecognizer>();
        gesture->setState(c.state);
        EXPECT_EQ(CommonUtility::gestureBegan(gesture.get()), c.began) << int(c.state);
        EXPECT_EQ(CommonUtility::gestureEnded(gesture.get()), c.ended) << int(c.state);
    }
    // A null gesture is accepted and answers false to both questions.
    EXPECT_FALSE(CommonUtility::gestureBegan(nullptr));
    EXPECT_FALSE(CommonUtility::gestureEnded(nullptr));
}
