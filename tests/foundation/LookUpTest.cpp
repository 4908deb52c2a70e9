/*
 * Checks how an image name becomes a file path inside one folder. Each test puts files in a
 * temporary directory, asks for a name and compares the answer with a full path or with nothing.
 * The files hold just the letter x, so a match rests on the name and on being a regular file, not
 * on the contents.
 */
#include "foundation/LookUp.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LookUpTest : public ::testing::Test {
protected:
    void files(std::initializer_list<const char*> names) {
        // ASSERT_TRUE needs a void function, and a failure leaves this helper, not the test that
        // called it.
        for (auto name : names)
            ASSERT_TRUE(FileSystem::writeFileAtomically(dir_ + "/" + name, std::string("x")));
    }
    std::optional<std::string> found(const std::string& name) { return LookUp::pathOfImageNamed(name, dir_); }
    std::string path(const std::string& name) { return dir_ + "/" + name; }

    TempDir temp{"lookup"};
    // Built from temp, so it must stay declared after it.
    const std::string dir_ = temp.path();
};

} // namespace

TEST_F(LookUpTest, TriesScaleVariantsPngBeforeJpg) {
    LogCapture log(true);
    struct Case {
        std::vector<const char*> present;
        std::string name;
        std::optional<std::string> expected;
    };
    std::vector<Case> cases = {
        {{"bg.png", "bg@2x.png"}, "bg", "bg.png"},
        {{"bg@2x.png", "bg@3x.png", "bg.jpg"}, "bg", "bg.jpg"},
        {{"bg@2x.png", "bg@3x.png", "bg@2x.jpg"}, "bg", "bg@2x.png"},
        {{"bg@3x.png", "bg.jpg"}, "bg", "bg.jpg"},
        {{"bg@3x.png", "bg@3x.jpg"}, "bg", "bg@3x.png"},
        {{"bg.jpg", "bg@2x.jpg"}, "bg", "bg.jpg"},
        {{"bg@3x.jpg"}, "bg", "bg@3x.jpg"},
        {{"bg.jpeg", "bg@4x.png"}, "bg", std::nullopt},
        // A name with its extension is that file only.
        {{"icon@2x.png"}, "icon.png", std::nullopt},
        {{"icon.jpg"}, "icon.jpg", "icon.jpg"},
        {{"x.gif"}, "x.gif", std::nullopt},
        {{"x.gif.png"}, "x.gif", "x.gif.png"},
    };
    for (const Case& c : cases) {
        // Each row needs an empty folder. A bg.png left over from the first row would win over the
        // bg.jpg expected in the second.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (auto name : c.present)
            files({name});
        auto expected = c.expected ? std::optional<std::string>(path(*c.expected)) : std::nullopt;
        EXPECT_EQ(found(c.name), expected) << c.name << " with " << c.present.front();
    }
    EXPECT_EQ(log.count(), 0);
}

TEST_F(LookUpTest, NamesOutsideTheFolderAndFoldersAreNotImages) {
    fs::create_directories(dir_ + "/inner");
    // The file does exist in the parent of "inner", so an empty result below means the name was
    // refused, not that nothing was there.
    files({"outside.png"});
    fs::create_directories(dir_ + "/dir.png");
    EXPECT_EQ(LookUp::pathOfImageNamed("../outside", dir_ + "/inner"), std::nullopt);
    EXPECT_EQ(LookUp::pathOfImageNamed("../outside.png", dir_ + "/inner"), std::nullopt);
    EXPECT_EQ(found("dir.png"), std::nullopt);
    EXPECT_EQ(found("dir"), std::nullopt);
    EXPECT_EQ(found(""), std::nullopt);
    EXPECT_EQ(LookUp::pathOfImageNamed("outside", dir_ + "/missing"), std::nullopt);
}
