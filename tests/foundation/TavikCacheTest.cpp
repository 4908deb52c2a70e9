/*
 * Tests a cache singleton that keeps images and plain values in one shared store with a memory and
 * a disk level. Images are written to disk in the background, values before the call returns, so
 * tests wait for pending stores before they look at image files. Clearing memory forces the next
 * search to read from disk. The store outlives each test, so the fixture gives it a fresh
 * directory and a manual clock and empties its memory.
 */
#include "foundation/TavikCache.h"

#include "platform/core/ObjectCache.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class TavikCacheTest : public ::testing::Test {
protected:
    // The clock is set by hand so that the age of an entry changes only when a test moves time.
    // Memory is cleared because the singleton may still hold images from the test before.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        RunLoop::main().useManualClock();
        RunLoop::main().setWallTime(1.5e9);
        cache().sharedStore().clearMemory();
    }
    void TearDown() override {
        // Wait first: a background write must finish before the temporary directory goes away with
        // the fixture's members.
        cache().sharedStore().waitForPendingStores();
        cache().sharedStore().clearMemory();
        RunLoop::main().resetForTesting();
    }

    static TavikCache& cache() { return TavikCache::sharedInstance(); }

    static std::shared_ptr<UIImage> redSquare() {
        std::vector<std::uint8_t> pixels;
        // Four pixels of four bytes each, 16 bytes for the 2 by 2 image.
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), {255, 0, 0, 255});
        return UIImage::imageWithPixels(2, 2, pixels);
    }

    TempDir temp{"tavikcache-test"};
    const std::string root = temp.path();
};

} // namespace

TEST_F(TavikCacheTest, SingletonSetsTheThreeDayLimitOnTheSharedStore) {
    EXPECT_EQ(&TavikCache::sharedInstance(), &cache());
    EXPECT_EQ(&cache().sharedStore(), &ObjectCache::sharedCache());
    // Three days in seconds: 3 * 24 * 60 * 60 = 259200.
    EXPECT_EQ(cache().sharedStore().maxCacheAge(), 259200);
    EXPECT_EQ(TavikCache::specilKey("icon_7"), "icon_7###kv");
}

TEST_F(TavikCacheTest, ImageStoreReturnsAtOnceAndLogsWhenCached) {
    auto image = redSquare();
    ASSERT_NE(image, nullptr);
    LogCapture capture(true);
    cache().updateImage(image, "icon_7");
    // Asked before any wait, and the very same object comes back, so memory is filled before
    // updateImage returns.
    EXPECT_EQ(cache().searchImage("icon_7"), image) << "the memory store answers at once";

    cache().sharedStore().waitForPendingStores();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].flag, LogFlagInfo);
    EXPECT_EQ(entries[0].file, "TavikCache");
    EXPECT_EQ(entries[0].message, "Image with key(icon_7) has been cached...");
    EXPECT_TRUE(std::filesystem::exists(cache().sharedStore().diskPathForKey("icon_7")));

    // With memory empty the image has to be decoded from disk. That makes a new object, so size
    // and pixels are compared rather than the pointer.
    cache().sharedStore().clearMemory();
    auto fromDisk = cache().searchImage("icon_7");
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(fromDisk->pixelWidth(), 2);
    EXPECT_EQ(fromDisk->pixels(), image->pixels());
}

TEST_F(TavikCacheTest, ValueStoreIsOnDiskBeforeReturning) {
    const Value names = ValueDictionary{{"trackName", "Fun Free"}, {"trackId", 123456789}};
    cache().updateValue(names, "app_123");
    // No wait comes before this check, unlike for images. The file lies under the key with the
    // "###kv" suffix.
    EXPECT_TRUE(std::filesystem::exists(cache().sharedStore().diskPathForKey("app_123###kv")));
    cache().sharedStore().clearMemory();
    EXPECT_EQ(cache().searchValue("app_123"), names);
    EXPECT_EQ(cache().searchValue("app_999"), std::nullopt);
}

TEST_F(TavikCacheTest, ImageAndValueUnderOneKeyAreBothKept) {
    auto image = redSquare();
    cache().updateImage(image, "k");
    cache().updateValue("display name", "k");
    cache().sharedStore().waitForPendingStores();
    // The first pass may answer from memory; the second clears it and must find both entries on
    // disk. They do not overwrite each other because the value is stored under "k###kv" and the
    // image under "k".
    for (bool fromDisk : {false, true}) {
        if (fromDisk) cache().sharedStore().clearMemory();
        auto found = cache().searchImage("k");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->pixels(), image->pixels());
        EXPECT_EQ(cache().searchValue("k"), Value("display name"));
    }

    cache().updateValue(1, "onlyValue");
    cache().updateImage(image, "onlyImage");
    cache().sharedStore().waitForPendingStores();
    for (bool fromDisk : {false, true}) {
        if (fromDisk) cache().sharedStore().clearMemory();
        // A search of the other kind finds nothing: the value lies under "onlyValue###kv", so the
        // plain key has no image.
        EXPECT_EQ(cache().searchImage("onlyValue"), nullptr);
        EXPECT_EQ(cache().searchValue("onlyImage"), std::nullopt);
    }
}

TEST_F(TavikCacheTest, NilArgumentsAreLoggedAndIgnored) {
    LogCapture capture(true);
    EXPECT_EQ(cache().searchValue(std::nullopt), std::nullopt);
    EXPECT_EQ(cache().searchImage(std::nullopt), nullptr);
    EXPECT_EQ(capture.messages(LogFlagError), (std::vector<std::string>{"key=(null)", "key=(null)"}));

    capture.clear();
    cache().updateImage(nullptr, "icon_7");
    // A default-made Value counts as null, so it is refused just like a null image or a missing
    // key.
    cache().updateValue(Value(), "v");
    cache().updateValue(5, std::nullopt);
    EXPECT_EQ(
        capture.messages(LogFlagError),
        (std::vector<std::string>{"key=icon_7 image=(null)", "key=v value=(null)", "key=(null) value=5"}));
    cache().sharedStore().waitForPendingStores();
    EXPECT_EQ(cache().searchImage("icon_7"), nullptr);
    EXPECT_EQ(cache().searchValue("v"), std::nullopt);
    // The message for a cached image is an info line, so a count of zero shows that no store was
    // completed for the refused calls.
    EXPECT_EQ(capture.count({}, LogFlagInfo), 0);
}

TEST_F(TavikCacheTest, DiskEntriesExpireAfterExactlyThreeDays) {
    auto image = redSquare();
    cache().updateValue("kept", "v");
    cache().updateImage(image, "i");
    cache().sharedStore().waitForPendingStores();

    // An entry aged exactly 259200 seconds is still valid; one millisecond more and it is gone.
    // The searches in between do not renew it, as the second round shows.
    RunLoop::main().runFor(259200);
    cache().sharedStore().clearMemory();
    EXPECT_EQ(cache().searchValue("v"), Value("kept"));
    EXPECT_NE(cache().searchImage("i"), nullptr);

    RunLoop::main().runFor(0.001);
    cache().sharedStore().clearMemory();
    EXPECT_EQ(cache().searchValue("v"), std::nullopt);
    EXPECT_EQ(cache().searchImage("i"), nullptr);
}
