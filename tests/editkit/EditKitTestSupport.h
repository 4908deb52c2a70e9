#pragma once
// The fixture of the `editkit` tests: the program's own delegate launched headless on one screen (or the
// list), the bundle of the build, and the screen on top of the navigation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditKitAppDelegate.h"
#include "ads/TavikAD.h"
#include "appshell/AppShellTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"

namespace editkittest {

class EditKitHostTest : public appshelltest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    }
    void TearDown() override {
        driver.reset();
        EditKitAppDelegate::setScreen({}, {});
        AppShellTest::TearDown();
    }

    // False (the test skips) where nothing can be drawn with. An empty name opens the list.
    bool launch(const std::string& screen, const std::string& device = "iphone6plus",
                std::vector<std::string> arguments = {}) {
        EditKitAppDelegate::setScreen(screen, std::move(arguments));
        HostTestDriver::Options options;
        options.device = device;
        driver = HostTestDriver::launch(EditKitAppDelegate::hostApp(), options);
        if (!driver) return false;
        driver->step(1);
        return true;
    }
    std::shared_ptr<UIViewController> shownScreen() {
        auto root = TavikAD::sharedInstance();
        return root ? root->topViewController() : nullptr;
    }

    std::unique_ptr<HostTestDriver> driver;
};

} // namespace editkittest
