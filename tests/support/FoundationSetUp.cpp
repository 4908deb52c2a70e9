#include "foundation/TavikLog.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKeyboard.h"

#include <gtest/gtest.h>

namespace {

// What a test leaves in the platform's process-wide state goes with it, so that the next test in the same
// process starts as a process of its own would: on the default device, whose hardware is read afresh, with
// the drawing scale 1 until a main screen is asked for, no image named under another screen's scale, font
// names taken as they are until an app maps them, and no keyboard up.
class PlatformStatePerTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        UIGraphicsSetDefaultScale(1);
        UIImage::clearNamedImageCache();
        UIFont::setNameResolver({});
        UIFont::resetForTesting();
        UIKeyboard::resetForTesting();
    }
};

} // namespace

// The logging class's load hook, as before the app's entry point.
void tavikTestSetUp() {
    TavikLog::load();
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformStatePerTest);
}
