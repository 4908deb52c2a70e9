/*
 * Checks which App Store page a rate or download request opens, and what the alert for an app not
 * yet in the store says. The fixture replaces the hooks through which the tested functions reach
 * the app with lambdas that record the requested page, so each case can compare the return value,
 * the recorded pages and the log line. Hooks, user defaults and alerts are process-wide state, so
 * they are reset both before and after each test.
 */
#include "ads/SKStoreProductViewController+Tavik.h"

#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "support/LogCapture.h"

namespace {

class StorePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::standardUserDefaults().resetForTesting();
        UIAlertView::resetForTesting();
        auto& hooks = SKStoreProductViewControllerTavik::hooks();
        hooks = {};
        hooks.appStoreIDString = [this] { return ownID; };
        hooks.applicationName = [] { return std::string("Tavik Games"); };
        hooks.openRatingsPageInAppStore = [this] { opened.push_back(0); };
        hooks.openRatingsPageInAppStoreForAppID = [this](std::uint64_t id) {
            opened.push_back(id);
            return true;
        };
    }
    // The hooks outlive the fixture and their lambdas capture `this`, so they must be emptied
    // before the fixture is destroyed.
    void TearDown() override {
        SKStoreProductViewControllerTavik::hooks() = {};
        UIAlertView::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
    }

    // Read by the hook at call time, so a case can change it without installing the hook again.
    std::string ownID = "123";
    std::vector<std::uint64_t> opened; // 0 stands for this app's page
};

} // namespace

TEST_F(StorePageTest, RateOrDownloadByTypeWithAValidId) {
    using SKStoreProductViewControllerTavik::presentWithRoot;
    struct Case {
        const char* name;
        long long type;
        std::optional<std::string> appID;
        std::string own;
        bool result;
        std::optional<std::uint64_t> opens;
        const char* line;
    };
    // A given id is checked instead of the app's own: rating with "456" passes although the own id
    // is "0", yet still opens this app's page. "12ab" fails because leading digits are not enough.
    const Case cases[] = {
        {"rate this app", 0, std::nullopt, "123", true, 0, "[AppStore][Rate] Goto app store page."},
        {"rate, id unknown", 0, std::nullopt, "0", false, std::nullopt, "[AppStore][Rate] AppID invalid."},
        {"rate checks the given id only", 0, std::string("456"), "0", true, 0,
         "[AppStore][Rate] Goto app store page."},
        {"download another app", 1, std::string("456"), "123", true, 456,
         "[AppStore][Download] Goto app store page."},
        {"download, bad id", 2, std::string("abc"), "123", false, std::nullopt,
         "[AppStore][Download] AppID invalid."},
        {"download, id with letters", 1, std::string("12ab"), "123", false, std::nullopt,
         "[AppStore][Download] AppID invalid."},
        {"download this app", 3, std::nullopt, "123", true, 123, "[AppStore][Download] Goto app store page."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        ownID = c.own;
        // Made afresh for each case, since several cases expect the same line and an earlier one
        // must not satisfy a later check.
        LogCapture log(true);
        EXPECT_EQ(presentWithRoot(nullptr, c.type, nullptr, c.appID), c.result);
        EXPECT_TRUE(log.hasMessage(c.line));
        // Tests presence, not value: the rating cases hold 0 and must still compare the recorded
        // page.
        if (c.opens) {
            EXPECT_EQ(opened, std::vector<std::uint64_t>{*c.opens});
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    ownID = "0";
    EXPECT_FALSE(presentWithRoot(nullptr, 0));
}

TEST_F(StorePageTest, NotYetInTheStoreAlert) {
    struct Case {
        const char* language;
        std::optional<std::string> message;
        const char* title;
        const char* text;
        const char* button;
    };
    // A given message replaces only the text; title and button still follow the language.
    const Case cases[] = {
        {"en", std::nullopt, "Error", "Tavik Games is not yet on the App Store.", "OK"},
        {"zh-Hans", std::nullopt, "出错啦", "Tavik Games还没有上线", "知道了"},
        {"en", std::string("Try later"), "Error", "Try later", "OK"},
    };
    for (const auto& c : cases) {
        UserDefaults::standardUserDefaults().setObject("AppleLanguages", ValueArray{c.language});
        SKStoreProductViewControllerTavik::generateError(c.message, nullptr);
        auto alert = UIAlertView::shownForTesting().back();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.text);
        // Stops here on a wrong count, before button 0 is read.
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), c.button);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_TRUE(alert->isVisible());
        alert->tapButtonAtIndex(0);
    }
}
