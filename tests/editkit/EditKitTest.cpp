// `editkit` as the program runs it: its own delegate launched headless, the list of screens, and every screen
// of the table opened directly, each showing without an error.

#include <gtest/gtest.h>

#include <set>

#include "AppBackKey.h"
#include "EditKitListViewController.h"
#include "EditKitScreens.h"
#include "EditKitTestSupport.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"

namespace {

class EditKitTest : public editkittest::EditKitHostTest {
protected:
    // Errors of the kit: the app shell's offline launch (no ad configuration, no network) logs its own.
    std::vector<std::string> kitErrors() const {
        static const std::set<std::string> offlineLaunch = {
            "ADConfigClient", "ADConfigInfo", "Lauvio", "RecommendedAD", "TavikAD+Banner",
            "TavikAppDelegate+Checking", "TavikNetClient"};
        std::vector<std::string> errors;
        for (const auto& entry : log.entries()) {
            if (entry.flag == LogFlagError && !offlineLaunch.count(entry.file)) errors.push_back(entry.text);
        }
        return errors;
    }

    LogCapture log;
};

TEST_F(EditKitTest, WithoutAScreenTheListShowsEveryScreenOfTheKit) {
    if (!launch({})) GTEST_SKIP() << "no OpenGL ES";
    auto list = std::dynamic_pointer_cast<EditKitListViewController>(shownScreen());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), long(editKitScreens().size()));
    hostdriving::snapshot(*driver, "editkit-list");
    EXPECT_EQ(kitErrors(), std::vector<std::string>{});

    // A tap on the first row opens that screen; the back key comes back to the list.
    const CGRect row = list->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    driver->tap(list->tableView()->convertPointToWindow(CGPointMake(CGRectGetMidX(row), CGRectGetMidY(row))));
    driver->step(1);
    EXPECT_NE(shownScreen(), list);
    EXPECT_TRUE(AppBackKey::press());
    driver->step(1);
    EXPECT_EQ(shownScreen(), list);
}

TEST_F(EditKitTest, AnUnknownScreenIsLoggedAndTheListShown) {
    if (!launch("no-such-screen")) GTEST_SKIP() << "no OpenGL ES";
    EXPECT_TRUE(std::dynamic_pointer_cast<EditKitListViewController>(shownScreen()));
    EXPECT_TRUE(log.contains("no screen is named \"no-such-screen\"", LogFlagError));
}

TEST_F(EditKitTest, TheWindowTitleIsTheProgramsWhenTheBundleNamesNone) {
    EXPECT_FALSE(Host::windowTitle(EditKitAppDelegate::hostApp()).empty());
}

class EditKitScreenTest : public EditKitTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EditKitScreenTest, OpensDirectlyOverTheSamplePhotoWithoutAnError) {
    if (!launch(GetParam())) GTEST_SKIP() << "no OpenGL ES";
    auto screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(std::dynamic_pointer_cast<EditKitListViewController>(screen));
    hostdriving::snapshot(*driver, "editkit-" + GetParam());
    EXPECT_EQ(kitErrors(), std::vector<std::string>{});
}

std::vector<std::string> screenNames() {
    std::vector<std::string> names;
    for (const auto& screen : editKitScreens())
        names.push_back(screen.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EditKitScreenTest, ::testing::ValuesIn(screenNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (auto& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
// Until the kit's first screen is in the table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EditKitScreenTest);

} // namespace
