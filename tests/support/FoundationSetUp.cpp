#include "foundation/TavikLog.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKeyboard.h"

#include <gtest/gtest.h>

namespace {

// What a test leaves in the platform's process-wide state goes with it, so that the next test in the same
// process starts as a process of its own would: the drawing scale stays 1 until a main screen is asked for,
// images named under one screen's scale are not drawn under another's, and no keyboard is up.
class PlatformStatePerTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        UIGraphicsSetDefaultScale(1);
        UIImage::clearNamedImageCache();
        UIKeyboard::resetForTesting();
    }
};

} // namespace

// The logging class's load hook, as before the app's entry point.
void tavikTestSetUp() {
    TavikLog::load();
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformStatePerTest);
}
