/*
 * Checks where the data folder, its standard subfolders and the machine's caches lie, and what
 * setting the data folder does. Setting it turns the path into an absolute one, creates the
 * standard folders and removes temporaries left by dead processes; a failure leaves the former
 * folder in force. TempSandbox gives a test its own data folder, and ScopedEnv puts changed
 * environment variables back, so that one test's places don't leak into the next.
 */
#include "platform/core/Sandbox.h"

#include "TempSandbox.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. Only the name's pointer is kept, so the
    // name must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied, because the text getenv points to may change once the variable is set again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable did not exist, which is not the same as existing with an empty text;
    // the destructor then removes it again.
    std::optional<std::string> old_;
};

TEST(SandboxTest, DataDirectoryHoldsTheStandardFolders) {
    TempSandbox temp;
    const std::string& root = temp.path();
    EXPECT_EQ(Sandbox::dataDirectory(), root);
    EXPECT_EQ(Sandbox::homeDirectory(), root);
    EXPECT_EQ(Sandbox::documentsDirectory(), root + "/Documents");
    EXPECT_EQ(Sandbox::libraryDirectory(), root + "/Library");
    EXPECT_EQ(Sandbox::cachesDirectory(), root + "/Library/Caches");
    EXPECT_EQ(Sandbox::preferencesDirectory(), root + "/Library/Preferences");
    EXPECT_EQ(Sandbox::tmpDirectory(), root + "/tmp");
    for (const auto& folder : {Sandbox::documentsDirectory(), Sandbox::cachesDirectory(),
                               Sandbox::preferencesDirectory(), Sandbox::tmpDirectory()})
        EXPECT_TRUE(FileSystem::isDirectory(folder)) << folder;
}

TEST(SandboxTest, RelativePathsBecomeAbsolute) {
    TempSandbox temp;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    EXPECT_TRUE(Sandbox::setDataDirectory("./home/"));
    // The working directory is put back before the checks, so they pass only if the path was made
    // absolute when it was set. "./home/" also loses its leading dot and its closing slash.
    std::filesystem::current_path(previous);
    EXPECT_EQ(Sandbox::dataDirectory(), temp.path() + "/home");
    EXPECT_TRUE(FileSystem::isDirectory(temp.path() + "/home/Library/Preferences"));
}

TEST(SandboxTest, BadDataDirectoryKeepsTheOldOne) {
    TempSandbox temp;
    LogCapture log(true);
    EXPECT_FALSE(Sandbox::setDataDirectory(""));
    ASSERT_TRUE(FileSystem::writeFileAtomically(temp.path() + "/file", std::string("x")));
    // "file" is a regular file, so no folder can be created below it.
    EXPECT_FALSE(Sandbox::setDataDirectory(temp.path() + "/file/home"));
    EXPECT_EQ(Sandbox::dataDirectory(), temp.path());
    EXPECT_TRUE(log.contains("Create dir[", LogFlagError));
}

TEST(SandboxTest, DefaultFollowsXdgDataHomeThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(Sandbox::defaultDataDirectory(), "/data/home/tavik-gameset");
    }
    ScopedEnv home("HOME", "/home/player");
    // An unset, an empty and a relative value all lead to the fallback under HOME. The cast is
    // needed because nullptr and string literals alone give the list no common type.
    for (const char* xdgValue : {(const char*)nullptr, "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        EXPECT_EQ(Sandbox::defaultDataDirectory(), "/home/player/.local/share/tavik-gameset");
    }
}

// The machine's caches lie outside the data folder, whatever the app set it to.
TEST(SandboxTest, MachineCachesFollowXdgCacheHomeThenHome) {
    TempSandbox temp;
    {
        ScopedEnv xdg("XDG_CACHE_HOME", "/cache/home");
        EXPECT_EQ(Sandbox::machineCachesDirectory(), "/cache/home/tavik-gameset");
    }
    ScopedEnv home("HOME", "/home/player");
    for (const char* xdgValue : {(const char*)nullptr, "", "relative/dir"}) {
        ScopedEnv xdg("XDG_CACHE_HOME", xdgValue);
        EXPECT_EQ(Sandbox::machineCachesDirectory(), "/home/player/.cache/tavik-gameset");
    }
}

// Temporaries of atomic writes whose process is gone are removed when the app takes its data folder;
// other files, and the temporaries of a running process, stay.
TEST(SandboxTest, TemporariesLeftByAKilledWriterAreRemovedAtLaunch) {
    TempSandbox first;
    const std::string root = first.path();
    const std::string gone = "2147483646"; // above any pid the kernel hands out
    const std::string running = std::to_string(::getpid());
    struct Case {
        std::string path;
        bool stays;
    };
    // A leftover ends in ".tmp-", a process id, "-" and a number. Of those that stay, one belongs
    // to this running process, one lacks the last number, one has no process id and one has a
    // number too many.
    const std::vector<Case> cases = {
        {"Library/Preferences/com.tavik.gameset.plist.tmp-" + gone + "-0", false},
        {"GameCenter.plist.tmp-" + gone + "-17", false},
        {"Documents/custom-file-gallery/a.png.tmp-" + gone + "-3", false},
        {"Library/Preferences/com.tavik.gameset.plist", true},
        {"Documents/a.png.tmp-" + running + "-1", true},
        {"Library/Caches/x.tmp-" + gone, true},
        {"Library/Caches/.tmp-writing", true},
        {"tmp/x.tmp-" + gone + "-1-2", true},
    };
    for (const auto& c : cases) {
        // Needed for folders that are not among the standard ones, such as the gallery.
        std::filesystem::create_directories(std::filesystem::path(root + "/" + c.path).parent_path());
        ASSERT_TRUE(FileSystem::writeFileAtomically(root + "/" + c.path, std::string("x")));
    }
    // Setting the same folder again still does the cleaning, though the path doesn't change.
    ASSERT_TRUE(Sandbox::setDataDirectory(root)); // the next launch
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileSystem::fileExists(root + "/" + c.path), c.stays);
    }
}

} // namespace
