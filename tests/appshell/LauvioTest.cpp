/*
 * Drives Lauvio, which looks the app up in the store, tracks versions and uses, and prompts for a
 * rating, through whole launches and activations. A local HTTP server plays the store and returns
 * whatever serve() set last. The usual path is to prepare the user defaults and the answer, call
 * launch() or activate(), let settle() bring the lookup's result to the main thread, and then
 * check Lauvio's state, the recorded notifications and the alerts. User defaults survive a Lauvio
 * reset, which is how a test plays a later launch of the same install.
 */
#include "appshell/Lauvio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <mutex>

#include "ads/ADConfigClient.h"
#include "ads/ADHTTPClient.h"
#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/TavikAD.h"
#include "foundation/ControllerHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

constexpr double kPatience = 20; // real seconds to wait for a lookup before failing
// Used both in the written Info.plist and in the default store answer, because a lookup whose
// bundle id differs from the app's is treated as an error.
constexpr const char* kBundleID = "com.tavik.gameset";
constexpr const char* kAppName = "Tavik Games";
// Must not be zero: appStoreID() gives 0 while the id is unknown.
constexpr std::uint64_t kTrackID = 123456789;

// Builds a store answer with a single record. Without a version the key is left out altogether,
// which the presence test uses as its "none" case; another bundle id makes the answer one for a
// foreign app.
std::string storeAnswer(const std::optional<std::string>& version, const std::string& bundleID = kBundleID) {
    ValueDictionary record{{"bundleId", bundleID},
                           {"trackId", std::int64_t(kTrackID)},
                           {"primaryGenreId", 6014},
                           {"artistName", "Adrian Kovacs"},
                           {"userRatingCountForCurrentVersion", 42}};
    if (version) record["version"] = *version;
    return PropertyList::toJSON(
        Value(ValueDictionary{{"resultCount", 1}, {"results", ValueArray{Value(record)}}}));
}

// Well-formed JSON with no match, so it takes the "app not found" path and not the one for
// unreadable answers.
const std::string kEmptyAnswer = R"({"resultCount":0,"results":[]})";

// Keeps only whether the notification had an object, not the object itself, so a record stays
// valid after Lauvio has been reset.
struct Posted {
    std::string name;
    Value userInfo;
    bool hasObject = false;
};

// Notes the delegate calls in order and keeps the error of each failed connection, so a test can
// check its code.
class RecordingDelegate : public LauvioDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::optional<HTTPError>> errors;
    // The answer to the question whether a prompt may be shown; a test sets it to false to play a
    // delegate that refuses.
    bool allowPrompt = true;
    void LauvioCouldNotConnectToAppStore(const std::optional<HTTPError>& error) override {
        calls.push_back("couldNotConnect");
        errors.push_back(error);
    }
    void LauvioDidDetectAppUpdate() override { calls.push_back("didDetectAppUpdate"); }
    bool LauvioShouldPromptForRating() override { return allowPrompt; }
    void LauvioDidPromptForRating() override { calls.push_back("didPrompt"); }
};

// Gives each test a private data directory, bundle, store server and set of cleared singletons.
// The clock is manual, so time in the run loop moves under the test's control.
class LauvioTest : public ::testing::Test {
protected:
    // Order matters: the bundle directory is filled and made current before Settings is reset, and
    // the lookup address is overridden before a test creates Lauvio. A failed assertion in here
    // makes the test framework skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root + "/data"));
        bundleDir = root + "/bundle";
        ASSERT_TRUE(FileSystem::createDirectories(bundleDir));
        std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/Settings.plist",
                                   bundleDir + "/Settings.plist");
        writeInfo("1.10");

        loop.resetForTesting();
        loop.useManualClock();
        loop.setWallTime(1.7e9);
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIAlertView::resetForTesting();
        DeviceProfile::resetForTesting();
        ADConfigClient::resetForTesting();
        ADConfigClient::setIsGame(true);
        Lauvio::resetForTesting();

        ASSERT_TRUE(server.isRunning());
        // Sends lookups to the local server, so the tests need no network and see just the answers
        // they set.
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", server.baseURL()));
        server.routeHandler("/us/lookup", [this](const LocalHTTPServer::Request&) {
            // The mutex pairs with the one in serve(): a request gets a whole copy of either the
            // old or the new answer, never a mix of the two.
            std::lock_guard lock(answerMutex);
            return answer;
        });
        serve(storeAnswer("1.10"));

        observer =
            NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const Notification& n) {
                // rfind with position 0 is a "starts with" test, since no later position is tried.
                // The version-changed message is named separately so that it is recorded whatever
                // its prefix.
                if (n.name.rfind("Lauvio", 0) == 0 || n.name == kTavikMsgAppVersionChanged)
                    posted.push_back({n.name, n.userInfo, n.object != nullptr});
            });
    }

    void TearDown() override {
        // Lauvio goes first, before the defaults, settings and notification centre that a lookup
        // works with are reset.
        Lauvio::resetForTesting();
        ADConfigClient::resetForTesting();
        // The hooks are static and would otherwise carry what installHooks() put there into the
        // next test.
        ADConfigClient::hooks() = {};
        TavikAD::hooks() = {};
        SKStoreProductViewControllerTavik::hooks() = {};
        ControllerHooks::sharedInstance().resetForTesting();
        UIAlertView::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        loop.resetForTesting();
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
        DeviceProfile::resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Plays the installed version of the app. Call it before launch() or relaunch(), so that the
    // new Lauvio starts with this version.
    void writeInfo(const std::string& version) {
        ValueDictionary info{{"CFBundleIdentifier", kBundleID},
                             {"CFBundleShortVersionString", version},
                             {"CFBundleVersion", "7"},
                             {"CFBundleDisplayName", kAppName}};
        ASSERT_TRUE(PropertyList::writeXMLFile(bundleDir + "/Info.plist", Value(info)));
        Bundle::mainBundle().setBundlePath(bundleDir);
    }

    void serve(const std::string& body, int status = 200,
               const std::string& contentType = "text/javascript") {
        // Replaces the answer for requests from now on without touching the route, so the reply
        // can change in the middle of a test. A test that installs its own route handler is not
        // affected by it.
        std::lock_guard lock(answerMutex);
        answer = {status, contentType, body, {}, 0};
    }

    // A later launch of the install: the first lookup has been done before.
    static void markDetected() { defaults().setBool("LauvioDetectOnline", true); }

    // Lets every lookup end and its results reach the main thread.
    void settle() {
        // The first pass runs queued steps, such as the launch step, which may start a lookup. The
        // wait then lasts until no lookup is running, and the second pass delivers its results.
        // Skipping the first pass could end the wait before the lookup had begun.
        loop.runPending();
        ASSERT_TRUE(loop.runUntil([] { return !Lauvio::isLookupRunning(); }, kPatience));
        loop.runPending();
    }

    // Creation, then the launch returns and the queued launch step runs.
    Lauvio& launch() {
        // Creates the object when there is none, and otherwise goes on with the existing one. A
        // test can therefore fetch the instance first, set a delegate or a limit, and still have
        // the launch step see it.
        Lauvio& lauvio = Lauvio::sharedInstance();
        settle();
        return lauvio;
    }

    // Drops the Lauvio object but not the user defaults, so counts, ids and the last version carry
    // over. References from the earlier launch must not be used afterwards.
    Lauvio& relaunch() {
        Lauvio::resetForTesting();
        return launch();
    }

    // Back from the background: one activation.
    void activate() {
        UIApplication::sharedApplication().enterBackground();
        UIApplication::sharedApplication().enterForeground();
        // Settling after each activation lets its lookup end before the next one begins, so
        // repeated calls count as separate uses with separate results.
        settle();
    }

    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const auto& p : posted)
            names.push_back(p.name);
        return names;
    }
    // Counts since the fixture was set up or posted was last cleared.
    int postedCount(const std::string& name) const {
        return int(
            std::count_if(posted.begin(), posted.end(), [&](const Posted& p) { return p.name == name; }));
    }
    // Counts alerts that have since been closed too, so the number does not drop after a tap.
    // Tests compare it with the earlier number to see whether a new alert came.
    static std::size_t alertsShown() { return UIAlertView::shownForTesting().size(); }
    static std::shared_ptr<UIAlertView> lastAlert() {
        auto shown = UIAlertView::shownForTesting();
        return shown.empty() ? nullptr : shown.back();
    }

    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
    std::mutex answerMutex;
    LocalHTTPServer::Response answer;
    TempDir temp{"tavik-lauvio"};
    // Needs temp declared above it, because members are initialised in declaration order.
    const std::string root = temp.path();
    std::string bundleDir;
    ObserverToken observer;
    std::vector<Posted> posted;
};

} // namespace

// The stored presence is replaced by a comparison of two versions: installed newer than the store
// means offline, while equal, older or no store version means online.
TEST_F(LauvioTest, PresenceFollowsTheStoreVersionOfThisApp) {
    struct Case {
        const char* installed;
        std::optional<std::string> store;
        bool onlineBefore;
        bool onlineAfter;
        const char* line;
    };
    // In the first case 1.10 against 1.9 has to be compared part by part: 10 is greater than 9, so
    // the installed version is the newer one. Compared as text, 1.10 would come first and the app
    // would count as online.
    const Case cases[] = {
        {"1.10", "1.9", true, false, "[LauvioInfo] !!! offlineRelease=1, offlineDebug=0"},
        {"1.5", "2.0", false, true, "[LauvioInfo] Online but not latest version..."},
        {"1.5", "1.5", false, true, "[LauvioInfo] Online and latest version..."},
        {"1.5", std::nullopt, false, true, "[LauvioInfo] Online and latest version..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.store.value_or("none"));
        Lauvio::resetForTesting();
        // Wiping the defaults also forgets the store id learned in the case before; with it, the
        // next lookup would ask by id and not by bundle identifier.
        defaults().resetForTesting();
        writeInfo(c.installed);
        markDetected();
        // Starts from the opposite of the expected value in each case, so a lookup that changed
        // nothing would fail.
        defaults().setBool("LauvioOnline", c.onlineBefore);
        serve(storeAnswer(c.store));
        LogCapture log(true);

        Lauvio& lauvio = launch();

        EXPECT_EQ(lauvio.online(), c.onlineAfter);
        EXPECT_EQ(lauvio.offlineRelease(), !c.onlineAfter);
        EXPECT_TRUE(log.hasMessage(c.line));
        EXPECT_TRUE(log.hasMessage(fmt::format("[LauvioInfo] iTunesVersion={} currentVersion={}",
                                               c.store.value_or("(null)"), c.installed)));
        EXPECT_EQ(lauvio.userRatingCount(), 42);
        EXPECT_EQ(lauvio.developerName(), "Adrian Kovacs");
        EXPECT_EQ(lauvio.appStoreGenreID(), 6014u);
        EXPECT_EQ(lauvio.appStoreID(), kTrackID);
        EXPECT_EQ(defaults().integerForKey("LauvioAppStoreID"), std::int64_t(kTrackID));
        EXPECT_EQ(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 0);
    }
    // Looked up by bundle identifier while the id is unknown, in the storefront of the locale.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/us/lookup");
    EXPECT_EQ(requests.front().query, "bundleId=com.tavik.gameset");
}

// Runs four kinds of failure, from a foreign record to an unreachable server, through one set of
// checks: the stored state stays, one notification is posted, and the delegate gets the same code.
TEST_F(LauvioTest, FailedLookupsLeaveThePresenceAndReportTheError) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool unreachable;
        std::string domain;
        int code;
        std::string description;
    };
    const Case cases[] = {
        {"foreign bundle id", 200, storeAnswer("9.9", "com.other.app"), false, kLauvioErrorDomain, 1,
         "Application bundle ID does not match expected value of com.other.app"},
        {"server error", 500, "oops", false, kLauvioHTTPResponseErrorDomain, 500,
         "The server returned a 500 error"},
        {"not JSON", 200, "<html>", false, kCocoaErrorDomain, kJSONReadingErrorCode, ""},
        {"no server", 200, "", true, kURLErrorDomain, URLErrorCode::CannotConnectToHost, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lauvio::resetForTesting();
        defaults().resetForTesting();
        // The list belongs to the fixture and not to the case, so it is emptied for the count of
        // exactly one below.
        posted.clear();
        markDetected();
        defaults().setBool("LauvioOnline", true);
        // Differs from the developer name in the served records, so a foreign answer that was
        // partly taken over would show here.
        defaults().setObject("LauvioDeveloperName", "Keep Me");
        serve(c.body, c.status);
        // For the unreachable case the lookup goes to a loopback port where no server is expected,
        // so the connection itself fails and there is no HTTP status.
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL",
                                                c.unreachable ? "http://127.0.0.1:1" : server.baseURL()));
        auto delegate = std::make_shared<RecordingDelegate>();
        // Set before launch() runs the queued step, so the delegate is in place when the failure
        // is handed over.
        Lauvio::sharedInstance().setDelegate(delegate);

        Lauvio& lauvio = launch();

        EXPECT_TRUE(lauvio.online());
        EXPECT_EQ(lauvio.developerName(), "Keep Me");
        EXPECT_EQ(lauvio.appStoreID(), 0u);
        EXPECT_TRUE(defaults().objectForKey("LauvioAppStoreID").isNull());
        ASSERT_EQ(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 1);
        // The search result can be dereferenced because the assertion above has stopped the test
        // unless one such notification exists.
        const auto& note = *std::find_if(posted.begin(), posted.end(), [](const Posted& p) {
            return p.name == kLauvioCouldNotConnectToAppStoreNotification;
        });
        EXPECT_TRUE(note.hasObject);
        EXPECT_EQ(note.userInfo["domain"].asString(), c.domain);
        EXPECT_EQ(note.userInfo["code"].asInt(), c.code);
        // An empty description marks cases whose text comes from the JSON reader or the
        // connection; for those just the domain and code are checked.
        if (!c.description.empty()) {
            EXPECT_EQ(note.userInfo["description"].asString(), c.description);
        }
        ASSERT_EQ(delegate->errors.size(), 1u);
        ASSERT_TRUE(delegate->errors[0].has_value());
        EXPECT_EQ(delegate->errors[0]->code, c.code);
    }
}

// Goes through three lookups: an empty answer while the id is unknown, a match that teaches the
// id, and the same empty answer again, now reported as an error.
TEST_F(LauvioTest, AnAppMissingFromTheStoreIsAnErrorOnlyOnceItsIdIsKnown) {
    markDetected();
    serve(kEmptyAnswer);
    LogCapture log(true);
    Lauvio& lauvio = launch();
    // Not yet in the store: no error, nothing changes.
    EXPECT_TRUE(log.contains("Lauvio could not find your app on iTunes."));
    EXPECT_EQ(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 0);
    EXPECT_TRUE(lauvio.offlineRelease());

    serve(storeAnswer("1.10"));
    // Starts a lookup without an activation, so no further use is counted.
    lauvio.checkForConnectivityInBackground();
    settle();
    ASSERT_EQ(lauvio.appStoreID(), kTrackID);

    // Now asked for by its id, the store no longer has it.
    serve(kEmptyAnswer);
    lauvio.checkForConnectivityInBackground();
    settle();
    EXPECT_EQ(server.requests().back().query, "id=123456789");
    ASSERT_EQ(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 1);
    EXPECT_EQ(posted.back().userInfo["code"].asInt(), kLauvioErrorApplicationNotFoundOnAppStore);
    EXPECT_EQ(posted.back().userInfo["description"].asString(),
              "The application could not be found on the App Store.");
    // Presence still comes from the second lookup, where 1.10 equals the installed version; the
    // error after it does not take it back.
    EXPECT_TRUE(lauvio.online());
}

// The defaults hold no sign of an earlier lookup here, so waitForOnlineDetect() blocks until the
// first one has ended. A 503 ends it as well: the detection is marked as done although the app
// stays offline.
TEST_F(LauvioTest, FirstLaunchWaitsForTheFirstLookupEvenWhenItFails) {
    serve("down", 503);
    LogCapture log(true);
    Lauvio& lauvio = Lauvio::sharedInstance();
    lauvio.waitForOnlineDetect();

    EXPECT_TRUE(lauvio.detectOnline());
    EXPECT_TRUE(lauvio.offlineRelease());
    const auto messages = log.messages();
    // Gives the position of the first message with that text, or the list's size when there is
    // none. Because the last of the three checks below requires "after" to be in the list, the
    // ordering checks before it also prove that the other two messages are there.
    auto at = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) - messages.begin();
    };
    EXPECT_LT(at("[OnlineDetect] Wait: before..."), at("[OnlineDetect] Set: has detect online..."));
    EXPECT_LT(at("[OnlineDetect] Set: has detect online..."), at("[OnlineDetect] Wait: after..."));
    EXPECT_LT(at("[OnlineDetect] Wait: after..."), std::ptrdiff_t(messages.size()));

    // The failure is handed over once the launch has returned. (The launch's own activation asks for a
    // lookup too, which may find this one still running or may follow it.)
    settle();
    EXPECT_GE(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 1);

    // Later launches never wait.
    Lauvio::resetForTesting();
    // The log is emptied because "before..." from the first wait would otherwise still be found.
    log.clear();
    Lauvio::sharedInstance().waitForOnlineDetect();
    EXPECT_TRUE(log.hasMessage("[OnlineDetect] Wait: none..."));
    EXPECT_FALSE(log.hasMessage("[OnlineDetect] Wait: before..."));
}

TEST_F(LauvioTest, FirstRunWaitGivesUpAfterItsLimit) {
    // The store answers only when the test lets it.
    std::promise<void> gate;
    // A shared future can be copied into the handler and waited on by several requests, which a
    // plain future does not allow.
    std::shared_future<void> opened = gate.get_future().share();
    // Opens the gate on the way out of the test as well, so a failed assertion does not leave the
    // server's handler waiting.
    struct Opener {
        std::promise<void>& gate;
        bool done = false;
        void open() {
            // Setting a promise twice throws, and open() runs both from the test and from the
            // destructor.
            if (!done) gate.set_value();
            done = true;
        }
        ~Opener() { open(); }
    } opener{gate};
    server.routeHandler("/us/lookup", [opened](const LocalHTTPServer::Request&) {
        // The time limit keeps the handler from hanging for good if the gate is never opened.
        opened.wait_for(std::chrono::seconds(30));
        return LocalHTTPServer::Response{200, "text/javascript", storeAnswer("1.10"), {}, 0};
    });
    // With a limit of 0 the wait gives up at once. The lookup is still held at the gate, so the
    // detection must not be marked as done yet.
    Lauvio::setFirstRunWaitLimitForTesting(0);
    LogCapture log(true);

    Lauvio& lauvio = Lauvio::sharedInstance();
    lauvio.waitForOnlineDetect();
    EXPECT_TRUE(log.contains("did not end within"));
    EXPECT_TRUE(log.hasMessage("[OnlineDetect] Wait: after..."));
    EXPECT_FALSE(lauvio.detectOnline());

    // The lookup left behind by the wait is still good: once answered, it marks the detection and
    // sets the presence.
    opener.open();
    settle();
    EXPECT_TRUE(lauvio.detectOnline());
    EXPECT_TRUE(lauvio.online());
}

// Once the process is finishing the global queue drops a lookup not yet begun: it no longer counts as
// running, so a reset does not wait for it.
TEST_F(LauvioTest, ALookupDroppedUnrunIsNotLeftRunning) {
    DispatchQueue::finishBackgroundWork(kPatience);
    Lauvio::sharedInstance().checkForConnectivityInBackground();
    EXPECT_FALSE(Lauvio::isLookupRunning());
    // Puts the queues back to work; otherwise lookups in later tests would be dropped as well.
    DispatchQueue::resetForTesting();
}

// Three launches of one install: a first with no earlier version, a second with the same version,
// and a third after an update from 1.10 to 1.11.
TEST_F(LauvioTest, VersionChangeIsAnnouncedOnFirstLaunchAndAfterAnUpdate) {
    markDetected();
    Lauvio& first = launch();
    EXPECT_EQ(postedCount(kTavikMsgAppVersionChanged), 1);
    EXPECT_TRUE(first.versionHasChanged());
    // On the very first launch a change is announced although there is no old version to name.
    EXPECT_EQ(first.versionChangedOldVersion(), std::nullopt);
    EXPECT_EQ(first.versionChangedNewVersion(), "1.10");
    EXPECT_EQ(defaults().stringForKey("LauvioLastVersionUsed"), "1.10");
    EXPECT_EQ(postedCount(kLauvioDidDetectAppUpdateNotification), 1);

    posted.clear();
    Lauvio& same = relaunch();
    EXPECT_EQ(postedCount(kTavikMsgAppVersionChanged), 0);
    EXPECT_EQ(postedCount(kLauvioDidDetectAppUpdateNotification), 0);
    EXPECT_FALSE(same.versionHasChanged());

    writeInfo("1.11");
    Lauvio& updated = relaunch();
    EXPECT_EQ(postedCount(kTavikMsgAppVersionChanged), 1);
    EXPECT_EQ(updated.versionChangedOldVersion(), "1.10");
    EXPECT_EQ(updated.versionChangedNewVersion(), "1.11");
    // One use for each of the three launches; the total is not reset by the version change.
    EXPECT_EQ(updated.totalUsesCount(), 3);
}

// Counts stored at their largest value (a damaged or hand-edited file) stay there instead of overflowing.
TEST_F(LauvioTest, CountsStoredAtTheirMaximumStayThere) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    markDetected();
    Lauvio& lauvio = launch();
    // Written after launch(), so the two calls below are the first to count from the maximum.
    // Adding 1 to it would overflow a signed 64-bit integer, which is undefined behaviour.
    for (const char* key : {"LauvioUseCount", "LauvioTotalUseCount", "LauvioEventCount"})
        defaults().setInteger(key, kMax);
    lauvio.incrementUseCount();
    lauvio.incrementEventCount();
    EXPECT_EQ(lauvio.usesCount(), kMax);
    EXPECT_EQ(lauvio.totalUsesCount(), kMax);
    EXPECT_EQ(lauvio.eventCount(), kMax);
}

TEST_F(LauvioTest, StorefrontFromTheCountryCode) {
    // The numeric region 150 gives "eu". Two letters pass with their case kept, so "fr" stays
    // "fr". The rest falls back to "us": 419, a letter with a digit, three letters, or no code.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"150", "eu"}, {"419", "us"}, {"DE", "DE"},         {"fr", "fr"},
        {"D1", "us"},  {"DEU", "us"}, {std::nullopt, "us"},
    };
    for (const auto& [code, storefront] : cases)
        EXPECT_EQ(Lauvio::storefrontForCountryCode(code), storefront) << code.value_or("none");

    // The locale's region decides the lookup path.
    defaults().setObject("AppleLocale", "de_DE");
    markDetected();
    EXPECT_EQ(Lauvio::sharedInstance().appStoreCountry(), "DE");
}

TEST_F(LauvioTest, DeveloperVendorIDFromTheStoredDeveloperName) {
    markDetected();
    Lauvio& lauvio = Lauvio::sharedInstance();
    {
        LogCapture log(true);
        // No lookup result has been handed over yet, so there is no developer name and the id
        // falls back to one that depends on the game flag: it ends in 734 for games and 733 for
        // other apps.
        EXPECT_EQ(lauvio.developerVendorIDString(), "91520734");
        ADConfigClient::setIsGame(false);
        EXPECT_EQ(lauvio.developerVendorID(), 91520733u);
        // The fallback is not kept: each call looks again.
        EXPECT_EQ(
            log.count("[GetVendorID] failed: Can't find vendor id for developer name[(null)]", LogFlagError),
            2);
    }
    EXPECT_EQ(Lauvio::developerVendorInfo().size(), 25u);
    // Tables of this kind break easily on a mistyped entry; the length check catches an id with a
    // digit lost or added.
    for (const auto& [name, id] : Lauvio::developerVendorInfo())
        EXPECT_EQ(id.size(), 8u) << name;

    // Case and spaces do not count in the match: this spelling still finds the table entry that
    // the log shows written as one word.
    lauvio.setDeveloperName("adrian KOVACS");
    LogCapture log(true);
    EXPECT_EQ(lauvio.developerVendorID(), 10452781u);
    EXPECT_TRUE(log.hasMessage("[GetVendorID] success: DeveloperName=AdrianKovacs, VendorID=10452781"));
    lauvio.setDeveloperName("Someone Else");
    // Once found, an id is kept, so a later name that is not in the table does not bring the
    // fallback back.
    EXPECT_EQ(lauvio.developerVendorID(), 10452781u);
}

// Follows one install through a decline, a rating and an update. The launch counts as one use and
// each activation as another, and the prompt falls due on the fifth.
TEST_F(LauvioTest, PromptAfterFiveUsesThenDeclineThenRate) {
    markDetected();
    auto uses = [&](int count) {
        for (int i = 0; i < count; ++i)
            activate();
    };
    Lauvio& lauvio = launch(); // use 1; the lookup learns the id and the genre
    ASSERT_EQ(lauvio.appStoreID(), kTrackID);
    uses(3); // uses 2 to 4
    EXPECT_EQ(alertsShown(), 0u);
    EXPECT_EQ(lauvio.totalUsesCount(), 4);

    uses(1); // use 5: due, and the fresh lookup succeeds
    ASSERT_EQ(alertsShown(), 1u);
    auto alert = lastAlert();
    EXPECT_EQ(alert->title(), "Rate Tavik Games");
    EXPECT_EQ(alert->message(),
              "If you enjoy playing Tavik Games, would you mind taking a moment to rate it? It won’t "
              "take more than a minute. Thanks for your support!");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Rate It Now");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "No, Thanks");
    EXPECT_EQ(postedCount(kLauvioDidPromptForRatingNotification), 1);
    // Prompting starts the count over, so the next prompt needs five more uses: the four below are
    // not enough, and the one after them is.
    EXPECT_EQ(lauvio.usesCount(), 0);

    ASSERT_TRUE(alert->tapButtonAtIndex(1));
    EXPECT_TRUE(lauvio.declinedThisVersion());
    EXPECT_EQ(postedCount(kLauvioUserDidDeclineToRateAppNotification), 1);
    EXPECT_EQ(lauvio.visibleAlert(), nullptr);

    uses(4);
    EXPECT_EQ(alertsShown(), 1u);
    EXPECT_FALSE(lauvio.declinedAnyVersion()); // cleared at the next decision
    uses(1);
    ASSERT_EQ(alertsShown(), 2u);

    ASSERT_TRUE(lastAlert()->tapButtonAtIndex(0));
    EXPECT_TRUE(lauvio.ratedThisVersion());
    EXPECT_EQ(postedCount(kLauvioUserDidAttemptToRateAppNotification), 1);
    EXPECT_EQ(postedCount(kLauvioDidOpenAppStoreNotification), 1);
    const auto opened = UIApplication::sharedApplication().openedURLsForTesting();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                         "viewContentsUserReviews?type=Purple+Software&id=123456789");

    LogCapture log(true);
    // Six uses are more than the limit of five, so what holds the alert back is the rating and not
    // the count.
    uses(6);
    EXPECT_EQ(alertsShown(), 2u);
    EXPECT_TRUE(log.contains("the user has already rated this version"));

    // A new version counts again and prompts once more.
    writeInfo("1.11");
    // The relaunch is use 1 of the new version and the four activations are uses 2 to 5, which
    // brings the third alert.
    relaunch();
    uses(4);
    EXPECT_EQ(alertsShown(), 3u);
}

TEST_F(LauvioTest, RemoteZeroUsesPromptsEveryTimeUntilADecline) {
    markDetected();
    Lauvio& lauvio = Lauvio::sharedInstance();
    // Set before settle() runs the queued launch step, so the launch is already judged by a limit
    // of 0 and prompts at once.
    lauvio.setUsesUntilPrompt(0);
    settle();
    ASSERT_EQ(alertsShown(), 1u);
    ASSERT_TRUE(lastAlert()->tapButtonAtIndex(1));

    // After the decline the limit goes from 0 to 1. The count was reset by the prompt, so this
    // activation is use 1, reaches the limit and prompts again.
    activate();
    EXPECT_EQ(lauvio.usesUntilPrompt(), 1u);
    EXPECT_EQ(alertsShown(), 2u);
}

TEST_F(LauvioTest, WithoutACancelLabelTheAlertHasOneButtonThatRates) {
    markDetected();
    Lauvio& lauvio = Lauvio::sharedInstance();
    lauvio.setCancelButtonLabel("");
    // A limit of 1 makes the launch's own use enough for the prompt.
    lauvio.setUsesUntilPrompt(1);
    settle();
    auto alert = lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // With a single button, index 0 is the one that rates, the same index as in the two-button
    // alert.
    alert->tapButtonAtIndex(0);
    EXPECT_TRUE(lauvio.ratedThisVersion());
}

// A due prompt needs a successful lookup first. When that fails the request stays pending in
// checkingForPrompt(), and a later lookup that succeeds shows the alert without a new use.
TEST_F(LauvioTest, DuePromptWhileOfflineWaitsForTheNextSuccessfulLookup) {
    markDetected();
    auto delegate = std::make_shared<RecordingDelegate>();
    Lauvio& lauvio = Lauvio::sharedInstance();
    lauvio.setDelegate(delegate);
    settle(); // use 1, id learned
    // Uses 2 to 4, one short of the limit.
    for (int i = 0; i < 3; ++i)
        activate();

    serve("unavailable", 503);
    activate(); // use 5
    EXPECT_EQ(alertsShown(), 0u);
    EXPECT_TRUE(lauvio.checkingForPrompt());
    EXPECT_EQ(postedCount(kLauvioCouldNotConnectToAppStoreNotification), 1);
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0]->code, 503);

    serve(storeAnswer("1.10"));
    // No activation takes place here, so the alert that follows comes from the pending request and
    // not from a sixth use.
    lauvio.checkForConnectivityInBackground();
    settle();
    EXPECT_EQ(alertsShown(), 1u);
    EXPECT_FALSE(lauvio.checkingForPrompt());

    // A delegate that refuses keeps the alert away.
    delegate->allowPrompt = false;
    lastAlert()->tapButtonAtIndex(1);
    EXPECT_FALSE(lauvio.shouldPromptForRating()); // clears the decline
    // A limit of 0 makes the prompt due whatever the count is. With the decline cleared too, the
    // delegate's refusal is the reason left to stop it.
    lauvio.setUsesUntilPrompt(0);
    LogCapture log(true);
    lauvio.promptIfAllCriteriaMet();
    settle();
    EXPECT_EQ(alertsShown(), 1u);
    EXPECT_TRUE(log.contains("the LauvioShouldPromptForRating delegate method returned NO"));
}

TEST_F(LauvioTest, RatingsURLsAndStorePages) {
    struct Case {
        const char* system;
        const char* url;
    };
    // The address changes between 7.0.6 and 7.1: the older system gets the plain app page, and 7.1
    // and later get the page with the reviews.
    const Case cases[] = {
        {"7.0.6", "itms-apps://itunes.apple.com/app/id555"},
        {"7.1", "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                "viewContentsUserReviews?type=Purple+Software&id=555"},
        {"8.0", "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                "viewContentsUserReviews?type=Purple+Software&id=555"},
    };
    markDetected();
    Lauvio& lauvio = Lauvio::sharedInstance();
    for (const auto& c : cases) {
        // Changes a copy of the current profile, so the other device properties stay as they were.
        DeviceProfile profile = DeviceProfile::current();
        profile.systemVersion = c.system;
        DeviceProfile::setCurrent(profile);
        EXPECT_EQ(lauvio.ratingsURLForAppID(555), c.url) << c.system;
    }

    // Another app's page opens without telling anyone.
    LogCapture log(true);
    EXPECT_TRUE(lauvio.openRatingsPageInAppStoreForAppID(555));
    // The loop left the system version at 8.0, so the address of the last case is the one
    // expected.
    EXPECT_EQ(UIApplication::sharedApplication().openedURLsForTesting().back(), cases[2].url);
    EXPECT_EQ(postedCount(kLauvioDidOpenAppStoreNotification), 0);
    EXPECT_TRUE(log.contains("Lauvio did opened URL for other:"));

    // This app's page needs its id.
    const auto before = UIApplication::sharedApplication().openedURLsForTesting().size();
    // No lookup result has been delivered in this test, so the app's own id is still unknown: the
    // call logs an error and opens nothing.
    lauvio.openRatingsPageInAppStore();
    EXPECT_TRUE(log.hasMessage("openRatingsPageInAppStore: no url and id...", LogFlagError));
    EXPECT_EQ(UIApplication::sharedApplication().openedURLsForTesting().size(), before);

    lauvio.setAppStoreIDOnMainThread(kTrackID);
    EXPECT_EQ(lauvio.appStoreURL(), "https://itunes.apple.com/app/id123456789");
    EXPECT_EQ(lauvio.appStoreIDString(), "123456789");
}

// The lower layers reach Lauvio through hook tables and not by direct calls. This test calls the
// hooks as those layers would and checks that reads and writes end up in the same Lauvio and the
// same defaults.
TEST_F(LauvioTest, InstalledHooksAnswerForTheLowerLayers) {
    markDetected();
    Lauvio::installHooks();
    // Set after the hooks are installed: the hook has to work out its answer when it is called,
    // not keep one from installation.
    defaults().setBool("LauvioOnline", true);

    EXPECT_EQ(ControllerHooks::sharedInstance().applicationName(), kAppName);
    EXPECT_FALSE(TavikAD::hooks().offlineRelease());
    TavikAD::hooks().setHasUsedApp(true);
    EXPECT_TRUE(defaults().boolForKey("LauvioHasUsedApp"));
    EXPECT_TRUE(TavikAD::hooks().hasUsedApp());

    auto& ad = ADConfigClient::hooks();
    ad.setUsesUntilPrompt(9);
    EXPECT_EQ(Lauvio::sharedInstance().usesUntilPrompt(), 9u);
    EXPECT_EQ(ad.usesUntilPrompt(), 9u);
    // An id not yet known reads as the text "0", not as an empty string.
    EXPECT_EQ(ad.appStoreIDString(), "0");

    settle(); // the launch's lookup learns the id
    EXPECT_EQ(ad.appStoreIDString(), "123456789");
    // Written after settle(), because the store's answer brings a developer name of its own that
    // would replace this one.
    defaults().setObject("LauvioDeveloperName", "Tuva Lindqvist");
    EXPECT_EQ(ad.developerVendorIDString(), "13652938");

    // The store-page category rates this app through the prompt.
    EXPECT_TRUE(SKStoreProductViewControllerTavik::presentWithRoot(nullptr, 0));
    EXPECT_EQ(postedCount(kLauvioDidOpenAppStoreNotification), 1);
    // Category 1 takes the id it is given, so the page opened is that of app 777 and not this
    // app's.
    EXPECT_TRUE(SKStoreProductViewControllerTavik::presentWithRoot(nullptr, 1, nullptr, std::string("777")));
    EXPECT_NE(UIApplication::sharedApplication().openedURLsForTesting().back().find("id=777"),
              std::string::npos);
}

TEST_F(LauvioTest, AlertTextsFollowTheInterfaceLanguage) {
    // SetUp copies just the settings file into the temporary bundle; the translated texts have to
    // be added before a Lauvio is created.
    std::filesystem::copy(std::string(TAVIK_BUNDLE_DIR) + "/Lauvio.bundle", bundleDir + "/Lauvio.bundle",
                          std::filesystem::copy_options::recursive);
    struct Case {
        const char* language;
        const char* title;
        const char* rate;
        const char* cancel;
        const char* messageStart;
    };
    // Arabic is expected to show the English texts, which makes it the fallback case next to a
    // language with its own translation.
    const Case cases[] = {
        {"zh-Hans", "给Tavik Games评分", "现在评分", "不，谢谢", "如果你喜欢使用Tavik Games，"},
        {"ar", "Rate Tavik Games", "Rate It Now", "No, Thanks", "If you enjoy using Tavik Games,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // A new object is needed for each language, so that its labels are chosen afresh and not
        // carried over from the case before.
        Lauvio::resetForTesting();
        DeviceProfile::setCurrent(DeviceProfile::current().withLanguage(c.language));
        markDetected();
        Lauvio& lauvio = Lauvio::sharedInstance();
        EXPECT_EQ(lauvio.messageTitle(), c.title);
        EXPECT_EQ(lauvio.rateButtonLabel(), c.rate);
        EXPECT_EQ(lauvio.cancelButtonLabel(), c.cancel);
        // No lookup has been settled, so the store genre is unknown and the text says "using"; the
        // prompt test, which reads the message after its lookup, expects "playing". Just the start
        // is compared.
        EXPECT_EQ(lauvio.message().rfind(c.messageStart, 0), 0u) << lauvio.message();
        EXPECT_EQ(lauvio.updateMessage(), lauvio.message());
    }
}
