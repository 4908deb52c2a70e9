/*
 * Checks how a machine identifier such as "iPhone7,1" becomes a device name, a kind and a
 * generation, and how the yes/no questions follow from these. A case sets a machine in the shared
 * DeviceProfile, drops what UIDeviceHardware has already read, and then asks. That order matters
 * because the hardware class keeps the first identifier it reads. The profile, the hardware class
 * and the application object are process-wide, so the fixture resets them after each test. Other
 * cases cover the forced 6s switch, the log lines written at load, and the orientation questions,
 * which follow the status bar instead of the profile.
 */
#include "foundation/UIDeviceHardware.h"

#include "platform/core/DeviceProfile.h"
#include "platform/ui/UIApplication.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Shared set-up for tests that alter process-wide state. Without the resets in TearDown, a forced
// switch, a machine name or a status bar orientation would leak into the next test.
class UIDeviceHardwareTest : public ::testing::Test {
protected:
    void TearDown() override {
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    // Copies the current profile and changes two fields, so the rest stays as it was. The reset
    // has to follow, or a machine read earlier would still answer; it also clears a forced 6s
    // switch.
    static void useMachine(const std::string& machine, const std::string& model = "iPhone") {
        DeviceProfile profile = DeviceProfile::current();
        profile.machine = machine;
        profile.model = model;
        DeviceProfile::setCurrent(profile);
        UIDeviceHardware::resetForTesting();
    }
};

// Fields start out false, so a table row names just the answers it expects to be true and thereby
// demands false for the rest.
struct Answers {
    bool phone = false, pod = false, pad = false, pc = false, phone4 = false, phone5 = false, phone6 = false,
         phone6S = false, phone7 = false;
};

Answers answers() {
    // The values are matched to the fields by position. All are bool, so a swapped pair would
    // still compile and would check the wrong question.
    return {UIDeviceHardware::isPhone(),  UIDeviceHardware::isPod(),     UIDeviceHardware::isPad(),
            UIDeviceHardware::isPC(),     UIDeviceHardware::isPhone4(),  UIDeviceHardware::isPhone5(),
            UIDeviceHardware::isPhone6(), UIDeviceHardware::isPhone6S(), UIDeviceHardware::isPhone7()};
}

void expectAnswers(const Answers& actual, const Answers& expected, const std::string& what) {
    // EXPECT rather than ASSERT, so one wrong device reports every differing answer in a single
    // run.
    EXPECT_EQ(actual.phone, expected.phone) << what << " isPhone";
    EXPECT_EQ(actual.pod, expected.pod) << what << " isPod";
    EXPECT_EQ(actual.pad, expected.pad) << what << " isPad";
    EXPECT_EQ(actual.pc, expected.pc) << what << " isPC";
    EXPECT_EQ(actual.phone4, expected.phone4) << what << " isPhone4";
    EXPECT_EQ(actual.phone5, expected.phone5) << what << " isPhone5";
    EXPECT_EQ(actual.phone6, expected.phone6) << what << " isPhone6";
    EXPECT_EQ(actual.phone6S, expected.phone6S) << what << " isPhone6S";
    EXPECT_EQ(actual.phone7, expected.phone7) << what << " isPhone7";
}

} // namespace

// The generation does not follow the number in the identifier: "iPhone8,4" counts with the iPhone
// 5 group, while "iPhone8,1" is a 6s. Pods and pads, even the oldest, are given the iPhone 7
// generation.
TEST_F(UIDeviceHardwareTest, ModelTableGivesNameKindAndGeneration) {
    struct Case {
        const char* machine;
        const char* name;
        DeviceHardwareKind kind;
        DeviceHardwareGeneration generation;
    } cases[] = {
        {"iPhone1,1", "iPhone 1G", DeviceHardwareKindPhone, DeviceHardwareGenerationFirst},
        {"iPhone2,1", "iPhone 3GS", DeviceHardwareKindPhone, DeviceHardwareGenerationFirst},
        {"iPhone3,3", "iPhone 4 (CDMA)", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone4},
        {"iPhone4,1", "iPhone 4S", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone4},
        {"iPhone5,4", "iPhone 5c", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone5},
        {"iPhone6,2", "iPhone 5s", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone5},
        {"iPhone8,4", "iPhone SE", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone5},
        {"iPhone7,1", "iPhone 6 Plus", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone6},
        {"iPhone7,2", "iPhone 6", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone6},
        {"iPhone8,1", "iPhone 6s", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone6S},
        {"iPhone8,2", "iPhone 6s Plus", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone6S},
        {"iPhone9,3", "iPhone 7", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone7},
        {"iPhone9,4", "iPhone 7 Plus", DeviceHardwareKindPhone, DeviceHardwareGenerationPhone7},
        {"iPod1,1", "iPod Touch 1G", DeviceHardwareKindPod, DeviceHardwareGenerationPhone7},
        {"iPod7,1", "iPod Touch 6G", DeviceHardwareKindPod, DeviceHardwareGenerationPhone7},
        {"iPad1,1", "iPad", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
        {"iPad2,4", "iPad 2 (WiFi)", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
        {"iPad3,2", "iPad 3 (CDMA)", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
        {"iPad3,3", "iPad 3 (GSM)", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
        {"iPad4,9", "iPad Mini 3 (Cellular)", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
        {"iPad6,8", "iPad Pro 12.9-inch (Cellular)", DeviceHardwareKindPad, DeviceHardwareGenerationPhone7},
    };
    for (const auto& c : cases) {
        useMachine(c.machine);
        LogCapture capture(true);
        EXPECT_EQ(UIDeviceHardware::platform(), c.machine);
        EXPECT_EQ(UIDeviceHardware::platformString(), c.name) << c.machine;
        EXPECT_EQ(UIDeviceHardware::kind(), c.kind) << c.machine;
        EXPECT_EQ(UIDeviceHardware::generation(), c.generation) << c.machine;
        // An identifier missing from the table is logged as an error, so a count of zero shows
        // that the row was really found.
        EXPECT_EQ(capture.count({}, LogFlagError), 0) << c.machine;
    }
}

// The generation questions hold for phones alone: "iPod7,1" has the iPhone 7 generation, yet
// isPhone7 is false for it. "iPhone1,2" is of the first generation, which has no question of its
// own, so isPhone is its one true answer.
TEST_F(UIDeviceHardwareTest, KindAndGenerationQuestions) {
    struct Case {
        const char* machine;
        Answers expected;
    } cases[] = {
        {"iPhone4,1", {.phone = true, .phone4 = true}},
        {"iPhone5,1", {.phone = true, .phone5 = true}},
        {"iPhone7,1", {.phone = true, .phone6 = true}},
        {"iPhone8,1", {.phone = true, .phone6S = true}},
        {"iPhone9,1", {.phone = true, .phone7 = true}},
        {"iPhone1,2", {.phone = true}},
        {"iPod7,1", {.pod = true}},
        {"iPad5,3", {.pad = true}},
        {"x86_64", {.pc = true}},
        {"i386", {.pc = true}},
        {"iPhone10,1", {.phone = true, .phone6S = true}},
    };
    for (const auto& c : cases) {
        useMachine(c.machine);
        LogCapture capture(true);
        expectAnswers(answers(), c.expected, c.machine);
    }
}

// An identifier outside the table serves as its own display name, and kind and generation fall
// back to a 6s phone.
TEST_F(UIDeviceHardwareTest, UnknownIdentifierIsA6sClassPhoneAndLoggedOnce) {
    useMachine("iPhone10,1");
    LogCapture capture(true);
    EXPECT_EQ(UIDeviceHardware::platformString(), "iPhone10,1");
    EXPECT_TRUE(UIDeviceHardware::isPhone());
    EXPECT_TRUE(UIDeviceHardware::isPhone6S());
    EXPECT_FALSE(UIDeviceHardware::isPad());
    EXPECT_EQ(UIDeviceHardware::platformString(), "iPhone10,1");
    // Five questions were asked above, but comparing the whole list demands exactly one error
    // line.
    EXPECT_EQ(capture.messages(LogFlagError),
              std::vector<std::string>{"Unknown platform string: iPhone10,1"});
}

// For a simulator the name comes from the profile's model field, not from the machine "x86_64".
TEST_F(UIDeviceHardwareTest, SimulatorTakesTheSystemModelName) {
    useMachine("x86_64", "iPhone Simulator");
    EXPECT_EQ(UIDeviceHardware::platformString(), "iPhone Simulator");
    EXPECT_EQ(UIDeviceHardware::kind(), DeviceHardwareKindPC);
}

TEST_F(UIDeviceHardwareTest, ModelIsFixedOnceRead) {
    useMachine("iPad2,1");
    EXPECT_TRUE(UIDeviceHardware::isPad());
    // Sets the profile directly, without useMachine, whose reset would drop the identifier already
    // read.
    DeviceProfile profile = DeviceProfile::current();
    profile.machine = "iPhone4,1";
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(UIDeviceHardware::platform(), "iPad2,1");
    EXPECT_TRUE(UIDeviceHardware::isPad());
}

// The switch changes the kind and generation answers at once: a forced pad stops being a pad and
// becomes a 6s phone.
TEST_F(UIDeviceHardwareTest, Forced6sSwitchOverridesThePad) {
    useMachine("iPad2,1");
    UIDeviceHardware::setIsPhone6S();
    expectAnswers(answers(), {.phone = true, .phone6S = true}, "forced pad");
    // The name is untouched by the switch and still describes the real machine.
    EXPECT_EQ(UIDeviceHardware::platformString(), "iPad 2 (WiFi)");

    useMachine("iPhone4,1"); // the reset turns the switch off again
    UIDeviceHardware::setIsPhone6S();
    expectAnswers(answers(), {.phone = true, .phone6S = true}, "forced iPhone 4");
}

TEST_F(UIDeviceHardwareTest, LoadWritesThreeSystemLogLines) {
    useMachine("iPhone7,1");
    LogCapture capture(true);
    UIDeviceHardware::load();
    auto entries = capture.entries();
    // ASSERT, because the lines below index entries 0 to 2 and would read past the end of a
    // shorter list.
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.flag, 0) << "plain system-log lines, no formatter";
    EXPECT_EQ(entries[0].text, "-----------------------------------------");
    EXPECT_EQ(entries[1].text, "platform=iPhone7,1  platformString=iPhone 6 Plus");
    EXPECT_EQ(entries[2].text, "-----------------------------------------");
}

// Unknown is neither portrait nor landscape, so one answer cannot be had by negating the other.
TEST_F(UIDeviceHardwareTest, OrientationFollowsTheStatusBar) {
    auto& app = UIApplication::sharedApplication();
    struct Case {
        UIInterfaceOrientation orientation;
        bool portrait, landscape;
    } cases[] = {
        {UIInterfaceOrientation::Portrait, true, false},
        {UIInterfaceOrientation::PortraitUpsideDown, true, false},
        {UIInterfaceOrientation::LandscapeLeft, false, true},
        {UIInterfaceOrientation::LandscapeRight, false, true},
        {UIInterfaceOrientation::Unknown, false, false},
    };
    // Asked before the loop sets an orientation, so it sees the application's starting value.
    EXPECT_TRUE(UIDeviceHardware::isPortrait()) << "portrait by default";
    for (const auto& c : cases) {
        app.setStatusBarOrientation(c.orientation);
        EXPECT_EQ(UIDeviceHardware::isPortrait(), c.portrait) << int(c.orientation);
        EXPECT_EQ(UIDeviceHardware::isLandscape(), c.landscape) << int(c.orientation);
    }
}
