/*
 * Drives an app delegate subclass through launches, background stays, pushes, URLs and Core Data
 * saves, and judges the outcome by log lines, hook counters and the delegate's own time marks. The
 * recording delegate logs from its launch hooks into the same log as the framework, so one capture
 * shows the order of both. launch() installs such a delegate and runs the whole launch before it
 * returns; tests of a single method build the delegate directly instead. Captures, settings
 * overrides and defaults have to be in place before the launch they are meant to observe or
 * change. The foreground tests move the clock with loop().advance(), so hours pass without
 * waiting.
 */
#include "appshell/TavikAppDelegate.h"

#include "AppShellTestSupport.h"
#include "platform/core/CoreDataStack.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/NetworkAccess.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/NetworkActivityIndicatorManager.h"
#include "platform/ui/UINavigationController.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace appshelltest;

namespace {

// Writes a marker line for every hook, so the hooks and the framework's own steps share one record.
class RecordingAppDelegate : public TavikAppDelegate {
public:
    // Kept here so that a test can compare the top of the navigation stack with this very object.
    std::shared_ptr<UIViewController> first = std::make_shared<TavikViewController>();
    // What the launch had done when each hook ran.
    bool clientBeforePre = false;
    bool clientAtPre = false;
    bool firstOnStackAtPost = false;
    // These counters rise only through the overrides below, which do not call the base versions.
    int dayHooks = 0;
    int customHooks = 0;
    int foregroundHooks = 0;
    // One pair per call, in the order of arrival; either side can be empty because the hook takes
    // optionals.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> versionChanges;

    // The launch test expects sharedInstance() to be null at this point, so asking for the client
    // must not be what creates it. It has to exist by the next hook.
    void preConfigure() override {
        TLOG_INFO("hook preConfigure");
        ADConfigClient::setIsGame(true);
        clientBeforePre = ADConfigClient::sharedInstance() != nullptr;
    }
    // Hands over the ad ids and the first controller. This hook runs before the push step, which
    // is why the controller set here is the one that ends up on the stack.
    void applicationDidFinishLaunchingPre() override {
        TLOG_INFO("hook applicationDidFinishLaunchingPre");
        clientAtPre = ADConfigClient::sharedInstance() != nullptr;
        setGoogleBannerID("ca-app-pub-1/banner");
        setGoogleInterstitialID("ca-app-pub-1/interstitial");
        setFirstAPPController(first);
    }
    // Logs before calling the base, so the hook's line comes ahead of the base's own push line, as
    // the expected order demands.
    void pushFirstViewController() override {
        TLOG_INFO("hook pushFirstViewController");
        TavikAppDelegate::pushFirstViewController();
    }
    // Compares pointers, so an equal but different controller would not count. A missing root
    // leaves the flag false instead of being dereferenced.
    void applicationDidFinishLaunchingPost() override {
        TLOG_INFO("hook applicationDidFinishLaunchingPost");
        auto root = TavikAD::sharedInstance();
        firstOnStackAtPost = root && root->topViewController() == first;
    }
    void applicationComebackExceedsOneDay() override { ++dayHooks; }
    void applicationComebackExceedsCustomInterval() override { ++customHooks; }
    void applicationDidEnterForegroundFromBackground() override { ++foregroundHooks; }
    void applicationDidChangedVersionFrom(const std::optional<std::string>& from,
                                          const std::optional<std::string>& to) override {
        versionChanges.emplace_back(from, to);
    }
};

class TavikAppDelegateTest : public AppShellTest {
protected:
    UIApplication& app() { return UIApplication::sharedApplication(); }

    // The delegate is set before the launch because the launch calls its hooks. With no options
    // given, the first log line prints them as (null). The returned pointer lets the test read
    // what the hooks recorded.
    std::shared_ptr<RecordingAppDelegate> launch(const Value& options = {}) {
        auto delegate = std::make_shared<RecordingAppDelegate>();
        app().setDelegate(delegate);
        app().launchWithOptions(options);
        return delegate;
    }

    // Index of the first message containing the text; -1 when none.
    static long indexOf(const std::vector<std::string>& messages, const std::string& text) {
        auto it = std::find_if(messages.begin(), messages.end(),
                               [&](const std::string& m) { return m.find(text) != std::string::npos; });
        // The result is signed, so that -1 sorts below every real index; tests use "less than 0"
        // to say that a line is absent.
        return it == messages.end() ? -1 : long(it - messages.begin());
    }
};

TEST_F(TavikAppDelegateTest, LaunchRunsEveryStepOnceInTheFixedOrder) {
    // Has to exist before the launch, or the first steps would be missing from the record.
    LogCapture log(true);
    auto delegate = launch();
    const auto messages = log.messages();

    // Each step leaves its own line; the hooks leave theirs.
    const std::vector<std::string> order = {
        "********** Launch start: (null) **********",
        "*********** Device Info ***********",
        "bundlePath    = ",
        "hook preConfigure",
        "hook applicationDidFinishLaunchingPre",
        "StartAppID empty...", // the configuration check
        "iCloudBackup Info",
        "hook pushFirstViewController",
        ">>>>>>>>>> Push first view controller...",
        "------ No config need to be fetched!",
        "[SplashFail]", // the launch interstitial asked for
        "hook applicationDidFinishLaunchingPost",
        "********** Launch end **********",
    };
    // Starting at -1 lets the first step sit at index 0. From then on each index must be strictly
    // greater than the one before, so two steps found in the same message also fail.
    long last = -1;
    for (const auto& step : order) {
        long at = indexOf(messages, step);
        // Stops the test here, since the -1 of a missing step would otherwise become the bound for
        // the next one and hide a wrong order.
        ASSERT_GE(at, 0) << "missing: " << step;
        EXPECT_GT(at, last) << "out of order: " << step;
        last = at;
    }
    EXPECT_EQ(log.count("********** Launch start"), 1);
    // One launch logs this line twice; the order check above looks at the first of them.
    EXPECT_EQ(log.count("*********** Device Info ***********"), 2);
    EXPECT_EQ(log.count("********** Launch end **********"), 1);
    // One line each from preConfigure, the Pre hook, the push and the Post hook. A fifth would
    // mean that some hook ran twice.
    EXPECT_EQ(log.count("hook "), 4);
    // The ad-configuration client is made between the two launch hooks.
    EXPECT_FALSE(delegate->clientBeforePre);
    EXPECT_TRUE(delegate->clientAtPre);
    EXPECT_TRUE(delegate->firstOnStackAtPost);

    auto root = TavikAD::sharedInstance();
    ASSERT_TRUE(root);
    EXPECT_EQ(delegate->window()->rootViewController(), root);
    EXPECT_EQ(root->topViewController(), delegate->first);
    EXPECT_TRUE(FBSDKApplicationDelegate::sharedInstance().launched());
    EXPECT_TRUE(TavikAppDelegate::hasLaunched());
    // Read after the launch and still equal to the marks, so the clock must not have moved since
    // they were set. All three intervals therefore start from the same moment.
    const double now = TavikAD::absoluteTimeNow();
    EXPECT_DOUBLE_EQ(delegate->lastPointForDay(), now);
    EXPECT_DOUBLE_EQ(delegate->lastPointForConfigRefresh(), now);
    EXPECT_DOUBLE_EQ(delegate->lastPointForCustom(), now);
    // Zero stands for no background stay in progress; a return to the foreground puts it back to
    // this value.
    EXPECT_EQ(delegate->lastPointForEnterBackground(), 0);
}

TEST_F(TavikAppDelegateTest, FirstRunWaitsForTheLookupAndTheConfigurationNoLongerThanTheirLimits) {
    // Both services answer far too late; the launch goes on when each limit runs out.
    LocalHTTPServer server;
    // The last argument delays the answer. At 30 it lies far beyond the 0.3 limits set below, so
    // neither service can answer in time.
    server.route("/release/ad-config.txt", 200, "text/plain", "{}", 30);
    server.route("/us/lookup", 200, "text/javascript", R"({"resultCount":0,"results":[]})", 30);
    Settings::shared().override("ADConfigBaseURL", server.baseURL() + "/release");
    Settings::shared().override("AppStoreLookupBaseURL", server.baseURL() + "/");
    // With both entries gone the launch counts as a first run, which is the case in which it waits
    // for the two services.
    defaults().removeObjectForKey("LauvioDetectOnline");
    defaults().removeObjectForKey("hasGotConfig");
    Lauvio::setFirstRunWaitLimitForTesting(0.3);
    ADConfigClient::setSynchronousTimeoutForTesting(0.3);
    LogCapture log(true);
    launch();
    // Taken straight after the launch with no further turn of the loop, so whatever is found here
    // was logged before launchWithOptions() returned.
    const auto messages = log.messages();
    long timedOut = indexOf(messages, "Got AD config fail: The request timed out.");
    long end = indexOf(messages, "********** Launch end **********");
    ASSERT_GE(timedOut, 0);
    EXPECT_GT(end, timedOut); // the configuration was waited for inside the launch
    // Set although the fetch failed: the flag records that the first attempt is over, not that a
    // configuration arrived.
    EXPECT_TRUE(defaults().boolForKey("hasGotConfig"));
    // A time-out inside the launch must not lead to a second request.
    EXPECT_EQ(server.requestCount("/release/ad-config.txt"), 1u);
}

TEST_F(TavikAppDelegateTest, ClassInitialisationTurnsTheNetworkActivityIndicatorOn) {
    // Class initialisation happens once, with the first delegate built. The reset makes the
    // construction below run it again, whatever earlier tests did.
    TavikAppDelegate::resetForTesting();
    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    // Clears the manager's state first, so that being enabled afterwards can only come from the
    // construction.
    indicator.resetForTesting();
    auto delegate = std::make_shared<RecordingAppDelegate>();
    EXPECT_TRUE(indicator.isEnabled());

    // The HTTP client's own requests drive it: shown while one is in flight, hidden when all have ended,
    // answered or failed.
    LocalHTTPServer server;
    server.route("/ok", 200, "application/json", "{}");
    auto client = HTTPClient::create(server.baseURL());
    ASSERT_TRUE(client);
    int ended = 0;
    bool shownInCallback = false;
    // Serves as both the success and the failure callback, with generic parameters because the two
    // may be passed different types. Each request ends in one of them, so two requests bring the
    // count to 2, and the unrouted path covers failure.
    auto done = [&](const auto&, const auto&) {
        shownInCallback = app().isNetworkActivityIndicatorVisible();
        ++ended;
    };
    client->GET("ok", Value(), done, done);
    client->GET("missing", Value(), done, done);
    ASSERT_TRUE(loop().runUntil([&] { return ended == 2; }, 20));
    // Every callback overwrites the flag, so it holds what the last one saw. By then the other
    // request had ended, so only the request calling back could still keep the indicator on.
    EXPECT_TRUE(shownInCallback) << "still in flight when its callback runs";
    // The count drops only after the callback has run, so the loop has to go on before the
    // indicator can be expected to be hidden.
    ASSERT_TRUE(loop().runUntil([&] { return indicator.activityCount() == 0; }, 20));
    EXPECT_FALSE(app().isNetworkActivityIndicatorVisible());
    // The manager is shared by the whole process; this keeps its state from reaching later tests.
    indicator.resetForTesting();
}

TEST_F(TavikAppDelegateTest, FirstRunGoesOnWithinTheStatedTimesWhateverTheServersTrickle) {
    // Both services answer one byte a second: never idle, and 45 s for the whole answer. The real limits
    // hold: 10 s for the configuration, the lookup's own 10 s within the launch's 15 s wait.
    LocalHTTPServer server;
    // 45 bytes, sent one at a time with a pause of 1 s, make 45 s. A limit on the silence between
    // bytes would start again with each byte, so only a limit on the whole exchange can end these
    // requests.
    LocalHTTPServer::Response trickle;
    trickle.contentType = "text/plain";
    trickle.streamLength = 45;
    trickle.streamChunkBytes = 1;
    trickle.streamPauseSeconds = 1;
    // Captured by value, so the handler owns its response and does not depend on this local.
    server.routeHandler("/release/ad-config.txt", [trickle](const auto&) { return trickle; });
    server.routeHandler("/us/lookup", [trickle](const auto&) { return trickle; });
    Settings::shared().override("ADConfigBaseURL", server.baseURL() + "/release");
    Settings::shared().override("AppStoreLookupBaseURL", server.baseURL() + "/");
    defaults().removeObjectForKey("LauvioDetectOnline");
    defaults().removeObjectForKey("hasGotConfig");
    LogCapture log(true);
    // Real elapsed time is wanted here, and a steady clock cannot jump when the system time is
    // adjusted.
    const auto start = std::chrono::steady_clock::now();
    launch();
    // The lookup may outlast the launch. Waiting for its end makes sure its error line is in the
    // log before the messages are copied.
    ASSERT_TRUE(loop().runUntil([] { return !Lauvio::isLookupRunning(); }, 60));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto messages = log.messages();
    EXPECT_GE(indexOf(messages, "Got AD config fail: The request timed out."), 0);
    EXPECT_GE(indexOf(messages, "[LauvioInfo] iTunes error: The request timed out."), 0);
    EXPECT_LT(indexOf(messages, "did not end within"), 0) << "the lookup ended by its own time-out";
    EXPECT_GE(indexOf(messages, "********** Launch end **********"), 0);
    // 10 s for the configuration, 15 s for the launch's wait and 15 s of slack make 40 s, still
    // less than the 45 s that a single complete answer would take.
    EXPECT_LT(seconds, 10 + 15 + 15.0); // with room for a loaded machine; the answers take 45 s each
}

TEST_F(TavikAppDelegateTest, FirstRunWithTheBundlesSettingsReachesNothingBeyondThisMachine) {
    // The bundle's own addresses, none of the fixture's: whatever they name must stay on this machine.
    Settings::shared().resetForTesting();
    defaults().removeObjectForKey("LauvioDetectOnline");
    defaults().removeObjectForKey("hasGotConfig");
    // The observer may be called from a thread other than the test's, so the list is changed only
    // under this lock.
    std::mutex mutex;
    std::vector<std::string> outside;
    NetworkAccess::setObserverForTesting([&](NetworkAccess::Attempt attempt, const std::string& host,
                                             const std::string& address, std::uint16_t port) {
        // A lookup is judged by the name asked for, as there is no address yet. Other attempts are
        // judged by the address, so a harmless-looking name that leads to another machine is still
        // recorded.
        const bool local = attempt == NetworkAccess::Attempt::Lookup
                               ? host == "127.0.0.1" || host == "localhost" || host == "::1"
                               : address == "127.0.0.1" || address == "::1";
        std::lock_guard lock(mutex);
        if (!local) outside.push_back(host + " " + address + ":" + std::to_string(port));
    });
    LogCapture log(true);
    launch();
    // Gives requests that begin only after the launch time to start and to be seen by the
    // observer.
    loop().runFor(5);
    ASSERT_TRUE(loop().runUntil([] { return !Lauvio::isLookupRunning(); }, 60));
    // The observer refers to the local mutex and list, so it is removed before they go out of
    // scope.
    NetworkAccess::setObserverForTesting(nullptr);
    // GoogleTest evaluates the streamed part only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(outside.empty()) << outside.front();
    const auto messages = log.messages();
    EXPECT_GE(
        indexOf(messages, "Got AD config fail: A server with the specified hostname could not be found."), 0);
    // Names under .invalid are reserved and never resolve, hence the host error above. The
    // observer would have recorded a lookup of this name, so the failure has to come before any
    // such attempt.
    EXPECT_GE(indexOf(messages, "adconfig.tavik.invalid/release/ad-config.txt"), 0);
    // The base address and the file name must be joined by exactly one slash.
    EXPECT_LT(indexOf(messages, "//ad-config.txt"), 0);
    EXPECT_GE(indexOf(messages, "********** Launch end **********"), 0);
}

TEST_F(TavikAppDelegateTest, ShaderCheckRunsOncePerProcessBeforeTheLaunch) {
    int reads = 0;
    // Read by the hook at the time of each call, so changing it later changes what the next check
    // sees. An empty optional stands for a file that cannot be read.
    std::optional<std::string> answer = "void main() {}";
    TavikAppDelegate::hooks().readShaderFile = [&](const std::string& name) {
        EXPECT_EQ(name, "QuadEffects.vsh");
        ++reads;
        return answer;
    };
    {
        // Scoped so that this capture ends before the second one starts. Two delegates are built,
        // but only the first triggers the read.
        LogCapture log(true);
        auto a = std::make_shared<RecordingAppDelegate>();
        auto b = std::make_shared<RecordingAppDelegate>();
        EXPECT_FALSE(log.contains("Lack of run script..."));
    }
    EXPECT_EQ(reads, 1);

    // Allows the check to run a second time in this process, now with no file to find. The error
    // is expected from the construction alone, without a launch.
    TavikAppDelegate::resetForTesting();
    answer.reset();
    LogCapture log(true);
    auto delegate = std::make_shared<RecordingAppDelegate>();
    EXPECT_TRUE(log.hasMessage("Lack of run script...", LogFlagError));
}

TEST_F(TavikAppDelegateTest, RemoteNotificationAtLaunchIsHandledBeforeTheMarksAndTheSplash) {
    LogCapture log(true);
    // A content-available value of 1 is what marks the push as silent.
    Value payload(ValueDictionary{{"aps", Value(ValueDictionary{{"content-available", 1}})}});
    launch(Value(ValueDictionary{{"UIApplicationLaunchOptionsRemoteNotificationKey", payload}}));
    const auto messages = log.messages();
    long warning = indexOf(messages, "Find remote notification when launch...");
    long silent = indexOf(messages, "Silent push notification");
    long splash = indexOf(messages, "[SplashFail]");
    // Asserting the first index is enough: if either later line were missing, its -1 would fail
    // the greater-than check against the index before it.
    ASSERT_GE(warning, 0);
    EXPECT_GT(silent, warning);
    EXPECT_GT(splash, silent);
}

TEST_F(TavikAppDelegateTest, SecondPushOfTheFirstScreenIsRefused) {
    auto delegate = launch();
    // Started after the launch, so the line of the first, successful push is not in it.
    LogCapture log(true);
    // The qualified name skips the recording override and runs the base step directly on a stack
    // that already holds the first screen.
    delegate->TavikAppDelegate::pushFirstViewController();
    EXPECT_TRUE(log.hasMessage(">>>>>>>>>> First view controller has pushed...", LogFlagError));
    EXPECT_EQ(TavikAD::sharedInstance()->viewControllers().size(), 1u);
}

TEST_F(TavikAppDelegateTest, RemoteConfigurationsAreRequestedOnlyWithAPath) {
    LocalHTTPServer server;
    server.route("/conf/a.json", 200, "application/json", R"({"k":1})");
    server.route("/conf/b.json", 200, "application/json", R"({"k":2})");
    auto delegate = std::make_shared<RecordingAppDelegate>();
    // The path has no trailing slash; each file name is appended to it with one, giving
    // /conf/a.json and /conf/b.json.
    delegate->setRequestConfigWholePath(server.baseURL() + "/conf");
    delegate->setRequestConfigFileArray(std::vector<std::string>{"a.json", "b.json"});
    LogCapture log(true);
    delegate->requestRemoteConfig();
    // One such line is logged per file, so a count of 2 means that both answers have arrived, in
    // whichever order.
    ASSERT_TRUE(loop().runUntil([&] { return log.count("materialHTTPClient:didGotConfig") == 2; }, 20))
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(server.requestCount("/conf/a.json"), 1u);
    EXPECT_EQ(server.requestCount("/conf/b.json"), 1u);
    // The recording delegate does not override readConfigToMemory, so the base version runs and
    // logs this line.
    EXPECT_TRUE(log.hasMessage("###### Need to fetch remote config,readConfigToMemory isn't implement!"));

    // A path with no names still reaches the memory hook; no path reaches nothing.
    log.clear();
    // An empty list is not the same as no path: it requests no files but still runs the step that
    // follows them.
    delegate->setRequestConfigFileArray(std::vector<std::string>{});
    delegate->requestRemoteConfig();
    EXPECT_TRUE(log.contains("readConfigToMemory isn't implement"));
    log.clear();
    delegate->setRequestConfigWholePath(std::nullopt);
    delegate->requestRemoteConfig();
    EXPECT_TRUE(log.hasMessage("------ No config need to be fetched!"));
    EXPECT_FALSE(log.contains("readConfigToMemory"));
}

// --- Returning to the foreground ---

TEST_F(TavikAppDelegateTest, AdConfigurationIsFetchedAgainOnlyAfterNineSeconds) {
    auto delegate = launch();
    const double launched = delegate->lastPointForConfigRefresh();
    struct Case {
        double away;
        bool refetch;
    };
    // 8 s after the launch: no; then 1 s more (9 s after it): yes; 8.9 s after that: no.
    double mark = launched;
    // The last 0.1 s completes 9 s since the second refetch, so it fetches again. The stays add
    // up: what counts is the time since the last fetch, not the length of one stay.
    for (const Case c : {Case{8, false}, Case{1, true}, Case{8.9, false}, Case{0.1, true}}) {
        app().enterBackground();
        loop().advance(c.away);
        app().enterForeground();
        const double now = TavikAD::absoluteTimeNow();
        // The mark moves only when a fetch is made. Were it to move on each return, frequent short
        // stays would put the refetch off forever.
        if (c.refetch) mark = now;
        EXPECT_DOUBLE_EQ(delegate->lastPointForConfigRefresh(), mark) << "after " << now - launched << " s";
    }
    // This hook fires on each of the four returns, whether or not the configuration was fetched.
    EXPECT_EQ(delegate->foregroundHooks, 4);
}

TEST_F(TavikAppDelegateTest, ForegroundRefetchReachesTheConfigurationServer) {
    LocalHTTPServer server;
    server.route("/release/ad-config.txt", 200, "text/plain", R"({"globalField":{}})");
    Settings::shared().override("ADConfigBaseURL", server.baseURL() + "/release");
    launch();
    // The launch does not wait for this fetch, so the loop runs until the first request is
    // counted. Otherwise the count of 2 below could not be told apart from a late first one.
    ASSERT_TRUE(loop().runUntil([&] { return server.requestCount("/release/ad-config.txt") == 1; }, 20));
    app().enterBackground();
    loop().advance(9);
    app().enterForeground();
    EXPECT_TRUE(loop().runUntil([&] { return server.requestCount("/release/ad-config.txt") == 2; }, 20));
}

TEST_F(TavikAppDelegateTest, DayAndCustomHooksCountFromTheirLastFiring) {
    auto delegate = launch();
    // Given in minutes: 30 makes the 1,800 s used in the cases.
    delegate->setMinutesInterval(30);
    struct Case {
        double away;
        int days;
        int customs;
    };
    const Case cases[] = {
        {1799, 0, 0},             // 1,799 s after the launch
        {1, 0, 1},                // exactly 1,800 s
        {86400 - 1800 - 1, 0, 2}, // 86,399 s: the custom interval again, not yet the day
        {1, 1, 2},                // exactly 86,400 s after the launch
    };
    // The expected counts are running totals. The third stay lasts 84,599 s, in which 46 whole
    // custom intervals fit, yet the custom hook fires once, on the return. The last second
    // completes the day but is only 1 s after that firing, so the custom count stays at 2.
    for (const auto& c : cases) {
        app().enterBackground();
        loop().advance(c.away);
        app().enterForeground();
        EXPECT_EQ(delegate->dayHooks, c.days);
        EXPECT_EQ(delegate->customHooks, c.customs);
    }
}

TEST_F(TavikAppDelegateTest, ForegroundOutsideTheBackgroundStateDoesNothing) {
    auto delegate = launch();
    // Longer than the 86,400 s of a day, so the day hook would be due if the state were not
    // checked first.
    loop().advance(100000);
    const double day = delegate->lastPointForDay();
    LogCapture log(true);
    // Called directly on the delegate, so the application never leaves the active state. The entry
    // line is logged before the state is looked at; everything after it must be skipped.
    delegate->applicationWillEnterForeground(app()); // still active
    EXPECT_TRUE(log.hasMessage("#####***** applicationWillEnterForeground:"));
    EXPECT_FALSE(log.contains("From bg to fg"));
    EXPECT_FALSE(log.contains("Reset interstitial current show count"));
    EXPECT_EQ(delegate->dayHooks, 0);
    EXPECT_EQ(delegate->foregroundHooks, 0);
    EXPECT_DOUBLE_EQ(delegate->lastPointForDay(), day);
}

TEST_F(TavikAppDelegateTest, BackgroundStayIsMeasuredAndTheMarkCleared) {
    auto delegate = launch();
    app().enterBackground();
    EXPECT_DOUBLE_EQ(delegate->lastPointForEnterBackground(), TavikAD::absoluteTimeNow());
    loop().advance(42.5);
    // Started while in the background, so it holds only the lines of the return.
    LogCapture log(true);
    app().enterForeground();
    // 42.5 has an exact binary form, so the measured stay and the printed text both come out
    // without rounding noise.
    EXPECT_DOUBLE_EQ(delegate->backgroundTimeInterval(), 42.5);
    EXPECT_EQ(delegate->lastPointForEnterBackground(), 0);
    EXPECT_TRUE(log.contains("diff=42.5"));
    EXPECT_TRUE(log.hasMessage("@@@ ### *** Reset interstitial current show count"));
}

TEST_F(TavikAppDelegateTest, ActivationIsReportedAndTheBadgeCleared) {
    // Set before the launch, because becoming active is what clears it.
    app().setApplicationIconBadgeNumber(5);
    launch(); // the launch makes the application active
    EXPECT_EQ(GDTTrack::activationCount(), 1);
    EXPECT_EQ(FBSDKAppEvents::activationCount(), 1);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
}

// --- Push, URLs, notifications ---

TEST_F(TavikAppDelegateTest, TheSameDeviceTokenIsStoredAndRegisteredOnce) {
    auto delegate = launch();
    const Data token = {0xde, 0xad, 0xbe, 0xef};
    LogCapture log(true);
    app().deliverDeviceToken(token);
    app().deliverDeviceToken(token);
    // Each delivery is logged, but only a token that differs from the stored one goes on to be
    // stored and registered.
    EXPECT_EQ(log.count("Get device token: <deadbeef>"), 2);
    EXPECT_EQ(log.count("NewToken="), 1);
    EXPECT_EQ(log.count("Get device token str: (null)"), 1); // the push service is not configured
    EXPECT_EQ(delegate->deviceToken(), token);

    const Data other = {0x01};
    app().deliverDeviceToken(other);
    // Old and new are both printed, so the stored token must be replaced after this line is put
    // together, not before.
    EXPECT_TRUE(log.hasMessage("[***** Push *****] NewToken=<01> OldToken=<deadbeef>"));
    EXPECT_EQ(delegate->deviceToken(), other);
}

TEST_F(TavikAppDelegateTest, RemoteNotificationFetchResultFollowsContentAvailable) {
    auto delegate = launch();
    struct Case {
        Value payload;
        UIBackgroundFetchResult result;
    };
    const Case cases[] = {
        {Value(ValueDictionary{{"aps", Value(ValueDictionary{{"content-available", 1}})}}),
         UIBackgroundFetchResult::NewData},
        {Value(ValueDictionary{{"aps", Value(ValueDictionary{{"alert", "hi"}})}}),
         UIBackgroundFetchResult::NoData},
        {Value(ValueDictionary{{"other", 1}}), UIBackgroundFetchResult::NoData},
    };
    for (const auto& c : cases) {
        // Starts empty, so a handler that was never called fails the comparison. It is read right
        // after the call, so the handler has to run before the method returns.
        std::optional<UIBackgroundFetchResult> got;
        delegate->applicationDidReceiveRemoteNotificationFetchCompletionHandler(
            app(), c.payload, [&](UIBackgroundFetchResult r) { got = r; });
        // The first payload carries content-available. The second has aps without it and the third
        // has no aps at all; both must give NoData.
        EXPECT_EQ(got, c.result) << c.payload.description();
    }
}

TEST_F(TavikAppDelegateTest, LocalNotificationAlertsOnlyWhileActiveAndAsked) {
    auto delegate = launch();
    UILocalNotification note;
    note.alertAction = "Play";
    note.alertBody = "Your daily game";
    delegate->applicationDidReceiveLocalNotification(app(), note); // not asked for
    EXPECT_TRUE(UIAlertView::shownForTesting().empty());
    delegate->setShowLocalNotification(true);
    // The switch is on now, so only the application's state can hold the alert back.
    app().enterBackground();
    delegate->applicationDidReceiveLocalNotification(app(), note); // not active
    EXPECT_TRUE(UIAlertView::shownForTesting().empty());
    app().enterForeground();
    delegate->applicationDidReceiveLocalNotification(app(), note);
    auto shown = UIAlertView::shownForTesting();
    // Exactly one: the two notifications turned down earlier are not kept and shown later.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Play");
    EXPECT_EQ(shown[0]->message(), "Your daily game");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), "Ok");
}

TEST_F(TavikAppDelegateTest, InboundURLGoesToUMengOnlyWhileItsSheetIsInUse) {
    auto delegate = launch();
    setChinese(true);
    SocialShareModule::instance(); // configured from shareIDs
    // The switch alone is not enough: the interface must be Chinese and the share ids configured
    // as well.
    TavikViewController::useUMengInChina(true);
    SocialShareModule::shareContent(false); // registers the platforms
    // While UMeng is in use the second URL is refused, not passed on to the Facebook client, which
    // would have accepted it.
    EXPECT_TRUE(app().handleOpenURL("wx7d3b5f9a1c2e4068://platformId=wechat"));
    EXPECT_FALSE(app().handleOpenURL("fb318204657293841://authorize"));

    setChinese(false); // the Facebook client's turn: every URL is taken
    EXPECT_TRUE(app().handleOpenURL("myapp://anything"));
}

TEST_F(TavikAppDelegateTest, DeviceIDIsMadeOnceAndKept) {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    const std::string id = delegate->deviceID();
    // A UUID is written with 36 characters, four of them hyphens; without the hyphens 32 remain.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find('-'), std::string::npos);
    EXPECT_EQ(delegate->deviceID(), id);
    // Stored in the defaults, so the id does not depend on this delegate staying alive.
    EXPECT_EQ(defaults().stringForKey("TavikAPNSDeviceIDKey"), id);
}

TEST_F(TavikAppDelegateTest, VersionChangeReachesTheHook) {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    // There is no launch here, so the delegate must already be observing this notification once it
    // is constructed.
    NotificationCenter::defaultCenter().postNotification(kTavikMsgAppVersionChanged);
    ASSERT_EQ(delegate->versionChanges.size(), 1u);
}

TEST_F(TavikAppDelegateTest, DataFolderIsCreatedAndExcludedFromBackup) {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    LogCapture log(true);
    // Called without a launch, so the check itself has to make the folder before reporting on it.
    delegate->checkICloudBackup();
    EXPECT_TRUE(FileSystem::isDirectory(Sandbox::documentsDirectory() + "/TavikData"));
    EXPECT_TRUE(log.contains("------ File(TavikData) iCloudBackup Info: "));
}

TEST_F(TavikAppDelegateTest, CoreDataSavesOnlyWithAStoreName) {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    LogCapture log(true);
    // Without a store name the save stops at the error line and must not create a context on the
    // way.
    delegate->saveContext(true);
    EXPECT_TRUE(log.hasMessage("Assign core data name first...", LogFlagError));
    EXPECT_FALSE(CoreDataStack::defaultContext());
}

TEST_F(TavikAppDelegateTest, CoreDataStoreIsAFileInTheSandboxThatSavesCommit) {
    // The file is named after the store, with .sqlite appended.
    const std::string path = Sandbox::libraryDirectory() + "/Application Support/Games.sqlite";
    auto delegate = std::make_shared<RecordingAppDelegate>();
    // The name has to be set before the launch, which opens the store. That is why launch(), which
    // builds its own delegate, is not used here.
    delegate->setCoreDataName("Games");
    app().setDelegate(delegate);
    app().launchWithOptions({});
    ASSERT_TRUE(FileSystem::fileExists(path)) << "the launch sets the store up";
    auto context = CoreDataStack::defaultContext();
    ASSERT_TRUE(context);

    LogCapture log(true);
    // Nothing changed: nothing is written, and no success is claimed.
    delegate->saveContext(true);
    // Gives a late success line the chance to appear, so that its absence means something.
    loop().runFor(0.1);
    EXPECT_FALSE(log.contains("Save CoreData[Games]"));

    context->setValue("bestScore", Value(std::int64_t(42)));
    delegate->saveContext(true);
    // Waits for the write itself; runPending() then runs what was queued on the loop before the
    // success line is looked for.
    context->waitForSaves();
    loop().runPending();
    EXPECT_TRUE(log.hasMessage("Save CoreData[Games] success...", LogFlagInfo));
    EXPECT_FALSE(context->hasChanges());

    // The synchronous save at termination has written the store when it returns.
    context->setValue("level", Value("seven"));
    app().terminate();
    EXPECT_FALSE(context->hasChanges());
    // Opens the store again under the same name, so the values below are read back through a new
    // setup and not from the context that wrote them.
    ASSERT_TRUE(CoreDataStack::setupCoreDataStackWithStoreNamed("Games"));
    auto reopened = CoreDataStack::defaultContext();
    EXPECT_EQ(reopened->valueForKey("bestScore"), Value(std::int64_t(42)));
    EXPECT_EQ(reopened->valueForKey("level"), Value("seven"));
    // The default context is shared by the process, so it is taken down before other tests run.
    CoreDataStack::cleanUp();
}

TEST_F(TavikAppDelegateTest, CoreDataStoreThatCannotOpenFailsItsSavesWithTheLine) {
    // A folder where the store file should be.
    ASSERT_TRUE(
        FileSystem::createDirectories(Sandbox::libraryDirectory() + "/Application Support/Broken.sqlite"));
    auto delegate = std::make_shared<RecordingAppDelegate>();
    delegate->setCoreDataName("Broken");
    LogCapture log(true);
    // Called directly, since no launch is needed to see the store fail to open.
    delegate->initCoreData();
    EXPECT_FALSE(CoreDataStack::defaultContext());
    EXPECT_TRUE(log.contains("[CoreData] Cannot open the store", LogFlagError));
    // A name is set this time, so the save gets past the name check and fails with a line of its
    // own for the missing store.
    delegate->saveContext(true);
    EXPECT_TRUE(log.hasMessage("Save CoreData[Broken] fail: no persistent store", LogFlagError));
    EXPECT_FALSE(log.contains("success"));
}

} // namespace
