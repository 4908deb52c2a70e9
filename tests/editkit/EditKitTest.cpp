// `editkit` as the program runs it: its own delegate launched headless, the list of screens, and every screen
// of the table opened directly on each device class, each showing without an error and fitting the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "AppBackKey.h"
#include "EditKitListViewController.h"
#include "EditKitScreens.h"
#include "EditKitTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/ui/UIImagePickerController.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"
#include "support/ScreenLayoutChecks.h"

namespace {

class EditKitTest : public editkittest::EditKitHostTest {
protected:
    // Errors of the kit: the app shell's offline launch (no ad configuration, no network) logs its own.
    std::vector<std::string> kitErrors() const {
        // The kit has no ad unit ids either: a screen that shows a banner logs the empty id.
        static const std::set<std::string> offlineLaunch = {
            "ADConfigClient", "ADConfigInfo",  "Lauvio", "RecommendedAD", "TavikAppDelegate+Checking",
            "TavikNetClient", "TavikAD+Banner"};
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

// The camera "captures" the newest photo of the picture folder: a fresh sandbox's empty one gets the sample,
// so that starting over from the camera takes a picture; a folder with photos is left as it is.
TEST_F(EditKitTest, TheCameraOfAFreshSandboxHasTheSamplePhotoToTake) {
    struct Case {
        const char* folder;
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {"fresh", {}, {"editkit-sample.jpg"}},
        {"own", {"mine.jpg"}, {"mine.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = root + "/" + c.folder;
        if (!c.before.empty()) {
            ASSERT_TRUE(FileSystem::createDirectories(folder));
        }
        for (const auto& name : c.before)
            std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/editkit-sample.jpg",
                                       folder + "/" + name);
        UIImagePickerController::setLibraryFolder(folder);
        if (!launch("erase")) GTEST_SKIP() << "no OpenGL ES";
        auto camera = std::make_shared<UIImagePickerController>();
        std::vector<std::string> names;
        for (const auto& path : camera->imagePaths())
            names.push_back(std::filesystem::path(path).filename().string());
        EXPECT_EQ(names, c.after);
        EXPECT_TRUE(camera->takePicture());
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !camera->isLoadingPick(); }, 60));
        EXPECT_EQ(kitErrors(), std::vector<std::string>{});
        driver.reset();
    }
    UIImagePickerController::setLibraryFolder("");
}

TEST_F(EditKitTest, AnUnknownScreenIsLoggedAndTheListShown) {
    if (!launch("no-such-screen")) GTEST_SKIP() << "no OpenGL ES";
    EXPECT_TRUE(std::dynamic_pointer_cast<EditKitListViewController>(shownScreen()));
    EXPECT_TRUE(log.contains("no screen is named \"no-such-screen\"", LogFlagError));
}

TEST_F(EditKitTest, TheWindowTitleIsTheProgramsWhenTheBundleNamesNone) {
    EXPECT_FALSE(Host::windowTitle(EditKitAppDelegate::hostApp()).empty());
}

// Each screen on each device class, checked as a user sees it: buttons and labels inside the screen, no two
// buttons over each other, no text cut off.
struct ScreenCase {
    std::string screen;
    const char* device;
    CGSize points;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.screen << " on " << c.device;
}

class EditKitScreenTest : public EditKitTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(EditKitScreenTest, OpensDirectlyOverTheSamplePhotoWithoutAnErrorAndFitsTheScreen) {
    const ScreenCase& c = GetParam();
    if (!launch(c.screen, c.device)) GTEST_SKIP() << "no OpenGL ES";
    auto screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(std::dynamic_pointer_cast<EditKitListViewController>(screen));
    hostdriving::snapshot(*driver, "editkit-" + c.screen + "-" + c.device);
    EXPECT_EQ(kitErrors(), std::vector<std::string>{});

    screenchecks::Shown shown;
    screenchecks::collectViews(screen->view(), false, shown);
    screenchecks::expectFitsScreen(shown, CGRectMake(0, 0, c.points.width, c.points.height));
}

std::vector<ScreenCase> screenCases() {
    static constexpr std::pair<const char*, CGSize> kDevices[] = {
        {"iphone6plus", {414, 736}}, {"ipad", {768, 1024}}, {"iphone4", {320, 480}}};
    std::vector<ScreenCase> cases;
    for (const auto& screen : editKitScreens())
        for (const auto& [device, points] : kDevices)
            cases.push_back({screen.name, device, points});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EditKitScreenTest, ::testing::ValuesIn(screenCases()),
                         [](const auto& info) {
                             std::string name = info.param.screen + "_" + info.param.device;
                             for (auto& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });
// Until the kit's first screen is in the table.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EditKitScreenTest);

} // namespace
