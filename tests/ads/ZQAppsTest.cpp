/*
 * Drives the app list end to end: a list screen asks a local HTTP server for lookup records, turns
 * the JSON into app objects, and the tests check the order, filters, titles, rows and store pages
 * that come out. The fixture points the lookup address at that server and resets the shared
 * singletons around each test, since settings, caches and the run loop are process-wide. A test
 * sets the canned answer first, then loads, which turns the main run loop until the completion
 * callback has run. Apart from the server's requests, captured log lines are the evidence for
 * cache hits and refused input.
 */
#include "ads/TavikAD.h"
#include "ads/ZQAppObject.h"
#include "ads/ZQAppViewCell.h"
#include "ads/ZQAppsAD.h"
#include "foundation/ControllerHooks.h"
#include "foundation/TavikCache.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/ObjectCache.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/sdk/SKStoreProductViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

// Builds a lookup record that passes as a free, compatible phone app, so a test states just the
// field it is about. The name and bundle id follow from the id: 7 gives "App 7" and
// "com.example.7".
Value app(std::int64_t id, ValueDictionary extra = {}) {
    ValueDictionary d{{"kind", Value("software")},
                      {"trackId", Value(id)},
                      {"trackName", Value("App " + std::to_string(id))},
                      {"bundleId", Value("com.example." + std::to_string(id))},
                      {"screenshotUrls", Value(ValueArray{Value("s")})},
                      {"minimumOsVersion", Value("8.0")},
                      {"formattedPrice", Value("Free")}};
    // Extras are written last, so a key that is already there is replaced and a new one is added:
    // {"kind", "ebook"} turns the record into one the reader rejects.
    for (auto& [k, v] : extra)
        d[k] = v;
    return Value(d);
}

// Wraps the records in the envelope the lookup answers with. The count is taken from the array, so
// the two cannot disagree.
std::string resultsJSON(const ValueArray& results) {
    return PropertyList::toJSON(Value(
        ValueDictionary{{"resultCount", Value(std::int64_t(results.size()))}, {"results", Value(results)}}));
}

} // namespace

class ZQAppsTest : public ::testing::Test {
protected:
    // The overrides must follow the resets, and the manual clock must follow the run loop's reset,
    // or the reset would undo them. The data directory is set first, so that whatever the test
    // stores lands in the temporary folder.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        TavikAD::resetForTesting();
        ControllerHooks::sharedInstance().resetForTesting();
        SKStoreProductViewController::resetForTesting();
        ObjectCache::sharedCache().clearMemory();
        ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", server.baseURL() + "/"));
        // The handler is looked up at request time, so a test may assign or swap it after set-up,
        // even between two loads. With none assigned, the answer is a valid result with zero apps,
        // not an error.
        server.routeHandler("/lookup", [this](const LocalHTTPServer::Request& r) {
            LocalHTTPServer::Response answer;
            answer.contentType = "text/javascript";
            answer.body = handler ? handler(r) : resultsJSON({});
            return answer;
        });
    }
    void TearDown() override {
        TavikAD::resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        ObjectCache::sharedCache().clearMemory();
        Settings::shared().resetForTesting();
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        // Waits for cache writes still under way, because the temporary folder is removed when the
        // fixture's members are destroyed, right after this method.
        ObjectCache::sharedCache().waitForPendingStores();
    }

    // Loads the ids into a fresh list screen and waits for the answer.
    std::shared_ptr<ZQAppsAD> load(const std::vector<std::string>& ids, bool* succeeded = nullptr) {
        auto list = std::make_shared<ZQAppsAD>();
        bool done = false, ok = false;
        // The result is copied out through references to locals, so this works because the method
        // stays here, turning the loop, until the callback has run.
        list->loadAppsWithAppIds(ids, [&](bool success, const std::optional<HTTPError>&) {
            done = true;
            ok = success;
        });
        // The limit of 10 seconds keeps a lost callback from hanging the run. The check after it
        // then marks the test as failed but still hands back the list.
        RunLoop::main().runUntil([&] { return done; }, 10);
        EXPECT_TRUE(done);
        if (succeeded) *succeeded = ok;
        return list;
    }

    // Puts a record on disk as an earlier load would have left it: the raw lookup dictionary in a
    // keyed archive, under the decimal id as key. Both the form and the key must match what the
    // list looks for, or the app counts as not cached.
    static void archive(std::int64_t id) {
        TavikCache::sharedInstance().sharedStore().storeDataToDisk(
            KeyedArchive::archivedDataWithRootObject(app(id)), std::to_string(id));
    }

    // Reads the full list in its own order, before blocking, compatibility or sorting by time are
    // applied; those show in compatibleAppsArray.
    static std::vector<std::int64_t> ids(const std::shared_ptr<ZQAppsViewController>& list) {
        std::vector<std::int64_t> out;
        for (const auto& a : list->appsArray())
            out.push_back(a->appId());
        return out;
    }

    // The order of these members matters: root is initialised from temp, and members are
    // initialised in the order they are declared.
    TempDir temp{"tavik-zqapps"};
    const std::string root = temp.path();
    LocalHTTPServer server;
    std::function<std::string(const LocalHTTPServer::Request&)> handler;
};

// Compatibility needs two things: a minimum system no newer than the device's, here pinned to 9.3,
// and either phone screenshots or the universal feature.
TEST_F(ZQAppsTest, RecordsReadTheLookupResult) {
    DeviceProfile profile = DeviceProfile::current();
    profile.systemVersion = "9.3";
    DeviceProfile::setCurrent(profile);
    struct Case {
        const char* name;
        ValueDictionary extra;
        bool compatible;
    };
    // The "10.0" case also guards the way versions are compared: as plain text "10.0" sorts before
    // "9.3" and would pass as compatible, while by number 10 is above 9.
    for (const Case& c : {Case{"plain phone app", {}, true},
                          Case{"needs a newer system", {{"minimumOsVersion", Value("10.0")}}, false},
                          Case{"same system", {{"minimumOsVersion", Value("9.3")}}, true},
                          Case{"no phone screenshots", {{"screenshotUrls", Value(ValueArray{})}}, false},
                          Case{"universal without screenshots",
                               {{"screenshotUrls", Value(ValueArray{})},
                                {"features", Value(ValueArray{Value("iosUniversal")})}},
                               true}}) {
        SCOPED_TRACE(c.name);
        auto record = ZQAppObject::initWithResult(app(7, c.extra));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->isCompatible(), c.compatible);
    }
    // A record of another kind, or a value that is not a dictionary, gives null instead of a
    // half-filled object, so callers have to check the result.
    EXPECT_EQ(ZQAppObject::initWithResult(app(7, {{"kind", Value("ebook")}})), nullptr);
    EXPECT_EQ(ZQAppObject::initWithResult(Value("software")), nullptr);

    // The reader also reshapes what it reads: the first of the genres becomes the genre, and the
    // price "Free" comes out in capitals.
    auto full =
        ZQAppObject::initWithResult(app(42, {{"genres", Value(ValueArray{Value("Games"), Value("Puzzle")})},
                                             {"averageUserRatingForCurrentVersion", Value(4.1)},
                                             {"currentVersionReleaseDate", Value("2016-05-01T10:00:00Z")},
                                             {"userRatingCount", Value(std::int64_t(99))}}));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->genre(), "Games");
    EXPECT_EQ(full->formattedPrice(), "FREE");
    EXPECT_EQ(full->userRating(), double(4.1f)); // read in single precision
    EXPECT_EQ(full->userTotalRatingCount(), 99);
    ASSERT_TRUE(full->currentVersionDate().has_value());
    EXPECT_DOUBLE_EQ(*full->currentVersionDate(), 1462096800.0); // 2016-05-01 10:00:00 (UTC device)
    // Text too short or not in the release format gives an empty optional, not a date of zero that
    // would sort as very old.
    EXPECT_FALSE(ZQAppObject::dateFromReleaseText("2016").has_value());
    EXPECT_FALSE(ZQAppObject::dateFromReleaseText("not a date at all").has_value());

    // Equal by identifier; newest first.
    auto older =
        ZQAppObject::initWithResult(app(42, {{"currentVersionReleaseDate", Value("2015-01-01T00:00:00Z")}}));
    EXPECT_TRUE(full->isEqualToAppObject(*older));
    // Ascending places the receiver first, so the 2016 record goes ahead of the 2015 one. Order
    // and equality are separate here: the two records are equal by id and still not Same in order.
    EXPECT_EQ(full->compare(*older), ZQAppObject::ComparisonResult::Ascending);
    EXPECT_EQ(older->compare(*full), ZQAppObject::ComparisonResult::Descending);
}

TEST_F(ZQAppsTest, RowShowsStarsCountOrNoRatings) {
    struct Case {
        double rating;
        long star;
    };
    // The index counts half stars, rounded down: 4.5 * 2 = 9, and 4.4 * 2 = 8.8 gives 8. Ratings
    // outside 0 to 5 are clamped, so 7 gives 10 and -1 gives 0. NaN needs its own answer, because
    // converting it to an integer is undefined in C++.
    for (const Case& c : {Case{4.5, 9}, Case{4.4, 8}, Case{0, 0}, Case{5, 10}, Case{7, 10}, Case{-1, 0},
                          Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.rating);
        EXPECT_EQ(ZQAppViewCell::starIndexForRating(c.rating), c.star);
    }
    // Indexes 0 to 10 cover the whole range starIndexForRating can give, so no rating leaves a row
    // without a picture.
    for (long i = 0; i <= 10; ++i)
        EXPECT_NE(ZQAppViewCell::starImage(i), nullptr);

    auto cell = ZQAppViewCell::create("Cell", 320);
    cell->setAppObject(
        ZQAppObject::initWithResult(app(1, {{"userRatingCountForCurrentVersion", Value(std::int64_t(0))}})));
    EXPECT_TRUE(cell->starImageView()->isHidden());
    EXPECT_TRUE(cell->ratingsLabel()->isHidden());
    EXPECT_FALSE(cell->noRatingsLabel()->isHidden());
    EXPECT_EQ(cell->noRatingsLabel()->text(), "No Ratings");

    // The same cell is filled a second time, as a reused row is. It must show again what the
    // unrated app had hidden, and hide the "No Ratings" label.
    cell->setAppObject(
        ZQAppObject::initWithResult(app(2, {{"userRatingCountForCurrentVersion", Value(std::int64_t(1234))},
                                            {"averageUserRatingForCurrentVersion", Value(4.5)}})));
    EXPECT_FALSE(cell->starImageView()->isHidden());
    EXPECT_TRUE(cell->noRatingsLabel()->isHidden());
    EXPECT_EQ(cell->ratingsLabel()->text(), "(1234)");
    EXPECT_EQ(cell->starImageView()->image(), ZQAppViewCell::starImage(9));
    cell->layoutSubviews();
    EXPECT_EQ(cell->nameLabel()->frame().origin.x, 88);
    // The name may take at most 155 of the 320 points, which leaves room for what stands to its
    // right.
    EXPECT_LE(cell->nameLabel()->frame().size.width, 320 - 165);
}

// The merge is checked with 2 on disk and the server answering 3, 99, 1: the request names just 1
// and 3, and the list comes out as 1, 2, 3, following the ids asked for and not the answer.
TEST_F(ZQAppsTest, ArchivedAppsAreNotAskedForAndAnswersKeepThePathOrder) {
    archive(2);
    handler = [](const LocalHTTPServer::Request&) {
        // 99 was not asked for: it is left out.
        return resultsJSON({app(3), app(99), app(1)});
    };
    LogCapture log(true);
    auto list = load({"1", "2", "3"});
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.params.find("id")->second, "1,3");
    EXPECT_EQ(request.params.find("entity")->second, "software");
    // The comma may be sent percent-encoded or as it is; both are valid in a query. rfind with
    // position 0 tests for a prefix, so whatever follows is left open.
    EXPECT_EQ(request.query.rfind("id=1%2C3&entity=software", 0) == 0 ||
                  request.query.rfind("id=1,3&entity=software", 0) == 0,
              true)
        << request.query;
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(log.hasMessage("[ZQApps] TotalNum=3, CacheNum=1, RequestNum=2", LogFlagInfo));
    EXPECT_TRUE(log.hasMessage("[ZQApps] Merge callback: 3", LogFlagInfo));

    // Everything is archived now: no request at all.
    log.clear();
    // This also proves that the first load archived 1 and 3 from the network, since just 2 was put
    // there by hand. The request count stays at 1, and the new order of ids is kept.
    auto again = load({"3", "1", "2"});
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(ids(again), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_TRUE(log.hasMessage("[ZQApps] Path(lookup?id=3,1,2) all hit cache...", LogFlagInfo));
}

// Ids are joined into the query, so one such as "2&entity=ebook" could add a parameter of its own.
// Bad ids are dropped one by one and logged, and the valid ones around them still load.
TEST_F(ZQAppsTest, OnlyDecimalIdsReachTheLookup) {
    handler = [](const LocalHTTPServer::Request& r) {
        ValueArray results;
        for (const auto& id : {1, 5})
            if (r.params.find("id")->second.find(std::to_string(id)) != std::string::npos)
                results.push_back(app(id));
        return resultsJSON(results);
    };
    LogCapture log(true);
    auto list = load({"1", "2&entity=ebook", "../x", "", "5"});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().params.find("id")->second, "1,5");
    // A second entity would show that the text of the bad id had reached the query.
    EXPECT_EQ(server.requests().front().params.count("entity"), 1u);
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 5}));
    EXPECT_TRUE(log.contains("AppID(2&entity=ebook) not valid", LogFlagError));

    // Nothing valid: no request, an answer without apps.
    bool ok = true;
    auto none = load({"abc"}, &ok);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(none->appsArray().empty());
}

TEST_F(ZQAppsTest, FailedLookupSetsTheErrorTitleAndFiltersShapeTheList) {
    // An HTML page is an answer that arrives but cannot be read as JSON, so this takes the data
    // error path and not that of a failed connection.
    handler = [](const LocalHTTPServer::Request&) { return std::string("<html>busy</html>"); };
    LogCapture log(true);
    bool ok = true;
    auto failed = load({"1"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failed->title(), "Error");
    EXPECT_TRUE(log.contains("[ZQApps] Data error: ", LogFlagError));

    // Five results that make three apps: 2 needs system 99, 3 comes twice, and the artist entry is
    // no app but supplies the name for the title.
    handler = [](const LocalHTTPServer::Request&) {
        return resultsJSON(
            {app(1, {{"currentVersionReleaseDate", Value("2016-01-01T00:00:00Z")}}),
             app(2, {{"currentVersionReleaseDate", Value("2016-03-01T00:00:00Z")},
                     {"minimumOsVersion", Value("99")}}),
             app(3, {{"currentVersionReleaseDate", Value("2016-02-01T00:00:00Z")}}), app(3),
             Value(ValueDictionary{{"wrapperType", Value("artist")}, {"artistName", Value("Tavik")}})});
    };
    auto list = std::make_shared<ZQAppsViewController>();
    bool done = false;
    list->loadAppsWithArtistId(777, [&](bool, const std::optional<HTTPError>&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 10);
    EXPECT_EQ(server.requests().back().params.find("id")->second, "777");
    EXPECT_EQ(ids(list), (std::vector<std::int64_t>{1, 2, 3})); // duplicate 3 dropped
    // The number counts distinct apps, the incompatible one included: 1, 2 and 3. A page title set
    // afterwards replaces this text altogether.
    EXPECT_EQ(list->title(), "Tavik(3)");
    list->setPageTitle("More Apps");
    EXPECT_EQ(list->title(), "More Apps");

    // Asks the list anew at each call, so the effect of a setter shows without another load.
    auto shown = [&] {
        std::vector<std::int64_t> out;
        for (const auto& a : list->compatibleAppsArray())
            out.push_back(a->appId());
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{1, 3}));
    list->setSortByTime(true);
    // Newest first: 3 is from February and 1 from January.
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{3, 1}));
    list->setBlockedApps({"com.example.3"});
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{1}));
    // A blocked entry may be a bundle id or an app id. Setting the list replaces the former one,
    // which is why 3 is back.
    list->setBlockedApps({"1"});
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{3}));
    list->setShouldShowIncompatibleApps(true);
    // Showing incompatible apps brings back 2, the newest, and also 1, although the block list
    // still names it: the block list does not apply in this mode.
    EXPECT_EQ(shown(), (std::vector<std::int64_t>{2, 3, 1}));
}

// The address is refused before anything is sent, yet the callback must still run with a failure,
// or load would report a timeout.
TEST_F(ZQAppsTest, PlainHTTPLookupAddressIsRefused) {
    ASSERT_TRUE(Settings::shared().override("AppStoreLookupBaseURL", "http://itunes.example.invalid/"));
    LogCapture log(true);
    bool ok = true;
    auto list = load({"1"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(log.contains("not HTTPS", LogFlagError));
}

TEST_F(ZQAppsTest, TappingARowOpensTheStorePage) {
    auto tavik = TavikAD::initADNavigation("ca-app-pub-banner", "ca-app-pub-inter", false, std::nullopt, -1,
                                           std::nullopt, std::nullopt);
    auto window = UIWindow::create({{0, 0}, {414, 736}});
    window->setRootViewController(tavik);
    window->makeKeyAndVisible();
    handler = [](const LocalHTTPServer::Request&) { return resultsJSON({app(11), app(22)}); };
    auto list = load({"11", "22"});
    // The qualified name calls the navigation controller's own push directly, passing by any
    // override in TavikAD.
    tavik->UINavigationController::pushViewController(list, false);
    // The rows are looked at after the work queued by the push has run.
    RunLoop::main().runPending();
    ASSERT_EQ(list->cells().size(), 2u);

    std::vector<std::int64_t> viewed;
    list->setDidViewAppBlock([&](std::int64_t id) { viewed.push_back(id); });
    LogCapture log(true);
    // Index 1 is the second row, so id 22 has to reach both the viewed block and the store page.
    // The log capture is in place before this, because the wait below looks for its message.
    list->presentAppObjectAtIndexPath(1);
    RunLoop::main().runUntil([&] { return log.contains("Load success"); }, 5);
    RunLoop::main().runFor(1);
    EXPECT_EQ(viewed, std::vector<std::int64_t>{22});
    EXPECT_EQ(SKStoreProductViewController::loadedProductsForTesting(), std::vector<std::string>{"22"});
    auto page = std::dynamic_pointer_cast<SKStoreProductViewController>(tavik->presentedViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->productIdentifier(), "22");
    // The watcher finds the page loaded and only says so.
    RunLoop::main().runFor(15);
    // The 15 seconds pass on the manual clock, so the watcher's timer comes due without a real
    // wait.
    EXPECT_TRUE(log.hasMessage("[AppStore][Download][Watcher] Normal...", LogFlagInfo));

    // The price button of a row opens that row's page too.
    TavikAD::dismissViewController(page, false, {});
    RunLoop::main().runFor(1);
    ASSERT_FALSE(list->cells().empty());
    // The first row holds 11, so a page for 22 here would mean the button had kept the earlier
    // selection.
    list->cells().front()->purchaseButton();
    // The record of loaded products grows and still holds 22, so a size of 2 marks the second page
    // as loaded.
    RunLoop::main().runUntil(
        [] { return SKStoreProductViewController::loadedProductsForTesting().size() == 2; }, 5);
    EXPECT_EQ(SKStoreProductViewController::loadedProductsForTesting().back(), "11");
    EXPECT_EQ(viewed.back(), 11);
}
