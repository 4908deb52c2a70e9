/*
 * Checks a cache that keeps entries in memory and in files under one folder, with an age limit
 * that applies to the files only. The fixture runs on a manual clock, so entries age only when a
 * test advances it. Clearing the memory store is the usual step for forcing the next read to go to
 * disk. Beyond plain storing and reading, the tests cover expiry, background stores, damaged or
 * oversized entries, and the shared cache in the sandbox.
 */
#include "platform/core/ObjectCache.h"

#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "support/TempDir.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ObjectCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the cache is made, so no entry gets a real timestamp and ages
        // come out exact.
        RunLoop::main().useManualClock();
        RunLoop::main().setWallTime(1.5e9);
        cache = std::make_unique<ObjectCache>("test", root + "/cache");
    }
    void TearDown() override {
        // The cache goes first, while the manual clock it was working with is still in place.
        cache.reset();
        RunLoop::main().resetForTesting();
    }

    // Counts every directory entry, temporary files included. A folder that cannot be opened
    // counts as 0 instead of throwing.
    std::size_t filesOnDisk() const {
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(root + "/cache", ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

    // Declaration order matters: root is read from temp, and since members are destroyed in
    // reverse, the cache is gone before its folder's owner.
    TempDir temp{"objectcache-test"};
    const std::string root = temp.path();
    std::unique_ptr<ObjectCache> cache;
};

const Value kSample = ValueDictionary{{"name", "Fun Free"}, {"size", 42}, {"tags", ValueArray{"a", "b"}}};

} // namespace

TEST_F(ObjectCacheTest, ValuesComeBackFromMemoryAndFromDisk) {
    ASSERT_TRUE(cache->storeValue(kSample, "app_1"));
    EXPECT_EQ(cache->valueForKey("app_1"), kSample);

    cache->clearMemory();
    EXPECT_EQ(cache->valueForKey("app_1"), kSample);
    EXPECT_EQ(cache->valueForKey("app_2"), std::nullopt);

    // A second cache over the same folder (the next run of the app) reads the same entry.
    ObjectCache again("test", root + "/cache");
    // The new cache starts with nothing in memory, so a hit here can only come from the file.
    EXPECT_EQ(again.valueForKey("app_1"), kSample);
}

TEST_F(ObjectCacheTest, FilesAreNamedByHashInsideTheFolder) {
    // Keys with parent steps, absolute paths and separators must not steer where the file goes:
    // each name is 32 characters long, directly inside the folder.
    const std::string keys[] = {"../../escape", "/etc/passwd", "a/b", "", "icon_7###kv"};
    for (const auto& key : keys) {
        std::string path = cache->diskPathForKey(key);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(root + "/cache")) << key;
        EXPECT_EQ(std::filesystem::path(path).filename().string().size(), 32u) << key;
        ASSERT_TRUE(cache->storeDataToDisk(Data{1, 2, 3}, key)) << key;
    }
    // One file per key shows that no two of these keys share a name.
    EXPECT_EQ(filesOnDisk(), std::size(keys));
    // Keys are case-sensitive, and their file names differ by more than the key's own spelling
    // would give.
    EXPECT_NE(cache->diskPathForKey("a"), cache->diskPathForKey("A"));
}

TEST_F(ObjectCacheTest, DiskEntriesExpireOnlyWhenOlderThanTheLimit) {
    cache->setMaxCacheAge(259200);
    ASSERT_TRUE(cache->storeValue("three days", "k"));
    ASSERT_TRUE(cache->storeDataToDisk(Data{9}, "raw"));

    // 259200 seconds is three days, so the entries are now exactly as old as the limit, and only a
    // greater age expires them.
    RunLoop::main().advance(259200);
    cache->clearMemory();
    EXPECT_EQ(cache->valueForKey("k"), Value("three days")) << "exactly at the limit the entry is kept";
    EXPECT_TRUE(cache->diskDataExists("raw"));

    RunLoop::main().advance(0.001);
    // The disk read just above put the value back in memory, which is why it is still found
    // although its file is now too old.
    EXPECT_EQ(cache->valueForKey("k"), Value("three days")) << "the memory store has no age limit";
    cache->clearMemory();
    EXPECT_EQ(cache->valueForKey("k"), std::nullopt);
    // Expired files are removed by the read that finds them, so both keys must be read before the
    // folder can be empty.
    EXPECT_EQ(cache->diskDataForKey("raw"), std::nullopt);
    EXPECT_EQ(filesOnDisk(), 0u) << "expired entries are deleted when met";
}

TEST_F(ObjectCacheTest, CleanDiskDropsOnlyExpiredEntries) {
    cache->setMaxCacheAge(100);
    ASSERT_TRUE(cache->storeDataToDisk(Data{1}, "old"));
    RunLoop::main().advance(60);
    ASSERT_TRUE(cache->storeDataToDisk(Data{2}, "new"));
    // A half-written file of the atomic writer is not a cache entry and stays.
    ASSERT_TRUE(FileSystem::writeFileAtomically(root + "/cache/.tmp-writing", Data{0}));
    // The clock now stands at 101 seconds: "old" is 101 seconds old and past the limit of 100,
    // while "new", stored at 60, is only 41.
    RunLoop::main().advance(41);
    cache->cleanDisk();
    EXPECT_FALSE(std::filesystem::exists(cache->diskPathForKey("old")));
    EXPECT_EQ(cache->diskDataForKey("new"), Data{2});
    EXPECT_TRUE(std::filesystem::exists(root + "/cache/.tmp-writing"));

    cache->setMaxCacheAge(-1); // negative: never expire
    RunLoop::main().advance(1e9);
    EXPECT_EQ(cache->diskDataForKey("new"), Data{2});
}

TEST_F(ObjectCacheTest, AsynchronousStoreIsInMemoryAtOnceAndOnDiskAtCompletion) {
    // The completion runs on another thread and writes to these locals by reference, so the test
    // has to wait for pending stores before reading them or returning.
    std::atomic<int> completions{0};
    std::atomic<bool> storedFlag{false};
    std::thread::id completionThread;
    cache->storeObjectAsync(
        std::string("an image"), "img",
        [] {
            return Data{0x89, 'P', 'N', 'G'};
        },
        [&](bool stored) {
            completionThread = std::this_thread::get_id();
            storedFlag = stored;
            ++completions;
        });
    auto decodeText = [](const Data& d) -> std::any { return std::string(d.begin(), d.end()); };
    // Read before the wait. The encoded bytes differ from the stored text, so getting "an image"
    // proves that the object came from memory and not through the decoder.
    std::any object = cache->objectForKey("img", decodeText);
    ASSERT_NE(std::any_cast<std::string>(&object), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(object), "an image");

    cache->waitForPendingStores();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(storedFlag);
    EXPECT_NE(completionThread, std::this_thread::get_id());
    EXPECT_EQ(cache->diskDataForKey("img"), (Data{0x89, 'P', 'N', 'G'}));

    // From disk the caller's decoder makes the object again.
    cache->clearMemory();
    // With memory cleared, the result is the decoded bytes, not the original text: the cache
    // returns whatever the decoder makes of the file.
    object = cache->objectForKey("img", decodeText);
    EXPECT_EQ(std::any_cast<std::string>(object), std::string("\x89PNG"));
}

TEST_F(ObjectCacheTest, FailedEncodingStoresNothingOnDisk) {
    // Starts as true, so a false afterwards shows that the completion was called even though the
    // encoding failed.
    bool result = true;
    cache->storeObjectAsync(
        std::string("x"), "bad", [] { return Data{}; }, [&](bool stored) { result = stored; });
    cache->waitForPendingStores();
    EXPECT_FALSE(result);
    EXPECT_FALSE(cache->diskDataExists("bad"));
    // Empty data from the encoder counts as failure in the synchronous store too, reported through
    // the return value.
    EXPECT_FALSE(cache->storeObject(std::string("x"), "bad2", [] { return Data{}; }));
}

TEST_F(ObjectCacheTest, ForeignOrDamagedFilesReadAsMissing) {
    ASSERT_TRUE(cache->storeValue(kSample, "v"));
    cache->clearMemory();
    // Writes straight over the entry's file, bypassing the cache. The next read reports a miss and
    // also deletes the file, so it is not met again.
    ASSERT_TRUE(FileSystem::writeFileAtomically(cache->diskPathForKey("v"), std::string("not an entry")));
    EXPECT_EQ(cache->valueForKey("v"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(cache->diskPathForKey("v")));

    // A well-formed entry whose bytes are no archive is not a value.
    ASSERT_TRUE(cache->storeDataToDisk(Data{1, 2, 3}, "w"));
    EXPECT_EQ(cache->valueForKey("w"), std::nullopt);
}

// An entry the cache would drop unread is not written: the old entry stays.
TEST_F(ObjectCacheTest, AnEntryPastTheReadLimitIsNotWritten) {
    ASSERT_TRUE(cache->storeDataToDisk(Data{1, 2, 3}, "picture"));
    // The limit applies to the entry's file, and data as large as the whole limit is already
    // refused. The check comes before anything is replaced, so the earlier picture stays readable.
    EXPECT_FALSE(cache->storeDataToDisk(Data(ObjectCache::kMaxEntryFileSize, 0), "picture"));
    EXPECT_EQ(cache->diskDataForKey("picture"), (Data{1, 2, 3}));
}

TEST_F(ObjectCacheTest, AnObjectOfAnotherKindIsNoValue) {
    // Memory holds a string rather than a Value and the file holds a byte that is no archive, so
    // neither store can supply a value.
    cache->storeObject(std::string("image"), "k", [] { return Data{1}; });
    EXPECT_EQ(cache->valueForKey("k"), std::nullopt);
}

TEST_F(ObjectCacheTest, RemoveAndClear) {
    cache->storeValue(1, "a");
    cache->storeValue(2, "b");
    // Removal takes the entry out of both stores, otherwise the read below would find it again on
    // disk.
    cache->removeObjectForKey("a");
    EXPECT_EQ(cache->valueForKey("a"), std::nullopt);
    EXPECT_EQ(cache->valueForKey("b"), Value(2));
    cache->clearDisk();
    EXPECT_EQ(cache->valueForKey("b"), Value(2)) << "memory survives clearing the disk";
    // With the disk already cleared, memory held the last copy of "b", so the next read misses.
    cache->clearMemory();
    EXPECT_EQ(cache->valueForKey("b"), std::nullopt);
    // The folder is made again by the next store.
    EXPECT_TRUE(cache->storeValue(3, "c"));
}

TEST_F(ObjectCacheTest, SharedCacheLivesInTheSandboxCaches) {
    // Set before the shared cache is used, so that its folder lies under this test's temporary
    // root.
    ASSERT_TRUE(Sandbox::setDataDirectory(root + "/home"));
    auto& shared = ObjectCache::sharedCache();
    EXPECT_EQ(shared.diskDirectory(), FileSystem::joinPath(Sandbox::cachesDirectory(), "default"));
    EXPECT_TRUE(shared.storeValue("x", "shared-key"));
    EXPECT_TRUE(std::filesystem::exists(shared.diskPathForKey("shared-key")));
    // The fixture does not own the shared cache, so the test empties both of its stores itself.
    shared.clearMemory();
    shared.clearDisk();
}
