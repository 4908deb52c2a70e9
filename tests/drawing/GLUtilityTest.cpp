/*
 * Checks how GLUtility::readFile turns a shader's name into its source: it looks for "en-glsl-"
 * plus the name in the main bundle, decrypts the bytes with the current resource password and
 * returns the text, or nothing when a step fails. The fixture points the main bundle at a
 * temporary folder, where put() writes the files that readFile then finds. Bundle, settings and
 * password are shared by the whole process, so they are reset around each test.
 */
#include "drawing/GLUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/Settings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

class GLUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is copied before the bundle path is switched and the settings are reset, so
        // whatever is read afterwards finds it in place.
        std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/Settings.plist",
                                   bundleDir + "/Settings.plist");
        Bundle::mainBundle().setBundlePath(bundleDir);
        Settings::shared().resetForTesting();
        UIImageEncryption::resetForTesting();
    }
    void TearDown() override {
        // One test installs a password of its own, which would otherwise carry over into the next
        // test.
        UIImageEncryption::resetForTesting();
        Settings::shared().resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }
    void put(const std::string& name, const Data& bytes) {
        // A failed ASSERT leaves only put(): the test is marked as failed but runs on.
        ASSERT_TRUE(FileSystem::writeFileAtomically(bundleDir + "/en-glsl-" + name, bytes));
    }
    static Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

    // Must stay above `bundleDir`, which is initialised from it: members are built in the order
    // they are declared.
    TempDir temp{"tavik-glutility"};
    const std::string bundleDir = temp.path();
};

TEST_F(GLUtilityTest, TheBuiltShaderDecryptsToItsContract) {
    // The fixture's folder holds no shaders, so this test goes back to the built bundle.
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto source = GLUtility::readFile("QuadEffects.vsh");
    ASSERT_TRUE(source);
    for (const char* name : {"attribute vec2 position", "attribute vec2 textureCoordinate",
                             "uniform mat4 mvpMatrix", "gl_Position = mvpMatrix * vec4(position, 0.0, 1.0)"})
        EXPECT_NE(source->find(name), std::string::npos) << name;
}

TEST_F(GLUtilityTest, ReadsWithTheCurrentResourcePassword) {
    put("Plain.fsh", PasswordCryptor::encrypt(bytes("void main() {}"), UIImageEncryption::encryptKey()));
    EXPECT_EQ(GLUtility::readFile("Plain.fsh"), std::optional<std::string>("void main() {}"));
    // Texts read before are kept by their bytes: a changed file is read afresh.
    put("Plain.fsh", PasswordCryptor::encrypt(bytes("void main() { }"), UIImageEncryption::encryptKey()));
    EXPECT_EQ(GLUtility::readFile("Plain.fsh"), std::optional<std::string>("void main() { }"));

    // A key installed later is the one used from then on.
    UIImageEncryption::setEncryptKey("another");
    // The file's bytes are the same as at the last successful read, so a text kept by its bytes
    // alone would still come back here. The password has to count too.
    EXPECT_FALSE(GLUtility::readFile("Plain.fsh"));
    put("Other.fsh", PasswordCryptor::encrypt(bytes("x"), "another"));
    EXPECT_EQ(GLUtility::readFile("Other.fsh"), std::optional<std::string>("x"));
}

TEST_F(GLUtilityTest, FailuresAreLoggedAndGiveNothing) {
    {
        LogCapture log(true);
        EXPECT_FALSE(GLUtility::readFile("Missing.vsh"));
        const std::string stars(49, '*');
        // Compares the whole list, so an extra error or another order fails as well.
        EXPECT_EQ(log.messages(LogFlagError),
                  (std::vector<std::string>{stars, "Add a run script with command: `~/bin/encrypt.sh`", stars,
                                            "GLSL file[en-glsl-Missing.vsh] not exists"}));
    }
    {
        put("Corrupt.fsh", bytes("this is not a container at all, just text"));
        LogCapture log(true);
        EXPECT_FALSE(GLUtility::readFile("Corrupt.fsh"));
        EXPECT_TRUE(log.contains("Decrypt GLSL file[en-glsl-Corrupt.fsh] failed: ", LogFlagError));
    }
    {
        // 0xff can't occur in UTF-8. The decryption succeeds, but the result isn't text, and this
        // case gives nothing without logging.
        put("Binary.fsh",
            PasswordCryptor::encrypt(Data{0xff, 0xfe, 0x00, 0xc3}, UIImageEncryption::encryptKey()));
        LogCapture log(true);
        EXPECT_FALSE(GLUtility::readFile("Binary.fsh"));
        EXPECT_EQ(log.count(), 0);
    }
    {
        // A name that would leave the bundle is simply not there.
        LogCapture log(true);
        EXPECT_FALSE(GLUtility::readFile("../Settings.plist"));
        EXPECT_TRUE(log.contains("not exists"));
    }
}

} // namespace
