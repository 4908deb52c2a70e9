/*
 * Drives the application object through its life cycle, URLs, notifications, windows and device
 * profile, and compares what it tells its delegate with its own state. Calls such as
 * launchWithOptions() or deliverRemoteNotification() play the part of the system, and a recording
 * delegate turns each callback into a line of text. Delegate calls and posted notifications go
 * into the same list where their order matters. The application, screen and device are shared
 * objects, so a test begins with the state the common fixture leaves them in.
 */
#include "UITestSupport.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIScreen.h"

namespace {

// Turns callbacks into strings in a single list, with the argument worth checking added to the
// text. A test can then compare a whole sequence at once, and an extra call fails it just as a
// missing one does.
class RecordingDelegate : public UIApplicationDelegate {
public:
    std::vector<std::string> calls;
    // Starts as Active, a value the test does not expect, so finding Background later proves that
    // the callback ran and what the state was at that moment.
    UIApplicationState stateAtForeground = UIApplicationState::Active;
    bool handlesFetch = false;
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value& options) override {
        // The value under "key" goes into the text to show that the launch options reach the
        // delegate.
        calls.push_back("didFinishLaunching " + options["key"].asString());
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("didBecomeActive"); }
    void applicationWillResignActive(UIApplication&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication& app) override {
        calls.push_back("willEnterForeground");
        stateAtForeground = app.applicationState();
    }
    void applicationWillTerminate(UIApplication&) override { calls.push_back("willTerminate"); }
    bool applicationOpenURL(UIApplication&, const std::string& url, const std::string& source,
                            const Value&) override {
        calls.push_back("openURL " + url + " from " + source);
        return true;
    }
    void applicationDidRegisterUserNotificationSettings(UIApplication&,
                                                        const UIUserNotificationSettings& s) override {
        calls.push_back("settings " + std::to_string(s.types));
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                     const Data& token) override {
        // Records the token's size and not its bytes, which is enough to see that the whole token
        // arrived.
        calls.push_back("token " + std::to_string(token.size()));
    }
    void applicationDidReceiveRemoteNotification(UIApplication&, const Value&) override {
        calls.push_back("remote");
    }
    bool applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        UIApplication&, const Value&, std::function<void(UIBackgroundFetchResult)> handler) override {
        // False says the notification was not handled here, and the handler is left alone. With
        // handlesFetch off, the test sees a notification arrive at the plain method; with it on,
        // this method answers alone and no "remote" entry follows.
        if (!handlesFetch) return false;
        calls.push_back("remote+fetch");
        handler(UIBackgroundFetchResult::NoData);
        return true;
    }
};

} // namespace

using ApplicationTest = UITest;

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsTheNotification) {
    auto& app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    std::vector<std::string> posted;
    // The observer listens to what the application object sends. Adding "posted" to the delegate's
    // own list sets notifications and delegate calls in one order, while the names are kept apart
    // for the second comparison.
    auto observer = NotificationCenter::defaultCenter().addObserver("", &app, [&](const Notification& n) {
        posted.push_back(n.name);
        delegate->calls.push_back("posted");
    });
    // Before launch the application is inactive; launching takes it straight to active, with both
    // callbacks made inside launchWithOptions().
    EXPECT_EQ(app.applicationState(), UIApplicationState::Inactive);
    ValueDictionary options{{"key", "value"}};
    EXPECT_TRUE(app.launchWithOptions(options));
    EXPECT_EQ(app.applicationState(), UIApplicationState::Active);

    app.enterForeground(); // not from the background: nothing
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), UIApplicationState::Background);
    // The state changes after the delegate's willEnterForeground, so code in that callback still
    // sees Background. The move to Active comes with didBecomeActive.
    app.enterForeground();
    EXPECT_EQ(delegate->stateAtForeground, UIApplicationState::Background)
        << "still in the background when told";
    app.terminate();
    // Seven delegate calls, each followed by its notification, so a listener can count on the
    // delegate having finished. The first enterForeground() adds nothing here, because the
    // application was already active.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"didFinishLaunching value", "posted", "didBecomeActive", "posted",
                                        "willResignActive", "posted", "didEnterBackground", "posted",
                                        "willEnterForeground", "posted", "didBecomeActive", "posted",
                                        "willTerminate", "posted"}));
    EXPECT_EQ(posted,
              (std::vector<std::string>{
                  UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                  UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                  UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification,
                  UIApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, UrlsBadgeAndNotifications) {
    auto& app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    EXPECT_TRUE(app.openURL("https://example.com/a"));
    EXPECT_FALSE(app.openURL(""));
    // The list holds one address: the call that returned false left no entry.
    EXPECT_EQ(app.openedURLsForTesting(), (std::vector<std::string>{"https://example.com/a"}));
    // The answer depends on the scheme: the store's is accepted, one that nothing here handles is
    // refused, and so is text with no scheme in it.
    EXPECT_TRUE(app.canOpenURL("itms-apps://itunes.apple.com/app/id1"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    // The other direction from openURL(): an address arriving from another application is handed
    // to the delegate, together with the identifier of the sender.
    EXPECT_TRUE(app.handleOpenURL("fb123://x", "com.facebook"));

    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);

    // The settings can be read back at once, but the delegate is told later, from the run loop.
    // That is why "settings 7" ends the list of calls below although this was the first of them to
    // be made.
    app.registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(7));
    EXPECT_EQ(app.currentUserNotificationSettings().types, 7u);
    app.registerForRemoteNotifications();
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    app.deliverDeviceToken(Data(32, 1));
    // Delivered without a completion handler while handlesFetch is still false, so it ends as the
    // plain "remote" entry.
    app.deliverRemoteNotification(Value());
    delegate->handlesFetch = true;
    // Starts as Failed so that NoData can only have come through the handler.
    UIBackgroundFetchResult result = UIBackgroundFetchResult::Failed;
    app.deliverRemoteNotification(Value(), [&](UIBackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, UIBackgroundFetchResult::NoData);
    // Needed before the comparison, which expects the queued settings call to have been made.
    RunLoop::main().runPending();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"openURL fb123://x from com.facebook", "token 32",
                                                         "remote", "remote+fetch", "settings 7"}));

    UILocalNotification note;
    note.alertBody = "Come back";
    app.scheduleLocalNotification(note);
    ASSERT_EQ(app.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(app.scheduledLocalNotifications()[0].alertBody, "Come back");
}

TEST_F(ApplicationTest, KeyWindowAndIgnoredEvents) {
    auto& app = UIApplication::sharedApplication();
    auto first = makeWindow();
    auto second = UIWindow::create({{0, 0}, {320, 480}});
    second->setWindowLevel(UIWindowLevelAlert);
    // Making a window key takes the role from any other, so one window at most answers
    // isKeyWindow(). Both stay listed in windows(), with the alert-level one after the ordinary
    // one.
    second->makeKeyAndVisible();
    EXPECT_EQ(app.keyWindow(), second);
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<UIWindow>>{first, second}));
    // Hiding the key window leaves the application with none: the role does not pass to the first
    // window by itself.
    second->setHidden(true);
    EXPECT_EQ(app.keyWindow(), nullptr);

    auto view = makeTouchLogView({{0, 0}, {320, 480}});
    first->addSubview(view);
    // Touches made between begin and end are dropped and not saved up: the log is still empty
    // after the first tap, and holds just the second one's start and end afterwards.
    app.beginIgnoringInteractionEvents();
    first->tapAt({10, 10});
    EXPECT_TRUE(view->log.empty());
    app.endIgnoringInteractionEvents();
    RunLoop::main().runFor(1);
    first->tapAt({10, 10});
    EXPECT_EQ(view->log.size(), 2u);
}

TEST_F(ApplicationTest, ScreenAndDeviceFollowTheProfile) {
    EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectMake(0, 0, 414, 736));
    EXPECT_EQ(UIScreen::mainScreen().scale(), 3);
    // The native size is the size in points times the scale: 414 * 3 = 1242 and 736 * 3 = 2208.
    EXPECT_EQ(UIScreen::mainScreen().nativeBounds(), CGRectMake(0, 0, 1242, 2208));
    EXPECT_EQ(UIGraphicsGetDefaultScale(), 3);
    EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    EXPECT_EQ(UIDevice::currentDevice().systemName(), "iOS");
    EXPECT_EQ(UIDevice::currentDevice().orientation(), UIDeviceOrientation::Portrait);

    auto pad = DeviceProfile::named("ipad");
    ASSERT_TRUE(pad);
    // The screen and the device have both been asked already under the phone profile. They must
    // read the current profile on each call, since values kept from the first answers would fail
    // the checks below.
    DeviceProfile::setCurrent(*pad);
    EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiom::Pad);
    EXPECT_EQ(UIScreen::mainScreen().bounds().size, CGSizeMake(pad->pointWidth, pad->pointHeight));
    EXPECT_EQ(UIDevice::currentDevice().model(), "iPad");
}
