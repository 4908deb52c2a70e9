/*
 * Checks resource lookup, folder listing, the info dictionary and localized strings of Bundle,
 * mostly against a fixture folder on disk. Each test points the process-wide main bundle at that
 * folder and starts from the default device profile, because localized lookups follow the device
 * language; both are reset afterwards. Lookups are mostly driven by tables of cases, and
 * LogCapture shows whether a refusal or a malformed file was logged as an error.
 */
#include "platform/core/Bundle.h"

#include "platform/core/DeviceProfile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(TAVIK_FIXTURES_DIR) + "/bundle";

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceProfile::resetForTesting();
        Bundle::mainBundle().setBundlePath(kFixture);
    }
    void TearDown() override {
        DeviceProfile::resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }
    static Bundle& bundle() { return Bundle::mainBundle(); }
    // Swaps the process-wide profile for a copy that differs only in its language; TearDown undoes
    // it.
    static void useLanguage(const std::string& language) {
        DeviceProfile::setCurrent(DeviceProfile::current().withLanguage(language));
    }
};

// The type may carry its dot or already end the name without being doubled, and the folder may be
// part of the name. A directory counts as a resource too. Ordinary subfolders are not searched
// unasked, so "gamma" alone is not found, while "hello" is found in en.lproj.
TEST_F(BundleTest, FindsResourcesByNameTypeAndFolder) {
    struct Case {
        const char* name;
        const char* type;
        const char* folder;
        const char* expected; // relative to the bundle; nullptr when not found
    };
    const Case cases[] = {
        {"alpha", "png", "", "alpha.png"},
        {"alpha.png", "", "", "alpha.png"},
        {"alpha", ".png", "", "alpha.png"},
        {"alpha.png", "png", "", "alpha.png"},
        {"gamma", "png", "images", "images/gamma.png"},
        {"images/gamma", "png", "", "images/gamma.png"},
        {"images", "", "", "images"},
        {"hello", "txt", "", "en.lproj/hello.txt"},
        {"alpha", "jpg", "", nullptr},
        {"gamma", "png", "", nullptr},
        {"", "png", "", nullptr},
    };
    for (const auto& c : cases) {
        auto path = bundle().pathForResource(c.name, c.type, c.folder);
        if (c.expected)
            EXPECT_EQ(path, kFixture + "/" + c.expected) << c.name << "." << c.type;
        else
            EXPECT_FALSE(path) << c.name << "." << c.type;
    }
}

// "../bundle/alpha" with type png would lead back to the existing alpha.png, so it is the form of
// the path that is refused, not a missing file. "x/../../y" goes one level down and two up, ending
// outside.
TEST_F(BundleTest, NamesThatWouldLeaveTheBundleAreRefused) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../bundle/alpha", ""},
        {"/etc/passwd", ""},
        {"alpha", "../bundle"},
        {"x/../../y", ""},
    };
    for (const auto& [name, folder] : cases) {
        // A new capture for each case, so that the message of an earlier case cannot satisfy this
        // check.
        LogCapture log(true);
        EXPECT_FALSE(bundle().pathForResource(name, "png", folder)) << name << " in " << folder;
        EXPECT_TRUE(log.contains("leaves the bundle", LogFlagError)) << name;
    }
    LogCapture log(true);
    EXPECT_TRUE(bundle().contentsOfDirectory("..").empty());
}

TEST_F(BundleTest, ListsFoldersSortedWithoutHiddenEntries) {
    // The order is by character code: capitals come before small letters, so "Settings.plist"
    // precedes "alpha.png".
    EXPECT_EQ(bundle().contentsOfDirectory(),
              (std::vector<std::string>{"Info.plist", "Settings.plist", "alpha.png", "beta.txt", "en.lproj",
                                        "images", "zh-Hans.lproj"}));
    EXPECT_EQ(bundle().contentsOfDirectory("images"), std::vector<std::string>{"gamma.png"});
    EXPECT_TRUE(bundle().contentsOfDirectory("missing").empty());
    // The names are those of the .lproj folders without their extension.
    EXPECT_EQ(bundle().localizations(), (std::vector<std::string>{"en", "zh-Hans"}));
}

TEST_F(BundleTest, InfoDictionaryAndIdentifier) {
    EXPECT_EQ(bundle().bundleIdentifier(), "com.tavik.fixture");
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("CFBundleVersion"), Value(12));
    EXPECT_EQ(bundle().objectForInfoDictionaryKey("UIBackgroundModes").at(0).string(), "remote-notification");
    // A missing key gives a null value, not a failure.
    EXPECT_TRUE(bundle().objectForInfoDictionaryKey("Missing").isNull());

    // A folder without Info.plist has an empty dictionary.
    auto other = Bundle::bundleWithPath(kFixture + "/images");
    ASSERT_TRUE(other);
    LogCapture log(true);
    EXPECT_TRUE(other->infoDictionary().isDictionary());
    EXPECT_EQ(other->infoDictionary().size(), 0u);
    EXPECT_EQ(other->bundleIdentifier(), "");
    // A folder that does not exist gives no bundle at all, unlike one that merely lacks
    // Info.plist.
    EXPECT_FALSE(Bundle::bundleWithPath(kFixture + "/missing"));
}

// The language picks a folder first: "zh-Hans-CN" falls back to zh-Hans, and "fr-FR", having no
// folder, to English. English also steps in when the chosen language lacks the whole table, but
// not when its table merely lacks the key.
TEST_F(BundleTest, LocalizedStringsFollowTheDeviceLanguageWithFallbacks) {
    struct Case {
        const char* language;
        const char* key;
        const char* table;
        const char* expected;
    };
    const Case cases[] = {
        {"en", "PLAY", "Localizable", "Play"},
        {"en", "QUOTED", "Localizable", "Say \"hi\"\tnow\n"},
        {"en", "SNOWMAN", "Localizable", "\xE2\x98\x83 \xF0\x9F\x98\x80"},
        {"en", "ALONE", "Localizable", "ALONE"},
        {"zh-Hans", "PLAY", "Localizable", "\xE5\xBC\x80\xE5\xA7\x8B"},
        {"zh-Hans-CN", "PLAY", "Localizable", "\xE5\xBC\x80\xE5\xA7\x8B"},
        {"zh-Hans", "QUOTED", "Localizable", "fallback"},            // the table decides, not English
        {"zh-Hans", "GAME_OVER", "GameSetLocalizable", "Game Over"}, // table only in English
        {"fr-FR", "PLAY", "Localizable", "Play"},
        {"ar", "GREETING", "", "Hello, %@!"},
        {"en", "MISSING", "Localizable", "fallback"},
        {"en", "PLAY", "NoSuchTable", "fallback"},
    };
    for (const auto& c : cases) {
        // The bundle is not reset between cases, so a lookup that held on to the first language
        // would fail here.
        useLanguage(c.language);
        EXPECT_EQ(bundle().localizedString(c.key, "fallback", c.table), c.expected)
            << c.language << " " << c.key << " " << c.table;
    }
    useLanguage("en");
    EXPECT_EQ(bundle().localizedString("MISSING", "", "Localizable"), "MISSING");
    useLanguage("zh-Hans");
    EXPECT_EQ(bundle().preferredLocalization(), "zh-Hans");
}

TEST_F(BundleTest, TheMainBundleFolderComesFromTheEnvironmentByDefault) {
    ::setenv("TAVIK_BUNDLE", (kFixture + "/images").c_str(), 1);
    // Drops the path given in SetUp, so the folder is worked out again, this time from
    // TAVIK_BUNDLE.
    bundle().resetForTesting();
    EXPECT_EQ(bundle().bundlePath(), kFixture + "/images");
    ::unsetenv("TAVIK_BUNDLE");
    bundle().resetForTesting();
    EXPECT_NE(bundle().bundlePath(), kFixture + "/images");
    EXPECT_EQ(bundle().resourcePath(), bundle().bundlePath());
}

TEST_F(BundleTest, AMalformedStringsTableGivesFallbacksAndOneError) {
    const TempDir temp("bundle-test");
    const fs::path dir = temp.path();
    fs::create_directories(dir / "en.lproj");
    {
        // Closed before the first lookup, so that the whole text is on disk when the table is
        // read.
        std::FILE* f = std::fopen((dir / "en.lproj/Localizable.strings").c_str(), "w");
        std::fputs("\"A\" = \"a\"\n\"B\" = \"b\";", f); // the first line lacks its ';'
        std::fclose(f);
    }
    bundle().setBundlePath(dir.string());
    LogCapture log(true);
    EXPECT_EQ(bundle().localizedString("A", "fa"), "fa");
    // The entry for "B" is well formed, yet it is lost too: one syntax error discards the whole
    // table.
    EXPECT_EQ(bundle().localizedString("B", "fb"), "fb");
    // Two lookups but one message, so the failed table is not parsed and reported again for each
    // key.
    EXPECT_EQ(log.count("Malformed strings table", LogFlagError), 1);
}

} // namespace
