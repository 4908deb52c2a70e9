/*
 * Exercises how the ad settings object loads itself from an archive in user defaults and how
 * saveData writes it back. The tests store a value under kADConfigInfoKey, or call saveData, then
 * ask for sharedInstance and compare its fields and the log lines of the load. Loading happens at
 * the first sharedInstance call after a reset, so the archive and the LogCapture must be in place
 * before that call. User defaults and the shared object are process-wide, hence the resets in the
 * fixture.
 */
#include "ads/ADConfigInfo.h"

#include "platform/core/Bundle.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class ADConfigInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data directory moves to the temporary one first, so the resets below already work
        // against this test's own files. A failed ASSERT here also keeps the test body from
        // running.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
        ADConfigInfo::resetForTesting();
    }
    void TearDown() override {
        ADConfigInfo::resetForTesting();
        defaults().resetForTesting();
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // The keys of the archive stored in user defaults.
    static ValueDictionary storedKeys() {
        // Absent data and an unreadable archive both give an empty dictionary, so a test that
        // expects a key to be absent should also require one that must be present.
        auto data = defaults().dataForKey(ADConfigInfo::kADConfigInfoKey);
        if (!data) return {};
        auto root = KeyedArchive::unarchiveObjectWithData(*data);
        return root ? root->dictionary() : ValueDictionary{};
    }

    static void storeArchive(const KeyedArchiver& archiver) {
        defaults().setObject(ADConfigInfo::kADConfigInfoKey,
                             Value(KeyedArchive::archivedDataWithRootObject(Value(archiver.encodedKeys()))));
    }

    // Declared before root because members are initialised in declaration order and root takes its
    // path from temp.
    TempDir temp{"tavik-adinfo"};
    const std::string root = temp.path();
};

} // namespace

TEST_F(ADConfigInfoTest, FreshInstallationStartsFromTheDefaultsWithoutSaving) {
    LogCapture capture(true);
    ADConfigInfo& info = ADConfigInfo::sharedInstance();

    EXPECT_TRUE(
        capture.hasMessage("^^^^^^^^^^ Init ADConfigData from data failed: no data...", LogFlagError));
    EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Init ADConfigData from alloc...", LogFlagWarning));
    EXPECT_EQ(info.usesUntilPrompt(), 5.0);
    EXPECT_FALSE(info.enableDispatchFlow());
    EXPECT_FALSE(info.disableBanner());
    EXPECT_TRUE(info.disableSplashInterstitial());
    EXPECT_TRUE(info.disableTimerInterstitial());
    EXPECT_FALSE(info.disableShareInterstitial());
    EXPECT_FALSE(info.hitCountBased());
    EXPECT_EQ(info.interstitialSource(), 5);
    EXPECT_EQ(info.interstitialTimeInterval(), 45.0);
    EXPECT_EQ(info.interstitialMaxShowCount(), 100);
    EXPECT_EQ(info.nativeADTimeInterval(), 600.0);
    EXPECT_EQ(info.interstitialModulo(), 4);
    EXPECT_EQ(info.interstitialChinaModulo(), 2);
    EXPECT_EQ(info.videoInterstitialModulo(), 4);
    EXPECT_EQ(info.videoInterstitialChinaModulo(), 4);
    EXPECT_EQ(info.firstShowInterval(), 480.0);
    EXPECT_EQ(info.autoShowInterval(), 480.0);
    EXPECT_FALSE(info.disableRecommended());
    EXPECT_EQ(info.recommendedShowType(), 1);
    EXPECT_TRUE(info.recommendedVendorIDs().empty());
    EXPECT_EQ(info.email(), Settings::shared().string("FeedbackEmail"));
    // Guards the comparison above, which would also hold if the setting and the field were both
    // empty.
    EXPECT_FALSE(info.email().empty());
    EXPECT_FALSE(info.feedbackMessage());
    EXPECT_FALSE(info.disableGameCenter());
    EXPECT_TRUE(info.materialIPs().empty());
    EXPECT_TRUE(info.materialBackupWithS3());
    EXPECT_TRUE(info.serviceIPs().empty());

    EXPECT_EQ(&ADConfigInfo::sharedInstance(), &info) << "one object per process";
    // Two lines contain this text, the failed read and the start from alloc. Loading again in the
    // second sharedInstance call would raise the count to 4.
    EXPECT_EQ(capture.count("Init ADConfigData"), 2) << "read once";
    EXPECT_TRUE(defaults().objectForKey(ADConfigInfo::kADConfigInfoKey).isNull()) << "nothing saved yet";
}

TEST_F(ADConfigInfoTest, SavedSettingsAreWhatTheNextLaunchStartsFrom) {
    {
        // The block ends the scope of this reference before resetForTesting drops the shared
        // object, and lets the name be used again after the relaunch.
        ADConfigInfo& info = ADConfigInfo::sharedInstance();
        info.setUsesUntilPrompt(7.0);
        // 0.1 has no exact binary form, so single and double precision differ and the loss on
        // reading can be seen; 7.0, 480.0 and 600.0 come back unchanged either way.
        info.setInterstitialTimeInterval(0.1);
        info.setDisableSplashInterstitial(false);
        info.setDisableBanner(true);
        info.setInterstitialSource(21);
        info.setInterstitialMaxShowCount(-3);
        info.setRecommendedShowType(-1);
        info.setRecommendedVendorIDs({Value(1055230519), Value("42")});
        info.setEmail("me@tavik.invalid");
        info.setFeedbackMessage("Hello");
        info.setMaterialIPs({"127.0.0.2", "::1"});
        info.setMaterialBackupWithS3(false);
        info.setServiceIPs({"127.0.0.3"});
        LogCapture capture(true);
        info.saveData();
        EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Save ADConfigData...", LogFlagWarning));
    }
    ValueDictionary keys = storedKeys();
    // -1 stored in 32 bits without a sign is 4294967296 - 1 = 4294967295; the read after the
    // relaunch must turn it back into -1.
    EXPECT_EQ(keys["recommendedShowType"], Value(4294967295LL)) << "written as an unsigned 32-bit number";
    EXPECT_EQ(keys["interstitialTimeInterval"], Value(0.1)) << "written as a 64-bit real";

    // Relaunch: the archive, not the defaults.
    defaults().resetForTesting();
    // The archive outlives the reset of user defaults, as the load below still finds it, so the
    // two resets stand for a new process and not for a wiped installation.
    ADConfigInfo::resetForTesting();
    LogCapture capture(true);
    ADConfigInfo& info = ADConfigInfo::sharedInstance();
    EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Init ADConfigData from data...", LogFlagWarning));
    EXPECT_EQ(capture.count({}, LogFlagError), 0);
    EXPECT_EQ(info.usesUntilPrompt(), 7.0);
    EXPECT_EQ(info.interstitialTimeInterval(), 0.10000000149011612) << "reals come back in single precision";
    // saveData also writes settings that nobody changed. If it left out this one and the next,
    // they would read as 0 and not as 600 and 480.
    EXPECT_EQ(info.nativeADTimeInterval(), 600.0);
    EXPECT_EQ(info.firstShowInterval(), 480.0);
    EXPECT_FALSE(info.disableSplashInterstitial());
    EXPECT_TRUE(info.disableBanner());
    EXPECT_EQ(info.interstitialSource(), 21);
    EXPECT_EQ(info.interstitialMaxShowCount(), -3);
    EXPECT_EQ(info.recommendedShowType(), -1);
    EXPECT_EQ(info.recommendedVendorIDs(), (ValueArray{Value(1055230519), Value("42")}));
    EXPECT_EQ(info.email(), "me@tavik.invalid");
    EXPECT_EQ(info.feedbackMessage(), "Hello");
    EXPECT_EQ(info.materialIPs(), (std::vector<std::string>{"127.0.0.2", "::1"}));
    EXPECT_FALSE(info.materialBackupWithS3());
    EXPECT_EQ(info.serviceIPs(), (std::vector<std::string>{"127.0.0.3"}));
}

TEST_F(ADConfigInfoTest, NilMessageIsLeftOutAndEmptyListsRoundTripWithoutRepair) {
    // A separate object with the built-in values is saved, not the shared one; both use the same
    // key, so sharedInstance loads what this one wrote.
    ADConfigInfo().saveData();
    ValueDictionary keys = storedKeys();
    EXPECT_FALSE(keys.count("feedbackMessage"));
    ASSERT_TRUE(keys.count("recommendedVendorIDs"));
    EXPECT_EQ(keys["recommendedVendorIDs"], Value(ValueArray{}));

    ADConfigInfo::resetForTesting();
    LogCapture capture(true);
    ADConfigInfo& info = ADConfigInfo::sharedInstance();
    EXPECT_FALSE(info.feedbackMessage());
    EXPECT_TRUE(info.recommendedVendorIDs().empty());
    // The repair messages start with this text. An empty list that is present counts as a value,
    // so only an absent one is repaired.
    EXPECT_EQ(capture.count("Nil "), 0);
}

TEST_F(ADConfigInfoTest, MissingKeysReadAsZeroExceptTheRepairedOnes) {
    // An archive from a version that knew only two settings.
    KeyedArchiver old;
    old.encodeDouble(9, "usesUntilPrompt");
    old.encodeBool(true, "disableBanner");
    storeArchive(old);

    LogCapture capture(true);
    ADConfigInfo& info = ADConfigInfo::sharedInstance();
    EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Init ADConfigData from data...", LogFlagWarning));
    for (const char* line : {"Nil recommendedVendorIDs", "Nil email", "Nil materialIPs", "Nil serviceIPs"})
        EXPECT_TRUE(capture.hasMessage(line, LogFlagError)) << line;

    EXPECT_EQ(info.usesUntilPrompt(), 9.0);
    EXPECT_TRUE(info.disableBanner());
    EXPECT_FALSE(info.disableSplashInterstitial()) << "missing: NO, not the built-in YES";
    EXPECT_FALSE(info.disableTimerInterstitial());
    EXPECT_FALSE(info.materialBackupWithS3());
    // The built-in 5, 45.0 and 1 play no part once an archive opens: an absent number reads as 0.
    EXPECT_EQ(info.interstitialSource(), 0);
    EXPECT_EQ(info.interstitialTimeInterval(), 0.0);
    EXPECT_EQ(info.recommendedShowType(), 0);
    EXPECT_TRUE(info.recommendedVendorIDs().empty());
    EXPECT_TRUE(info.materialIPs().empty());
    EXPECT_TRUE(info.serviceIPs().empty());
    EXPECT_EQ(info.email(), ADConfigInfo::defaultEmail());
    EXPECT_FALSE(info.feedbackMessage());
}

TEST_F(ADConfigInfoTest, UnreadableArchiveFallsBackToTheDefaults) {
    // The cases break at different depths: bytes that do not unarchive, a stored value that is not
    // data, and an archive that opens but holds a string where the dictionary of keys is expected.
    struct Case {
        const char* name;
        Value stored;
    };
    const Case cases[] = {
        {"bytes that are no archive", Value(Data{'n', 'o', 'p', 'e'})},
        {"a string instead of data", Value("archive")},
        {"an archive whose root is no object",
         Value(KeyedArchive::archivedDataWithRootObject(Value("text")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ADConfigInfo::resetForTesting();
        defaults().setObject(ADConfigInfo::kADConfigInfoKey, c.stored);
        LogCapture capture(true);
        ADConfigInfo& info = ADConfigInfo::sharedInstance();
        EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Init ADConfigData from data failed: unarchive error...",
                                       LogFlagError));
        EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Init ADConfigData from alloc...", LogFlagWarning));
        EXPECT_TRUE(info.disableSplashInterstitial());
        EXPECT_EQ(info.interstitialSource(), 5);
    }
}

TEST_F(ADConfigInfoTest, ArchivedAddressListsKeepOnlyStrings) {
    KeyedArchiver archiver;
    // Starts from a complete archive, so that serviceIPs is the only unusual entry; encoding that
    // key a second time replaces the empty list. Of the three elements, the number 7 and the
    // nested list are dropped and one address remains.
    ADConfigInfo().encodeWithCoder(archiver);
    archiver.encodeObject(Value(ValueArray{Value("127.0.0.1"), Value(7), Value(ValueArray{})}), "serviceIPs");
    storeArchive(archiver);
    EXPECT_EQ(ADConfigInfo::sharedInstance().serviceIPs(), (std::vector<std::string>{"127.0.0.1"}));
}
