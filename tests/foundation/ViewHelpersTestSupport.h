/*
 * Gives each test the same starting point in state that the whole process shares: run loop, main
 * bundle, image cache, user defaults, device profile and interface orientation. SetUp fills a
 * temporary folder, points the main bundle at it and ends by choosing the phone through use(). A
 * test that needs another device calls use() again, which swaps the profile and drops what was
 * worked out for the previous one. TearDown then resets the shared state, so tests can run in one
 * process in any order.
 */
#pragma once
// Shared set-up of the view helper and view factory tests: a copy of the fixture bundle in a temporary
// folder, with real tiny PNGs written over the named files that must decode, the manual clock, and the
// four device set-ups (phone, pad, iPhone 4, landscape phone).

#include "foundation/CommonUtility.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIDeviceHardware.h"
#include "support/RectExpectations.h"

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "support/PixelExpectations.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace viewhelpers {

struct Profile {
    const char* name;
    const char* key;
    bool landscape;
    double screenW, screenH; // as the interface is turned
};

inline constexpr Profile kPhone{"phone", "iphone6plus", false, 414, 736};
inline constexpr Profile kPad{"pad", "ipad", false, 768, 1024};
inline constexpr Profile kPhone4{"iphone4", "iphone4", false, 320, 480};
// Shares its key with kPhone: the device is the same and only the flag tells them apart, so the
// screen sides are kPhone's 414 by 736 exchanged.
inline constexpr Profile kLandscape{"landscape", "iphone6plus", true, 736, 414};
inline constexpr Profile kProfiles[] = {kPhone, kPad, kPhone4, kLandscape};

// A fixture file that must decode: its pixel size and colour (opaque unless said).
struct Art {
    const char* fileName;
    int width, height;
    // Only a has a default, so a row of six values is opaque; select-icon.png gives a seventh,
    // 0.8.
    double r, g, b, a = 1;
};

inline const std::vector<Art>& fixtureArt() {
    static const std::vector<Art> art{
        {"bg-uni_0_0_1_1.png", 8, 8, 0.86, 0.90, 0.96},
        {"panel-uni_0.1_0.1_0.8_0.3.png", 8, 8, 0.95, 0.85, 0.60},
        {"icon-uni_0.15_0.15_0.2_0.1.png", 8, 4, 0.85, 0.25, 0.25},
        {"btn-normal-uni_0.1_0.52_0.35_0.08.png", 8, 4, 0.20, 0.65, 0.30},
        {"btn-highlighted-uni_0.1_0.52_0.35_0.08.png", 8, 4, 0.10, 0.40, 0.15},
        {"btn-selected-uni_0.1_0.52_0.35_0.08.png", 8, 4, 0.20, 0.35, 0.85},
        {"btn-disabled-uni_0.1_0.52_0.35_0.08.png", 8, 4, 0.60, 0.60, 0.60},
        {"btn-other-uni_0.55_0.52_0.35_0.08.png", 8, 4, 0.80, 0.45, 0.10},
        {"list-uni_0.05_0.64_0.9_0.2.png", 4, 4, 0.75, 0.92, 0.75},
        {"slider-alpha-left-track.png", 40, 4, 0.95, 0.55, 0.10},
        {"slider-alpha-right-track.png", 40, 4, 0.70, 0.70, 0.70},
        {"slider-alpha-thumb.png", 6, 6, 0.15, 0.15, 0.15},
        {"select-icon.png", 10, 10, 0.10, 0.60, 0.90, 0.8},
        {"favorite-icon.png", 20, 10, 0.95, 0.80, 0.10},
        {"new-icon.png", 10, 20, 0.90, 0.10, 0.50},
        {"wide-icon.png", 40, 10, 0.30, 0.30, 0.30},
    };
    return art;
}

class ViewHelpersTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a half-finished set-up.
    void SetUp() override {
        namespace fs = std::filesystem;
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        std::error_code ec;
        // Without copy options only the files directly inside the folder are taken, not those in
        // subfolders.
        fs::copy(std::string(TAVIK_FIXTURES_DIR) + "/viewfactory", bundle_, ec);
        ASSERT_FALSE(ec) << ec.message();
        for (const Art& art : fixtureArt()) {
            auto image = solidImage(art.width, art.height, art.r, art.g, art.b, art.a);
            ASSERT_TRUE(FileSystem::writeFileAtomically(bundle_ + "/" + art.fileName,
                                                        UIImagePNGRepresentation(image)));
        }
        Bundle::mainBundle().setBundlePath(bundle_);
        // Images are cached by name, so one loaded from an earlier test's folder would otherwise
        // hide the file just written.
        UIImage::clearNamedImageCache();
        UserDefaults::standardUserDefaults().resetForTesting();
        FolderConstants::resetForTesting();
        use(kPhone);
    }

    void TearDown() override {
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::Portrait);
        RunLoop::main().resetForTesting();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        UIImage::clearNamedImageCache();
        Bundle::mainBundle().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
    }

    // Static because it touches only process-wide state. The profile is set before the hardware
    // and scale values are reset, so that whatever is worked out afterwards is based on the new
    // device.
    static void use(const Profile& profile) {
        DeviceProfile::setCurrent(DeviceProfile::named(profile.key)->withLanguage("en"));
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        UIApplication::sharedApplication().setStatusBarOrientation(
            profile.landscape ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
        UIScreen::mainScreen(); // the default scale of image contexts follows the screen
        UIImage::clearNamedImageCache();
    }

    TempDir temp{"viewfactory"};
    // Must stay declared after temp: members are initialised in declaration order, and this one
    // reads the folder's path.
    const std::string bundle_ = temp.path();
};

} // namespace viewhelpers
