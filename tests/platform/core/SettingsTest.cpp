/*
 * Checks how settings are read from a bundle's file, converted to the type asked for, replaced by
 * overrides and reported in the log. The file is looked for when a setting is first asked for, in
 * whatever bundle is set by then, so a test can still switch bundles after SetUp. Bundle and
 * Settings are both shared by the whole process, which is why the fixture resets them. A failed
 * read gives the caller's fallback and a failed override keeps the former value, each with an
 * error in the log.
 */
#include "platform/core/Settings.h"

#include "platform/core/Bundle.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bundle::mainBundle().setBundlePath(std::string(TAVIK_FIXTURES_DIR) + "/bundle");
        // Drops the values and overrides an earlier test may have left, so the next read starts
        // from the fixture's file.
        Settings::shared().resetForTesting();
    }
    void TearDown() override {
        Settings::shared().resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }
    static Settings& settings() { return Settings::shared(); }
};

TEST_F(SettingsTest, ReadsTheBundlesSettingsFileByType) {
    EXPECT_EQ(settings().string("ResourcePassword"), "fixture-password");
    EXPECT_EQ(settings().integer("PromotionPort"), 36002);
    EXPECT_EQ(settings().string("PromotionPort"), "36002");
    EXPECT_EQ(settings().real("BannerRatio"), 0.5);
    EXPECT_TRUE(settings().boolean("AdsEnabled"));
    EXPECT_EQ(settings().integer("NumericText"), 42);
    EXPECT_EQ(settings().value("ServiceHosts"), Value(ValueArray{Value("127.0.0.1")}));
    EXPECT_EQ(settings().value("NetworkIds")["admob"].string(), "ca-app-pub-0");
    EXPECT_TRUE(settings().contains("AdsEnabled"));
    // The seven names read above are all there are, so a setting added to the fixture's file
    // changes this count.
    EXPECT_EQ(settings().names().size(), 7u);
}

TEST_F(SettingsTest, UnknownNamesAndWrongTypesLogAndGiveTheFallback) {
    LogCapture log(true);
    EXPECT_EQ(settings().string("NoSuchSetting", "fb"), "fb");
    EXPECT_TRUE(log.hasMessage("[Settings] Unknown setting[NoSuchSetting]", LogFlagError));
    EXPECT_EQ(settings().integer("NoSuchSetting", 7), 7);
    EXPECT_TRUE(settings().value("NoSuchSetting").isNull());
    EXPECT_FALSE(settings().contains("NoSuchSetting"));

    // These settings exist but can't be turned into the type asked for: a word as a number, a list
    // as a boolean, a dictionary as text. Each gives the fallback, just as an unknown name does.
    EXPECT_EQ(settings().integer("ResourcePassword", -1), -1);
    EXPECT_FALSE(settings().boolean("ServiceHosts", false));
    EXPECT_EQ(settings().string("NetworkIds", "fb"), "fb");
    // Three errors come from the unknown name and three from the wrong types. Asking with contains
    // adds none, so it can be used to test for a setting quietly.
    EXPECT_EQ(log.count("", LogFlagError), 6);
}

TEST_F(SettingsTest, OverridesAreReadAsTheTypeTheSettingHas) {
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        Value expected; // the value afterwards
    };
    // The type the setting already has decides how the text is read, and the whole text must fit.
    // "80x" is refused outright instead of being read as 80, and "{}" is refused for a list
    // although it would do for a dictionary.
    const Case cases[] = {
        {"PromotionPort", "8080", true, Value(8080)},
        {"PromotionPort", "-1", true, Value(-1)},
        {"PromotionPort", "80x", false, Value(36002)},
        {"PromotionPort", "", false, Value(36002)},
        {"BannerRatio", "0.25", true, Value(0.25)},
        {"BannerRatio", "half", false, Value(0.5)},
        {"AdsEnabled", "no", true, Value(false)},
        {"AdsEnabled", "1", true, Value(true)},
        {"AdsEnabled", "maybe", false, Value(true)},
        {"ResourcePassword", "p=q", true, Value("p=q")},
        {"ServiceHosts", "[\"10.0.0.1\", \"10.0.0.2\"]", true,
         Value(ValueArray{Value("10.0.0.1"), Value("10.0.0.2")})},
        {"ServiceHosts", "{}", false, Value(ValueArray{Value("127.0.0.1")})},
        {"NetworkIds", "{\"admob\": \"x\"}", true, Value(ValueDictionary{{"admob", Value("x")}})},
    };
    for (const auto& c : cases) {
        // Several cases share a name, so without this the accepted 8080 would still be there when
        // the refused "80x" expects 36002.
        settings().resetForTesting();
        LogCapture log(true);
        EXPECT_EQ(settings().override(c.name, c.text), c.accepted) << c.name << "=" << c.text;
        EXPECT_EQ(settings().value(c.name), c.expected) << c.name << "=" << c.text;
        EXPECT_EQ(log.count("", LogFlagError), c.accepted ? 0 : 1) << c.name << "=" << c.text;
    }
}

TEST_F(SettingsTest, AssignmentsFromTheCommandLine) {
    LogCapture log(true);
    // The text is split at the first "=", so the value may contain more of them.
    EXPECT_TRUE(settings().overrideAssignment("ResourcePassword=a=b"));
    EXPECT_EQ(settings().string("ResourcePassword"), "a=b");
    // A name the file doesn't have is accepted as a new setting, with a warning.
    EXPECT_TRUE(settings().overrideAssignment("NewHost=example.org"));
    EXPECT_EQ(settings().string("NewHost"), "example.org");
    EXPECT_TRUE(log.contains("adds setting[NewHost]", LogFlagWarning));
    // Refused because the name is empty; the next one has no "=" at all.
    EXPECT_FALSE(settings().overrideAssignment("=x"));
    EXPECT_FALSE(settings().overrideAssignment("novalue"));

    settings().resetForTesting();
    EXPECT_EQ(settings().string("ResourcePassword"), "fixture-password");
    LogCapture quiet(true);
    EXPECT_FALSE(settings().contains("NewHost"));
}

TEST_F(SettingsTest, ValuesNeverReachTheLog) {
    LogCapture log(true);
    settings().override("ResourcePassword", "TopSecret1");
    // Refused, since the port is a number, and so logged as an error that must not quote the text.
    settings().override("PromotionPort", "TopSecret2");
    settings().string("ResourcePassword");
    // The password isn't a number, so this logs an error too, which may name the setting but not
    // its value.
    settings().integer("ResourcePassword");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("TopSecret"), std::string::npos) << line;
        EXPECT_EQ(line.find("fixture-password"), std::string::npos) << line;
    }
}

TEST_F(SettingsTest, AMissingSettingsFileIsAnErrorAndEverySettingFallsBack) {
    // This folder has no settings file. Nothing has been read since SetUp, so the first read below
    // looks here.
    Bundle::mainBundle().setBundlePath(std::string(TAVIK_FIXTURES_DIR) + "/bundle/images");
    LogCapture log(true);
    EXPECT_EQ(settings().string("ResourcePassword", "fb"), "fb");
    EXPECT_TRUE(log.contains("No settings file", LogFlagError));
}

TEST_F(SettingsTest, TheAppBundleCarriesTheResourcePassword) {
    // Leaves the fixture for the app's own bundle. Only the presence of a value is checked, so a
    // failure doesn't print it.
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    EXPECT_FALSE(settings().string("ResourcePassword").empty());
}

} // namespace
