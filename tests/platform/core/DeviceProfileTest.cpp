/*
 * Checks the table of simulated devices, the process-wide current profile and the values derived
 * from a profile. Profiles are looked up by name and copied with another language, and one of them
 * can be made current until the next reset. SetUp and TearDown both reset it, so no test sees a
 * device chosen by another.
 */
#include "platform/core/DeviceProfile.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class DeviceProfileTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceProfile::resetForTesting(); }
    void TearDown() override { DeviceProfile::resetForTesting(); }
};

TEST_F(DeviceProfileTest, TheDefaultDeviceIsAnIPhone6PlusInEnglish) {
    DeviceProfile p = DeviceProfile::current();
    EXPECT_EQ(p.key, "iphone6plus");
    EXPECT_EQ(p.machine, "iPhone7,1");
    EXPECT_EQ(p.systemName, "iOS");
    EXPECT_EQ(p.preferredLanguages, std::vector<std::string>{"en"});
}

// Names ignore case, and "iPhone" is a second name for the iphone6plus entry. Width and height are
// in points: 414 x 736 at scale 3 makes 1242 x 2208 pixels.
TEST_F(DeviceProfileTest, NamedDevicesInAnyCase) {
    struct Case {
        const char* name;
        const char* key;
        const char* machine;
        const char* model;
        double width, height, scale;
        int gpuLimit; // texture and render-buffer side, pixels
    };
    const Case cases[] = {
        {"iphone6plus", "iphone6plus", "iPhone7,1", "iPhone", 414, 736, 3, 4096},
        {"iPhone", "iphone6plus", "iPhone7,1", "iPhone", 414, 736, 3, 4096},
        {"IPAD", "ipad", "iPad4,1", "iPad", 768, 1024, 2, 4096},
        {"iPhone4", "iphone4", "iPhone4,1", "iPhone", 320, 480, 2, 2048},
    };
    for (const auto& c : cases) {
        auto p = DeviceProfile::named(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->key, c.key);
        EXPECT_EQ(p->machine, c.machine);
        EXPECT_EQ(p->model, c.model);
        EXPECT_EQ(p->pointWidth, c.width);
        EXPECT_EQ(p->pointHeight, c.height);
        EXPECT_EQ(p->scale, c.scale);
        EXPECT_EQ(p->maxTextureSize, c.gpuLimit);
        EXPECT_EQ(p->maxRenderbufferSize, c.gpuLimit);
        EXPECT_FALSE(p->systemVersion.empty());
    }
    // An unknown name gives an empty optional; it does not fall back to the default device.
    EXPECT_FALSE(DeviceProfile::named("pixel"));
    EXPECT_FALSE(DeviceProfile::named(""));
}

TEST_F(DeviceProfileTest, SettingTheCurrentProfileAndResetting) {
    DeviceProfile::setCurrent(DeviceProfile::named("ipad")->withLanguage("zh-Hans"));
    EXPECT_EQ(DeviceProfile::current().key, "ipad");
    EXPECT_EQ(DeviceProfile::current().preferredLanguages, std::vector<std::string>{"zh-Hans"});
    DeviceProfile::resetForTesting();
    EXPECT_EQ(DeviceProfile::current().key, "iphone6plus");
}

TEST_F(DeviceProfileTest, LanguageChangesOnlyTheLanguageListAndFeedsTheDefaults) {
    DeviceProfile en = DeviceProfile::current();
    // withLanguage() returns a changed copy, so en keeps its own list and can be compared below.
    DeviceProfile ar = en.withLanguage("ar");
    EXPECT_EQ(ar.preferredLanguages, std::vector<std::string>{"ar"});
    EXPECT_EQ(ar.machine, en.machine);
    EXPECT_EQ(en.withLanguage("").preferredLanguages, en.preferredLanguages);
    // The language is wrapped in an array even when there is just one, and the comparison also
    // rules out further keys.
    EXPECT_EQ(ar.registrationDefaults(),
              Value(ValueDictionary{{"AppleLanguages", Value(ValueArray{Value("ar")})}}));
}

TEST_F(DeviceProfileTest, VendorIdentifiersAreStableUUIDsPerDevice) {
    // The fixed 5 marks a name-based UUID, and [89AB] its variant digit. Such identifiers are
    // computed from a name and not drawn at random, so they can stay the same from run to run.
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    auto phone = DeviceProfile::named("iphone6plus")->identifierForVendor;
    EXPECT_TRUE(std::regex_match(phone, uuid)) << phone;
    // Both names lead to the same device, so the identifier must not depend on the spelling used
    // for the lookup.
    EXPECT_EQ(phone, DeviceProfile::named("iphone")->identifierForVendor);
    EXPECT_NE(phone, DeviceProfile::named("ipad")->identifierForVendor);
}

} // namespace
