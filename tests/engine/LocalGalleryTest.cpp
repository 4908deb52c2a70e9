// The local gallery: serial file names that never repeat, the list in the user defaults, background and
// thumbnail files, replacing and deleting in the gallery's own folder, and names that cannot leave it.
#include <gtest/gtest.h>

#include "engine/LocalGallery.h"
#include "foundation/FolderConstants.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

// Flattens each entry of the stored list to "title=name", so a single vector comparison checks the
// order, the title as the caller gave it and the file name made from it.
std::vector<std::string> listedNames(LocalGallery& gallery) {
    std::vector<std::string> names;
    for (const auto& entry : gallery.config())
        names.push_back(entry["title"].asString() + "=" + entry["name"].asString());
    return names;
}

// Lists and serials live in the user defaults, so these are reset on both sides of each test. The
// fixture does not empty the gallery folders, which is why the tests create galleries under
// different names.
class LocalGalleryTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::standardUserDefaults().resetForTesting(); }
    void TearDown() override { UserDefaults::standardUserDefaults().resetForTesting(); }

    // Asks the file system directly instead of reading through the gallery, so the check does not
    // depend on the list and adds no read messages to the captured log.
    bool exists(LocalGallery& gallery, const std::string& name) {
        return FileSystem::fileExists(FileSystem::joinPath(gallery.imageDirectory(), name));
    }

    // Being a member, it is in place before the test body starts. A test that wants the messages
    // of one step only has to clear it just before that step.
    LogCapture log{true};
};

} // namespace

TEST_F(LocalGalleryTest, SerialFileNamesNeverRepeatAndTheListSurvivesANewGalleryObject) {
    auto gallery = LocalGallery::create("Serial");
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->imageDirectory(), FileSystem::joinPath(FolderConstants::galleryDirectory(), "Serial"));
    EXPECT_EQ(gallery->configKey(), "gallery-config-" + LocalGallery::ID() + "-Serial");
    EXPECT_EQ(gallery->flowNOKey(), "gallery-flowno-" + LocalGallery::ID() + "-Serial");
    EXPECT_FALSE(LocalGallery::ID().empty());
    // The ID has to be the tail of the home directory path. An empty ID would match here
    // trivially, so it is ruled out on the line before.
    EXPECT_EQ(Sandbox::homeDirectory().substr(Sandbox::homeDirectory().size() - LocalGallery::ID().size()),
              LocalGallery::ID());

    // Three saves under one title take the serials 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(gallery->saveImage(solidImage(4, 4, {10, 255, 255, 255}), "abc"));
    EXPECT_EQ(listedNames(*gallery), (std::vector<std::string>{"abc=abc_0", "abc=abc_1", "abc=abc_2"}));
    // Deleting from the middle leaves a gap. The next save must take 3 and not fill in 1, or a
    // name once handed out would come to mean another picture.
    gallery->deleteImageByName("abc_1");
    EXPECT_FALSE(exists(*gallery, "abc_1"));
    EXPECT_TRUE(gallery->saveImage(solidImage(4, 4, {10, 255, 255, 255}), "abc"));
    EXPECT_EQ(listedNames(*gallery), (std::vector<std::string>{"abc=abc_0", "abc=abc_2", "abc=abc_3"}));
    // The counter holds the next serial to hand out: four saves used 0 to 3, so it is 4 although
    // only three entries remain. The stored value must agree, since a later object starts from it.
    EXPECT_EQ(gallery->flowNO(), 4);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(gallery->flowNOKey()), 4);

    // A second object of the same name shares nothing with the first but the stored state, so an
    // equal list shows that every change was written out.
    auto again = LocalGallery::create("Serial");
    EXPECT_EQ(listedNames(*again), listedNames(*gallery));
    // Asking for a name saves no image; it only joins the prefix to the stored serial, 4.
    EXPECT_EQ(again->nameWithPrefix("abc"), "abc_4");
    auto image = again->readImageByName("abc_3");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 4);
    // A successful read is logged too, at level 0, with the full path of the file.
    EXPECT_TRUE(log.hasMessage("Image file[" + again->imageDirectory() + "/abc_3] exists...", 0));

    // An unlisted name deletes nothing.
    again->deleteImageByName("abc_9");
    EXPECT_EQ(again->config().size(), 3u);
}

TEST_F(LocalGalleryTest, BackgroundsAndThumbnailsAreWrittenOnlyWhenAsked) {
    auto gallery = LocalGallery::create("Thumbs");
    ASSERT_TRUE(gallery);
    // With thumbnails off and no background passed, a save writes the main file alone.
    gallery->saveImage(solidImage(200, 100, {10, 255, 255, 255}), "plain");
    EXPECT_TRUE(exists(*gallery, "plain_0"));
    EXPECT_FALSE(exists(*gallery, "plain_0-bg"));
    EXPECT_FALSE(exists(*gallery, "plain_0-thumb"));
    // Drops the messages of the save, so that the one checked below comes from these reads.
    log.clear();
    EXPECT_EQ(gallery->readThumbImageByName("plain_0"), nullptr);
    EXPECT_EQ(gallery->readBGImageByName("plain_0"), nullptr);
    EXPECT_TRUE(
        log.hasMessage("Image file[" + gallery->imageDirectory() + "/plain_0-thumb] not exists...", 0));

    gallery->enableThumb(true);
    // The size is a box to fit into, not the exact result. A 200 x 100 image is scaled by the
    // smaller of 50/200 and 50/100, which is 0.25, and becomes 50 x 25.
    gallery->setThumbSize({50, 50});
    gallery->saveImage(solidImage(200, 100, {10, 255, 255, 255}), solidImage(8, 8, {200, 255, 255, 255}),
                       "fancy");
    // The serial belongs to the gallery and not to the title: "plain" took 0, so the first "fancy"
    // is number 1.
    auto thumb = gallery->readThumbImageByName("fancy_1");
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size().width, 50);
    EXPECT_EQ(thumb->size().height, 25);
    auto bg = gallery->readBGImageByName("fancy_1");
    ASSERT_TRUE(bg);
    // The background keeps its own width of 8; the thumbnail box does not apply to it.
    EXPECT_EQ(bg->size().width, 8);

    // One delete by the main name has to take the "-bg" and "-thumb" files along, or they would
    // stay behind with no entry leading to them.
    gallery->deleteImageByName("fancy_1");
    for (const char* file : {"fancy_1", "fancy_1-bg", "fancy_1-thumb"})
        EXPECT_FALSE(exists(*gallery, file)) << file;
}

TEST_F(LocalGalleryTest, ReplacingRewritesTheFilesOfAListedEntryOnly) {
    auto gallery = LocalGallery::create("Replace");
    ASSERT_TRUE(gallery);
    gallery->enableThumb(true);
    gallery->setThumbSize({10, 10});
    gallery->saveImage(solidImage(20, 20, {10, 255, 255, 255}), solidImage(6, 6, {10, 255, 255, 255}), "pic");
    // Replacing changes files, never the list, so this copy must still match after each successful
    // or failed call below.
    const auto listBefore = gallery->config();

    // With one entry only index 0 is valid. 1 is just past the end and -1 just before it.
    // INT64_MIN has 32 zero low bits, so an index cut down to 32 bits would turn into the valid 0.
    for (std::int64_t index : {std::int64_t(1), std::int64_t(-1), std::int64_t(INT64_MIN)}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(gallery->replaceImage(solidImage(30, 30, {99, 255, 255, 255}), index));
        EXPECT_EQ(gallery->readImageByName("pic_0")->size().width, 20);
    }

    // The thumbnail is made again from the new image: 40 x 20 fitted into 10 x 10 gives 10 x 5.
    // The old 20 x 20 picture gave a height of 10, so the 5 checked below cannot be a leftover.
    EXPECT_TRUE(gallery->replaceImage(solidImage(40, 20, {99, 255, 255, 255}), 0));
    EXPECT_EQ(gallery->readImageByName("pic_0")->size().width, 40);
    EXPECT_EQ(gallery->readBGImageByName("pic_0")->size().width, 6); // no new background: the old one stays
    EXPECT_EQ(gallery->readThumbImageByName("pic_0")->size().height, 5);
    EXPECT_TRUE(gallery->replaceImage(solidImage(40, 20, {99, 255, 255, 255}),
                                      solidImage(12, 12, {1, 255, 255, 255}), 0));
    EXPECT_EQ(gallery->readBGImageByName("pic_0")->size().width, 12);
    EXPECT_EQ(gallery->config(), listBefore);

    // A write that fails: nothing to write.
    log.clear();
    EXPECT_FALSE(gallery->replaceImage(nullptr, 0));
    // Flushes the log first, so that an error line still pending is delivered before the check.
    Log::flush();
    EXPECT_TRUE(
        log.hasMessage("Fail to save file <pic_0> under <" + gallery->imageDirectory() + ">", LogFlagError));
    EXPECT_EQ(gallery->config(), listBefore);
}

TEST_F(LocalGalleryTest, TwoGalleriesKeepSeparateListsSerialsAndFolders) {
    auto first = LocalGallery::create("First");
    auto second = LocalGallery::create("Second");
    ASSERT_TRUE(first && second);
    first->saveImage(solidImage(4, 4, {1, 255, 255, 255}), "a");
    first->saveImage(solidImage(4, 4, {1, 255, 255, 255}), "a");
    // The same title in another gallery starts again at 0, although the first gallery has already
    // used 0 and 1.
    second->saveImage(solidImage(4, 4, {1, 255, 255, 255}), "a");
    EXPECT_EQ(listedNames(*first), (std::vector<std::string>{"a=a_0", "a=a_1"}));
    EXPECT_EQ(listedNames(*second), (std::vector<std::string>{"a=a_0"}));
    EXPECT_NE(first->imageDirectory(), second->imageDirectory());
    EXPECT_TRUE(exists(*first, "a_1"));
    EXPECT_FALSE(exists(*second, "a_1"));
    // The shared gallery is one object under its own name, and the saves made above in other
    // galleries must not show up in its list.
    EXPECT_EQ(LocalGallery::instance()->name(), "DEFAULT");
    EXPECT_EQ(LocalGallery::instance(), LocalGallery::instance());
    EXPECT_TRUE(LocalGallery::instance()->config().empty());
}

TEST_F(LocalGalleryTest, TitlesAndGalleryNamesCannotLeaveTheGalleryFolder) {
    auto gallery = LocalGallery::create("Safe");
    ASSERT_TRUE(gallery);
    // The slash is replaced only in the file name, giving a_b_0, while the list keeps the title as
    // typed. Nothing called "a" may appear in the folder.
    gallery->saveImage(solidImage(4, 4, {1, 255, 255, 255}), "a/b");
    EXPECT_EQ(listedNames(*gallery), (std::vector<std::string>{"a/b=a_b_0"}));
    EXPECT_TRUE(exists(*gallery, "a_b_0"));
    EXPECT_FALSE(FileSystem::fileExists(FileSystem::joinPath(gallery->imageDirectory(), "a")));

    // Unlike a title, a bad gallery name is refused and not rewritten: an empty name or "." would
    // mean the parent folder itself, ".." the one above, and a slash a path through other folders.
    for (const char* name : {"", ".", "..", "../x", "a/b"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so a message from the previous one cannot satisfy the check.
        log.clear();
        EXPECT_EQ(LocalGallery::create(name), nullptr);
        Log::flush();
        EXPECT_TRUE(log.contains("is not a plain folder name", LogFlagError));
    }
}

TEST_F(LocalGalleryTest, DeletingAMissingFileAnswersNo) {
    auto gallery = LocalGallery::create("Missing");
    ASSERT_TRUE(gallery);
    // The static delete takes just a folder and a file name, and its result tells whether there
    // was a file to remove.
    EXPECT_FALSE(LocalGallery::deleteImageFromDir(gallery->imageDirectory(), "nothing"));
    EXPECT_TRUE(log.hasMessage("Image file[" + gallery->imageDirectory() + "/nothing] not exists...", 0));
    gallery->saveImage(solidImage(4, 4, {1, 255, 255, 255}), "x");
    EXPECT_TRUE(LocalGallery::deleteImageFromDir(gallery->imageDirectory(), "x_0"));
    EXPECT_EQ(gallery->readImageByName("x_0"), nullptr);
}
