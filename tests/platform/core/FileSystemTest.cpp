#include "platform/core/FileSystem.h"

#include "TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    std::size_t entries() const {
        return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    TempSandbox sandbox;
    const std::string folder = sandbox.path() + "/tmp"; // empty at first
};

// Only regular files are read; anything else is refused at once with a reason (a pipe would block).
TEST_F(FileSystemTest, ReadsRegularFilesOnly) {
    const std::string file = folder + "/file", pipe = folder + "/pipe", empty = folder + "/empty";
    ASSERT_TRUE(FileSystem::writeFileAtomically(file, std::string("bytes")));
    ASSERT_TRUE(FileSystem::writeFileAtomically(empty, Data{}));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(file, folder + "/link");

    EXPECT_EQ(FileSystem::readTextFile(file), "bytes");
    EXPECT_EQ(FileSystem::readTextFile(folder + "/link"), "bytes");
    EXPECT_EQ(FileSystem::readFile(empty), Data{});
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c :
         {Case{pipe, "not a regular file"}, Case{folder, "not a regular file"},
          Case{"/dev/zero", "not a regular file"}, Case{folder + "/missing", "No such file"}}) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_FALSE(FileSystem::readFile(c.path, &reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// A whole-file read takes at most its limit, judged on the opened file before anything is read: a sparse
// gigabyte is refused at once, a file at the limit is read, and readers naming no limit get the default.
TEST_F(FileSystemTest, WholeFileReadsStopAtTheirLimit) {
    const std::string small = folder + "/small", huge = folder + "/huge";
    ASSERT_TRUE(FileSystem::writeFileAtomically(small, std::string("0123456789")));
    ASSERT_TRUE(FileSystem::writeFileAtomically(huge, Data{}));
    fs::resize_file(huge, std::uintmax_t(1) << 30); // sparse: it takes no disk

    EXPECT_EQ(FileSystem::readTextFile(small, 10), "0123456789");
    EXPECT_EQ(FileSystem::readFile(small, 10), Data(std::begin("0123456789"), std::end("0123456789") - 1));
    struct Case {
        std::string path;
        std::size_t limit;
    };
    for (const Case& c : {Case{small, 9}, Case{huge, FileSystem::kDefaultReadLimit}}) {
        SCOPED_TRACE(c.path);
        std::string bytesReason, textReason;
        EXPECT_FALSE(FileSystem::readFile(c.path, c.limit, &bytesReason));
        EXPECT_FALSE(FileSystem::readTextFile(c.path, c.limit, &textReason));
        EXPECT_NE(bytesReason.find("too large"), std::string::npos) << bytesReason;
        EXPECT_EQ(textReason, bytesReason);
    }
    std::string reason;
    EXPECT_FALSE(FileSystem::readFile(huge, &reason));
    EXPECT_FALSE(FileSystem::readTextFile(huge));
    EXPECT_EQ(reason, "too large to read whole (1073741824 bytes, at most 16777216)");
}

// A file written in pieces appears whole on commit and leaves nothing when abandoned.
TEST_F(FileSystemTest, AtomicFileAppearsOnlyWhenCommitted) {
    const std::string path = folder + "/out";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, std::string("old")));
    {
        FileSystem::AtomicFile file;
        ASSERT_TRUE(file.open(path));
        EXPECT_TRUE(file.write("new ", 4));
        EXPECT_EQ(FileSystem::readTextFile(path), "old");
    } // abandoned
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(FileSystem::readTextFile(path), "old");

    FileSystem::AtomicFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.write("new ", 4));
    EXPECT_TRUE(file.write("bytes", 5));
    // A header completed at the end: overwritten in place, later writes still append.
    EXPECT_TRUE(file.writeAt(0, "NEW", 3));
    EXPECT_TRUE(file.write("!", 1));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(FileSystem::readTextFile(path), "NEW bytes!");
    EXPECT_EQ(entries(), 1u);

    FileSystem::AtomicFile nowhere;
    std::string reason;
    EXPECT_FALSE(nowhere.open(folder + "/no/such/folder/out", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(nowhere.write("x", 1));
    EXPECT_FALSE(nowhere.writeAt(0, "x", 1));
    EXPECT_FALSE(nowhere.commit());
}

TEST_F(FileSystemTest, DamagedFileIsSetAsideWithItsBytes) {
    const std::string path = folder + "/store.plist";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, std::string("damaged")));
    EXPECT_TRUE(FileSystem::setAsideDamagedFile(path, "test"));
    EXPECT_FALSE(FileSystem::fileExists(path));
    EXPECT_EQ(FileSystem::readTextFile(path + ".damaged"), "damaged");
    EXPECT_FALSE(FileSystem::setAsideDamagedFile(path, "gone already"));
}

// The temporaries a killed writer left for one output go at the next write to it; those of other outputs,
// of a running writer, files below the folder and names that only look alike stay.
TEST_F(FileSystemTest, StaleTemporariesOfOneOutputAreRemoved) {
    const std::string gone = "2147483646"; // above any pid the kernel hands out
    const std::string running = std::to_string(::getpid());
    fs::create_directories(folder + "/below");
    struct Case {
        std::string name;
        bool stays;
    };
    const Case cases[] = {
        {"cut.mov", true},
        {"cut.mov.tmp-" + gone + "-0", false},
        {"cut.mov.tmp-" + gone + "-3.tmp-" + gone + "-4", false}, // an encoder's own, inside ours
        {"cut.mov.tmp-" + running + "-1", true},
        {"cut.mov.tmp-" + gone, true},
        {"cut.mov.tmp-" + gone + "-1-2", true},
        {"other.mov.tmp-" + gone + "-0", true},
        {"xcut.mov.tmp-" + gone + "-0", true},
        {"below/cut.mov.tmp-" + gone + "-0", true},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder + "/" + c.name, std::string("x")));
    EXPECT_EQ(FileSystem::removeStaleTemporariesOf(folder + "/cut.mov"), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(folder + "/" + c.name), c.stays);
    }
}

// A finished temporary replaces the file at its path in one step; one that cannot be moved is removed and the
// old file stays.
TEST_F(FileSystemTest, MoveIntoPlaceReplacesOnlyWithTheWholeFile) {
    const std::string path = folder + "/saved.wav";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, std::string("old")));
    std::string temporary = FileSystem::temporaryPathBeside(path);
    EXPECT_NE(temporary, FileSystem::temporaryPathBeside(path));
    ASSERT_TRUE(FileSystem::writeFileAtomically(temporary, std::string("new")));
    EXPECT_TRUE(FileSystem::moveIntoPlace(temporary, path));
    EXPECT_EQ(FileSystem::readTextFile(path), "new");
    EXPECT_FALSE(fs::exists(temporary));

    temporary = FileSystem::temporaryPathBeside(path);
    ASSERT_TRUE(FileSystem::writeFileAtomically(temporary, std::string("newer")));
    fs::create_directories(folder + "/a-folder/inside");
    std::string why;
    EXPECT_FALSE(FileSystem::moveIntoPlace(temporary, folder + "/a-folder", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(FileSystem::readTextFile(path), "new");
}

} // namespace
