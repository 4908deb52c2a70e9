/*
 * Runs the ad configuration client against a local HTTP server and checks what it fetches,
 * decodes, logs and saves. The fixture points the base URL at that server, replaces the app's
 * hooks with recorders and counts the notification that ends a fetch, which the helpers wait for.
 * The stored "hasGotConfig" flag selects the path: launch() on fresh defaults fetches
 * synchronously, launchLater() sets the flag first and fetches in the background. The settings,
 * client and defaults are shared by the whole process, so they are reset before and after each
 * test.
 */
#include "ads/ADConfigClient.h"

#include "ads/ADConfigInfo.h"
#include "ads/TavikBackend.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/LocalHTTPServer.h"
#include "support/LocalTCPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr double kPatience = 20; // real seconds to wait for an answer before failing

// An unreadable fixture gives an empty string and no failure here; it shows up as a failed
// expectation in the test that serves it.
std::string fixture(const std::string& name) {
    auto bytes = FileSystem::readFile(std::string(TAVIK_FIXTURES_DIR) + "/adconfig/" + name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class ADConfigClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new temporary directory as the app's data directory, so it finds
        // nothing another test saved.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
        ADConfigInfo::resetForTesting();
        ADConfigClient::resetForTesting();
        TavikBackend::resetForTesting();
        loop.resetForTesting();
        loop.useManualClock();
        NotificationCenter::defaultCenter().resetForTesting();
        // Added after the notification centre's reset, which would otherwise throw the observer
        // away and leave the helpers waiting until kPatience runs out.
        observer = NotificationCenter::defaultCenter().addObserver(kADConfigClientFinishedNotification,
                                                                   nullptr, [this](const Notification& n) {
                                                                       ++notifications;
                                                                       notifiedObject = n.object;
                                                                   });

        auto& hooks = ADConfigClient::hooks();
        hooks = {};
        // The ids under which the client looks for its own levels in the file: the JSON built in
        // these tests files app settings under "222".
        hooks.developerVendorIDString = [] { return std::string("111"); };
        hooks.appStoreIDString = [] { return std::string("222"); };
        hooks.setUsesUntilPrompt = [this](std::uint64_t uses) { promptUses = uses; };
        hooks.usesUntilPrompt = [this] { return promptUses; };
        hooks.disableBannerAD = [this] { ++bannerDisabled; };
        ADConfigClient::setIsGame(true);

        ASSERT_TRUE(server.isRunning());
        // getADConfigReleaseBaseURL answers with this override, and the client appends
        // "/ad-config.txt" to it, which gives the path that serve() routes.
        ASSERT_TRUE(Settings::shared().override("ADConfigBaseURL", server.baseURL() + "/release"));
    }
    void TearDown() override {
        ADConfigClient::resetForTesting();
        // The hooks capture this fixture, so they are emptied before it is destroyed.
        ADConfigClient::hooks() = {};
        ADConfigInfo::resetForTesting();
        TavikBackend::resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        loop.resetForTesting();
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    static ADConfigInfo& info() { return ADConfigInfo::sharedInstance(); }

    // Sets the answer for the requests that follow; a test calls it again to change the file
    // between two fetches. The delay is in seconds.
    void serve(const std::string& body, int status = 200, const std::string& contentType = "text/plain",
               double delay = 0) {
        server.route("/release/ad-config.txt", status, contentType, body, delay);
    }

    // One fetch through the launch path: synchronous on a fresh installation, else waited for.
    std::shared_ptr<ADConfigClient> launch() {
        // Read before initClient, because a first fetch posts its notification inside that call;
        // read afterwards, it would make the wait below run into its limit.
        int before = notifications;
        EXPECT_TRUE(ADConfigClient::initClient(TavikBackend::getADConfigReleaseBaseURL()));
        auto client = ADConfigClient::sharedInstance();
        EXPECT_TRUE(loop.runUntil([&] { return notifications > before; }, kPatience));
        return client;
    }

    // Poses as an installation that has fetched before, so the fetch ends on the main queue and is
    // subject to the check of content types.
    std::shared_ptr<ADConfigClient> launchLater() {
        defaults().setBool("hasGotConfig", true);
        return launch();
    }

    // Fetches again with the same client. The flag is set by then, so the end arrives through the
    // run loop and has to be waited for.
    void refetch(ADConfigClient& client) {
        int before = notifications;
        client.getConfig();
        EXPECT_TRUE(loop.runUntil([&] { return notifications > before; }, kPatience));
    }

    // Declared before root, which is initialised from it: members are built in the order of their
    // declaration.
    TempDir temp{"tavik-adconfig"};
    const std::string root = temp.path();
    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
    ObserverToken observer;
    int notifications = 0;
    // Starts as a non-null marker, so that finding nullptr later proves that a notification
    // arrived and carried no object.
    const void* notifiedObject = reinterpret_cast<const void*>(1);
    std::uint64_t promptUses = 5;
    int bannerDisabled = 0;
};

} // namespace

TEST_F(ADConfigClientTest, FirstFetchOfAnInstallationBlocksAndLaterOnesEndOnTheMainQueue) {
    serve(fixture("ad-config.txt"));
    LogCapture capture(true);
    ASSERT_TRUE(ADConfigClient::initClient(TavikBackend::getADConfigReleaseBaseURL()));
    // Finished before initClient returned: nothing ran on the main queue yet.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(notifiedObject, nullptr);
    auto client = ADConfigClient::sharedInstance();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->refreshCount(), 1);
    EXPECT_TRUE(client->hasGotConfig());
    EXPECT_TRUE(defaults().boolForKey("hasGotConfig"));
    // The client works on the shared settings object itself, which is why the tests can read
    // results through info().
    EXPECT_EQ(client->adConfigInfo(), ADConfigInfo::sharedInstancePtr());
    EXPECT_TRUE(capture.hasMessage("Try to get AD config [1] times from " + server.baseURL() +
                                       "/release/ad-config.txt",
                                   LogFlagWarning));
    EXPECT_TRUE(capture.hasMessage("Get ad config in main thread...", LogFlagWarning));
    EXPECT_TRUE(capture.hasMessage("Got AD config success", LogFlagInfo));
    EXPECT_TRUE(capture.contains("acceptableContentTypes={(", LogFlagInfo));
    EXPECT_TRUE(capture.contains("\"text/plain\"", LogFlagInfo));
    // The fixture file's value; without a file the setting reads 4, as the tests of failed fetches
    // show.
    EXPECT_EQ(info().interstitialModulo(), 3);
    EXPECT_EQ(client->crc(), 20170315);

    // Emptied so that the messages checked next can only come from the second attempt.
    capture.clear();
    client->getConfig();
    EXPECT_EQ(notifications, 1) << "the second attempt is asynchronous";
    EXPECT_TRUE(capture.hasMessage("Get ad config in background thread...", LogFlagInfo));
    ASSERT_TRUE(loop.runUntil([&] { return notifications == 2; }, kPatience));
    EXPECT_EQ(client->refreshCount(), 2);
    // One request per attempt, the blocking one and the background one: neither is repeated or
    // answered from a cache.
    EXPECT_EQ(server.requestCount("/release/ad-config.txt"), 2u);

    // A new client starts counting again.
    ASSERT_TRUE(ADConfigClient::initClient(TavikBackend::getADConfigReleaseBaseURL()));
    EXPECT_NE(ADConfigClient::sharedInstance(), client);
    // Counted when the attempt starts: it is 1 already, although the answer is only waited for
    // below.
    EXPECT_EQ(ADConfigClient::sharedInstance()->refreshCount(), 1);
    ASSERT_TRUE(loop.runUntil([&] { return notifications == 3; }, kPatience));
}

TEST_F(ADConfigClientTest, AppOverridesVendorOverridesGlobalKeyByKey) {
    info().setVideoInterstitialChinaModulo(1); // put there by another component; the file does not name it
    // Gives the list a recognisable content, so that keeping it can be told from emptying it.
    info().setRecommendedVendorIDs({Value(5)});
    serve(fixture("levels.txt"));
    LogCapture capture(true);
    auto client = launchLater();
    ASSERT_NE(client, nullptr);

    EXPECT_TRUE(capture.contains("Get vendor ad config success: 111\n", LogFlagWarning));
    EXPECT_TRUE(capture.contains("Get app ad config success: 222\n", LogFlagWarning));
    ASSERT_TRUE(client->appConfig());
    ASSERT_TRUE(client->vendorConfig());
    ASSERT_TRUE(client->globalConfig());

    // 7.9 has no exact single-precision form; the nearest one, widened to double, is
    // 7.900000095367432. Comparing with 7.9 would fail.
    EXPECT_EQ(info().usesUntilPrompt(), 7.900000095367432) << "single precision, widened";
    EXPECT_EQ(promptUses, 7u) << "cut to a whole number for the rating prompt";
    EXPECT_TRUE(capture.hasMessage("[ADConfig] Set usesUntilPrompt to 7", LogFlagInfo));
    EXPECT_EQ(info().interstitialModulo(), 0) << "0 at app level wins over vendor 5 and global 9";
    EXPECT_FALSE(info().hitCountBased()) << "false at app level wins over true below";
    EXPECT_EQ(info().interstitialChinaModulo(), 5) << "vendor over global";
    EXPECT_EQ(info().videoInterstitialModulo(), 9) << "global when nothing above names it";
    EXPECT_EQ(info().email(), "vendor@tavik.invalid");
    EXPECT_EQ(info().nativeADTimeInterval(), 30.0);
    EXPECT_EQ(info().recommendedVendorIDs(), ValueArray{Value(5)})
        << "an empty app list keeps the current one";
    EXPECT_EQ(info().interstitialSource(), 21) << "global names it";
    EXPECT_EQ(info().videoInterstitialChinaModulo(), 1) << "named nowhere: kept";
    EXPECT_TRUE(info().disableBanner());
    EXPECT_EQ(bannerDisabled, 1);
    EXPECT_TRUE(capture.hasMessage("[ADConfig] Disable banner ad...", LogFlagInfo));
    EXPECT_EQ(client->crc(), 3);

    // Saved: the next launch starts from it.
    EXPECT_TRUE(capture.hasMessage("^^^^^^^^^^ Save ADConfigData...", LogFlagWarning));
    // Drops the object in memory, so that the values read next must come from what the decode
    // saved.
    ADConfigInfo::resetForTesting();
    EXPECT_EQ(info().interstitialChinaModulo(), 5);
    EXPECT_EQ(info().usesUntilPrompt(), 7.900000095367432);

    // The settings block.
    for (const char* line : {"usesUntilPrompt=7.900000", "disableBanner=1", "interstitialSource=21",
                             "interstitialTimeInterval=45.0", "nativeADTimeInterval=30.0",
                             "interstitialModulo=0", "recommendedVendorIDs=(5)", "email=vendor@tavik.invalid",
                             "feedbackMessage=(null)", "crc=3", "serviceIPs=()", "materialBackupWithS3=1"})
        EXPECT_TRUE(capture.hasMessage(line, LogFlagInfo)) << line;
    for (const char* header :
         {"************* Rate *****************", "*********** Interstitial ************",
          "************** dns *******************"})
        EXPECT_TRUE(capture.hasMessage(header, LogFlagWarning)) << header;
}

TEST_F(ADConfigClientTest, SettingsMissingFromTheFileKeepTheirValuesButCrcResets) {
    serve(fixture("levels.txt"));
    auto client = launchLater();
    // The starting point has to hold, or the later 0 would not show a reset and the later true
    // would not show a kept value.
    ASSERT_EQ(client->crc(), 3);
    ASSERT_TRUE(info().disableBanner());

    // Names a single setting and has neither an app nor a vendor level, so whatever else changes
    // is the effect of absence.
    serve(R"({"globalField": {"interstitialTimeInterval": 30}})");
    refetch(*client);
    EXPECT_EQ(info().interstitialTimeInterval(), 30.0);
    EXPECT_EQ(client->crc(), 0) << "crc is the one setting that falls back to 0";
    EXPECT_EQ(info().interstitialChinaModulo(), 5);
    EXPECT_TRUE(info().disableBanner()) << "once off, the banner stays off";
    // One call came from the first file and one from this one, which does not mention the banner:
    // the decode acts on the kept setting, not on the file.
    EXPECT_EQ(bannerDisabled, 2) << "and is switched off again at every decode";
    // The levels belong to the latest file; those of the first one do not linger.
    EXPECT_FALSE(client->appConfig());
    EXPECT_FALSE(client->vendorConfig());
}

TEST_F(ADConfigClientTest, FileWithoutALevelForThisAppChangesNothing) {
    serve(fixture("other-app.txt"));
    LogCapture capture(true);
    launchLater();
    EXPECT_TRUE(capture.hasMessage("!!! Got special AD config fail: vendorID=111, appID=222", LogFlagError));
    // A readable file without a matching level is logged as an error and still counts as a
    // successful fetch.
    EXPECT_TRUE(capture.hasMessage("Got AD config success", LogFlagInfo));
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(info().disableBanner());
    // The value in force before any file was applied.
    EXPECT_EQ(info().interstitialModulo(), 4);
    EXPECT_TRUE(defaults().objectForKey(ADConfigInfo::kADConfigInfoKey).isNull()) << "nothing saved";
    EXPECT_EQ(bannerDisabled, 0);
}

// Runs each bad answer through the blocking and the background path. Stored settings must survive
// byte for byte, the end must be announced once, and the attempt must count as made.
TEST_F(ADConfigClientTest, BadAnswersLeaveTheStoredSettingsAndStillAnnounceTheEnd) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string contentType;
        const char* line; // the failure's own line, besides "Got AD config fail: ..."
    };
    // Valid JSON whose padding alone fills the limit of 1048576 bytes, so the text around it takes
    // it over. Its modulo of 3 would show if the body were applied in spite of its size.
    const std::string huge =
        R"({"globalField": {"interstitialModulo": 3}, "pad": ")" + std::string(1024 * 1024, 'x') + R"("})";
    const Case cases[] = {
        {"empty", "", 200, "application/json", "Json format error..."},
        {"not JSON", fixture("not-json.txt"), 200, "text/plain", "Json format error..."},
        {"top-level array", fixture("top-level-array.txt"), 200, "text/plain", "Json format error..."},
        {"top-level number", "42", 200, "text/plain", "Json format error..."},
        {"over 1 MiB", huge, 200, "text/plain", "larger than 1048576 bytes"},
        {"not found", fixture("ad-config.txt"), 404, "text/plain", "(404)"},
        {"server error", "{}", 500, "application/json", "(500)"},
    };
    for (bool firstRun : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (firstRun ? " (first run)" : " (later run)"));
            // The cases share one fixture, so each starts by clearing the defaults, the files and
            // the settings in memory. Clearing the defaults also removes "hasGotConfig", which
            // puts the next launch back on the first-run path.
            defaults().resetForTesting();
            std::filesystem::remove_all(FileSystem::joinPath(root, "Library"));
            ADConfigInfo::resetForTesting();
            ADConfigInfo stored;
            // 11 differs from the 4 that holds without a file and from the 3 in the served bodies,
            // so reading 11 later can only mean the stored settings.
            stored.setInterstitialModulo(11);
            stored.saveData();
            // The raw archive is kept for comparison, since saving it again with other content
            // would not show in the modulo alone.
            auto before = defaults().dataForKey(ADConfigInfo::kADConfigInfoKey);
            // Makes the launch load the 11 from the store; otherwise a value left in memory would
            // pass the check.
            ADConfigInfo::resetForTesting();
            if (!firstRun) defaults().setBool("hasGotConfig", true);
            serve(c.body, c.status, c.contentType);
            // Set back to zero because the check below wants exactly one notification for this
            // case.
            notifications = 0;

            LogCapture capture(true);
            auto client = launch();
            EXPECT_EQ(notifications, 1);
            // A failed attempt sets the flag too, so a bad first answer does not make the next
            // launch block again.
            EXPECT_TRUE(defaults().boolForKey("hasGotConfig"));
            EXPECT_TRUE(capture.contains("Got AD config fail: ", LogFlagError));
            EXPECT_TRUE(capture.contains(c.line, LogFlagError)) << c.line;
            EXPECT_FALSE(capture.contains("Got AD config success"));
            EXPECT_EQ(defaults().dataForKey(ADConfigInfo::kADConfigInfoKey), before);
            EXPECT_EQ(info().interstitialModulo(), 11);
            EXPECT_TRUE(capture.hasMessage("interstitialModulo=11", LogFlagInfo))
                << "the settings are logged";
        }
    }
}

TEST_F(ADConfigClientTest, ContentTypesOutsideTheAcceptedSetFailOnlyLaterFetches) {
    // The first-run path takes any content type, as the platform's plain request does.
    serve(fixture("ad-config.txt"), 200, "image/png");
    // A fresh installation, so this fetch blocks; it accepts image/png and applies the fixture's
    // modulo of 3.
    auto client = launch();
    EXPECT_EQ(info().interstitialModulo(), 3);

    LogCapture capture(true);
    // The same content type with a modulo of 8: if it were accepted on the background path, the 3
    // would be gone.
    serve(R"({"globalField": {"interstitialModulo": 8}})", 200, "image/png");
    refetch(*client);
    EXPECT_TRUE(capture.contains("Got AD config fail: Request failed: unacceptable content-type: image/png"));
    EXPECT_EQ(info().interstitialModulo(), 3);

    for (const char* type : {"text/html", "application/json", "text/javascript"}) {
        serve(R"({"globalField": {"interstitialModulo": 8}})", 200, type);
        // Put back before each fetch, so that the 8 has to come from this content type and not
        // from the one before.
        info().setInterstitialModulo(3);
        refetch(*client);
        EXPECT_EQ(info().interstitialModulo(), 8) << type;
    }
}

TEST_F(ADConfigClientTest, FirstFetchThatTimesOutStillCountsAsGot) {
    // The limit of 0.2 s is far below the 3 s the server waits before answering, so the timeout
    // comes first without slowing the test.
    ADConfigClient::setSynchronousTimeoutForTesting(0.2);
    serve(fixture("ad-config.txt"), 200, "text/plain", 3);
    LogCapture capture(true);
    auto client = launch();
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(client->hasGotConfig());
    EXPECT_TRUE(capture.hasMessage("Got AD config fail: The request timed out.", LogFlagError));
    // The late answer holds 3, so 4 shows that nothing of it was applied.
    EXPECT_EQ(info().interstitialModulo(), 4);

    // The next launch fetches in the background.
    capture.clear();
    serve(fixture("ad-config.txt"));
    // Makes a new client, but the flag saved by the failed attempt is still set, which sends this
    // fetch to the background.
    client = launch();
    EXPECT_TRUE(capture.hasMessage("Get ad config in background thread...", LogFlagInfo));
    EXPECT_EQ(info().interstitialModulo(), 3);
}

TEST_F(ADConfigClientTest, FirstFetchEndsWithinItsTenSecondsWhateverTheServerTrickles) {
    // A 45-byte answer at one byte a second: the server is never idle, so only the total limit ends it.
    LocalHTTPServer::Response trickle;
    trickle.contentType = "text/plain";
    trickle.streamLength = 45;
    trickle.streamChunkBytes = 1;
    trickle.streamPauseSeconds = 1;
    server.routeHandler("/release/ad-config.txt", [trickle](const auto&) { return trickle; });
    LogCapture capture(true);
    // A steady clock, because the run loop's own clock is manual in these tests and would not show
    // the real time spent blocking.
    const auto start = std::chrono::steady_clock::now();
    auto client = launch();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(capture.hasMessage("Got AD config fail: The request timed out.", LogFlagError));
    // Running out of time counts as an attempt made, just as with a server that does not answer at
    // all.
    EXPECT_TRUE(client->hasGotConfig());
    EXPECT_LT(seconds, 10 + 8.0); // the stated 10 s, with room for a loaded machine; the answer takes 45 s
}

TEST_F(ADConfigClientTest, AnEndlessAnswerIsRefusedOnceItPassesTheLimit) {
    // 300 MB, streamed by the server: the client keeps no more than the limit of it.
    LocalHTTPServer::Response endless;
    endless.contentType = "text/plain";
    endless.streamLength = 300'000'000;
    server.routeHandler("/release/ad-config.txt", [endless](const auto&) { return endless; });
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "later run");
        // Set in each pass, because the first pass leaves the flag set and the choice of path must
        // not depend on the order of the passes.
        defaults().setBool("hasGotConfig", !firstRun);
        LogCapture capture(true);
        launch();
        EXPECT_TRUE(capture.hasMessage(
            "Got AD config fail: The ad configuration is larger than 1048576 bytes.", LogFlagError));
        // The refusal is reported once per transfer, not once for each further piece that arrives.
        EXPECT_EQ(capture.count("is larger than 1048576 bytes; the transfer stopped", LogFlagError), 1);
        EXPECT_EQ(info().interstitialModulo(), 4) << "nothing of it applied";
    }
}

TEST_F(ADConfigClientTest, NothingListensAtTheBaseURL) {
    // Replaces the address from the set-up with a local port nobody listens on, so the connection
    // itself fails and there is no status or body to judge.
    ASSERT_TRUE(Settings::shared().override(
        "ADConfigBaseURL", "http://127.0.0.1:" + std::to_string(LocalTCPServer::unusedPort()) + "/release"));
    LogCapture capture(true);
    auto client = launch();
    EXPECT_EQ(notifications, 1);
    // Only the prefix is checked, since the rest of the message is the reason for the failed
    // connection.
    EXPECT_TRUE(capture.contains("Got AD config fail: ", LogFlagError));
    EXPECT_TRUE(client->hasGotConfig());
}

TEST_F(ADConfigClientTest, DnsAddressesAcceptOnlyIPLiterals) {
    serve(R"({"dns": {"materialIPs": ["127.0.0.5", "evil.example.com/x?", "::1", 7],
                      "materialBackupWithS3": false,
                      "serviceIPs": ["10.0.0.300", "127.0.0.6"]}})");
    LogCapture capture(true);
    launchLater();
    // The accepted entries keep their order, and a refused one costs only itself, not the whole
    // list.
    EXPECT_EQ(info().materialIPs(), (std::vector<std::string>{"127.0.0.5", "::1"}));
    EXPECT_EQ(info().serviceIPs(), (std::vector<std::string>{"127.0.0.6"}));
    // Named outside any level: the dns block applies to every app and needs no matching id.
    EXPECT_FALSE(info().materialBackupWithS3());
    EXPECT_TRUE(capture.hasMessage("Got materialIPs: (127.0.0.5, ::1)", LogFlagWarning));
    EXPECT_TRUE(capture.hasMessage("Got materialBackupWithS3: 0", LogFlagWarning));
    EXPECT_TRUE(capture.hasMessage("Got serviceIPs: (127.0.0.6)", LogFlagWarning));
    EXPECT_TRUE(capture.contains("evil.example.com", LogFlagError)) << "refused entries are reported";
    EXPECT_TRUE(capture.contains("10.0.0.300", LogFlagError));

    // No level: not saved now, but archived with the next decode.
    EXPECT_TRUE(defaults().objectForKey(ADConfigInfo::kADConfigInfoKey).isNull());
    // An empty global level is still a level, which is enough to have the settings saved,
    // including the addresses kept from the fetch before.
    serve(R"({"globalField": {}})");
    refetch(*ADConfigClient::sharedInstance());
    // Forces a reload from the archive, which proves the addresses were written and not merely
    // still in memory.
    ADConfigInfo::resetForTesting();
    EXPECT_EQ(info().serviceIPs(), (std::vector<std::string>{"127.0.0.6"}));
}

TEST_F(ADConfigClientTest, ValuesOfTheWrongKindCountAsAbsent) {
    // Set beforehand, so that a refused value can be seen to leave the current one in place.
    info().setInterstitialTimeInterval(45);
    serve(fixture("wrong-types.txt"));
    LogCapture capture(true);
    auto client = launchLater();
    // Wrong kinds inside a well-formed file are passed over one by one; the fetch as a whole still
    // succeeds.
    EXPECT_TRUE(capture.hasMessage("Got AD config success", LogFlagInfo));
    EXPECT_FALSE(client->appConfig()) << "a level that is no object is no level";
    EXPECT_FALSE(client->vendorConfig());
    EXPECT_EQ(info().usesUntilPrompt(), 5.0);
    EXPECT_FALSE(info().disableBanner());
    EXPECT_EQ(info().interstitialModulo(), 4);
    EXPECT_EQ(info().interstitialTimeInterval(), 45.0) << "too large for single precision";
    EXPECT_EQ(info().email(), ADConfigInfo::defaultEmail());
    EXPECT_FALSE(info().feedbackMessage());
    EXPECT_TRUE(info().recommendedVendorIDs().empty());
    EXPECT_EQ(info().recommendedShowType(), 1);
    EXPECT_TRUE(info().materialIPs().empty());
    EXPECT_TRUE(info().serviceIPs().empty());
    EXPECT_TRUE(info().materialBackupWithS3());
}

TEST_F(ADConfigClientTest, GettersReadNumbersAndTextAsThePlatformDoes) {
    // A client apart from the shared one, fed through decodeDict; no request is made, so the URL
    // merely has to be accepted.
    auto client = std::make_shared<ADConfigClient>();
    ASSERT_TRUE(client->initWithBaseURL(server.baseURL()));
    // Gives the client a settings object of its own instead of the shared one.
    client->setAdConfigInfo(std::make_shared<ADConfigInfo>());
    // One value and what the four getters must make of it; a result equal to the default passed in
    // means the value counted as absent.
    struct Case {
        Value value;
        double real;
        std::int64_t integer;
        std::int32_t int32;
        bool boolean;
    };
    // Defaults: -1 / -2 / -3 / false.
    const Case cases[] = {
        {Value(7.9), 7.900000095367432, 7, 7, true},
        {Value(-7.9), -7.900000095367432, -7, -7, true},
        {Value(true), 1, 1, 1, true},
        {Value(false), 0, 0, 0, false},
        {Value(4294967297LL), 4294967296, 4294967297LL, 1, true},
        {Value(0.25), 0.25, 0, 0, true},
        {Value("  12.5abc"), 12.5, 12, 12, true},
        {Value("99999999999"), 99999997952.0, 99999999999LL, INT32_MAX, true},
        {Value("abc"), 0, 0, 0, false},
        {Value(" -0Yes"), -0.0, 0, 0, true},
        {Value("yes"), 0, 0, 0, true},
        {Value("0"), 0, 0, 0, false},
        {Value(1e39), -1, INT64_MAX, -1, true}, // too large for single precision: no real
        {Value(), -1, -2, -3, false},
        {Value(ValueArray{Value(1)}), -1, -2, -3, false},
        {Value(ValueDictionary{{"a", Value(1)}}), -1, -2, -3, false},
    };
    // Numbers and text differ when too large for 32 bits: 4294967297 is 2^32 + 1 and keeps its low
    // 32 bits, giving 1, while the text "99999999999" stops at INT32_MAX. Text is read up to the
    // first character that does not fit, so "  12.5abc" gives 12.5, and text without leading
    // digits gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        client->decodeDict(ValueDictionary{
            {"appField", Value(ValueDictionary{{"222", Value(ValueDictionary{{"k", c.value}})}})}});
        ASSERT_TRUE(client->appConfig());
        // Single precision rounds 4294967297 to 4294967296. Since -0.0 equals 0 in this
        // comparison, the sign in the " -0Yes" case is not checked.
        EXPECT_EQ(client->getFloat("k", -1), c.real);
        // Fractions are cut towards zero, so -7.9 gives -7 and not -8, and 1e39 stops at
        // INT64_MAX.
        EXPECT_EQ(client->getInteger("k", -2), c.integer);
        // The -1 for 1e39 is not the default, which is -3: it is the low 32 bits of INT64_MAX, all
        // ones.
        EXPECT_EQ(client->getInt("k", -3), c.int32);
        // Text is judged by its characters, not its number: "yes" reads as 0 and yet is true, as
        // is " -0Yes", while "0" and "abc" are false.
        EXPECT_EQ(client->getBoolean("k", false), c.boolean);
    }

    // A value of the wrong kind lets the lower levels decide.
    client->decodeDict(ValueDictionary{
        {"appField",
         Value(ValueDictionary{{"222", Value(ValueDictionary{{"s", Value(5)}, {"a", Value("x")}})}})},
        {"globalField", Value(ValueDictionary{{"s", Value("text")}, {"a", Value(ValueArray{Value(1)})}})}});
    // The app level holds the number 5 under this key. getString does not turn it into text but
    // goes on to the global level.
    EXPECT_EQ(client->getString("s", std::string("default")), "text");
    EXPECT_EQ(client->getArray("a", {}), ValueArray{Value(1)});
    // An empty optional is handed back as it is, so a caller can tell a missing key from an empty
    // text.
    EXPECT_EQ(client->getString("missing", std::optional<std::string>()), std::nullopt);
}

TEST_F(ADConfigClientTest, SwitchAndClientAskedBeforeTheyAreSet) {
    // Undoes the setIsGame(true) of the set-up, so that the switch is truly unset here.
    ADConfigClient::resetForTesting();
    LogCapture capture(true);
    EXPECT_FALSE(ADConfigClient::isGame());
    EXPECT_EQ(ADConfigClient::sharedInstance(), nullptr);
    // One error for each of the two questions above: both answer with a harmless value and log
    // that they were asked too early.
    EXPECT_EQ(capture.count("Can't be here...", LogFlagError), 2);

    serve(fixture("levels.txt"));
    // The fetch still goes through without the switch; the omission is only logged.
    launchLater();
    EXPECT_TRUE(capture.hasMessage("Please set |ADConfigClient setIsGame:| in |preConfigure|", LogFlagError));

    ADConfigClient::setIsGame(true);
    EXPECT_TRUE(ADConfigClient::isGame());
    // Setting false is an answer in its own right, unlike the unset state above, which also reads
    // as false but logs an error.
    ADConfigClient::setIsGame(false);
    EXPECT_FALSE(ADConfigClient::isGame());
    EXPECT_FALSE(ADConfigClient::initClient("not a url"));
    // The client made by the launch above is gone as well: a refused address leaves no earlier
    // client in place.
    EXPECT_EQ(ADConfigClient::sharedInstance(), nullptr);
}

TEST_F(ADConfigClientTest, ReceivedObjectIsLoggedOnlyWhenTheBackendSwitchIsOn) {
    serve(R"({"globalField": {"interstitialModulo": 6}})");
    LogCapture capture(true);
    auto client = launchLater();
    // The same body is served for both fetches, so the switch is the one thing that can make the
    // difference between this check and the last.
    EXPECT_FALSE(capture.hasMessage("{globalField = {interstitialModulo = 6}}"));
    TavikBackend::setLogConfig(true);
    refetch(*client);
    EXPECT_TRUE(capture.hasMessage("{globalField = {interstitialModulo = 6}}", LogFlagInfo));
}
