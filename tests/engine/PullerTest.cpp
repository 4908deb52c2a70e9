/*
 * Runs the config and image pullers against a local HTTP server and the real config and image
 * folders. A config download is validated as JSON, encrypted and saved as a ".new" copy; a swap
 * then makes it the live file and keeps the former one as ".bak". Each download is tracked by an
 * item whose status tells how far it got, and the main run loop has to turn for that status to
 * change. The pullers keep shared state and files on disk, so the fixture clears both around each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/AFConfigPuller.h"
#include "engine/AFImagePuller.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIInfo.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"

namespace {

// An upper limit for a hanging download, not a delay: the wait ends as soon as the item has a
// status.
constexpr double kPullerPatience = 20;

// Failures come back as marker texts, so a failed comparison shows whether the file was absent or
// could not be decrypted.
std::string decrypted(const std::string& path) {
    auto container = FileSystem::readFile(path);
    if (!container) {
        return "<missing>";
    }
    auto plain = PasswordCryptor::decrypt(*container, UIImageEncryption::encryptKey());
    return plain ? std::string(plain->begin(), plain->end()) : "<undecryptable>";
}

class PullerTest : public ::testing::Test {
protected:
    // Files left by an earlier test would look like a live or ".new" copy, so both folders are
    // emptied and made again. Removing a folder that does not exist is no error.
    void SetUp() override {
        AFConfigPuller::resetForTesting();
        AFImagePuller::resetForTesting();
        std::filesystem::remove_all(FolderConstants::configDirectory());
        std::filesystem::remove_all(FolderConstants::imageDirectory());
        FileSystem::createDirectories(FolderConstants::configDirectory());
        FileSystem::createDirectories(FolderConstants::imageDirectory());
    }
    // The language and the settings overrides are global and would change the base URLs seen by
    // later tests.
    void TearDown() override {
        AFConfigPuller::resetForTesting();
        AFImagePuller::resetForTesting();
        UserDefaults::standardUserDefaults().removeObjectForKey("AppleLanguages");
        Settings::shared().resetForTesting();
    }
    // Returns true for any outcome, failed and invalid included, and false only when the time runs
    // out. Callers therefore still check which status was reached.
    bool waitFor(const std::shared_ptr<AFInfo>& item) {
        return RunLoop::main().runUntil([&] { return item->status() != AFInfo::kStatusNone; },
                                        kPullerPatience);
    }
    // Each test gets its own fixture object, and with it a server without routes from other tests.
    LocalHTTPServer server;
};

} // namespace

TEST_F(PullerTest, NoServerDirectoryMeansNoInstanceButPathsWork) {
    EXPECT_EQ(AFConfigPuller::instance(), nullptr);
    // The first call of instance() settles the answer: a directory set after it comes too late,
    // and the result stays null until the reset.
    AFConfigPuller::setServerDirectory("late");
    EXPECT_EQ(AFConfigPuller::instance(), nullptr);
    EXPECT_EQ(AFImagePuller::instance(), nullptr);
    // The path functions are static and need only the folder, so they work without an instance.
    EXPECT_EQ(AFConfigPuller::itemNewPath("main.conf"),
              FolderConstants::configDirectory() + "/main.conf.new");
    EXPECT_EQ(AFConfigPuller::itemBakPath("main.conf"),
              FolderConstants::configDirectory() + "/main.conf.bak");
    EXPECT_EQ(AFImagePuller::itemPath("a.png"), FolderConstants::imageDirectory() + "/a.png");
}

TEST_F(PullerTest, BaseURLFollowsTheAreaAndLanguage) {
    Settings::shared().override("GameStorageChinaURL", "http://cn.example.test/");
    Settings::shared().override("GameImageServerHost", "img.example.test");
    struct Case {
        std::int64_t area;
        bool chinese;
        bool china;
    };
    // Area 0 follows the device language, area 1 always means the China storage and area 2 never
    // does, even with a Chinese language.
    for (const Case& c :
         {Case{0, false, false}, Case{0, true, true}, Case{1, false, true}, Case{2, true, false}}) {
        UserDefaults::standardUserDefaults().setObject("AppleLanguages",
                                                       ValueArray{Value(c.chinese ? "zh-Hans" : "en")});
        const std::string url = AFConfigPuller::serverBaseURL("dir", c.area);
        if (c.china) {
            EXPECT_EQ(url, "http://cn.example.test/dir");
        } else {
            EXPECT_NE(url.find("/img.example.test/game/dir"), std::string::npos) << url;
            EXPECT_EQ(url.find("//img"), std::string::npos) << url;
        }
    }
    // Directory and area have to be set before instance() is first called, because the base URL is
    // built from them.
    AFConfigPuller::setServerDirectory("dir");
    AFConfigPuller::setServerArea(1);
    ASSERT_NE(AFConfigPuller::instance(), nullptr);
    // The instance's base URL ends in a slash, which serverBaseURL does not add, so file names can
    // be appended directly.
    EXPECT_EQ(AFConfigPuller::instance()->baseURL(), "http://cn.example.test/dir/");
}

TEST_F(PullerTest, ConfigDownloadsAreValidatedEncryptedAndSwappedIn) {
    struct Case {
        const char* body;
        std::uint32_t status;
        const char* log;
    };
    // An object or an array passes if it has at least one entry. The log uses braces for
    // dictionaries and brackets for arrays, and a bare number such as 3 is reported as a
    // dictionary with no items. For text that is not JSON only the file name is checked, not the
    // parser's wording.
    const Case cases[] = {
        {R"({"a":1})", AFInfo::kStatusReplaced, "Success to pull config file[c.conf]"},
        {R"([1])", AFInfo::kStatusReplaced, "Success to pull config file[c.conf]"},
        {"{}", AFInfo::kStatusInvalid, "fail to validate json data {c.conf}, dictionary item count=0."},
        {"[]", AFInfo::kStatusInvalid, "fail to validate json data [c.conf], array item count=0."},
        {"3", AFInfo::kStatusInvalid, "fail to validate json data {c.conf}, dictionary item count=0."},
        {"not json", AFInfo::kStatusInvalid, "c.conf"},
    };
    auto puller = std::make_shared<AFConfigPuller>();
    // Given without a trailing slash, yet the request must arrive at /game/dir/c.conf.
    ASSERT_TRUE(puller->initWithBaseURL(server.baseURL() + "/game/dir"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each row needs a new item: a finished status left from the row before would end the wait
        // at once.
        puller->clear();
        const std::string live = AFConfigPuller::itemPath("c.conf");
        // Puts an encrypted "old" in the live place, so the test can tell a swap, which moves it
        // to ".bak", from a refusal, which leaves it where it is.
        ASSERT_TRUE(FileSystem::writeFileAtomically(
            live, PasswordCryptor::encrypt(Data{'o', 'l', 'd'}, UIImageEncryption::encryptKey())));
        server.route("/game/dir/c.conf", 200, "text/plain", c.body);
        LogCapture log;
        puller->get("c.conf", true, true);
        auto item = puller->item("c.conf");
        ASSERT_TRUE(waitFor(item));
        EXPECT_EQ(item->status(), c.status);
        EXPECT_TRUE(log.contains(c.log));
        if (c.status == AFInfo::kStatusReplaced) {
            EXPECT_EQ(decrypted(live), c.body);
            EXPECT_EQ(decrypted(AFConfigPuller::itemBakPath("c.conf")), "old");
            // The swap uses up the ".new" copy, so none may be left behind.
            EXPECT_FALSE(FileSystem::fileExists(AFConfigPuller::itemNewPath("c.conf")));
        } else {
            // A refused download leaves the live copy alone.
            EXPECT_EQ(decrypted(live), "old");
            EXPECT_FALSE(FileSystem::fileExists(AFConfigPuller::itemNewPath("c.conf")));
        }
    }
}

TEST_F(PullerTest, WithoutAutoReplaceTheNewCopyWaitsAndFailuresAreRecorded) {
    auto puller = std::make_shared<AFConfigPuller>();
    ASSERT_TRUE(puller->initWithBaseURL(server.baseURL()));
    server.route("/main.conf", 200, "application/octet-stream", R"({"confs":{}})");
    int actions = 0;
    // The action runs only while its target is alive, so this pointer has to outlive the download.
    auto target = std::make_shared<int>(0);
    puller->get("main.conf", false, false, target, [&](const std::shared_ptr<AFInfo>&) { ++actions; });
    auto item = puller->item("main.conf");
    ASSERT_TRUE(waitFor(item));
    EXPECT_EQ(item->status(), AFInfo::kStatusSaved);
    // Without automatic replacement a saved copy already counts as prepared; the swap is left to
    // the caller.
    EXPECT_TRUE(puller->prepared());
    EXPECT_TRUE(FileSystem::fileExists(AFConfigPuller::itemNewPath("main.conf")));
    EXPECT_EQ(actions, 1);
    // The folder was emptied in SetUp, so this also shows that a swap works with no live file to
    // back up.
    EXPECT_TRUE(puller->replace("main.conf"));
    EXPECT_TRUE(puller->replaced("main.conf"));
    // No ".new" copy: no swap, status unchanged.
    EXPECT_FALSE(puller->replace("main.conf"));
    EXPECT_EQ(puller->status("main.conf"), AFInfo::kStatusReplaced);

    LogCapture log;
    // The server has no route for this name, so the download fails.
    puller->get("missing.conf");
    auto missing = puller->item("missing.conf");
    ASSERT_TRUE(waitFor(missing));
    EXPECT_EQ(missing->status(), AFInfo::kStatusDownloadFailed);
    EXPECT_TRUE(log.contains("Fail to load config file[missing.conf]: error="));
    // One failed item is enough for failed(), whereas prepared() needs every item to be ready. The
    // finished main.conf does not make up for the missing one.
    EXPECT_TRUE(puller->failed());
    EXPECT_FALSE(puller->prepared());

    // Names that are not plain file names never reach the folder.
    puller->get("../escape.conf");
    // The name is refused inside get itself, so the status can be read without waiting.
    EXPECT_EQ(puller->status("../escape.conf"), AFInfo::kStatusInvalid);
    EXPECT_FALSE(FileSystem::fileExists(FolderConstants::configDirectory() + "/../escape.conf.new"));
}

TEST_F(PullerTest, ImagesAreRequestedWithUnderscoresAndStoredUnderTheLastSegment) {
    auto puller = std::make_shared<AFImagePuller>();
    ASSERT_TRUE(puller->initWithBaseURL(server.baseURL()));
    server.route("/icons/a_b.png", 200, "image/png", "PNGDATA");
    // The '#' is replaced only in the request, which asks for /icons/a_b.png. The file on disk
    // keeps the original last segment, "a#b.png", and drops the folder "icons".
    auto item = puller->get("icons/a#b.png", false);
    ASSERT_TRUE(waitFor(item));
    EXPECT_EQ(item->status(), AFInfo::kStatusReplaced);
    EXPECT_EQ(FileSystem::readTextFile(AFImagePuller::itemPath("a#b.png")).value_or(""), "PNGDATA");

    // The last segment would be "..", which is no file name. The caller still gets an item back,
    // already marked invalid.
    auto refused = puller->get("icons/..", false);
    EXPECT_EQ(refused->status(), AFInfo::kStatusInvalid);
}

TEST(AFInfoTest, ItemsAnswerForTheirNameAndActionsNeedALiveTarget) {
    AFConfigPuller puller;
    auto first = AFInfo::initWithName("x", true);
    auto second = AFInfo::initWithName("x", false);
    // Two items with one name: a lookup by name takes the first, so the second must keep its
    // status.
    puller.setItems({first, second});
    puller.setStatus(AFInfo::kStatusSaved, "x");
    EXPECT_EQ(first->status(), AFInfo::kStatusSaved);
    EXPECT_EQ(second->status(), AFInfo::kStatusNone);
    EXPECT_FALSE(first->prepared()); // saved but waiting for its swap
    // A name that was never requested holds nothing up: it counts as prepared and not as failed.
    EXPECT_TRUE(puller.prepared("unknown"));
    EXPECT_FALSE(puller.failed("unknown"));

    int calls = 0;
    auto target = std::make_shared<int>(0);
    // Adds 1 for the right item and 100 for any other, so a total of 1 proves both a single call
    // and the correct argument.
    first->addTarget(target, [&](const std::shared_ptr<AFInfo>& item) { calls += item == first ? 1 : 100; });
    first->runAction();
    // The item does not keep its target alive. Once the last owner lets go, running the action
    // does nothing.
    target.reset();
    first->runAction();
    EXPECT_EQ(calls, 1);
}
