/*
 * Exercises reading of password-encrypted text and images, the command-line tool that makes such
 * files, and a URL protocol that delivers decrypted files piece by piece on the run loop. The
 * password, the folder, the settings and the bundle path are shared by the whole process, so the
 * fixture resets them around each test and a test picks the password for the next read with a
 * setter. Test files go into a temporary directory. Failures are judged by the returned value or
 * the client's error and, for text and images, also by the captured log lines.
 */
#include "foundation/EncryptedFileURLProtocol.h"
#include "foundation/FolderUtility.h"
#include "foundation/NSURL+EncryptedFileURLProtocol.h"
#include "foundation/TavikImageData.h"
#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kPassword = "Vorlent8"; // the bundle setting, checked below
// Unencrypted originals of the bundle's material, so that a decrypted file can be compared with
// what went into it.
const std::string kSourceMaterial = std::string(TAVIK_FIXTURES_DIR) + "/../../resources/material";

class EncryptionTest : public ::testing::Test {
protected:
    // The resets are repeated here, not left to TearDown alone, so that a test does not depend on
    // what ran earlier in the same process.
    void SetUp() override {
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
        UIImageEncryption::resetForTesting();
    }
    void TearDown() override {
        UIImageEncryption::resetForTesting();
        EncryptedFileURLProtocol::resetForTesting();
        Settings::shared().resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }

    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns a string. A failed write is therefore recorded and the path is still returned.
    std::string write(const std::string& name, const Data& bytes) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(FileSystem::writeFileAtomically(path, bytes));
        return path;
    }
    static Data text(const std::string& s) { return Data(s.begin(), s.end()); }
    // Four bytes for each of 3 by 2 pixels make 24. The width of 3 is what the lookup test later
    // expects back.
    static Data png() {
        auto image = UIImage::imageWithPixels(3, 2, std::vector<std::uint8_t>(4 * 3 * 2, 0x80));
        return UIImagePNGRepresentation(image);
    }
    // Every captured message, checked for the password.
    static void expectNoPassword(const LogCapture& log, const std::string& password) {
        for (const auto& message : log.messages())
            EXPECT_EQ(message.find(password), std::string::npos) << message;
    }

    // Must stay above dir_, because members are initialised in declaration order and dir_ takes
    // its value from this one.
    TempDir temp{"encryption"};
    const std::string dir_ = temp.path();
};

} // namespace

TEST_F(EncryptionTest, ResourcePasswordAndFolderComeFromTheBundle) {
    EXPECT_EQ(UIImageEncryption::encryptKey(), kPassword);
    EXPECT_EQ(UIImageEncryption::encryptDir(), "Material");
    EXPECT_EQ(UIImageEncryption::encryptFullDir(), std::string(TAVIK_BUNDLE_DIR) + "/Material");
    UIImageEncryption::setEncryptKey("other");
    UIImageEncryption::setEncryptDir("Secret");
    EXPECT_EQ(UIImageEncryption::encryptKey(), "other");
    EXPECT_EQ(UIImageEncryption::encryptFullDir(), std::string(TAVIK_BUNDLE_DIR) + "/Secret");
}

TEST_F(EncryptionTest, BundleMaterialMadeByTheToolDecrypts) {
    LogCapture log(true);
    auto expected = FileSystem::readTextFile(kSourceMaterial + "/sample.conf");
    ASSERT_TRUE(expected);
    EXPECT_EQ(FolderUtility::readEncryptedFileWithPath(UIImageEncryption::encryptFullDir() + "/sample.conf"),
              expected);
    // The lookup by name has to find the same file in the encrypted folder that the full path
    // named above.
    EXPECT_EQ(FolderUtility::readEncryptedFileWithName("sample", "conf"), expected);

    auto image = UIImageEncryption::encryptedImageNamed("sample");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16);
    EXPECT_TRUE(UIImageEncryption::imageNamed("sample", true));
    // The format and its argument join to "sample", so this must end at the same image as the
    // plain name.
    EXPECT_TRUE(UIImageEncryption::encryptedImageWithFormat("sam{}", "ple"));
    EXPECT_TRUE(UIImageEncryption::encryptedImageNamed("sample.png"));
    EXPECT_EQ(log.count({}, LogFlagError), 0);

    // The name is turned into a path before the read. When nothing is found there is no path to
    // report, which is why the log shows (null) and not "missing".
    EXPECT_EQ(FolderUtility::readEncryptedFileWithName("missing", "conf"), std::nullopt);
    EXPECT_TRUE(log.hasMessage("Encrypted file[(null)] not exists", LogFlagError));
}

TEST_F(EncryptionTest, ToolRoundTripsWithAGivenPasswordOrTheSettingsFile) {
    std::string tool = std::string(TAVIK_TOOLS_DIR) + "/tavikcrypt";
    std::string settings = std::string(TAVIK_BUNDLE_DIR) + "/Settings.plist";
    std::string plain = write("plain.txt", text("tool text\n"));
    // Gives back the status from std::system, where 0 means that the tool succeeded. The arguments
    // reach the shell unquoted, so the paths used here must hold no spaces or shell characters.
    // Error output is dropped because one run is meant to fail.
    auto run = [&](const std::string& args) {
        return std::system((tool + " " + args + " 2>/dev/null").c_str());
    };

    ASSERT_EQ(run("encrypt " + plain + " " + dir_ + "/a.enc --settings " + settings), 0);
    // The reader gets no password here, so this passes only if the tool and the library take the
    // same one from the settings.
    EXPECT_EQ(FolderUtility::readEncryptedFileWithPath(dir_ + "/a.enc"), "tool text\n");
    ASSERT_EQ(run("encrypt " + plain + " " + dir_ + "/b.enc --password pw2"), 0);
    ASSERT_EQ(run("decrypt " + dir_ + "/b.enc " + dir_ + "/b.txt --password pw2"), 0);
    EXPECT_EQ(FileSystem::readTextFile(dir_ + "/b.txt"), "tool text\n");
    // The container was made with pw2, so the password from the settings must be refused, and the
    // refusal must leave no output file behind.
    EXPECT_NE(run("decrypt " + dir_ + "/b.enc " + dir_ + "/c.txt --settings " + settings), 0);
    EXPECT_FALSE(FileSystem::fileExists(dir_ + "/c.txt"));

    fs::create_directories(dir_ + "/src");
    write("src/x.vsh", text("void main() {}"));
    // The prefix goes in front of each file name: x.vsh comes out as en-glsl-x.vsh. The result is
    // then opened by the library with the same password, which ties the tool's format to
    // PasswordCryptor.
    ASSERT_EQ(run("encrypt-dir " + dir_ + "/src " + dir_ + "/out --prefix en-glsl- --password pw3"), 0);
    auto container = FileSystem::readFile(dir_ + "/out/en-glsl-x.vsh");
    ASSERT_TRUE(container);
    EXPECT_EQ(PasswordCryptor::decrypt(*container, "pw3"), text("void main() {}"));
}

TEST_F(EncryptionTest, ReadsVersion2Containers) {
    std::string fixtures = std::string(TAVIK_FIXTURES_DIR) + "/crypto/";
    auto expected = FileSystem::readTextFile(fixtures + "plain.txt");
    // Both fixtures hold the same plain text and are read by the same call, so the version has to
    // be told from the container itself.
    EXPECT_EQ(FolderUtility::readEncryptedFileWithPath(fixtures + "v2-known.bin"), expected);
    EXPECT_EQ(FolderUtility::readEncryptedFileWithPath(fixtures + "v3-known.bin"), expected);
}

TEST_F(EncryptionTest, BadContainersGiveNilAndOneErrorWithoutThePassword) {
    Data good = PasswordCryptor::encrypt(text("configuration text"), kPassword);
    ASSERT_FALSE(good.empty());
    Data flipped = good;
    // A single changed bit must be caught by the HMAC, so damaged text is never returned.
    flipped[40] ^= 1;
    Data version4 = good;
    // The first byte carries the version. Changing it would also upset the HMAC, so the expected
    // "unknown header" shows that the version is checked first.
    version4[0] = 4;

    std::string oversized = dir_ + "/oversized.bin";
    write("oversized.bin", good);
    // One byte over the limit is the smallest size that must be refused. The file has to exist
    // before it can be resized, hence the write above.
    fs::resize_file(oversized, PasswordCryptor::kMaximumSize + 1); // sparse: cheap to make

    // The message is a part of the expected log line, not the whole of it.
    struct Case {
        std::string name;
        std::string path;
        std::string password;
        std::string message;
    };
    // The rows fail at different stages. Ten bytes are too few to be a container, while the "not
    // UTF-8" row decrypts with the right password and fails only afterwards, since 0xff cannot
    // occur in UTF-8. A missing file and an empty one give the same message, but an empty path is
    // reported as (null).
    std::vector<Case> cases = {
        {"wrong password", write("good.bin", good), "Vorlent9", "HMAC mismatch"},
        {"flipped byte", write("flipped.bin", flipped), kPassword, "HMAC mismatch"},
        {"version 4", write("v4.bin", version4), kPassword, "unknown header"},
        {"ten bytes", write("short.bin", Data(good.begin(), good.begin() + 10)), kPassword, "too short"},
        {"oversized", oversized, kPassword, "too large"},
        {"not UTF-8", write("binary.bin", PasswordCryptor::encrypt(Data{'o', 'k', 0xff, 0xfe}, kPassword)),
         kPassword, "not UTF-8"},
        {"missing", dir_ + "/missing.bin", kPassword, "no data"},
        {"empty file", write("empty.bin", Data{}), kPassword, "no data"},
        {"no path", "", kPassword, "Encrypted file[(null)] not exists"},
    };
    for (const Case& c : cases) {
        UIImageEncryption::setEncryptKey(c.password);
        // A new capture for each case keeps the count of exactly one error from including lines of
        // earlier cases.
        LogCapture log(true);
        EXPECT_EQ(FolderUtility::readEncryptedFileWithPath(c.path), std::nullopt) << c.name;
        EXPECT_EQ(log.count({}, LogFlagError), 1) << c.name;
        EXPECT_TRUE(log.contains(c.message, LogFlagError)) << c.name;
        expectNoPassword(log, c.password);
    }
}

TEST_F(EncryptionTest, ImageLoadersLogFailuresWithoutThePassword) {
    LogCapture log(true);
    Data container = PasswordCryptor::encrypt(png(), kPassword);
    EXPECT_TRUE(UIImageEncryption::encryptedImageWithData(container));

    UIImageEncryption::setEncryptKey("not-the-password");
    EXPECT_EQ(UIImageEncryption::encryptedImageWithData(container), nullptr);
    EXPECT_TRUE(log.contains("DecodeImage: decode fail", LogFlagError));
    expectNoPassword(log, "not-the-password");

    // The right password is restored so that decryption succeeds and the failure below comes from
    // the content, which is text and not an image.
    UIImageEncryption::setEncryptKey(kPassword);
    log.clear();
    std::string notImage = write("text.png", PasswordCryptor::encrypt(text("no image"), kPassword));
    EXPECT_EQ(UIImageEncryption::encryptedImageWithPath(notImage), nullptr);
    // The image decoder may add its own line before ours.
    auto errors = log.messages(LogFlagError);
    // Must stop the test when it fails: with fewer than two entries the unsigned index below would
    // wrap around to a huge number.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], "DecodeImage: file not UIImage format!");
    EXPECT_EQ(errors.back(), "DecodeImage[" + notImage + "] failed...");
    expectNoPassword(log, kPassword);
}

TEST_F(EncryptionTest, ImagesAreFoundByNameAmongScaleVariants) {
    LogCapture log(true);
    Data container = PasswordCryptor::encrypt(png(), kPassword);
    // Just the @2x variants are written, so the plain name "bg" can be found only by trying scale
    // suffixes.
    write("bg@2x.png", container);
    write("icon@2x.jpg", container);

    auto bg = UIImageEncryption::encryptedImageNamed("bg", dir_);
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->pixelWidth(), 3);
    EXPECT_EQ(log.count(), 0);

    // A name with its extension is that file only.
    EXPECT_EQ(UIImageEncryption::encryptedImageNamed("icon.jpg", dir_), nullptr);
    EXPECT_TRUE(log.contains("DecodeImage[" + dir_ + "/icon.jpg] failed...", LogFlagError));

    log.clear();
    // A bare name that matches no variant is logged as the name itself, because there is no single
    // path to blame, and it gives one line in total.
    EXPECT_EQ(UIImageEncryption::encryptedImageNamed("nothing", dir_), nullptr);
    EXPECT_EQ(log.messages(LogFlagError),
              (std::vector<std::string>{"DecodeImage[nothing]: file not exists!"}));

    log.clear();
    // The folder must exist for ".." to resolve through it. Otherwise the lookup below would fail
    // simply because the path leads nowhere.
    fs::create_directories(dir_ + "/inner");
    // The target lies one level up and was decoded above, so a null result means that a name may
    // not climb out of the given folder.
    EXPECT_EQ(UIImageEncryption::encryptedImageNamed("../bg@2x.png", dir_ + "/inner"), nullptr);
    EXPECT_EQ(log.count({}, LogFlagError), 1);
}

TEST_F(EncryptionTest, ImageDataRecordSurvivesAnArchive) {
    TavikImageData record;
    record.setEncrypted(true);
    record.setImageData(Data{1, 2, 3});
    Data archive = KeyedArchive::archivedDataWithRootObject(record);
    ASSERT_FALSE(archive.empty());
    TavikImageData back;
    ASSERT_TRUE(KeyedArchive::unarchiveObjectWithData(archive, back));
    EXPECT_TRUE(back.encrypted());
    EXPECT_EQ(back.imageData(), (Data{1, 2, 3}));

    // The target object is used again while it still holds true and three bytes, so unarchiving an
    // empty record has to overwrite both. Absent data must come back as nullopt, not as an empty
    // buffer.
    TavikImageData empty;
    ASSERT_TRUE(KeyedArchive::unarchiveObjectWithData(KeyedArchive::archivedDataWithRootObject(empty), back));
    EXPECT_FALSE(back.encrypted());
    EXPECT_EQ(back.imageData(), std::nullopt);
}

namespace {

// Gathers the protocol's callbacks for later checks. Either ending sets done, so a wait on it
// stops on failure too; finished goes up on success alone and tells the two apart.
class RecordingClient : public EncryptedFileURLProtocolClient {
public:
    void didLoadData(EncryptedFileURLProtocol&, const Data& data) override {
        loaded.insert(loaded.end(), data.begin(), data.end());
        ++pieces;
    }
    void didFailWithError(EncryptedFileURLProtocol&, const std::string& d, int c,
                          const std::string&) override {
        domain = d;
        code = c;
        done = true;
    }
    void didFinishLoading(EncryptedFileURLProtocol&) override {
        ++finished;
        done = true;
    }
    Data loaded;
    int pieces = 0;
    int finished = 0;
    std::string domain;
    int code = 0;
    bool done = false;
};

} // namespace

TEST_F(EncryptionTest, EncryptedFileUrlsArePercentEncoded) {
    EXPECT_EQ(NSURLEncryptedFileURLProtocol::encryptedFileURLWithPath("/tmp/my file.png"),
              "encrypted-file:///tmp/my%20file.png");
    // Left as they are, "?" and "#" would end the path and "%" would start an escape. The accented
    // letter becomes its two UTF-8 bytes, C3 and A9, and the slashes stay.
    EXPECT_EQ(NSURLEncryptedFileURLProtocol::encryptedFileURLWithPath("/a?b#c%d/é"),
              "encrypted-file:///a%3Fb%23c%25d/%C3%A9");
    EXPECT_TRUE(EncryptedFileURLProtocol::canInitWithRequest("encrypted-file:///x"));
    // Schemes are compared without regard to case but as a whole: the longer "encrypted-filex"
    // below must not match by its beginning.
    EXPECT_TRUE(EncryptedFileURLProtocol::canInitWithRequest("Encrypted-File:///x"));
    EXPECT_FALSE(EncryptedFileURLProtocol::canInitWithRequest("file:///x"));
    EXPECT_FALSE(EncryptedFileURLProtocol::canInitWithRequest("encrypted-filex:///x"));
    auto protocol = EncryptedFileURLProtocol::create("encrypted-file:///tmp/my%20file%C3%A9.png", {});
    ASSERT_TRUE(protocol);
    EXPECT_EQ(protocol->path(), "/tmp/my file\xC3\xA9.png");
}

TEST_F(EncryptionTest, UrlProtocolStreamsTheDecryptedFileInPieces) {
    RunLoop::main().useManualClock();
    EXPECT_EQ(EncryptedFileURLProtocol::key(), "Kq3Xw9Lz2Pv7Mb5Nt8Rc4Yh6Jd1Fs0Ge");
    std::string keyText = EncryptedFileURLProtocol::key();
    Data key(keyText.begin(), keyText.end());
    // 2000 is exactly 125 blocks of 16 bytes, so the padding adds one whole block and the cipher
    // text is 2016 bytes long.
    Data plain(2000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = std::uint8_t(i * 13);
    auto cipher = Crypto::aes256CbcEncrypt(key, Data(16, 0), plain);
    ASSERT_TRUE(cipher);
    // The space in the name makes the path go through percent-encoding and back before the file is
    // opened.
    std::string path = write("stream file.bin", *cipher);

    auto client = std::make_shared<RecordingClient>();
    auto protocol = EncryptedFileURLProtocol::create(
        NSURLEncryptedFileURLProtocol::encryptedFileURLWithPath(path), client);
    ASSERT_TRUE(protocol);
    protocol->startLoading();
    EXPECT_EQ(client->pieces, 0); // nothing before the run loop turns
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return client->done; }, 10));
    protocol->stopLoading();
    EXPECT_EQ(client->finished, 1);
    EXPECT_EQ(client->loaded, plain);
    // Three reads cover 1536 bytes and a fourth takes the remaining 480. The check is a lower
    // bound, so more and smaller pieces are also accepted.
    EXPECT_GE(client->pieces, 4); // 2016 bytes in 512-byte reads

    // Damaged stream: a length that is no whole number of blocks fails with code 1.
    auto damaged = std::make_shared<RecordingClient>();
    // Cutting 5 bytes leaves 2011, which is 125 blocks and 11 bytes over.
    std::string cut = write("cut.bin", Data(cipher->begin(), cipher->end() - 5));
    protocol = EncryptedFileURLProtocol::create(NSURLEncryptedFileURLProtocol::encryptedFileURLWithPath(cut),
                                                damaged);
    LogCapture log(true);
    protocol->startLoading();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return damaged->done; }, 10));
    protocol->stopLoading();
    EXPECT_EQ(damaged->domain, "EncryptedFileURLProtocol");
    EXPECT_EQ(damaged->code, 1);
    EXPECT_EQ(damaged->finished, 0);

    // Missing file: the stream's own error.
    auto missing = std::make_shared<RecordingClient>();
    protocol = EncryptedFileURLProtocol::create("encrypted-file://" + dir_ + "/none.bin", missing);
    protocol->startLoading();
    // Even an error that could be known at once must wait for the run loop, so a client is not
    // called back from inside startLoading.
    EXPECT_FALSE(missing->done);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return missing->done; }, 10));
    EXPECT_NE(missing->domain, "");
    EXPECT_EQ(missing->code, ENOENT);
    EXPECT_EQ(missing->finished, 0);

    // A named pipe would block the opening thread until some writer came: refused at once.
    auto pipe = std::make_shared<RecordingClient>();
    ASSERT_EQ(::mkfifo((dir_ + "/pipe.bin").c_str(), 0600), 0);
    protocol = EncryptedFileURLProtocol::create("encrypted-file://" + dir_ + "/pipe.bin", pipe);
    protocol->startLoading();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return pipe->done; }, 10));
    EXPECT_EQ(pipe->domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(pipe->code, EINVAL);

    // Stopping mid-way delivers nothing more.
    auto stopped = std::make_shared<RecordingClient>();
    protocol = EncryptedFileURLProtocol::create(NSURLEncryptedFileURLProtocol::encryptedFileURLWithPath(path),
                                                stopped);
    protocol->startLoading();
    // The loop does not turn between start and stop. Work that start left waiting gets its chance
    // in runPending, and it must then reach the client neither as data nor as an ending.
    protocol->stopLoading();
    RunLoop::main().runPending();
    EXPECT_EQ(stopped->pieces, 0);
    EXPECT_FALSE(stopped->done);
    // Undoes the manual clock set at the top; the fixture's TearDown does not touch the main run
    // loop, which later tests share.
    RunLoop::main().resetForTesting();
}
