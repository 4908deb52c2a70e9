/*
 * Tests two users of downloaded material: a client that fetches JSON configurations and keeps
 * copies of them, and the helper that loads pictures into image views through a file cache. SetUp
 * builds a private data folder and bundle under a temporary directory and resets the shared
 * services, since settings, user defaults and notifications would otherwise carry over between
 * tests. Answers arrive while the main run loop runs, so the tests start work, run the loop until
 * a delegate has counted it, and then look at the files, the log and the server's request count.
 */
#include "ads/MaterialHTTPClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ads/MaterialHTTPClientProcotol.h"
#include "ads/UIImageView+Material.h"
#include "ads/UIImageViewMaterialDelegate.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Bundle.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/StreamedPNG.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace materialhttpclienttest {

namespace {

constexpr double kPatience = 20;

// The two callbacks share one name and differ in their second argument: a dictionary means
// success, an error means failure. `answers()` adds both, so a wait ends either way.
class RecordingDelegate : public MaterialHTTPClientProcotol {
public:
    std::vector<ValueDictionary> configs;
    std::vector<HTTPError> errors;
    void materialHTTPClient(MaterialHTTPClient&, const ValueDictionary& config) override {
        configs.push_back(config);
    }
    void materialHTTPClient(MaterialHTTPClient&, const HTTPError& error) override { errors.push_back(error); }
    std::size_t answers() const { return configs.size() + errors.size(); }
};

// `willDownload` tells a network load from a cache hit: both end in `downloaded`, but a hit leaves
// `willDownload` unchanged.
class ImageDelegate : public UIImageViewMaterialDelegate {
public:
    int willDownload = 0;
    int downloaded = 0;
    int failed = 0;
    void imageViewWillDownload(UIImageView&) override { ++willDownload; }
    void imageView(UIImageView&, const std::shared_ptr<UIImage>&) override { ++downloaded; }
    void imageViewDidFailed(UIImageView&) override { ++failed; }
};

class MaterialHTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root + "/data"));
        bundleDir = root + "/bundle";
        ASSERT_TRUE(FileSystem::createDirectories(bundleDir));
        // The bundle starts with just the settings file, so tests can add or change bundled files
        // without touching the real bundle.
        std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/Settings.plist",
                                   bundleDir + "/Settings.plist");
        Bundle::mainBundle().setBundlePath(bundleDir);
        RunLoop::main().resetForTesting();
        Settings::shared().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        MaterialHTTPClient::resetForTesting();
        // Registered after the notification centre has been reset, so that the reset can't take
        // this observer away. The callback captures the fixture, and TearDown resets the centre
        // before the fixture goes.
        observer = NotificationCenter::defaultCenter().addObserver(
            kMaterialHTTPClientRefreshConfigOK, nullptr, [this](const Notification&) { ++refreshes; });
    }
    void TearDown() override {
        MaterialHTTPClient::resetForTesting();
        NotificationCenter::defaultCenter().resetForTesting();
        RunLoop::main().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        Settings::shared().resetForTesting();
        Bundle::mainBundle().resetForTesting();
        // A fetched configuration is saved on a background thread: let that write end before its folder goes.
        ProcessExit::finishBackgroundWork();
    }

    // Installs a new client, asks for one configuration and waits for the first answer. `delegate`
    // must have no answers yet, or the wait would end at once. A timeout ends this helper but not
    // the calling test, which goes on to its own checks.
    void fetch(const std::string& name) {
        MaterialHTTPClient::initWithConfigWholeDir(server.baseURL() + "/conf");
        MaterialHTTPClient::getConfig(name, delegate);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->answers() > 0; }, kPatience));
    }

    TempDir temp{"tavik-material"};
    // Initialised from `temp`, so it must stay declared after it.
    const std::string root = temp.path();
    std::string bundleDir;
    LocalHTTPServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    ObserverToken observer;
    int refreshes = 0;
};

TEST_F(MaterialHTTPClientTest, FetchedConfigurationIsDeliveredCachedAndAnnounced) {
    // The configuration is accepted although the server labels it text/plain.
    server.route("/conf/game.json", 200, "text/plain", R"({"level":3})");
    fetch("game.json");
    ASSERT_EQ(delegate->configs.size(), 1u);
    EXPECT_EQ(delegate->configs[0].at("level").asInt(), 3);
    EXPECT_EQ(refreshes, 1);
    // The delegate may be told before the background write is done, so the cached copy is waited
    // for instead of read at once.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [] { return MaterialHTTPClient::getCachedConfig("game.json").has_value(); }, kPatience));
    // The configuration's name is used twice in the path, for a folder and for the file inside it.
    EXPECT_TRUE(FileSystem::fileExists(Sandbox::documentsDirectory() + "/game.json/game.json"));
}

TEST_F(MaterialHTTPClientTest, DefaultIsSeededOnceAndStandsInForAFailedFetch) {
    ASSERT_TRUE(
        FileSystem::writeFileAtomically(bundleDir + "/menu.json", std::string(R"({"from":"bundle"})")));
    // The server fails for this name, so the content the delegate gets can come just from the kept
    // copy.
    server.route("/conf/menu.json", 500, "text/plain", "down");
    MaterialHTTPClient::setDefaultConfig("menu.json", "menu.json");
    // The flag carries the configuration's name, so each configuration is marked as seeded on its
    // own.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("MaterialHTTPClient-menu.json"));
    LogCapture log(true);
    fetch("menu.json");
    // The failed fetch counts as a success for the delegate: it gets the kept copy and no error,
    // and the refresh is announced as well.
    ASSERT_EQ(delegate->configs.size(), 1u);
    EXPECT_EQ(delegate->configs[0].at("from").asString(), "bundle");
    EXPECT_TRUE(log.hasMessage("Get material config fail, use cache data instead..."));
    EXPECT_EQ(refreshes, 1);

    // A changed bundle file is not copied again over the kept copy.
    ASSERT_TRUE(FileSystem::writeFileAtomically(bundleDir + "/menu.json", std::string(R"({"from":"new"})")));
    // The second call must leave the copy from the first one in place, so a newer kept
    // configuration wouldn't be overwritten by the bundled default either.
    MaterialHTTPClient::setDefaultConfig("menu.json", "menu.json");
    EXPECT_EQ(MaterialHTTPClient::getCachedConfig("menu.json")->at("from").asString(), "bundle");
}

TEST_F(MaterialHTTPClientTest, FailureWithoutACopyTellsTheDelegateAndAnnouncesNothing) {
    struct Case {
        int status;
        std::string body;
    };
    // A server error, and an answer that is JSON but not an object.
    for (const Case& c : {Case{404, "missing"}, Case{200, "[1,2]"}}) {
        // Needed for the second round: with the old delegate's answer still counted, `fetch` would
        // return before the new request was answered.
        delegate = std::make_shared<RecordingDelegate>();
        // The same path is routed again with the next status and body. The array `[1,2]` arrives
        // with status 200 and parses, yet it must count as a failure.
        server.route("/conf/none.json", c.status, "application/json", c.body);
        fetch("none.json");
        EXPECT_TRUE(delegate->configs.empty()) << c.status;
        EXPECT_EQ(delegate->errors.size(), 1u) << c.status;
    }
    // Checked after both rounds, so neither kind of failure may have announced a refresh.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(MaterialHTTPClientTest, NamesThatLeaveTheirFolderAreRefused) {
    // `sub/dir.json` would stay inside the folder and is refused all the same, because a name may
    // not contain a separator. The empty name is refused too.
    for (const std::string name : {"/etc/passwd", "../escape.json", "a/../../b", "", "sub/dir.json"}) {
        LogCapture log(true);
        EXPECT_FALSE(MaterialHTTPClient::isValidConfigName(name)) << name;
        // A write under a bad name must leave nothing behind, which the read below confirms by
        // finding no configuration.
        MaterialHTTPClient::setCachedConfig(name, {{"k", 1}}, true);
        EXPECT_FALSE(MaterialHTTPClient::getCachedConfig(name)) << name;
        EXPECT_TRUE(log.contains("Config name refused")) << name;
    }
    // A refused fetch is told to its delegate like any failed one.
    fetch("../escape.json");
    EXPECT_EQ(delegate->errors.size(), 1u);
    // The name is judged before any request goes out, so the error comes from the client itself
    // and not from the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MaterialHTTPClientTest, ConsecutiveClientsKeepEachOthersFetches) {
    // The last argument slows this answer down, so the first client's fetch is still running when
    // the second client replaces it.
    server.route("/conf/a.json", 200, "application/json", R"({"n":1})", 0.2);
    server.route("/conf/b.json", 200, "application/json", R"({"n":2})");
    MaterialHTTPClient::initWithConfigWholeDir(server.baseURL() + "/conf");
    MaterialHTTPClient::getConfig("a.json", delegate);
    MaterialHTTPClient::initWithConfigWholeDir(server.baseURL() + "/conf");
    MaterialHTTPClient::getConfig("b.json", delegate);
    // Waits for exactly two answers on the shared delegate; if replacing the client dropped the
    // first fetch, this would time out.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->answers() == 2; }, kPatience));
    EXPECT_EQ(delegate->configs.size(), 2u);
}

TEST_F(MaterialHTTPClientTest, FinalImageKeyIsTheDigestOfThePathWithoutItsExtension) {
    struct Case {
        std::string path;
        std::string expected;
    };
    // Just the last dot starts the extension, so `photo.v2.jpg` hashes up to `photo.v2` and gets
    // `.jpg` back. `raw` has none: the dots in the host name don't count, and the key is the bare
    // digest.
    const Case cases[] = {
        {"http://m.tavik.invalid/img/icon.png", Crypto::md5Hex("http://m.tavik.invalid/img/icon") + ".png"},
        {"http://m.tavik.invalid/img/photo.v2.jpg",
         Crypto::md5Hex("http://m.tavik.invalid/img/photo.v2") + ".jpg"},
        {"http://m.tavik.invalid/img/raw", Crypto::md5Hex("http://m.tavik.invalid/img/raw")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIImageViewMaterial::generateFinalImageKey(c.path), c.expected);
}

TEST_F(MaterialHTTPClientTest, ImagesAreDownloadedOncePerViewAndCachedPlainOrEncrypted) {
    // 2 x 2 pixels of 4 bytes make the 16 bytes, all 255: opaque white.
    auto pixel = UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 255));
    Data png = UIImagePNGRepresentation(pixel);
    // The answer is slowed so that the second attach below falls into the running download.
    server.route("/img/icon.png", 200, "image/png", std::string(png.begin(), png.end()), 0.2);
    const std::string path = server.baseURL() + "/img/icon.png";
    // Plain and encrypted copies are kept apart, so the second round finds nothing cached and has
    // to download again.
    for (bool encrypted : {false, true}) {
        auto view = UIImageView::create(CGRectMake(0, 0, 10, 10));
        auto images = std::make_shared<ImageDelegate>();
        UIImageViewMaterial::attachImageWithMaterialPath(view, path, encrypted, images, 0, nullptr, false);
        // A second attach while the first download runs: refused, and said so.
        LogCapture log(true);
        UIImageViewMaterial::attachImageWithMaterialPath(view, path, encrypted, images, 0, nullptr, false);
        EXPECT_TRUE(log.hasMessage("Network in use!!!!"));
        // The refusal is reported during the call itself, before the loop runs, and the first
        // download goes on undisturbed.
        EXPECT_EQ(images->failed, 1);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return images->downloaded == 1; }, kPatience));
        // The state is kept as text in an optional, so the end of the download shows as the string
        // "NO", not as false or an empty optional.
        EXPECT_EQ(UIImageViewMaterial::inUse(*view), std::optional<std::string>("NO"));
        EXPECT_TRUE(view->image());
        auto cached = UIImageViewMaterial::parseLocalImageFilePathWithRemoteFilePath(path, encrypted);
        ASSERT_TRUE(cached);
        auto bytes = FileSystem::readFile(*cached);
        ASSERT_TRUE(bytes);
        // Decrypting works as the test for encryption: it must give a value for the encrypted file
        // and none for the plain one.
        EXPECT_EQ(PasswordCryptor::decrypt(*bytes, Settings::shared().string("ResourcePassword")).has_value(),
                  encrypted);

        // The next attach hits the cache without a download.
        auto again = UIImageView::create(CGRectMake(0, 0, 10, 10));
        UIImageViewMaterial::attachImageWithMaterialPath(again, path, encrypted, images);
        // No run of the loop lies between the attach and this check, so a cache hit is delivered
        // within the call: `downloaded` goes from 1 to 2.
        EXPECT_EQ(images->downloaded, 2);
        EXPECT_EQ(images->willDownload, 1);
    }
    EXPECT_EQ(server.requestCount("/img/icon.png"), 2u); // once per cache folder
}

TEST_F(MaterialHTTPClientTest, ALargePictureIsDecodedForTheViewThatShowsIt) {
    // 64 megapixels in 62 KB: whole, 256 MB.
    const Data png = flatGreyPNG(8000, 8000, 90);
    server.route("/img/poster.png", 200, "image/png", std::string(png.begin(), png.end()));
    const std::string path = server.baseURL() + "/img/poster.png";
    const CGFloat scale = UIScreen::mainScreen().scale();
    auto view = UIImageView::create(CGRectMake(0, 0, 100, 80));
    auto images = std::make_shared<ImageDelegate>();
    UIImageViewMaterial::attachImageWithMaterialPath(view, path, false, images, 0, nullptr, false);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return images->downloaded == 1; }, kPatience));
    // The square picture covers the view's 100 x 80 points: 100 points a side, at the screen's scale.
    auto shown = view->image();
    ASSERT_TRUE(shown);
    // At a scale of 2, for example, this is 200 pixels a side. Rounding up keeps the picture from
    // falling short of the view at a fractional scale.
    EXPECT_EQ(shown->pixelWidth(), int(std::ceil(100 * scale)));
    EXPECT_EQ(shown->pixelHeight(), int(std::ceil(100 * scale)));
    EXPECT_EQ(shown->scale(), scale);
    // The grey value 90 must survive the reduction, which shows that the pixels were really
    // decoded and not just the size set.
    EXPECT_EQ(shown->pixels()[0], 90);

    // The cache keeps the picture as shown, not the server's 64 megapixels.
    auto again = UIImageView::create(CGRectMake(0, 0, 100, 80));
    UIImageViewMaterial::attachImageWithMaterialPath(again, path, false, images);
    // The image is there without running the loop, so it came from the cache file.
    ASSERT_TRUE(again->image());
    EXPECT_EQ(again->image()->pixelWidth(), int(std::ceil(100 * scale)));
}

TEST_F(MaterialHTTPClientTest, ReusedViewKeepsItsImageWhenTheTokenNoLongerMatches) {
    auto pixel = UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 255));
    Data png = UIImagePNGRepresentation(pixel);
    server.route("/img/cell.png", 200, "image/png", std::string(png.begin(), png.end()));
    auto view = UIImageView::create(CGRectMake(0, 0, 10, 10));
    // The tag has the same value as the token passed to the attach below, so at that moment the
    // view and the request belong together.
    view->setTag(3);
    auto images = std::make_shared<ImageDelegate>();
    UIImageViewMaterial::attachImageWithMaterialPath(view, server.baseURL() + "/img/cell.png", false, images,
                                                     3, nullptr);
    // Acts as a list that reuses the view for another row while the picture is on its way: token 3
    // no longer matches tag 7.
    view->setTag(7);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return images->downloaded == 1; }, kPatience));
    // The late picture is kept off the view, but the delegate is still told and the file is still
    // cached for the next attach.
    EXPECT_FALSE(view->image());
    EXPECT_TRUE(UIImageViewMaterial::parseLocalImageFilePathWithRemoteFilePath(
        server.baseURL() + "/img/cell.png", false));
}

} // namespace

} // namespace materialhttpclienttest
