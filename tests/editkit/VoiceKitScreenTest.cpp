// `editkit --screen voice`: the buttons run the voice changer over the spoken sample and play the result.

#include <gtest/gtest.h>

#include "EditKitTestSupport.h"
#include "VoiceKitScreen.h"
#include "ads/TavikAD.h"
#include "appshell/AppShellTestSupport.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Sandbox.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIButton.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

namespace {

// Launches the voice screen in the test host, taps its buttons by title and reads the log to learn
// what was played.
class VoiceKitScreenTest : public editkittest::EditKitHostTest {
protected:
    // Null both when the base launch fails and when the shown screen is of another type. The tests
    // look at driver first, so a machine without OpenGL ES skips instead of failing on the null
    // screen.
    std::shared_ptr<VoiceKitScreen> launch(const std::string& device = "iphone6plus") {
        if (!EditKitHostTest::launch("voice", device)) return nullptr;
        return std::dynamic_pointer_cast<VoiceKitScreen>(shownScreen());
    }

    // Searches the direct subviews and taps the first button whose title matches exactly. The
    // centre of its bounds is converted to window coordinates before it goes to the driver. A
    // title that is not found fails the test without stopping it.
    void tapButton(VoiceKitScreen& screen, const std::string& title) {
        for (const auto& view : screen.view()->subviews()) {
            auto button = std::dynamic_pointer_cast<UIButton>(view);
            if (!button || button->currentTitle() != title) continue;
            CGRect bounds = button->bounds();
            driver->tap(
                button->convertPointToWindow(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds))));
            driver->step(1);
            return;
        }
        ADD_FAILURE() << "no button \"" << title << "\"";
    }

    // Built with the fixture, before any launch, so a count taken from it covers the whole test.
    LogCapture log{true};
};

} // namespace

TEST_F(VoiceKitScreenTest, EachButtonPlaysItsVoice) {
    auto screen = launch();
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    // The spoken phrase of the bundle (espeak-ng's rate), not the tones made without it.
    EXPECT_EQ(WavInFile(screen->samplePath()).sampleRate(), 22050);

    tapButton(*screen, "Play the sample");
    EXPECT_TRUE(log.contains("editkit: playing the sample", LogFlagInfo));
    tapButton(*screen, "6  Tempo +70 %");
    EXPECT_TRUE(log.contains("editkit: voice change \"6  Tempo +70 %\" wrote " + Sandbox::tmpDirectory() +
                             "/SoundEffect.wav"));
    tapButton(*screen, "Play free pitch and speed");
    EXPECT_TRUE(log.contains("editkit: voice change \"pitch +4.0, speed -20 %\""));
    // One line for each of the three taps: the sample, the tempo row and the free controls.
    EXPECT_EQ(log.count("editkit: playing"), 3);
    EXPECT_FALSE(log.contains("voice change of", LogFlagError));
}

// The smallest screen: every row still fits above the free controls.
TEST_F(VoiceKitScreenTest, PageOnTheSmallestScreen) {
    auto screen = launch("iphone4");
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(screen);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "editkit-voice-iphone4"));
}
