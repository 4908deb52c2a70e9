/*
 * Checks which language UIInfo settles on and what follows from it: the row in the language table,
 * the Chinese and Arabic flags and the artwork suffix. The tests write a list under
 * "AppleLanguages", or leave it unset so that the device profile supplies the languages, and then
 * query UIInfo. Preferences and device profile are shared by the whole process, so the fixture
 * points storage at a temporary directory and resets both around the tests that use it.
 */
#include "foundation/UIInfo.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class UIInfoLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test writes preferences
        // without the temporary directory in place.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        UserDefaults::standardUserDefaults().resetForTesting();
    }
    void TearDown() override {
        UserDefaults::standardUserDefaults().resetForTesting();
        DeviceProfile::resetForTesting();
    }

    static void setLanguages(ValueArray languages) {
        UserDefaults::standardUserDefaults().setObject("AppleLanguages", std::move(languages));
    }

    TempDir temp{"uiinfo-language"};
    // Must stay below temp: members are initialised in declaration order, and this one reads temp.
    const std::string root = temp.path();
};

} // namespace

TEST(UIInfoLanguageTable, HasTheThreeRows) {
    // ASSERT rather than EXPECT, because the lines below index the table and must not run if it is
    // shorter. The row order matters too, as preferredLanguageIndex() returns a position in it.
    ASSERT_EQ(UIInfoLanguageTable.size(), 3u);
    EXPECT_STREQ(UIInfoLanguageTable[0].language, "en");
    EXPECT_STREQ(UIInfoLanguageTable[0].suffix, "-en");
    EXPECT_STREQ(UIInfoLanguageTable[1].language, "zh-Hans");
    EXPECT_STREQ(UIInfoLanguageTable[1].suffix, "-cn");
    EXPECT_STREQ(UIInfoLanguageTable[2].language, "ar");
    EXPECT_STREQ(UIInfoLanguageTable[2].suffix, "-ar");
}

TEST_F(UIInfoLanguageTest, FirstPreferredLanguagePicksTheRow) {
    // A region after the language is accepted, so "zh-Hans-CN" gives row 1. "zh-Hant-TW" and the
    // bare "zh" do not begin with "zh-Hans" and fall back to row 0, as do French and the empty
    // string.
    struct Case {
        const char* language;
        int row;
        bool chinese, arabic;
        const char* suffix;
    } cases[] = {
        {"en", 0, false, false, "-en"},        {"en-GB", 0, false, false, "-en"},
        {"zh-Hans-CN", 1, true, false, "-cn"}, {"zh-Hans", 1, true, false, "-cn"},
        {"ar-SA", 2, false, true, "-ar"},      {"zh-Hant-TW", 0, false, false, "-en"},
        {"fr-FR", 0, false, false, "-en"},     {"zh", 0, false, false, "-en"},
        {"", 0, false, false, "-en"},
    };
    for (const auto& c : cases) {
        // The second entry is a language that has its own row, so a search that moved on after an
        // unknown first entry would return 1 for "fr-FR" and fail.
        setLanguages({c.language, "zh-Hans-CN"});
        EXPECT_EQ(UIInfo::preferredLanguage(), std::optional<std::string>(c.language));
        EXPECT_EQ(UIInfo::preferredLanguageIndex(), c.row) << c.language;
        EXPECT_EQ(UIInfo::isChinese(), c.chinese) << c.language;
        EXPECT_EQ(UIInfo::isArabic(), c.arabic) << c.language;
        EXPECT_EQ(UIInfo::languageSuffix(), c.suffix) << c.language;
    }
}

TEST_F(UIInfoLanguageTest, OnlyTheFirstEntryCounts) {
    setLanguages({"zh-Hant-TW", "zh-Hans-CN"});
    EXPECT_EQ(UIInfo::preferredLanguageIndex(), 0);
    EXPECT_FALSE(UIInfo::isChinese());
}

TEST_F(UIInfoLanguageTest, EachQuestionReadsThePreferencesAgain) {
    // No reset comes between the two lists, so a remembered first answer would show up as a
    // failure.
    setLanguages({"en-US"});
    EXPECT_FALSE(UIInfo::isChinese());
    setLanguages({"zh-Hans-CN"});
    EXPECT_TRUE(UIInfo::isChinese());
    UIInfo::setIsChinese(false); // ignored
    EXPECT_TRUE(UIInfo::isChinese());
}

TEST_F(UIInfoLanguageTest, WithoutThePreferenceTheDeviceLanguagesStandIn) {
    // SetUp has cleared the preference, which is what lets the profile's language through.
    DeviceProfile::setCurrent(DeviceProfile::current().withLanguage("ar"));
    EXPECT_EQ(UIInfo::preferredLanguage(), std::optional<std::string>("ar"));
    EXPECT_TRUE(UIInfo::isArabic());

    DeviceProfile empty = DeviceProfile::current();
    empty.preferredLanguages.clear();
    DeviceProfile::setCurrent(empty);
    EXPECT_EQ(UIInfo::preferredLanguage(), std::nullopt);
    EXPECT_EQ(UIInfo::preferredLanguageIndex(), 0);
}

TEST_F(UIInfoLanguageTest, MalformedPreferenceMeansRowZero) {
    setLanguages({});
    EXPECT_EQ(UIInfo::preferredLanguage(), std::nullopt);
    EXPECT_EQ(UIInfo::preferredLanguageIndex(), 0);

    setLanguages({42});
    EXPECT_EQ(UIInfo::preferredLanguage(), std::nullopt);
    EXPECT_EQ(UIInfo::preferredLanguageIndex(), 0);

    // A bare string in place of a list is not taken as a language: read as one, "zh-Hans" would
    // give row 1.
    UserDefaults::standardUserDefaults().setObject("AppleLanguages", "zh-Hans");
    EXPECT_EQ(UIInfo::preferredLanguageIndex(), 0);
}
