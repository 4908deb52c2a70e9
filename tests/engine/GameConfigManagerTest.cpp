/*
 * Takes the configuration manager through its update cycle: encrypted files are loaded from disk,
 * then a main round fetches the list, a sub round fetches the files it names, and a further round
 * swaps the new set in once they are present. The manager and both pullers are shared objects, so
 * they are reset around each test. Tests that drive rounds by hand turn server updates off and
 * install their puller before first asking for the manager. Time is manual, while downloads come
 * from a local HTTP server.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/AFConfigPuller.h"
#include "engine/AFImagePuller.h"
#include "engine/GameConfigManager.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIImage+Encryption.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"

namespace {

// Seconds to wait for a download over a real socket; it is used up only when something fails.
constexpr double kPatience = 20;
constexpr double kNow = 1.8e9; // a present-day wall time, where a float is off by up to 128 s

// Stores JSON the way the loader expects it, encrypted. A failed write ends only this helper, and
// the calling test goes on.
void writeConfig(const std::string& path, const std::string& json) {
    const Data plain(json.begin(), json.end());
    ASSERT_TRUE(FileSystem::writeFileAtomically(
        path, PasswordCryptor::encrypt(plain, UIImageEncryption::encryptKey())));
}

class Reloads : public GameConfigManagerDelegate {
public:
    void onConfigReload() override { ++count; }
    int count = 0;
};

class GameConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameConfigManager::resetForTesting();
        AFConfigPuller::resetForTesting();
        AFImagePuller::resetForTesting();
        // The time of the last pull outlives the manager in the preferences, and a recent one
        // would hold back the next main round.
        UserDefaults::standardUserDefaults().removeObjectForKey("GAME_CONFIG_MANAGER_LAST_TIME_PULL_CONF");
        // Emptied and made again, so a file from an earlier test can't pass for one already
        // downloaded.
        std::filesystem::remove_all(FolderConstants::configDirectory());
        std::filesystem::remove_all(FolderConstants::imageDirectory());
        FileSystem::createDirectories(FolderConstants::configDirectory());
        FileSystem::createDirectories(FolderConstants::imageDirectory());
        RunLoop::main().useManualClock();
        RunLoop::main().setWallTime(kNow);
        // One entry for each outcome: a file that exists, a name with no file, and a name that
        // would leave the config folder.
        writeConfig(AFConfigPuller::itemPath("main.conf"),
                    R"({"confs":{"GameSet":"gameset.conf","gone":"nofile.conf","bad":"../x.conf"}})");
        writeConfig(AFConfigPuller::itemPath("gameset.conf"), R"({"menu":"grid"})");
    }
    void TearDown() override {
        // The server is a member and is destroyed after TearDown, so the shared pullers are
        // dropped while it still exists.
        GameConfigManager::resetForTesting();
        AFConfigPuller::resetForTesting();
        AFImagePuller::resetForTesting();
        RunLoop::main().resetForTesting();
    }
    // Points the shared config puller at the local server and drives the ticks by hand.
    std::shared_ptr<AFConfigPuller> serverPuller() {
        // Call this before the first round, or the manager pulls through a puller that doesn't
        // know the local server.
        auto puller = std::make_shared<AFConfigPuller>();
        EXPECT_TRUE(puller->initWithBaseURL(server.baseURL()));
        AFConfigPuller::setInstanceForTesting(puller);
        return puller;
    }
    // Waits until no item is left without a status, whether it succeeded or failed. An empty item
    // list satisfies this at once, so a round must have requested something first.
    void waitForDownloads(const std::shared_ptr<AFConfigPuller>& puller) {
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                for (const auto& item : puller->items()) {
                    if (item->status() == AFInfo::kStatusNone) return false;
                }
                return true;
            },
            kPatience));
    }
    LocalHTTPServer server;
};

} // namespace

TEST_F(GameConfigManagerTest, LoadsTheListedConfigurations) {
    LogCapture log;
    GameConfigManager::setNeedUpdateFromServer(false);
    auto& manager = GameConfigManager::instance();
    EXPECT_FALSE(manager.timerScheduled());
    EXPECT_EQ(manager.dataForKey("GameSet", "menu").asString(), "grid");
    EXPECT_TRUE(manager.dataForKey("gone").isNull());
    // An entry that can't be loaded reads as null, and the good one beside it is still served.
    EXPECT_TRUE(manager.dataForKey("bad").isNull());
    EXPECT_TRUE(log.contains("no config data for nofile.conf..."));
    EXPECT_TRUE(manager.dataForKey("daily", "2026-12-14").isNull());
    EXPECT_TRUE(log.hasMessage("fail to read data for [daily][2026-12-14]...", LogFlagError));
}

TEST_F(GameConfigManagerTest, IdleRoundsWithoutAServerChangeNothing) {
    auto& manager = GameConfigManager::instance();
    // Updates were not turned off here, so creating the manager has started the timer that makes
    // the rounds below.
    ASSERT_TRUE(manager.timerScheduled());
    const Value served = manager.dataForKey("GameSet");
    LogCapture log;
    RunLoop::main().runFor(5); // main round
    EXPECT_TRUE(manager.lastPullIsMainConfig());
    RunLoop::main().runFor(5); // sub round, pull time recorded exactly
    EXPECT_FALSE(manager.lastPullIsMainConfig());
    EXPECT_TRUE(log.hasMessage("fail to read new main config when try to pull sub configs..."));
    // The time is noted by the sub round at second 10, not by the main round at second 5. The
    // comparison is exact: a single float would round 1,800,000,010 back to 1,800,000,000.
    EXPECT_EQ(manager.lastTimeToPullMainConfig(), kNow + 10);
    RunLoop::main().runFor(55); // within 60 s of the recorded time: no new main round
    EXPECT_FALSE(manager.lastPullIsMainConfig());
    // The step before ended at second 65, 55 s after the recorded time. This one reaches second
    // 75, past the 60 s, so a main round may run again.
    RunLoop::main().runFor(10);
    EXPECT_TRUE(manager.lastPullIsMainConfig());
    EXPECT_EQ(manager.dataForKey("GameSet"), served);
}

TEST_F(GameConfigManagerTest, NewMainConfigIsSwappedInOnceItsFilesArrived) {
    GameConfigManager::setNeedUpdateFromServer(false);
    auto puller = serverPuller();
    server.route("/main.conf", 200, "text/plain",
                 R"({"confs":{"GameSet":"gameset.conf","extra":"extra.conf"}})");
    // Only extra.conf gets a route. gameset.conf is already on disk, so the new list can be
    // completed without fetching it.
    server.route("/extra.conf", 200, "text/plain", R"({"x":1})");
    auto& manager = GameConfigManager::instance();
    auto reloads = std::make_shared<Reloads>();
    manager.setDelegate(reloads);

    manager.tryToPullConfigFromServer();
    waitForDownloads(puller);
    // The new list has arrived but is only held ready, and the old configuration stays in use.
    EXPECT_TRUE(manager.hasNewMainConfig());
    manager.tryToPullConfigFromServer(); // sub round requests extra.conf
    EXPECT_EQ(manager.lastTimeToPullMainConfig(), kNow);
    waitForDownloads(puller);
    // The last missing file is there, yet nothing is reloaded: the swap is made by a round and not
    // by the end of a download.
    EXPECT_EQ(reloads->count, 0);
    manager.tryToPullConfigFromServer(); // all in place: swap and reload
    EXPECT_EQ(reloads->count, 1);
    EXPECT_FALSE(manager.hasNewMainConfig());
    EXPECT_EQ(manager.dataForKey("extra", "x").asInt(), 1);
    // The swap leaves a backup of the main configuration beside it.
    EXPECT_TRUE(FileSystem::fileExists(AFConfigPuller::itemBakPath("main.conf")));
}

TEST_F(GameConfigManagerTest, PresentImagesDoNotHoldBackTheSwap) {
    GameConfigManager::setNeedUpdateFromServer(false);
    auto puller = serverPuller();
    // The list names "pics/pic.png" while the file is stored as "pic.png", so an image is looked
    // up by the last part of its path.
    writeConfig(AFConfigPuller::itemPath("images.conf"), R"(["pics/pic.png"])");
    ASSERT_TRUE(FileSystem::writeFileAtomically(AFImagePuller::itemPath("pic.png"), std::string("png")));
    server.route("/main.conf", 200, "text/plain",
                 R"({"confs":{"GameSet":"gameset.conf","image":"images.conf"}})");
    auto& manager = GameConfigManager::instance();

    manager.tryToPullConfigFromServer();
    waitForDownloads(puller);
    manager.tryToPullConfigFromServer(); // nothing to download: swapped in this round
    EXPECT_FALSE(manager.hasNewMainConfig());
    EXPECT_EQ(manager.dataForKey("image").at(0).asString(), "pics/pic.png");
}
