// Files from outside that the app reads whole, each swapped for a sparse gigabyte: every reader refuses it
// unread, with one error line, instead of holding it (a read would take gigabytes and many seconds).
#include "drawing/HairColor/HairColorConfig.h"
#include "editing/TavikEmojiKeyboard/EmojiTables.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostScript.h"
#include "platform/media/AudioClip.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/ui/UIImagePickerController.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

class OversizedFilesTest : public ::testing::Test {
protected:
    OversizedFilesTest() {
        Sandbox::setDataDirectory(folder_);
        Bundle::mainBundle().setBundlePath(FileSystem::joinPath(folder_, "bundle"));
        forgetReadFiles();
    }
    ~OversizedFilesTest() override {
        forgetReadFiles();
        Bundle::mainBundle().resetForTesting();
        Sandbox::setDataDirectory(savedDataDirectory_);
    }

    static void forgetReadFiles() {
        HairColorConfig::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
    }

    // A gigabyte of holes at the path: it takes no disk, but a reader that reads it takes the gigabyte.
    static void makeSparseGigabyte(const std::string& path) {
        ASSERT_TRUE(FileSystem::createDirectories(fs::path(path).parent_path().string()));
        ASSERT_TRUE(FileSystem::writeFileAtomically(path, Data{}));
        fs::resize_file(path, std::uintmax_t(1) << 30);
    }

    std::string inSandbox(const std::string& relative) const {
        return FileSystem::joinPath(folder_, relative);
    }

private:
    const std::string savedDataDirectory_ = Sandbox::dataDirectory();
    TempDir temp_{"tavik-oversized"};
    const std::string folder_ = temp_.path();
};

TEST_F(OversizedFilesTest, WholeFileReadersRefuseAGigabyteWithOneErrorLine) {
    struct Reader {
        const char* name;
        std::string path;
        // Whether the reader got anything from the file.
        std::function<bool(const std::string& path)> reads;
    };
    const Reader readers[] = {
        {"hair palette", inSandbox("bundle/color.txt"),
         [](const std::string&) { return HairColorConfig::sharedInstance().categoryCount() > 0; }},
        {"emoji lists", inSandbox("bundle/EmojisList.plist"),
         [](const std::string&) {
             return EmojiTables::readBundlePropertyList("EmojisList", "plist").has_value();
         }},
        {"bundle JSON", inSandbox("bundle/config.json"),
         [](const std::string&) { return FolderUtility::getDictionaryFromFile("config.json").has_value(); }},
        {"preferences", UserDefaults::standardUserDefaults().filePath(),
         [](const std::string&) {
             return !UserDefaults::standardUserDefaults().objectForKey("key").isNull();
         }},
        {"ad simulator script", AdNetworkSimulator::scriptFilePath(),
         [](const std::string&) {
             // Any question to the simulator reads the data folder's script first; refused, the ad keeps
             // its default readiness.
             return AdNetworkSimulator::sharedInstance()
                 .behaviour(AdNetworks::AdMob, AdKinds::Banner)
                 .ready.has_value();
         }},
        {"photo library picture", FileSystem::joinPath(UIImagePickerController::libraryFolder(), "photo.jpg"),
         [](const std::string& path) { return UIImage::imageWithContentsOfFile(path) != nullptr; }},
        {"sound", inSandbox("Documents/sound.wav"),
         [](const std::string& path) { return AudioClip().initWithContentsOfFile(path); }},
        {"encrypted text", inSandbox("Documents/config.enc"),
         [](const std::string& path) { return FolderUtility::readEncryptedFileWithPath(path).has_value(); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        makeSparseGigabyte(reader.path);
        LogCapture log(true);
        EXPECT_FALSE(reader.reads(reader.path));
        EXPECT_EQ(log.count({}, LogFlagError), 1) << ::testing::PrintToString(log.messages(LogFlagError));
        EXPECT_EQ(log.count("too large", LogFlagError), 1);
    }

    // The touch script's reader says why to the host, which ends the run with it.
    const std::string script = inSandbox("script.txt");
    makeSparseGigabyte(script);
    std::string error;
    EXPECT_FALSE(HostScript::load(script, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

} // namespace
