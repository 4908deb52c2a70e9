/*
 * Checks two galleries that keep a folder on disk and a list in memory in step: photos under
 * numbered PNG names, and files under names chosen by the caller. Both are singletons, so the
 * fixture empties their folders and then resets them before each test. Files that a test writes
 * straight to disk are unknown to a gallery until its load method runs, whereas save and delete
 * update disk and list together. When an operation fails, the list must stay as it was.
 */
#include "foundation/CustomFileGallery.h"
#include "foundation/CustomPhotoGallery.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Makes an opaque 3 x 2 image whose first channel carries the shade, so that a photo can be
// recognised after a trip through PNG.
std::shared_ptr<UIImage> gallerySolidImage(std::uint8_t shade) {
    std::vector<std::uint8_t> pixels(4 * 3 * 2, 0xff);
    // Steps over four bytes per pixel: offsets 0, 4 and so on to 20 are the first channel of the
    // six pixels.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = shade;
    return UIImage::imageWithPixels(3, 2, pixels);
}

// A null image reads as shade 0. Tests that compare shades therefore use non-zero ones, so a
// failed decode cannot pass for a match.
std::uint8_t shadeOf(const std::shared_ptr<UIImage>& image) {
    return image ? image->pixels().at(0) : 0;
}

// Each test starts from empty gallery folders, reloaded into the singletons.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders go first, so that the reset galleries cannot pick up files left by an
        // earlier test.
        clearFolders();
        CustomPhotoGallery::resetForTesting();
        CustomFileGallery::resetForTesting();
    }
    void TearDown() override { clearFolders(); }

    // Asks the galleries for their own folder names. The error_code overload keeps remove_all from
    // throwing, and a folder that is already gone is no error.
    static void clearFolders() {
        std::error_code ec;
        fs::remove_all(CustomPhotoGallery::sharedInstance().fullDirName(), ec);
        fs::remove_all(CustomFileGallery::sharedInstance().fullDirName(), ec);
    }
    static std::string photoPath(const std::string& name) {
        return FileSystem::joinPath(CustomPhotoGallery::sharedInstance().fullDirName(), name);
    }
    static std::string filePath(const std::string& name) {
        return FileSystem::joinPath(CustomFileGallery::sharedInstance().fullDirName(), name);
    }
    // Goes round the gallery and writes the file itself, as if left by an earlier run. The photo
    // is not listed until loadPhotoFromGallery is called. The folder is created here because
    // clearFolders removes it.
    static void putPhoto(const std::string& name, std::uint8_t shade) {
        fs::create_directories(CustomPhotoGallery::sharedInstance().fullDirName());
        ASSERT_TRUE(FileSystem::writeFileAtomically(photoPath(name),
                                                    UIImagePNGRepresentation(gallerySolidImage(shade))));
    }
};

using Names = std::vector<std::string>;

TEST_F(GalleryTest, PhotosLoadInNumberOrderAndTheNextSaveFollowsTheLargest) {
    // Written with the larger number first, so the ascending order expected below has to come from
    // loading and not from the order of creation.
    putPhoto("image_0000010.png", 10);
    putPhoto("image_0000003.png", 3);
    auto& gallery = CustomPhotoGallery::sharedInstance();
    {
        // The block ends this capture before the second one is set up further down.
        LogCapture log(true);
        gallery.loadPhotoFromGallery();
        EXPECT_TRUE(log.contains("---------------- Load image: ", LogFlagInfo));
    }
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000003.png", "image_0000010.png"}));
    ASSERT_EQ(gallery.galleryPhotos().size(), 2u);
    EXPECT_EQ(shadeOf(gallery.galleryPhotos()[0]), 3);
    EXPECT_EQ(shadeOf(gallery.galleryPhotos()[1]), 10);
    // The index comes from the number in the file name, not from the number of photos: two photos,
    // but a largest index of 10, so the next save is number 11.
    EXPECT_EQ(gallery.getMaxLocalImageIndex(), 10);

    LogCapture log(true);
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(11)));
    EXPECT_TRUE(log.hasMessage("---------------- Save image: image_0000011.png", LogFlagInfo));
    EXPECT_TRUE(log.contains("---------------- All  image: ", LogFlagInfo));
    EXPECT_EQ(gallery.galleryFileNames().back(), "image_0000011.png");
    EXPECT_EQ(gallery.galleryPhotos().size(), 3u);
    // Reads the file back from disk, because the lists alone would not prove that the right pixels
    // were written.
    auto bytes = FileSystem::readFile(photoPath("image_0000011.png"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(shadeOf(UIImage::imageWithData(*bytes)), 11);
}

TEST_F(GalleryTest, FirstPhotoOfAnEmptyGalleryIsNumberZero) {
    auto& gallery = CustomPhotoGallery::sharedInstance();
    // With no photos the largest index is -1, so adding one gives the first photo number 0.
    EXPECT_EQ(gallery.getMaxLocalImageIndex(), -1);
    EXPECT_TRUE(gallery.galleryPhotos().empty());
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(1)));
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000000.png"}));
    EXPECT_TRUE(FileSystem::fileExists(photoPath("image_0000000.png")));
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(2)));
    EXPECT_EQ(gallery.galleryFileNames().back(), "image_0000001.png");
}

TEST_F(GalleryTest, UndecodableFileIsSkippedAndNeverOverwritten) {
    putPhoto("image_0000003.png", 3);
    ASSERT_TRUE(FileSystem::writeFileAtomically(photoPath("image_0000004.png"), std::string("not a png")));
    auto& gallery = CustomPhotoGallery::sharedInstance();
    LogCapture log(true);
    gallery.loadPhotoFromGallery();
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000003.png"}));
    EXPECT_EQ(gallery.galleryPhotos().size(), 1u);
    EXPECT_TRUE(log.contains("image_0000004.png", LogFlagWarning));

    // The broken file is not listed, yet its number stays taken. Counting only from the listed
    // photo would give 4 and overwrite it; the save has to use 5.
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(5)));
    EXPECT_EQ(gallery.galleryFileNames().back(), "image_0000005.png");
    EXPECT_EQ(FileSystem::readTextFile(photoPath("image_0000004.png")), "not a png");
}

TEST_F(GalleryTest, DeletePhotoKeepsTheOthersInOrder) {
    auto& gallery = CustomPhotoGallery::sharedInstance();
    // Shades 1, 2 and 3 become images 0, 1 and 2, so each shade is one more than its file number.
    for (std::uint8_t shade : {1, 2, 3})
        ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(shade)));

    LogCapture log(true);
    // The argument is a position in the list, not a file number. The remaining photos keep their
    // file names, so from here on position 0 is image_0000001.png.
    ASSERT_TRUE(gallery.deletePhotoFromGallery(0));
    EXPECT_TRUE(log.hasMessage("---------------- Delete image: 0", LogFlagInfo));
    EXPECT_TRUE(log.contains("---------------- All    image: ", LogFlagInfo));
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000001.png", "image_0000002.png"}));
    ASSERT_EQ(gallery.galleryPhotos().size(), 2u);
    EXPECT_EQ(shadeOf(gallery.galleryPhotos()[0]), 2);
    EXPECT_EQ(shadeOf(gallery.galleryPhotos()[1]), 3);
    EXPECT_FALSE(FileSystem::fileExists(photoPath("image_0000000.png")));

    // A reload sees the same gallery.
    gallery.loadPhotoFromGallery();
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000001.png", "image_0000002.png"}));
}

TEST_F(GalleryTest, FailedPhotoOperationsLeaveTheListsAlone) {
    auto& gallery = CustomPhotoGallery::sharedInstance();
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(1)));
    ASSERT_TRUE(gallery.savePhotoToGallery(gallerySolidImage(2)));
    // A copy, since the gallery's own list is what the failed calls might change.
    const Names before = gallery.galleryFileNames();

    LogCapture log(true);
    // Just below the range, just past the two photos, and 2 to the power 40, whose low 32 bits are
    // all zero: cut down to 32 bits it would become 0 and delete the first photo.
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40})
        EXPECT_FALSE(gallery.deletePhotoFromGallery(index)) << index;
    EXPECT_FALSE(gallery.savePhotoToGallery(nullptr));

    // A file that cannot be removed (a non-empty folder now stands in its place) stays listed.
    fs::remove(photoPath("image_0000001.png"));
    fs::create_directories(photoPath("image_0000001.png") + "/inside");
    EXPECT_FALSE(gallery.deletePhotoFromGallery(1));

    EXPECT_EQ(gallery.galleryFileNames(), before);
    EXPECT_EQ(gallery.galleryPhotos().size(), 2u);
    // Five calls failed: three bad indexes, a null image and the blocked delete. Each should leave
    // at least one error.
    EXPECT_GE(log.count("", LogFlagError), 5);

    // A file already removed by other means is simply dropped from the lists.
    fs::remove(photoPath("image_0000000.png"));
    EXPECT_TRUE(gallery.deletePhotoFromGallery(0));
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"image_0000001.png"}));
}

TEST_F(GalleryTest, SaveAndDeleteOffTheMainThreadAreRefused) {
    auto& photos = CustomPhotoGallery::sharedInstance();
    auto& files = CustomFileGallery::sharedInstance();
    ASSERT_TRUE(photos.savePhotoToGallery(gallerySolidImage(1)));
    ASSERT_TRUE(files.saveFileToGallery(Data{1, 2}, "keep.bin"));

    LogCapture log(true);
    // Start as true, so that only the calls on the worker can turn them false.
    bool saved = true, deleted = true, fileDeleted = true;
    std::thread worker([&] {
        saved = photos.savePhotoToGallery(gallerySolidImage(2));
        deleted = photos.deletePhotoFromGallery(0);
        fileDeleted = files.deleteFileFromGallery("keep.bin");
    });
    // The flags are written by the worker through references, so they may be read only after the
    // join.
    worker.join();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(fileDeleted);
    // One line for each of the three refused calls.
    EXPECT_EQ(log.count("You must call this method in main thread...", LogFlagError), 3);
    EXPECT_EQ(photos.galleryFileNames().size(), 1u);
    EXPECT_TRUE(FileSystem::fileExists(photoPath("image_0000000.png")));
    EXPECT_TRUE(FileSystem::fileExists(filePath("keep.bin")));
}

TEST_F(GalleryTest, FilesLoadInStringOrderAndNamesAreUnique) {
    auto& gallery = CustomFileGallery::sharedInstance();
    // Names compare byte by byte: the capital comes before the small letters, and "a10" before
    // "a2" because '1' is less than '2'. Numbers inside a name have no meaning here, unlike in the
    // photo gallery.
    for (const char* name : {"b.txt", "a10", "a2", "C"})
        ASSERT_TRUE(FileSystem::writeFileAtomically(filePath(name), std::string(name)));
    // Folders inside the gallery are not files and must not be listed.
    fs::create_directories(filePath("subfolder"));
    {
        LogCapture log(true);
        gallery.loadFileFromGallery();
        EXPECT_TRUE(log.contains("---------------- Load file: ", LogFlagInfo));
    }
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"C", "a10", "a2", "b.txt"}));

    // A saved name goes to the end of the list even where it would sort first, as "0-new" would.
    // Sorting happens on loading.
    ASSERT_TRUE(gallery.saveFileToGallery(Data{'n', 'e', 'w'}, "0-new"));
    EXPECT_EQ(gallery.galleryFileNames().back(), "0-new");
    EXPECT_TRUE(gallery.checkExistSameNameFile("0-new"));
    EXPECT_EQ(FileSystem::readTextFile(filePath("0-new")), "new");

    // A name from an earlier run (found at load) is refused and the file keeps its bytes.
    LogCapture log(true);
    EXPECT_FALSE(gallery.saveFileToGallery(Data{'x'}, "a2"));
    EXPECT_TRUE(log.hasMessage("File with name:a2 exist...", LogFlagError));
    EXPECT_EQ(FileSystem::readTextFile(filePath("a2")), "a2");
}

TEST_F(GalleryTest, DeleteFileOnlyWhenItExists) {
    auto& gallery = CustomFileGallery::sharedInstance();
    ASSERT_TRUE(gallery.saveFileToGallery(Data{1}, "one"));
    ASSERT_TRUE(gallery.saveFileToGallery(Data{2}, "two"));
    EXPECT_TRUE(gallery.deleteFileFromGallery("one"));
    EXPECT_EQ(gallery.galleryFileNames(), (Names{"two"}));
    EXPECT_FALSE(FileSystem::fileExists(filePath("one")));
    // The name left the list with the first delete, so the second one is refused just like a name
    // that was never saved.
    EXPECT_FALSE(gallery.deleteFileFromGallery("one"));
    EXPECT_FALSE(gallery.deleteFileFromGallery("never-saved"));
    // Deleted names may be saved again.
    EXPECT_TRUE(gallery.saveFileToGallery(Data{3}, "one"));
}

TEST_F(GalleryTest, FileNamesThatLeaveTheFolderAreRefused) {
    auto& gallery = CustomFileGallery::sharedInstance();
    // Sits beside the gallery folder, exactly where "../outside" would lead.
    const std::string outside =
        FileSystem::joinPath(fs::path(gallery.fullDirName()).parent_path().string(), "outside");
    ASSERT_TRUE(FileSystem::writeFileAtomically(outside, std::string("keep")));
    LogCapture log(true);
    for (const std::string name : {"", ".", "..", "../outside", "a/b", "/tmp/x"}) {
        EXPECT_FALSE(gallery.saveFileToGallery(Data{1}, name)) << name;
        EXPECT_FALSE(gallery.deleteFileFromGallery(name)) << name;
    }
    EXPECT_TRUE(gallery.galleryFileNames().empty());
    EXPECT_EQ(FileSystem::readTextFile(outside), "keep");
    // Six names, each tried with save and delete, make 12 refusals.
    EXPECT_EQ(log.count("not a plain file name", LogFlagError), 12);
    // Lies outside the folders that TearDown clears, so the test removes it itself.
    fs::remove(outside);
}

TEST_F(GalleryTest, FailedFileWriteIsNotListed) {
    auto& gallery = CustomFileGallery::sharedInstance();
    // Created behind the gallery's back, so the name is not in its list. The save therefore gets
    // past the duplicate check and fails at the write, because a non-empty folder is in the way.
    fs::create_directories(filePath("taken") + "/inside");
    LogCapture log(true);
    EXPECT_FALSE(gallery.saveFileToGallery(Data{1}, "taken"));
    // A name may enter the list only after its write succeeded; otherwise this one would be
    // blocked as a duplicate.
    EXPECT_FALSE(gallery.checkExistSameNameFile("taken"));
    EXPECT_TRUE(log.contains("Save file[taken] to gallery failed", LogFlagError));
}

} // namespace
