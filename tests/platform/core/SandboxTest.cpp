#include "platform/core/Sandbox.h"

#include "TempSandbox.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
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
    std::filesystem::current_path(previous);
    EXPECT_EQ(Sandbox::dataDirectory(), temp.path() + "/home");
    EXPECT_TRUE(FileSystem::isDirectory(temp.path() + "/home/Library/Preferences"));
}

TEST(SandboxTest, BadDataDirectoryKeepsTheOldOne) {
    TempSandbox temp;
    LogCapture log(true);
    EXPECT_FALSE(Sandbox::setDataDirectory(""));
    ASSERT_TRUE(FileSystem::writeFileAtomically(temp.path() + "/file", std::string("x")));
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
    for (const char* xdgValue : {(const char*)nullptr, "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        EXPECT_EQ(Sandbox::defaultDataDirectory(), "/home/player/.local/share/tavik-gameset");
    }
}

} // namespace
