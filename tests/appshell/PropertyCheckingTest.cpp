/*
 * Runs propertyChecking() on a TavikAppDelegate and judges it by the log it leaves. A test sets up
 * the delegate through configured(), starts a LogCapture, calls propertyChecking() and then
 * compares the captured messages. The log has two parts: first lines about the delegate's own
 * settings, then lines about entries of the named property list. Tests of the second part take the
 * bundle's list from fullInfo(), change one entry, save it under a new name with writePlist() and
 * point the delegate at that name.
 */
#include "AppShellTestSupport.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

using namespace appshelltest;

namespace {

// Prefix of the error messages that tell how to mend the property list. The tests search for it
// and cut it off by length, so it has to match the logged text byte for byte.
constexpr const char* kAddOn = "请拷贝PListAddOn的内容，并以追加的方式，写入plist：";

class PropertyCheckingTest : public AppShellTest {
protected:
    // A delegate with the three required settings and the named property list.
    std::shared_ptr<TavikAppDelegate> configured(const std::string& plistName) {
        // StartAppID is left unset here, so a test that does not set it gets the line "StartAppID
        // empty..." in its log.
        auto delegate = std::make_shared<TavikAppDelegate>();
        delegate->setFirstAPPController(std::make_shared<TavikViewController>());
        delegate->setGoogleBannerID("ca-app-pub-1/banner");
        delegate->setGoogleInterstitialID("ca-app-pub-1/interstitial");
        delegate->setFreeVersionPlistFileName(plistName);
        return delegate;
    }

    // The full property list of the bundle, with changes.
    ValueDictionary fullInfo() {
        // The dictionary is returned by value, so a test can change its copy without touching the
        // bundle's own file.
        auto info = PropertyList::readFile(bundleDir + "/Info.plist");
        return info->dictionary();
    }

    // The lines the property part wrote (everything before the first "PList[" line).
    static std::vector<std::string> propertyLines(const LogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& m : log.messages()) {
            // rfind(prefix, 0) == 0 is a starts-with test, since the search may not go past
            // position 0. The loop stops at the first entry line instead of skipping it, so a
            // property line logged later would not be returned.
            if (m.rfind("PList[", 0) == 0 || m.rfind("Empty plist", 0) == 0 || m.rfind(kAddOn, 0) == 0) break;
            lines.push_back(m);
        }
        return lines;
    }
};

TEST_F(PropertyCheckingTest, MinimalSetUpLogsOnlyTheMissingStartAppID) {
    writePlist("Minimal", {{"CFBundleIdentifier", "com.tavik.fixture"}});
    auto delegate = configured("Minimal");
    // The capture starts after the set-up, so nothing logged while configuring can get into the
    // exact comparison below.
    LogCapture log(true);
    delegate->propertyChecking();
    EXPECT_EQ(propertyLines(log), std::vector<std::string>{"StartAppID empty..."});
}

TEST_F(PropertyCheckingTest, EverySetOptionIsLoggedAndTheKeyIsNotShown) {
    auto delegate = configured("Info");
    delegate->setStartAppID("205871304");
    delegate->setGoogleRewardedVideoID("ca-app-pub-1/video");
    delegate->setCoreDataName("Games");
    delegate->setControllerPushType(5);
    delegate->setControllerPushInterval(0.75);
    delegate->setControllerPushOrientation(2);
    delegate->setShowLocalNotification(true);
    delegate->setEncryptKey("S3cretPassw0rd");
    delegate->setEncryptDir("Secret");
    delegate->setLeaderboardID("com.tavik.board");
    LogCapture log(true);
    delegate->propertyChecking();
    // The whole list is compared, so order and number format count as well: 0.75 has no trailing
    // zeros, true is written as 1, and the key appears merely as "is set". StartAppID has a value
    // here and adds no line.
    const std::vector<std::string> expected = {"GoogleRewardedVideoID=ca-app-pub-1/video",
                                               "CoreDataName=Games",
                                               "controllerPushType=5",
                                               "controllerPushInterval=0.75",
                                               "controllerPushOrientation=2",
                                               "showLocalNotification=1",
                                               "encryptKey is set",
                                               "encryptDir=Secret",
                                               "leaderboardID=com.tavik.board"};
    EXPECT_EQ(propertyLines(log), expected);
    // This looks through the whole capture rather than the result of propertyLines(), so a key
    // that shows up during the entry checks fails the test too.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("S3cretPassw0rd"), std::string::npos) << line;
    // The key and the folder end up in static state of UIImageEncryption, outside the delegate.
    EXPECT_EQ(UIImageEncryption::encryptKey(), "S3cretPassw0rd");
    EXPECT_EQ(UIImageEncryption::encryptDir(), "Secret");
}

TEST_F(PropertyCheckingTest, RemoteConfigurationSettingsGoTogether) {
    // The three settings are valid when all are set or none is. An empty name list counts as not
    // set: with 0 minutes and no path it passes, with 5 minutes and a path it is an error.
    struct Case {
        long long minutes;
        std::optional<std::string> path;
        std::optional<std::vector<std::string>> names;
        bool error;
    };
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, false},
        {0, std::nullopt, std::vector<std::string>{}, false},
        {5, "http://127.0.0.1/conf", std::vector<std::string>{"a.json"}, false},
        {5, "http://127.0.0.1/conf", std::vector<std::string>{}, true},
        {0, "http://127.0.0.1/conf", std::vector<std::string>{"a.json"}, true},
        {5, std::nullopt, std::nullopt, true},
        {0, std::nullopt, std::vector<std::string>{"a.json"}, true},
    };
    for (const auto& c : cases) {
        // A new delegate per case keeps a path or name list from an earlier row out of the next
        // one.
        auto delegate = configured("Info");
        delegate->setMinutesInterval(c.minutes);
        delegate->setRequestConfigWholePath(c.path);
        delegate->setRequestConfigFileArray(c.names);
        LogCapture log(true);
        delegate->propertyChecking();
        // In the failure text 99 marks a name list that was not set, which sets it apart from 0
        // for an empty list.
        EXPECT_EQ(log.contains("Remote config fetch setting is not available"), c.error)
            << c.minutes << " " << c.path.value_or("-") << " " << (c.names ? c.names->size() : 99);
    }
}

TEST_F(PropertyCheckingTest, TheBuiltInfoPlistPassesEveryCheck) {
    auto delegate = configured("Info");
    LogCapture log(true);
    delegate->propertyChecking();
    EXPECT_FALSE(log.contains(kAddOn));
    // One line is logged for each scheme looked up, and five are looked up.
    EXPECT_EQ(log.count("PList[LSApplicationQueriesSchemes] = "), 5);
    EXPECT_EQ(delegate->freeVersionPlistFileName(), "Info");
}

TEST_F(PropertyCheckingTest, MissingSchemesAreEachReportedInListOrder) {
    ValueDictionary info = fullInfo();
    // "fbapi20150629" is present but must not satisfy the check for "fbapi", so schemes have to be
    // compared whole and not by prefix.
    info["LSApplicationQueriesSchemes"] = Value(ValueArray{"instagram", "fbapi20150629", "mttbrowser"});
    writePlist("Lacking", info);
    auto delegate = configured("Lacking");
    LogCapture log(true);
    delegate->propertyChecking();
    // Still five lines with two schemes missing: a missing scheme adds an error but does not end
    // the loop.
    EXPECT_EQ(log.count("PList[LSApplicationQueriesSchemes] = "), 5);
    std::vector<std::string> errors;
    // The prefix is cut by its length in bytes, which for the Chinese text is more than its number
    // of characters.
    for (const auto& m : log.messages(LogFlagError))
        if (m.rfind(kAddOn, 0) == 0) errors.push_back(m.substr(std::string(kAddOn).size()));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "See PListAddOn: add [fbapi] to [LSApplicationQueriesSchemes]",
                          "See PListAddOn: add [sinaweibohd] to [LSApplicationQueriesSchemes]"}));
}

TEST_F(PropertyCheckingTest, EntryShapesAndTheirHints) {
    // An empty hint means that the entry must pass. Otherwise hint is the text expected right
    // after kAddOn.
    struct Case {
        std::string key;
        Value value; // null: the key is removed
        std::string hint;
    };
    // The wording depends on the shape found: an array that lacks the value gives "add ... to",
    // while a wrong string or an unsupported type gives "set ... to". The AppLovinSdkKey hint
    // stops at the bracket, so the expected key is not spelled out here.
    const Case cases[] = {
        {"CFBundleURLTypes", Value(), "See PListAddOn: set [CFBundleURLTypes]"},
        {"UIBackgroundModes", Value("remote-notification"), ""}, // a plain string passes
        {"UIBackgroundModes", Value("fetch"),
         "See PListAddOn: set [UIBackgroundModes] to [remote-notification]"},
        {"UIBackgroundModes", Value(ValueArray{}),
         "See PListAddOn: add [remote-notification] to [UIBackgroundModes]"},
        {"UIBackgroundModes", Value(7), "See PListAddOn: set [UIBackgroundModes] to [remote-notification]"},
        {"AppLovinSdkKey", Value("wrong"), "See PListAddOn: set [AppLovinSdkKey] to ["},
        {"NSAppTransportSecurity", Value(ValueDictionary{}), "See PListAddOn: set [NSExceptionDomains]"},
    };
    for (const auto& c : cases) {
        ValueDictionary info = fullInfo();
        if (c.value.isNull())
            info.erase(c.key);
        else
            info[c.key] = c.value;
        // Each case overwrites the same list, so the check has to read the file anew; a list kept
        // from the previous case would give the wrong hint.
        writePlist("Case", info);
        auto delegate = configured("Case");
        LogCapture log(true);
        delegate->propertyChecking();
        if (c.hint.empty()) {
            EXPECT_FALSE(log.contains(kAddOn)) << c.key;
        } else {
            EXPECT_TRUE(log.contains(std::string(kAddOn) + c.hint, LogFlagError)) << c.key << " " << c.hint;
        }
        if (c.value.isNull()) {
            EXPECT_TRUE(log.hasMessage("PList[" + c.key + "] = nil", LogFlagWarning));
        }
        // A number is neither string nor array, so a line naming its type is logged in addition to
        // the hint.
        if (c.value.isInteger()) {
            EXPECT_TRUE(log.hasMessage("Not supported value type[__NSCFNumber] for key[" + c.key + "]"));
        }
    }
}

TEST_F(PropertyCheckingTest, UrlTypesWithoutSchemeArraysAreReported) {
    ValueDictionary info = fullInfo();
    // The scheme is a plain string where an array is expected. One such dictionary gives exactly
    // one error.
    info["CFBundleURLTypes"] = Value(ValueArray{Value(ValueDictionary{{"CFBundleURLSchemes", "fb1"}})});
    writePlist("Types", info);
    auto delegate = configured("Types");
    LogCapture log(true);
    delegate->propertyChecking();
    EXPECT_EQ(log.count("CFBundleURLSchemes is not array..", LogFlagError), 1);
}

TEST_F(PropertyCheckingTest, MissingPropertyListStopsTheEntryChecks) {
    auto delegate = configured("Nowhere");
    LogCapture log(true);
    delegate->propertyChecking();
    EXPECT_TRUE(log.hasMessage("Empty plist file(Nowhere)!!!", LogFlagError));
    // Without a list the checks stop before the first entry, so there is no run of "= nil"
    // warnings after the error.
    EXPECT_FALSE(log.contains("PList["));
}

} // namespace
