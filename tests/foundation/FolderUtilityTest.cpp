/*
 * Exercises the folder helpers on a real but throwaway directory tree. Before each test the
 * fixture points the sandbox at a temporary directory and the main bundle at a fixture folder, and
 * afterwards it resets the bundle and the configured folder names, because both are shared by the
 * whole process. A test prepares files directly through FileSystem or std::filesystem, calls
 * FolderUtility, then compares the return value, the disk and the captured log. Relative folder
 * names resolve under the sandbox's documents folder, so those tests look for results there, while
 * scratch paths are absolute.
 */
#include "foundation/FolderUtility.h"
#include "foundation/FolderConstants.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Treat this folder as read-only input shared by the tests. A test that needs another file in the
// bundle works on a copy in its scratch folder.
const std::string kFixtureBundle = std::string(TAVIK_FIXTURES_DIR) + "/folders/bundle";

class FolderUtilityTest : public ::testing::Test {
protected:
    // The sandbox must be moved before any path is asked for. If that fails, the fatal assertion
    // ends SetUp and googletest skips the test body, so no test writes into another data
    // directory.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root_ + "/sandbox"));
        Bundle::mainBundle().setBundlePath(kFixtureBundle);
        // Folder names can be changed by a test, so each one starts from the defaults whatever ran
        // before it.
        FolderConstants::resetForTesting();
    }
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        FolderConstants::resetForTesting();
    }

    std::string documents() const { return Sandbox::documentsDirectory(); }
    // Only builds an absolute path; nothing is created. Tests rely on this to name folders that do
    // not exist.
    std::string scratch(const std::string& name) const { return root_ + "/" + name; }
    // ASSERT_TRUE needs a void function and returns from this helper only. A failed write marks
    // the test as failed, but the calling test still runs on.
    static void touch(const std::string& path, const std::string& text = "x") {
        ASSERT_TRUE(FileSystem::writeFileAtomically(path, text));
    }
    static std::shared_ptr<UIImage> smallImage() {
        // Four bytes for each of the 2 x 2 pixels, 16 in all.
        std::vector<std::uint8_t> pixels(4 * 2 * 2, 0xff);
        return UIImage::imageWithPixels(2, 2, pixels);
    }

    // Must stay declared above root_: members are initialised in declaration order, and root_ is
    // built from temp.path().
    TempDir temp{"folder-utility"};
    const std::string root_ = temp.path();
};

// Throws while it is being encoded, so a save fails before there are any bytes to write. That is a
// different failure from one in the write itself.
class Unarchivable : public Coding {
public:
    void encodeWithCoder(KeyedArchiver&) const override { throw std::runtime_error("cannot archive this"); }
    bool initWithCoder(const KeyedUnarchiver&) override { return false; }
};

} // namespace

TEST_F(FolderUtilityTest, FoldersLieUnderTheSandbox) {
    EXPECT_EQ(FolderUtility::applicationDocumentsDirectory(), documents());
    EXPECT_EQ(FolderUtility::applicationTavikDataDirectory(), documents() + "/TavikData");
    EXPECT_EQ(FolderUtility::applicationCachesDirectory(), Sandbox::cachesDirectory());
    EXPECT_EQ(FolderUtility::dirTmp(), Sandbox::tmpDirectory());
    EXPECT_EQ(FolderUtility::dirLib(), Sandbox::libraryDirectory());
    EXPECT_EQ(FolderUtility::dirHome(), Sandbox::homeDirectory());

    EXPECT_EQ(FolderConstants::baseDirectory(), documents() + "/TavikData");
    EXPECT_EQ(FolderConstants::imageDirectory(), documents() + "/TavikData/encrypt_image");
    EXPECT_EQ(FolderConstants::configDirectory(), documents() + "/TavikData/config");
    EXPECT_EQ(FolderConstants::galleryDirectory(), documents() + "/TavikData/gallery");
    // The setter takes a single folder name, not a path; the result is still joined to the base
    // directory.
    FolderConstants::setImageDirectory("img");
    EXPECT_EQ(FolderConstants::imageDirectory(), documents() + "/TavikData/img");
    EXPECT_EQ(FolderConstants::fileExistsErrorCode(), 17);
}

TEST_F(FolderUtilityTest, PrefixLookupAnswersTheFirstNameAndLogsEveryDuplicate) {
    LogCapture log(true);
    // "a-uni-en_..." sorts before "a-uni_..." ('-' < '_').
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("a-uni"), "a-uni-en_1_1_1_1.png");
    // Two names match "a-uni", and a line is logged for each match after the first, hence one.
    EXPECT_EQ(log.count({}, LogFlagError), 1);
    EXPECT_TRUE(log.hasMessage("[UIInfo]: Two png files have same prefix(a-uni), first=a-uni-en_1_1_1_1.png, "
                               "second=a-uni_1_1_1_1.png",
                               LogFlagError));

    // Clearing here makes the zero count below cover just these lookups: one match, no match, a
    // missing folder and an empty folder all stay silent.
    log.clear();
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("b-pad"), "b-pad_0.1_0.1_0.5_0.5.png");
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("zzz"), std::nullopt);
    EXPECT_EQ(FolderUtility::getFileNameInDir(scratch("missing"), "a"), std::nullopt);
    fs::create_directories(scratch("empty"));
    // Even an empty prefix has no answer here, because the folder holds no entries.
    EXPECT_EQ(FolderUtility::getFileNameInDir(scratch("empty"), ""), std::nullopt);
    EXPECT_EQ(log.count(), 0);

    // Three matches: two duplicate lines, each naming the first.
    for (auto name : {"p1", "p2", "p3"})
        touch(scratch("empty/") + name);
    EXPECT_EQ(FolderUtility::getFileNameInDir(scratch("empty"), "p"), "p1");
    EXPECT_EQ(log.count("first=p1", LogFlagError), 2);

    EXPECT_TRUE(FolderUtility::fileExistInBundle("lines.txt"));
    EXPECT_FALSE(FolderUtility::fileExistInBundle("nothing.txt"));
}

// Covers four starting states: nothing at the path, a folder already there, a plain file at the
// path, and a plain file where a parent folder is needed.
TEST_F(FolderUtilityTest, CreateDirectoryReplacesAFileAndReportsFailure) {
    LogCapture log(true);
    std::string path = scratch("made/deep");
    EXPECT_TRUE(FolderUtility::createDirectory(path));
    EXPECT_TRUE(FileSystem::isDirectory(path));
    EXPECT_TRUE(log.hasMessage("Create dir[" + path + "] success", LogFlagInfo));

    log.clear();
    EXPECT_TRUE(FolderUtility::createDirectory(path)); // already there: nothing logged
    EXPECT_EQ(log.count(), 0);

    std::string file = scratch("was-a-file");
    touch(file);
    EXPECT_TRUE(FolderUtility::createDirectory(file));
    EXPECT_TRUE(FileSystem::isDirectory(file));
    // Replacing the file logs one error about the file in the way and then one info line for the
    // new folder. The call still answers true, so an error line does not mean failure here.
    EXPECT_EQ(log.count({}, LogFlagError), 1);
    EXPECT_TRUE(log.hasMessage("[" + file + "] is not a dictory.", LogFlagError));
    EXPECT_EQ(log.count({}, LogFlagInfo), 1);

    log.clear();
    std::string blocked = scratch("plain");
    touch(blocked);
    // Only a file at the final path component gives way to a folder. Here the file is the parent,
    // so the call fails.
    EXPECT_FALSE(FolderUtility::createDirectory(blocked + "/sub"));
    EXPECT_TRUE(log.contains("Create dir[" + blocked + "/sub] error: ", LogFlagError));
}

// The stricter counterpart of createDirectory: a file at the path is kept with its contents and
// the call answers false. It also logs nothing on success, where createDirectory writes an info
// line.
TEST_F(FolderUtilityTest, InitFolderRefusesAFileAtThePath) {
    LogCapture log(true);
    EXPECT_TRUE(FolderUtility::initFolder(scratch("a/b")));
    EXPECT_TRUE(FileSystem::isDirectory(scratch("a/b")));
    EXPECT_TRUE(FolderUtility::initFolder(scratch("a/b")));
    EXPECT_EQ(log.count(), 0);

    touch(scratch("file"), "keep me");
    EXPECT_FALSE(FolderUtility::initFolder(scratch("file")));
    EXPECT_EQ(FileSystem::readTextFile(scratch("file")), "keep me");
    EXPECT_TRUE(log.contains("Create dir[" + scratch("file") + "] fail: ", LogFlagError));
}

TEST_F(FolderUtilityTest, ListsCountsAndClearsFolders) {
    fs::create_directories(scratch("d/sub/inner"));
    touch(scratch("d/b.txt"));
    touch(scratch("d/a.txt"));
    touch(scratch("d/sub/inner/c.txt"));
    // Only the first level is listed, so c.txt two folders down does not appear and the count is
    // 3. The names come back sorted, although b.txt was written before a.txt.
    EXPECT_EQ(FolderUtility::getAllFileNameOfDirectory(scratch("d")),
              (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(FolderUtility::getContentNumInDir(scratch("d")), 3);
    EXPECT_EQ(FolderUtility::getAllFileNameOfDirectory(scratch("none")), std::nullopt);
    // The count is 0 for a missing folder as well as for an empty one. A caller who must tell them
    // apart needs the listing, which answers nullopt for a missing folder.
    EXPECT_EQ(FolderUtility::getContentNumInDir(scratch("none")), 0);

    // Removes the nested sub/inner tree too, but keeps the folder itself.
    FolderUtility::clearAllContentsOfDirectory(scratch("d"));
    EXPECT_TRUE(FileSystem::isDirectory(scratch("d")));
    EXPECT_EQ(FolderUtility::getContentNumInDir(scratch("d")), 0);
    FolderUtility::clearAllContentsOfDirectory(scratch("none")); // nothing to do, nothing raised
}

TEST_F(FolderUtilityTest, ReadsBundleTextLineByLine) {
    LogCapture log(true);
    // Empty lines are kept, at the end for lines.txt and in the middle for crlf.txt, and no
    // carriage return is left on a line. Dropping empty lines would shift the positions of those
    // after them.
    EXPECT_EQ(FolderUtility::readFileLineByLineWithName("lines", "txt"),
              (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(FolderUtility::readFileLineByLineWithName("crlf", "txt"),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(log.count(), 0);

    // A missing file and one that cannot be read both answer nullopt; only the log message tells
    // them apart.
    EXPECT_EQ(FolderUtility::readFileLineByLineWithName("nope", "txt"), std::nullopt);
    EXPECT_TRUE(log.hasMessage("File[nope.txt] not exists", LogFlagError));
    EXPECT_EQ(FolderUtility::readFileLineByLineWithName("binary", "txt"), std::nullopt);
    EXPECT_TRUE(log.contains("Read file[binary.txt] failed: ", LogFlagError));
}

TEST_F(FolderUtilityTest, ReadsBundleJson) {
    LogCapture log(true);
    auto config = FolderUtility::getDictionaryFromFile("config.json");
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["key"].asString(), "value");
    EXPECT_EQ((*config)["n"].asInt(), 3);
    EXPECT_EQ(log.count(), 0);

    struct Case {
        const char* file;
        const char* message;
    };
    // Each file must produce exactly one error, so the log is cleared on every round. The scalar
    // file is refused with the same message as the broken one, so callers get either a dictionary
    // or nullopt.
    for (const Case& c : {Case{"missing.json", "Local config file[missing.json] not exists"},
                          Case{"broken.json", "Local config file[broken.json] not json format: "},
                          Case{"scalar.json", "Local config file[scalar.json] not json format: "}}) {
        log.clear();
        EXPECT_EQ(FolderUtility::getDictionaryFromFile(c.file), std::nullopt) << c.file;
        EXPECT_EQ(log.count({}, LogFlagError), 1) << c.file;
        EXPECT_TRUE(log.contains(c.message, LogFlagError)) << c.file;
    }
}

TEST_F(FolderUtilityTest, SavesImagesAsPngUnderRelativeFolders) {
    auto image = smallImage();
    ASSERT_TRUE(image);
    // The cache/x folder does not exist yet, so saving has to create it. The .jpg name is kept as
    // given while the bytes written are PNG, as the signature check below shows.
    EXPECT_TRUE(FolderUtility::saveImage(image, "cache/x", "photo.jpg"));
    std::string path = documents() + "/cache/x/photo.jpg";
    auto bytes = FileSystem::readFile(path);
    ASSERT_TRUE(bytes);
    // Must be fatal: the next check copies the first four bytes and would run past the end of a
    // shorter file.
    ASSERT_GE(bytes->size(), 8u);
    EXPECT_EQ(Data(bytes->begin(), bytes->begin() + 4), (Data{0x89, 'P', 'N', 'G'}));

    auto back = FolderUtility::readImageFromDir("cache/x", "photo.jpg");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 2);
    // An absolute folder is used as it stands, while a relative one is placed under documents;
    // both reach the same file.
    EXPECT_EQ(FolderUtility::readImageFromDir(documents() + "/cache/x", "photo.jpg") != nullptr, true);
    EXPECT_EQ(FolderUtility::readImageFromDir("cache/x", "other.png"), nullptr);

    EXPECT_TRUE(FolderUtility::deleteImageFromDir("cache/x", "photo.jpg"));
    EXPECT_FALSE(FileSystem::fileExists(path));
    // Deleting again answers false, so true means that a file was really removed.
    EXPECT_FALSE(FolderUtility::deleteImageFromDir("cache/x", "photo.jpg"));
}

TEST_F(FolderUtilityTest, SavesAndReadsFiles) {
    // The zero and 255 bytes would expose any handling of the data as text, such as stopping at
    // the first zero.
    Data bytes{1, 2, 3, 0, 255};
    EXPECT_TRUE(FolderUtility::saveFile(bytes, scratch("files"), "blob.bin"));
    EXPECT_EQ(FolderUtility::readFileFromPath(scratch("files/blob.bin")), bytes);
    EXPECT_EQ(FolderUtility::readFileFromPath(scratch("files/none.bin")), std::nullopt);

    // A folder standing where the file should go: the write fails and says so.
    fs::create_directories(scratch("files/taken/inside"));
    EXPECT_FALSE(FolderUtility::saveFile(bytes, scratch("files"), "taken"));
}

TEST_F(FolderUtilityTest, ArchivesValuesAndAnswersTheWritesResult) {
    LogCapture log(true);
    Value object(ValueDictionary{{"level", 3}, {"name", "tavik"}});
    EXPECT_TRUE(FolderUtility::saveDictionary(object, "saves", "game.dat"));
    EXPECT_EQ(FolderUtility::readDictionaryFromDir("saves", "game.dat"), object);
    EXPECT_EQ(log.count(), 0);

    // A missing archive is an ordinary answer and logs nothing, unlike the refused saves below.
    EXPECT_EQ(FolderUtility::readDictionaryFromDir("saves", "missing.dat"), std::nullopt);
    EXPECT_EQ(log.count(), 0);

    // An empty name and a null value are both rejected as parameter errors before anything is
    // written. The empty name shows up in the log as (null).
    EXPECT_FALSE(FolderUtility::saveDictionary(object, "saves", ""));
    EXPECT_TRUE(log.contains("Param error: dictionary=", LogFlagError));
    EXPECT_TRUE(log.contains("name=(null)", LogFlagError));
    EXPECT_FALSE(FolderUtility::saveDictionary(Value(), "saves", "x.dat"));
    EXPECT_TRUE(log.hasMessage("Param error: dictionary=(null), dir=saves, name=x.dat", LogFlagError));
    EXPECT_FALSE(FileSystem::fileExists(documents() + "/saves/x.dat"));

    // A failed write is reported, not answered YES.
    log.clear();
    // The subfolder makes the target a non-empty folder, which the archive file cannot replace.
    fs::create_directories(documents() + "/saves/blocked/inside");
    EXPECT_FALSE(FolderUtility::saveDictionary(object, "saves", "blocked"));
    EXPECT_TRUE(
        log.contains("Save dictionary to path[" + documents() + "/saves/blocked] fail: ", LogFlagError));

    // An object that cannot be archived: logged, NO, and the earlier file left in place.
    log.clear();
    EXPECT_FALSE(FolderUtility::saveDictionary(Unarchivable(), "saves", "game.dat"));
    // The message ends with the exception's own text: saveDictionary catches the throw and turns
    // it into false.
    EXPECT_TRUE(
        log.contains("Save dictionary to path[" + documents() + "/saves/game.dat] fail: cannot archive this",
                     LogFlagError));
    EXPECT_EQ(FolderUtility::readDictionaryFromDir("saves", "game.dat"), object);
}

TEST_F(FolderUtilityTest, RefusesFileNamesThatLeaveTheFolder) {
    LogCapture log(true);
    fs::create_directories(documents() + "/inner");
    // Lies beside the inner folder, so "../secret.dat" would reach it from there if names were
    // simply joined to the folder.
    touch(documents() + "/secret.dat", "secret");
    Data bytes{1, 2, 3};
    // The names cover a step to the parent's file, the parent itself, the folder itself, a nested
    // path and no name. Every read, write and delete that takes a folder and a name must refuse
    // them.
    for (std::string name : {"../secret.dat", "..", ".", "a/b", ""}) {
        EXPECT_FALSE(FolderUtility::saveFile(bytes, "inner", name)) << name;
        EXPECT_FALSE(FolderUtility::saveImage(smallImage(), "inner", name)) << name;
        EXPECT_FALSE(FolderUtility::deleteImageFromDir("inner", name)) << name;
        EXPECT_EQ(FolderUtility::readImageFromDir("inner", name), nullptr) << name;
        EXPECT_FALSE(FolderUtility::saveDictionary(Value(ValueDictionary{{"a", 1}}), "inner", name)) << name;
        EXPECT_EQ(FolderUtility::readDictionaryFromDir("inner", name), std::nullopt) << name;
    }
    EXPECT_EQ(FileSystem::readTextFile(documents() + "/secret.dat"), "secret");
    // Five names times six calls gives 30 errors, so refused reads are logged too.
    EXPECT_EQ(log.count({}, LogFlagError), 5 * 6);
}

// The bundle does not change while the app runs: its listing is read once. Other folders are read fresh.
TEST_F(FolderUtilityTest, TheBundleListingIsReadOnce) {
    // A copy of the fixture bundle, so the file added below never lands in the source tree.
    const std::string bundle = scratch("bundle");
    fs::copy(kFixtureBundle, bundle, fs::copy_options::recursive);
    Bundle::mainBundle().setBundlePath(bundle);
    // This first lookup reads the listing and must come before the file is added; otherwise the
    // listing would already contain it.
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("late-"), std::nullopt);
    touch(bundle + "/late-uni_1_1_1_1.png");
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("late-"), std::nullopt);
    // Searching the same folder by path goes to the disk again and finds the new file, which shows
    // that the nullopt above came from the kept listing.
    EXPECT_EQ(FolderUtility::getFileNameInDir(bundle, "late-"), "late-uni_1_1_1_1.png");
    EXPECT_EQ(FolderUtility::getFileNameInBundleWithPrefix("b-pad"), "b-pad_0.1_0.1_0.5_0.5.png");
}
