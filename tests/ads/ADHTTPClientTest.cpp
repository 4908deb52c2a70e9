/*
 * Runs the store lookup client against a small HTTP server on this machine and checks what its
 * delegate is told. SetUp points the lookup address at that server; a lookup test then calls
 * getAppInfo and turns the run loop until the recording delegate, or the log, shows the outcome.
 * Answers arrive asynchronously, so records may be read only after that wait. The last two tests
 * call the static helpers for names, answers and addresses directly.
 */
#include "ads/ADHTTPClient.h"

#include <gtest/gtest.h>

#include "foundation/UIDeviceHardware.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"

namespace adhttpclienttest {

namespace {

constexpr double kPatience = 20; // real seconds to wait for an answer before failing

struct Found {
    std::optional<std::string> icon, screenshot, name;
    std::string appID;
};
// error stays empty when the service answered properly but reported no app; it is set for refused
// ids, a bad status, a wrong content type or a body that does not parse.
struct Failed {
    std::optional<HTTPError> error;
    std::string appID;
};

class RecordingLookupDelegate : public ADHTTPClientProcotol {
public:
    std::vector<Found> found;
    std::vector<Failed> failed;
    void adHTTPClient(ADHTTPClient&, const std::optional<std::string>& icon,
                      const std::optional<std::string>& shot, const std::optional<std::string>& name,
                      const std::string& appID) override {
        found.push_back({icon, shot, name, appID});
    }
    void adHTTPClient(ADHTTPClient&, const std::optional<HTTPError>& error,
                      const std::string& appID) override {
        failed.push_back({error, appID});
    }
    std::size_t answers() const { return found.size() + failed.size(); }
};

// Phone and pad screenshots have different addresses, so a mix-up shows, and the phone list has
// two entries to prove that the first is taken.
const std::string kAnswer = PropertyList::toJSON(Value(ValueDictionary{
    {"resultCount", 1},
    {"results",
     ValueArray{Value(ValueDictionary{
         {"artworkUrl512", "https://img.example/icon512.png"},
         {"screenshotUrls", ValueArray{"https://img.example/phone1.png", "https://img.example/phone2.png"}},
         {"ipadScreenshotUrls", ValueArray{"https://img.example/pad1.png"}},
         {"trackName", "Sky Jumper HD - Endless Fun"},
     })}},
}));

class ADHTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        Settings::shared().resetForTesting();
        ADHTTPClient::resetForTesting();
        ASSERT_TRUE(server.isRunning());
        // Must follow the reset of Settings, which would drop the override. The added slash checks
        // that the client still asks for /lookup and not //lookup.
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", server.baseURL() + "/"));
        delegate = std::make_shared<RecordingLookupDelegate>();
        client = ADHTTPClient::sharedADHTTPClient();
        client->setDelegate(delegate);
    }
    void TearDown() override {
        // The shared client goes first, while the settings and the loop it works with are still
        // set up for the test.
        ADHTTPClient::resetForTesting();
        client.reset();
        Settings::shared().resetForTesting();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        loop.resetForTesting();
    }

    // A failed ASSERT leaves only this helper, not the calling test. That is why callers check the
    // number of records with their own ASSERT before they read one.
    void waitForAnswers(std::size_t count) {
        ASSERT_TRUE(loop.runUntil([&] { return delegate->answers() >= count; }, kPatience));
    }

    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
    std::shared_ptr<RecordingLookupDelegate> delegate;
    std::shared_ptr<ADHTTPClient> client;
};

} // namespace

TEST_F(ADHTTPClientTest, FoundAppGivesIconScreenshotAndShortName) {
    struct Case {
        bool pad;
        bool needScreenshot;
        std::optional<std::string> screenshot;
    };
    const Case cases[] = {
        {false, true, "https://img.example/phone1.png"},
        {false, false, std::nullopt},
        {true, true, "https://img.example/pad1.png"},
    };
    server.route("/lookup", 200, "text/javascript", kAnswer);
    // Records are not cleared between passes, so the awaited total grows by one per lookup and the
    // newest record is the last.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad ? "pad" : "phone");
        DeviceProfile::setCurrent(*DeviceProfile::named(c.pad ? "ipad" : "iphone6plus"));
        // Reset after the profile change, so that nothing read from the previous device carries
        // over.
        UIDeviceHardware::resetForTesting();
        client->getAppInfo("284882215", c.needScreenshot);
        waitForAnswers(++expected);
        ASSERT_EQ(delegate->found.size(), expected);
        const Found& f = delegate->found.back();
        EXPECT_EQ(f.icon, "https://img.example/icon512.png");
        EXPECT_EQ(f.screenshot, c.screenshot);
        // The text from the dash on, the HD and the spaces are removed: "Sky Jumper HD - Endless
        // Fun" becomes "SkyJumper".
        EXPECT_EQ(f.name, "SkyJumper");
        EXPECT_EQ(f.appID, "284882215");

        const auto request = server.requests().back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/lookup");
        std::multimap<std::string, std::string> params{{"id", "284882215"}};
        if (c.pad) params.emplace("entity", "iPadSoftware");
        // Comparing the whole map also rejects extra or repeated parameters; a phone sends id
        // alone.
        EXPECT_EQ(request.params, params);
    }
}

TEST_F(ADHTTPClientTest, FailuresReachTheDelegateWithTheAskedId) {
    struct Case {
        const char* name;
        int status;
        const char* contentType;
        std::string body;
        bool hasError;
    };
    // "no count" lists an app yet fails, since an absent count reads as 0. "status" and "content
    // type" have one fault each: the first has an accepted type and valid JSON, the second a body
    // that would otherwise succeed.
    const Case cases[] = {
        {"not found", 200, "text/javascript", R"({"resultCount":0,"results":[]})", false},
        {"no count", 200, "application/json", R"({"results":[{"trackName":"X"}]})", false},
        {"status", 404, "text/javascript", "{}", true},
        {"content type", 200, "text/html", kAnswer, true},
        {"not JSON", 200, "application/json", "{oops", true},
    };
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/lookup", c.status, c.contentType, c.body);
        LogCapture log(true);
        client->getAppInfo("77", true);
        waitForAnswers(++expected);
        ASSERT_EQ(delegate->failed.size(), expected);
        EXPECT_EQ(delegate->failed.back().error.has_value(), c.hasError);
        EXPECT_EQ(delegate->failed.back().appID, "77");
        if (!c.hasError) {
            EXPECT_TRUE(log.hasMessage("ResultCountError, count=0", LogFlagError));
        }
    }
    EXPECT_TRUE(delegate->found.empty());
}

TEST_F(ADHTTPClientTest, IdsThatAreNotStoreIdsNeverReachTheService) {
    // The route would answer, so a request that slipped through would show up as a count above 0.
    server.route("/lookup", 200, "text/javascript", kAnswer);
    // In turn: no digits, a letter, an added query parameter, a sign, and 21 digits, more than a
    // 64-bit integer can hold.
    const std::string ids[] = {"", "12a", "1&entity=x", "-5", "123456789012345678901"};
    LogCapture log(true);
    for (const auto& id : ids)
        client->getAppInfo(id, false);
    EXPECT_TRUE(delegate->failed.empty()) << "answers arrive on the main queue";
    waitForAnswers(std::size(ids));
    ASSERT_EQ(delegate->failed.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(delegate->failed[i].appID, ids[i]);
        ASSERT_TRUE(delegate->failed[i].error.has_value());
        EXPECT_EQ(delegate->failed[i].error->code, URLErrorCode::BadURL);
    }
    EXPECT_EQ(server.requestCount("/lookup"), 0u);
    EXPECT_EQ(log.count("Refused App Store lookup for app id", LogFlagError), int(std::size(ids)));
}

TEST_F(ADHTTPClientTest, WithoutADelegateResultsAreOnlyLogged) {
    server.route("/lookup", 200, "text/javascript", kAnswer);
    client->setDelegate(nullptr);
    LogCapture log(true);
    client->getAppInfo("5", false);
    // The fixture's delegate gets nothing here, so the wait is for the log line instead of
    // answers().
    ASSERT_TRUE(loop.runUntil([&] { return log.hasMessage("No methods...", LogFlagWarning); }, kPatience));
}

TEST_F(ADHTTPClientTest, DisplayNameAndAnswerReading) {
    // HD goes even when joined to the word, as in "ChessHD". A name with nothing left becomes an
    // empty string, while an absent name stays absent.
    const std::pair<std::optional<std::string>, std::optional<std::string>> names[] = {
        {"Sky Jumper HD - Endless Fun", "SkyJumper"},
        {"Block Puzzle", "BlockPuzzle"},
        {"Mahjong", "Mahjong"},
        {"ChessHD", "Chess"},
        {"HD", ""},
        {"- Leading", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [name, display] : names)
        EXPECT_EQ(ADHTTPClient::displayAppName(name), display) << name.value_or("(null)");

    // An empty list gives no screenshot; a pad without iPad shots takes the phone ones.
    const Value answer(ValueDictionary{
        {"resultCount", 1},
        {"results",
         ValueArray{Value(ValueDictionary{{"screenshotUrls", ValueArray{"https://img.example/a.png"}},
                                          {"ipadScreenshotUrls", ValueArray{}}})}}});
    auto info = ADHTTPClient::appInfoFromAnswer(answer, true, true);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->screenshotURL, "https://img.example/a.png");
    // An absent icon address does not make the answer a failure; a count of 1 and an entry are
    // enough, even if the entry is empty as in noShots.
    EXPECT_EQ(info->iconURL, std::nullopt);
    const Value noShots(
        ValueDictionary{{"resultCount", 1}, {"results", ValueArray{Value(ValueDictionary{})}}});
    EXPECT_EQ(ADHTTPClient::appInfoFromAnswer(noShots, true, false)->screenshotURL, std::nullopt);
    EXPECT_FALSE(ADHTTPClient::appInfoFromAnswer(Value(ValueArray{}), true, false).has_value());
}

TEST_F(ADHTTPClientTest, LookupAddressMustBeHTTPSOrThisMachine) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://itunes.apple.com/", "https://itunes.apple.com"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost/", "http://localhost"},
        {"http://itunes.apple.com", ""},
        {"ftp://itunes.apple.com", ""},
    };
    for (const auto& [setting, expected] : cases) {
        // The setting is read at the time of the call, so a new override takes effect without
        // resetting the client.
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", setting));
        EXPECT_EQ(ADHTTPClient::lookupServiceURL(), expected) << setting;
    }
}

} // namespace adhttpclienttest
