/*
 * Exercises the recommended-apps flow end to end against two local servers: one speaks the
 * promotion packet protocol over TCP, the other answers App Store lookups over HTTP. A typical
 * test scripts the promotion server, launches a root controller, starts a request and runs the
 * main loop until the exchange is over, then checks screens, logs, caches or the bytes that were
 * sent. The server scripts fill lists that the test bodies read, so both sides take the fixture's
 * mutex. SetUp puts the shared singletons into a known state and points the settings at the local
 * servers, so it must run before any request.
 */
#include "ads/RecommendedAD.h"
#include "ads/ADConfigInfo.h"
#include "ads/ADHTTPClient.h"
#include "ads/ADResponseList.h"
#include "ads/PackageHeader.h"
#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/TavikAD.h"
#include "ads/TavikBackend.h"
#include "ads/TavikNetClient.h"
#include "ads/ZQAppObject.h"
#include "ads/ZQAppsAD.h"
#include "foundation/ControllerHooks.h"
#include "foundation/TavikCache.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIView+HUD.h"
#include "foundation/UIView+Screenshot.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ObjectCache.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIWindow.h"
#include "support/LocalHTTPServer.h"
#include "support/LocalTCPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

// A packet is a fixed-length header followed by the body. The total counts both parts and the body
// length only the second: a body of 2 bytes gives bodyLength 2 and totalLength kLength + 2.
Data replyPacket(const std::string& body) {
    PackageHeader header;
    header.totalLength = std::uint32_t(PackageHeader::kLength + body.size());
    header.bodyLength = std::uint32_t(body.size());
    // The buffer has kLength bytes before writeTo gets its raw pointer, so the header has room;
    // the body is then appended behind it.
    Data p(PackageHeader::kLength);
    header.writeTo(p.data());
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// Takes the body's length from the header, so it reads exactly one request and leaves later bytes
// alone. It gives nullopt when either part cannot be read in full. Scripts that ignore the result
// call it just to consume the request before they answer.
std::optional<std::string> readRequestBody(LocalTCPServer::Connection& c) {
    auto header = c.readExactly(PackageHeader::kLength);
    if (!header) return std::nullopt;
    auto body = c.readExactly(PackageHeader::readFrom(header->data()).bodyLength);
    if (!body) return std::nullopt;
    return std::string(body->begin(), body->end());
}

// A reply listing the apps, with the show type.
std::string replyBody(int showType, const std::vector<std::string>& ids) {
    // With no ids the loop adds nothing, and the reply still carries its show type and an empty
    // appList.
    ValueArray list;
    for (const auto& id : ids)
        list.push_back(Value(ValueDictionary{{"appID", Value(id)}}));
    return PropertyList::toJSON(
        Value(ValueDictionary{{"appShowType", Value(std::int64_t(showType))}, {"appList", Value(list)}}));
}

// idsFrom(100, 3) gives "100", "101", "102"; a count of 0 gives an empty list.
std::vector<std::string> idsFrom(int first, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(std::to_string(first + i));
    return ids;
}

// A real PNG, so that the code under test can decode it. Four bytes per pixel start at 255 and the
// second of each four becomes 80, so every pixel is 255, 80, 255, 255.
Data pngBytes() {
    std::vector<std::uint8_t> px(16 * 16 * 4, 255);
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i + 1] = 80;
    return UIImagePNGRepresentation(UIImage::imageWithPixels(16, 16, px, 1));
}

} // namespace

// Gives each test fresh singletons, a temporary data directory and two running servers. The
// singletons outlive a test, so both SetUp and TearDown reset them. The servers belong to the
// fixture object and keep running when a test calls TearDown and SetUp again for its next case.
class RecommendedADTest : public ::testing::Test {
protected:
    // The order matters: the data directory is set before the singletons are touched, and the
    // settings are overridden after Settings itself has been reset.
    void SetUp() override {
        temp.emplace("tavik-recommended");
        root = temp->path();
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        RunLoop::main().resetForTesting();
        // With a manual clock, delays pass when a test moves the loop forward with runFor, so
        // waits of 15 or 30 seconds need not take that long.
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        UIDevice::currentDevice().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        ADConfigInfo::resetForTesting();
        TavikBackend::resetForTesting();
        TavikAD::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        TavikNetClient::sharedInstance().resetForTesting();
        RecommendedAD::resetForTesting();
        ObjectCache::sharedCache().clearMemory();

        // SetUp can run several times within one test, so what an earlier case recorded must not
        // count for the next.
        lookups.clear();
        storePages.clear();
        requests.clear();
        auto& hooks = RecommendedAD::hooks();
        // Emptied first, so that a hook replaced by an earlier case does not survive. The values
        // set here come back in the checks: 555 and 777 in the request, 3.0 in the cache keys.
        hooks = {};
        hooks.appStoreIDString = [] { return std::string("555"); };
        hooks.developerVendorID = [] { return std::int64_t(777); };
        hooks.developerVendorIDString = [] { return std::string("777"); };
        // Reads the member at each call, so a test can change the answer between two requests.
        hooks.offlineRelease = [this] { return offline; };
        hooks.applicationVersion = [] { return std::optional<std::string>("3.0"); };
        auto& store = SKStoreProductViewControllerTavik::hooks();
        store = {};
        // Records the id instead of opening a store page, and reports success.
        store.openRatingsPageInAppStoreForAppID = [this](std::uint64_t id) {
            storePages.push_back(std::to_string(id));
            return true;
        };

        // Both servers pick their addresses at run time, so the settings are filled from the
        // running servers.
        ASSERT_TRUE(Settings::shared().override("PromotionServerHost", "127.0.0.1"));
        ASSERT_TRUE(Settings::shared().override("PromotionServerPort", std::to_string(promotion.port())));
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", lookup.baseURL() + "/"));
        ADHTTPClient::resetForTesting();
        lookup.routeHandler("/lookup", [this](const LocalHTTPServer::Request& r) { return lookupAnswer(r); });
        lookup.route("/icon.png", 200, "image/png", std::string(icon.begin(), icon.end()));
    }

    // The network client and RecommendedAD are reset before their hooks are emptied, as those
    // hooks capture this fixture.
    void TearDown() override {
        TavikNetClient::sharedInstance().resetForTesting();
        RecommendedAD::resetForTesting();
        RecommendedAD::hooks() = {};
        SKStoreProductViewControllerTavik::hooks() = {};
        ADHTTPClient::resetForTesting();
        TavikAD::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        ObjectCache::sharedCache().clearMemory();
        Settings::shared().resetForTesting();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        // Stores still under way may write below the data directory, so they must finish before it
        // is removed.
        ObjectCache::sharedCache().waitForPendingStores();
        temp.reset();
    }

    // The App Store lookup: every digit id is a compatible app with the test icon.
    LocalHTTPServer::Response lookupAnswer(const LocalHTTPServer::Request& r) {
        // The list screen asks for "software"; the shelf's lookups for none, or "iPadSoftware" on a pad.
        if (r.params.find("entity") == r.params.end() || r.params.find("entity")->second != "software") {
            // Recording only the lookups that do not come from the list screen lets the shelf test
            // compare them exactly with its ids. A lookup without an id is kept as an empty
            // string.
            std::lock_guard lock(mutex);
            lookups.push_back(r.params.find("id") == r.params.end() ? "" : r.params.find("id")->second);
        }
        ValueArray results;
        auto it = r.params.find("id");
        std::string ids = it == r.params.end() ? "" : it->second;
        std::size_t start = 0;
        // Splits the ids at commas. For "11,22" the first end is 2 and the next start 3; the last
        // id ends at the string's size, so start becomes 6 and the loop stops. An empty string
        // gives no results.
        while (start < ids.size()) {
            std::size_t end = ids.find(',', start);
            if (end == std::string::npos) end = ids.size();
            const std::string id = ids.substr(start, end - start);
            // Each id must begin with a number, as std::stoll throws otherwise. The id in the
            // artwork query gives each app an icon URL of its own, and so its own cache entry,
            // though one route serves them all.
            results.push_back(Value(ValueDictionary{
                {"kind", Value("software")},
                {"trackId", Value(std::int64_t(std::stoll(id)))},
                {"trackName", Value("App " + id)},
                {"bundleId", Value("com.example.app" + id)},
                {"genres", Value(ValueArray{Value("Games")})},
                {"formattedPrice", Value("Free")},
                {"artworkUrl100", Value(lookup.baseURL() + "/icon.png?" + id)},
                {"artworkUrl512", Value(lookup.baseURL() + "/icon.png?big" + id)},
                {"screenshotUrls", Value(ValueArray{Value("s")})},
                {"features", Value(ValueArray{Value("iosUniversal")})},
                {"minimumOsVersion", Value("8.0")},
                {"userRatingCountForCurrentVersion", Value(std::int64_t(12))},
                {"averageUserRatingForCurrentVersion", Value(4.5)},
            }));
            start = end + 1;
        }
        LocalHTTPServer::Response answer;
        answer.contentType = "text/javascript";
        answer.body = PropertyList::toJSON(Value(ValueDictionary{
            {"resultCount", Value(std::int64_t(results.size()))}, {"results", Value(results)}}));
        return answer;
    }

    // The root controller in a visible window with a first screen, as after the launch.
    std::shared_ptr<TavikAD> launch(CGSize size = CGSizeMake(414, 736)) {
        auto tavik = TavikAD::initADNavigation("ca-app-pub-banner", "ca-app-pub-inter", false, std::nullopt,
                                               -1, std::nullopt, std::nullopt);
        // Kept in the fixture so that the window, and the root controller it holds, outlive this
        // call even when a test drops the returned pointer.
        window = UIWindow::create({{0, 0}, size});
        window->setRootViewController(tavik);
        window->makeKeyAndVisible();
        first = std::make_shared<UIViewController>();
        // The qualified name calls the base class's push directly and bypasses any override in
        // TavikAD.
        tavik->UINavigationController::pushViewController(first, false);
        // Lets work queued by the launch finish before the test starts its own.
        RunLoop::main().runPending();
        return tavik;
    }

    // Answers every connection with the packet (after reading the request, which is kept).
    void answerWith(Data packet) {
        // The packet is captured by value, as the script runs after answerWith has returned.
        promotion.onConnection([this, packet](LocalTCPServer::Connection& c) {
            auto body = readRequestBody(c);
            {
                // The request is stored before the reply goes out, so a test that has seen the
                // reply also finds the request. The lock ends with this block and is not held
                // while waiting for the client to close. A request that cannot be read is stored
                // as "", which keeps one entry per connection.
                std::lock_guard lock(mutex);
                requests.push_back(body.value_or(""));
            }
            c.write(packet);
            // Leaves the closing to the client, so the exchange does not end with a disconnect
            // from this side.
            c.waitForPeerClose();
        });
    }

    // Runs the main loop until the condition holds and gives false when the limit of 60 is reached
    // first, so callers that depend on the condition must check the result.
    bool waitFor(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 60); }
    bool waitIdle() {
        return waitFor([] { return !RecommendedAD::sharedInstance()->inCachingAppsInfoList(); });
    }
    // Runs the main queue until the exchange has closed and the run loop has nothing more to do soon.
    void settle() {
        // The results of both waits are dropped. A test that needs to know that the fetch ended
        // asserts waitIdle itself.
        waitIdle();
        waitFor([] { return TavikNetClient::sharedInstance().state() == TavikNetClient::State::Idle; });
        RunLoop::main().runFor(1);
    }

    // Made afresh by each SetUp and removed by its TearDown: a test may run both again for another case.
    std::optional<TempDir> temp;
    std::string root;
    // SetUp does not restore this, so a change lasts until the end of the test.
    bool offline = true;
    std::vector<std::string> lookups;
    std::vector<std::string> storePages;
    // Guards lookups and requests, which the server scripts fill while the test body may read
    // them.
    std::mutex mutex;
    std::vector<std::string> requests;
    Data icon = pngBytes();
    // Stops only when the fixture goes, after TearDown: its scripts may use the fixture's members, never a
    // test's locals, as a connection can still be accepted after the test body has returned.
    LocalTCPServer promotion;
    // Members are destroyed in reverse order, so both servers stop before the mutex, the lists and
    // the icon their scripts use.
    LocalHTTPServer lookup;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> first;
};

// Makes a visible and a background request and compares the JSON that reached the server. While
// offlineRelease is true the valid vendors are just the app's own id, even though others are
// configured; once it is false the configured list is sent.
TEST_F(RecommendedADTest, RequestCarriesTheAppsValuesAndTheVendorRule) {
    auto tavik = launch();
    answerWith(replyPacket(replyBody(0, {"1"})));
    ADConfigInfo::sharedInstance().setRecommendedVendorIDs(ValueArray{Value("900"), Value("901")});
    LogCapture log(true);

    ASSERT_TRUE(RecommendedAD::requestAD(4));
    EXPECT_TRUE(RecommendedAD::sharedInstance()->inCachingAppsInfoList());
    settle();
    // The hook reads this member, so the next request falls under the other vendor rule.
    offline = false;
    ASSERT_TRUE(RecommendedAD::cacheAD());
    settle();
    // A background fetch answered with the shelf type fills no cached list.
    EXPECT_EQ(RecommendedAD::sharedInstance()->cachedAppsInfoList(), nullptr);

    std::lock_guard lock(mutex);
    // Exactly two entries, in order: the visible request, then the background one.
    ASSERT_EQ(requests.size(), 2u);
    auto visible = PropertyList::fromJSON(requests[0]);
    ASSERT_TRUE(visible);
    EXPECT_EQ((*visible)["clientVension"].asInt(), 1);
    EXPECT_EQ((*visible)["appID"].asString(), "555");
    EXPECT_EQ((*visible)["vendorID"].asInt(), 777);
    // The fallback is true, so a missing key fails the check just as a wrong value does.
    EXPECT_FALSE((*visible)["iPad"].asBool(true));
    EXPECT_FALSE((*visible)["hasPaid"].asBool(true));
    EXPECT_EQ((*visible)["showType"].asInt(), 1);
    EXPECT_EQ((*visible)["clickType"].asInt(), 4);
    // The vendor id travels as a number under vendorID but as text in this list.
    EXPECT_EQ((*visible)["validVendorIDs"].description(), Value(ValueArray{Value("777")}).description());
    auto background = PropertyList::fromJSON(requests[1]);
    ASSERT_TRUE(background);
    // A background fetch comes from no click and sends 0, where requestAD(4) sent 4.
    EXPECT_EQ((*background)["clickType"].asInt(), 0);
    EXPECT_EQ((*background)["validVendorIDs"].description(),
              Value(ValueArray{Value("900"), Value("901")}).description());
    EXPECT_TRUE(log.contains("RequestAD: version=1, appID=555, vendorID=777, iPad=0, hasPaid=0, showType=1, "
                             "clickType=4, validVendorIDs=(\n    777\n)"));
}

// Shows the shelf on several devices and counts its views. The first app has its own icon view and
// button, so the grid holds one item fewer than there are apps: 22 apps give 21 items.
TEST_F(RecommendedADTest, ShelfGridFollowsTheNumberOfApps) {
    struct Case {
        const char* device;
        int apps;
        std::size_t gridItems;
        int rows;
        int visibleRows;
    };
    // The number of rows does not shrink with few apps: on the iphone6plus one app leaves the grid
    // empty, yet there are 5 rows, as with ten apps. On the ipad 6 rows exist and 4 fit in view.
    for (const Case& c : {Case{"iphone6plus", 1, 0, 5, 5}, Case{"iphone6plus", 10, 9, 5, 5},
                          Case{"iphone4", 10, 9, 4, 4}, Case{"ipad", 22, 21, 6, 4}}) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.apps));
        // Undoes the SetUp that came before, then prepares the fixture anew; the framework's own
        // TearDown ends the last case.
        TearDown();
        SetUp();
        // Must follow SetUp, which resets the profile, and precede launch, whose window takes its
        // size from it.
        DeviceProfile::setCurrent(*DeviceProfile::named(c.device));
        UIDeviceHardware::resetForTesting();
        const CGSize screen =
            CGSizeMake(DeviceProfile::current().pointWidth, DeviceProfile::current().pointHeight);
        auto tavik = launch(screen);
        auto ids = idsFrom(100, c.apps);
        ids.front() += "\n"; // the server may end an id with a line break
        answerWith(replyPacket(replyBody(0, ids)));
        LogCapture log(true);

        ASSERT_TRUE(RecommendedAD::requestAD(4));
        settle();
        auto shelf = RecommendedAD::sharedInstance();
        ASSERT_EQ(shelf->presentingViewController() != nullptr, true);
        EXPECT_FALSE(shelf->inCachingAppsInfoList());
        // The first id was sent as "100" with a line break and must be stored without it.
        EXPECT_EQ(shelf->cachedResponseList()->appList.front().appID, "100");
        EXPECT_TRUE(log.hasMessage("Total app num: " + std::to_string(c.apps), LogFlagInfo));

        auto scroll = shelf->scrollView();
        ASSERT_NE(scroll, nullptr);
        std::size_t rows = 0, items = 0;
        CGFloat rowHeight = 0;
        // Rows are the image views directly in the scroll view, and items are the image views
        // within a row; other subviews are skipped. rowHeight keeps the last row's height, and the
        // checks below take all rows to be equally high.
        for (const auto& row : scroll->subviews()) {
            if (!std::dynamic_pointer_cast<UIImageView>(row)) continue;
            ++rows;
            rowHeight = row->frame().size.height;
            for (const auto& v : row->subviews())
                if (std::dynamic_pointer_cast<UIImageView>(v)) ++items;
        }
        EXPECT_EQ(rows, std::size_t(c.rows));
        EXPECT_EQ(items, c.gridItems);
        ASSERT_GT(rowHeight, 0);
        // The frame covers the visible rows and the content covers them all. On the ipad that is 4
        // against 6 row heights, so the grid scrolls; in the phone cases both are equal.
        EXPECT_NEAR(scroll->frame().size.height, c.visibleRows * rowHeight, 0.01);
        EXPECT_NEAR(scroll->contentSize().height, c.rows * rowHeight, 0.01);
        // Every app is looked up (nothing is cached yet), with its line break removed; names and icons
        // then land in the cache under this version's keys and fill the items.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& id : idsFrom(100, c.apps))
                if (!TavikCache::sharedInstance().searchImage(shelf->key(id, false))) return false;
            return true;
        }));
        RunLoop::main().runPending();
        {
            std::lock_guard lock(mutex);
            // The lookups run side by side, so they arrive in any order.
            std::vector<std::string> asked = lookups;
            // All ids have three digits, so sorting them as text also puts them in numeric order.
            std::sort(asked.begin(), asked.end());
            EXPECT_EQ(asked, idsFrom(100, c.apps));
        }
        // The lookup answers with the name "App 100", and the cached name has lost its space.
        EXPECT_EQ(TavikCache::sharedInstance().searchValue("100-v3.0")->asString(), "App100");
        EXPECT_NE(shelf->firstIconView()->image(), nullptr);
        // The progress view on the icon is gone once the image is there.
        EXPECT_EQ(shelf->firstIconView()->viewWithTag(UIViewHUD::kHUDTag), nullptr);
        EXPECT_DOUBLE_EQ(shelf->firstIconView()->cornerRadius(), shelf->cornerRadius());

        // The download button opens the first app's page; a grid icon opens its own.
        shelf->pressGetButton();
        // The index counts the first app as 0, so 2 means the third id, "102". With a single app
        // there is no grid icon to press.
        if (c.apps > 1) shelf->pressADButton(2);
        EXPECT_EQ(storePages.front(), "100");
        if (c.apps > 1) {
            EXPECT_EQ(storePages.back(), "102");
        }

        // Saves a picture of the window when the variable names a directory, for example
        // shelf-ipad-22.png; without it nothing is written.
        if (const char* dir = std::getenv("TAVIK_SHOT_DIR")) {
            auto image = UIViewScreenshot::imageByRenderingView(window);
            ASSERT_NE(image, nullptr);
            FileSystem::writeFileAtomically(std::string(dir) + "/shelf-" + c.device + "-" +
                                                std::to_string(c.apps) + ".png",
                                            UIImagePNGRepresentation(image));
        }
    }
}

// Show type 1 leads to the list screen instead of the shelf. The same reply is used twice: a
// background fetch only fills the cached apps, while a visible request also pushes the screen.
TEST_F(RecommendedADTest, ListReplyPushesTheListAndFillsTheCachedApps) {
    auto tavik = launch();
    answerWith(replyPacket(replyBody(1, {"11\n", "22", "33"})));
    LogCapture log(true);

    EXPECT_EQ(RecommendedAD::cachedAppList(), nullptr); // starts the first fetch, silently
    settle();
    // A background fetch shows nothing.
    EXPECT_EQ(tavik->topViewController(), first);
    ASSERT_TRUE(waitFor([] { return RecommendedAD::cachedAppList() != nullptr; }));
    // settle covers the exchange with the promotion server; the list also needs the App Store
    // lookup's answer, hence the further wait before this line.
    auto list = RecommendedAD::cachedAppList();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->appId(), 11);
    // The list asks for all its apps in one lookup, with the line break removed, whereas the shelf
    // asks for each id separately.
    EXPECT_EQ(lookup.requests().front().params.find("id")->second, "11,22,33");

    // The icons arrive through fillAppIcon; then two random apps can be handed out, four cannot.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& app : *list)
            if (!TavikCache::sharedInstance().searchImage(app->iconURL())) return false;
        return true;
    }));
    auto two = RecommendedAD::getSelfApp(2);
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 2u);
    // The choice is random, so the test checks that the two differ and not which they are.
    EXPECT_NE((*two)[0].appID, (*two)[1].appID);
    EXPECT_NE((*two)[0].iconImage, nullptr);
    EXPECT_FALSE(RecommendedAD::getSelfApp(4).has_value());

    // A visible request pushes the list screen.
    ASSERT_TRUE(RecommendedAD::requestAD(4));
    settle();
    auto pushed = std::dynamic_pointer_cast<ZQAppsAD>(tavik->topViewController());
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->title(), "More Apps");
    EXPECT_EQ(pushed->cells().size(), 3u);
    EXPECT_TRUE(log.hasMessage("Using ZQApps SelfAD...", LogFlagInfo));

    if (const char* dir = std::getenv("TAVIK_SHOT_DIR")) {
        // The condition never holds, so the loop runs for the whole limit and late work can
        // arrive; runFor then moves the clock past pending delays before the picture is taken.
        RunLoop::main().runUntil([] { return false; }, 0.3);
        RunLoop::main().runFor(1);
        auto image = UIViewScreenshot::imageByRenderingView(window);
        ASSERT_NE(image, nullptr);
        FileSystem::writeFileAtomically(std::string(dir) + "/applist.png", UIImagePNGRepresentation(image));
    }
}

// Whatever goes wrong, the fetch must end, the progress view must go and no screen may appear.
// Each case differs only in the server's script and in the text expected in the log.
TEST_F(RecommendedADTest, EveryBrokenExchangeEndsTheFetch) {
    struct Case {
        const char* name;
        std::function<void(LocalTCPServer::Connection&)> script;
        // Matched as a part of the log, so a text ending in "error: " accepts any reason after it.
        const char* logged;
        // Set for the one case that has no script, as no server takes its connection.
        bool refused = false;
    };
    const std::vector<Case> cases = {
        {"head announcing 38",
         [](LocalTCPServer::Connection& c) {
             readRequestBody(c);
             // The first four bytes are 0, 0, 0, 38, which read as 38 with the high byte first;
             // the client names that length in its log.
             Data head(38, 0);
             head[3] = 38;
             c.write(head);
             c.waitForPeerClose();
         },
         "[NetClient] Read package head fail, package_length=38"},
        {"short body, then closed",
         [](LocalTCPServer::Connection& c) {
             readRequestBody(c);
             Data p = replyPacket(replyBody(0, {"1"}));
             // The lengths were written before the cut, so the header still announces the whole
             // body while the connection closes after 50 bytes.
             p.resize(50);
             c.write(p);
             c.close();
         },
         "[SelfAD] Disconnect error: Socket closed by remote peer"},
        {"closed before any reply",
         [](LocalTCPServer::Connection& c) {
             readRequestBody(c);
             c.close();
         },
         "[SelfAD] Disconnect error: "},
        {"reply without appShowType",
         [](LocalTCPServer::Connection& c) {
             readRequestBody(c);
             // Written by hand because replyBody always includes appShowType.
             c.write(replyPacket(R"({"appList":[{"appID":"1"}]})"));
             c.waitForPeerClose();
         },
         "[SelfAD] Got empty ad list from server..."},
        {"empty list",
         [](LocalTCPServer::Connection& c) {
             readRequestBody(c);
             c.write(replyPacket(replyBody(0, {})));
             c.waitForPeerClose();
         },
         "[SelfAD] Got empty ad list from server..."},
        {"refused connection", {}, "[SelfAD] Disconnect error: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto tavik = launch();
        // SetUp has pointed the port at the promotion server, so the refused case must override it
        // afterwards with a port where nothing listens.
        if (c.refused)
            ASSERT_TRUE(Settings::shared().override("PromotionServerPort",
                                                    std::to_string(LocalTCPServer::unusedPort())));
        else
            promotion.onConnection(c.script);
        LogCapture log(true);
        ASSERT_TRUE(RecommendedAD::requestAD(4));
        // The progress view is up as soon as the request has started, which gives the check for
        // its removal below a meaning.
        EXPECT_TRUE(UIViewHUD::getHTHUDProgress(tavik->view()) >= 0);
        EXPECT_NE(tavik->view()->viewWithTag(UIViewHUD::kHUDTag), nullptr);
        // Asserted here because settle would pass over a fetch that never ends.
        ASSERT_TRUE(waitIdle());
        settle();
        EXPECT_FALSE(RecommendedAD::sharedInstance()->inCachingAppsInfoList());
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_EQ(tavik->view()->viewWithTag(UIViewHUD::kHUDTag), nullptr);
        // Neither outcome of a good reply may show: no list pushed here and no shelf presented
        // below.
        EXPECT_EQ(tavik->topViewController(), first);
        EXPECT_EQ(RecommendedAD::sharedInstance()->presentingViewController(), nullptr);
    }
}

TEST_F(RecommendedADTest, SilentServerEndsTheFetchAfterFifteenSeconds) {
    auto tavik = launch();
    promotion.onConnection([](LocalTCPServer::Connection& c) {
        readRequestBody(c);
        // Holds the connection for longer than the client's 15 seconds, so it is the client that
        // gives up.
        c.waitForPeerClose(30);
    });
    LogCapture log(true);
    ASSERT_TRUE(RecommendedAD::requestAD(4));
    ASSERT_TRUE(waitFor(
        [] { return TavikNetClient::sharedInstance().state() == TavikNetClient::State::ReadingHead; }));
    // The clock moves only after the client has begun reading the header, so the 15 seconds count
    // against that read and not against connecting.
    RunLoop::main().runFor(15);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(log.contains("[SelfAD] Disconnect error: Read operation timed out"));
}

// Counts connections to show when asking for the cached list starts a fetch: at once the first
// time, not while one runs, and later just once however often it is asked.
TEST_F(RecommendedADTest, CachedListRetriesOnceLaterWhileNoneArrived) {
    launch();
    promotion.onConnection([](LocalTCPServer::Connection& c) {
        readRequestBody(c);
        c.write(replyPacket(replyBody(0, {}))); // no list
        c.waitForPeerClose();
    });
    LogCapture log(true);

    EXPECT_EQ(RecommendedAD::cachedAppList(), nullptr); // first fetch at once
    EXPECT_EQ(RecommendedAD::cachedAppList(), nullptr); // while it runs
    EXPECT_EQ(RecommendedAD::cachedAppList(), nullptr);
    // Three asks: the first starts the fetch and the other two are turned away, so the message
    // appears twice.
    EXPECT_EQ(log.count("Caching apps info list, ignore this request...", LogFlagError), 2);
    ASSERT_TRUE(waitIdle());
    settle();
    EXPECT_EQ(promotion.connectionCount(), 1u);

    // After the fetch ended without a list, asks schedule one fetch 30 seconds later, not one each.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RecommendedAD::cachedAppList(), nullptr);
    // Stops one second short of the delay. The short run after it gives a connection started too
    // early time to reach the server and be counted.
    RunLoop::main().runFor(29);
    RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(promotion.connectionCount(), 1u);
    // 29 + 1.5 = 30.5 seconds, just past the delay, so the scheduled fetch starts now.
    RunLoop::main().runFor(1.5);
    ASSERT_TRUE(waitFor([this] { return promotion.connectionCount() == 2; }));
    settle();
    // Nothing asks for the list any more, so even another 60 seconds must bring no third
    // connection.
    RunLoop::main().runFor(60);
    RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(promotion.connectionCount(), 2u);
}

// Two ways of sending nothing: a disabled feature refuses before connecting, and a request that
// cannot be encoded ends after connecting.
TEST_F(RecommendedADTest, RefusalsSetLastErrorAndStartNothing) {
    launch();
    // Keeps the first byte the client sends on each connection, empty when it sends none.
    promotion.onConnection([this](LocalTCPServer::Connection& c) {
        // Gives nothing when the client closes without sending, and that is stored as an empty
        // string.
        auto sent = c.readExactly(1);
        std::lock_guard lock(mutex);
        requests.push_back(sent ? std::string(sent->begin(), sent->end()) : "");
    });
    LogCapture log(true);

    ADConfigInfo::sharedInstance().setDisableRecommended(true);
    EXPECT_FALSE(RecommendedAD::requestAD(4));
    EXPECT_EQ(RecommendedAD::lastError(), RecommendedAD::kDisabled);
    EXPECT_TRUE(log.hasMessage("Recommend ad disabled...", LogFlagError));
    EXPECT_FALSE(RecommendedAD::sharedInstance()->inCachingAppsInfoList());

    // A text the wire cannot carry is not sent: the exchange ends at once.
    ADConfigInfo::sharedInstance().setDisableRecommended(false);
    // The two escaped bytes are one accented letter in UTF-8, outside ASCII. The request still
    // counts as started, since encoding fails only later in the exchange.
    RecommendedAD::hooks().appStoreIDString = [] { return std::string("55\xC3\xA9"); };
    ASSERT_TRUE(RecommendedAD::requestAD(4));
    EXPECT_EQ(RecommendedAD::lastError(), RecommendedAD::kStarted);
    ASSERT_TRUE(waitIdle());
    settle();
    EXPECT_TRUE(log.contains("Encode package fail"));
    EXPECT_EQ(RecommendedAD::sharedInstance()->presentingViewController(), nullptr);
    // Only the second request connected, and it closed without a byte.
    ASSERT_TRUE(waitFor([this] { return promotion.finishedConnectionCount() == 1; }));
    EXPECT_EQ(promotion.connectionCount(), 1u);
    // Taken after the wait for the finished connection, because the script needs the same mutex to
    // store its entry.
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests, std::vector<std::string>{""});
}

// getSelfApp hands out apps only when enough of them have a cached icon; otherwise it gives
// nothing, not a shorter list.
TEST_F(RecommendedADTest, SelfAppsNeedEnoughCachedIcons) {
    // Builds an app from the few lookup fields needed here. Names under .invalid never resolve, so
    // no icon can arrive by itself and the cache holds just what the test puts there.
    auto app = [](int id) {
        return ZQAppObject::initWithResult(Value(ValueDictionary{
            {"kind", Value("software")},
            {"trackId", Value(std::int64_t(id))},
            {"artworkUrl100", Value("http://icons.invalid/" + std::to_string(id) + ".png")}}));
    };
    std::vector<std::shared_ptr<ZQAppObject>> apps;
    for (int i = 1; i <= 5; ++i)
        apps.push_back(app(i));
    // Sets the list directly, so no fetch or lookup is involved.
    RecommendedAD::sharedInstance()->setCachedAppsInfoList(apps);
    auto image = UIImage::imageWithData(icon);
    // The ids start at 1, so index 3 is the app with id 4, the one that getSelfApp(1) must return.
    TavikCache::sharedInstance().updateImage(image, apps[3]->iconURL());

    EXPECT_FALSE(RecommendedAD::getSelfApp(2).has_value());
    auto one = RecommendedAD::getSelfApp(1);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ((*one)[0].appID, 4);
    // Six are asked for, but the list holds five.
    EXPECT_FALSE(RecommendedAD::getSelfApp(6).has_value());

    // The shelf's cache keys carry this app's version, "1.0" without one.
    EXPECT_EQ(RecommendedAD::sharedInstance()->key("42", false), "42-v3.0");
    EXPECT_EQ(RecommendedAD::sharedInstance()->key("42", true), "42-screenshot-v3.0");
    RecommendedAD::hooks().applicationVersion = [] { return std::optional<std::string>(); };
    EXPECT_EQ(RecommendedAD::sharedInstance()->key("123", false), "123-v1.0");
}
