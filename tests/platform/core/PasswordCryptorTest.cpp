/*
 * Checks password-protected containers from both directions: fixtures built by other tools are
 * decrypted, fresh containers are encrypted and read back, and damaged ones must be refused with a
 * fitting reason. The tests rely on a layout of two header bytes, two 8-byte salts, a 16-byte IV,
 * cipher text in 16-byte blocks and a 32-byte HMAC over everything before it. Damaged containers
 * go through both the in-memory and the file-to-file decryption, which must agree, and
 * TempFolder's entry count shows whether the latter left extra files.
 */
#include "platform/core/PasswordCryptor.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"

#include "TempSandbox.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A fresh, empty folder for one test's files.
class TempFolder {
public:
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    std::size_t entries() const {
        return std::size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

private:
    TempSandbox sandbox_;
    // Must stay declared after sandbox_, since members are initialised in declaration order and
    // this one reads the sandbox's path.
    std::string folder_ = sandbox_.path() + "/tmp";
};

const std::string kPassword = "Vorlent8";

Data fixture(const std::string& name) {
    auto bytes = FileSystem::readFile(std::string(TAVIK_FIXTURES_DIR) + "/crypto/" + name);
    // EXPECT rather than ASSERT, which needs a function returning void; a missing fixture fails
    // the test and comes back as empty data.
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or(Data{});
}

// Re-signs a container after its header or cipher text was changed, as a forger knowing the password could.
void resign(Data& container, const std::string& password) {
    std::span<const std::uint8_t> all(container);
    // The HMAC key comes from the second salt, bytes 10 to 17. Iterations and key length have to
    // match those decrypt uses, or the padding case would end as an HMAC mismatch.
    Data hmacKey = Crypto::pbkdf2HmacSha1(password, all.subspan(2 + 8, 8), 10000, 32);
    Data hmac = Crypto::hmacSha256(hmacKey, all.first(container.size() - 32));
    std::copy(hmac.begin(), hmac.end(), container.end() - 32);
}

} // namespace

TEST(PasswordCryptorTest, ReadsContainersBuiltByIndependentTools) {
    Data plain = fixture("plain.txt");
    ASSERT_FALSE(plain.empty());
    // Containers from elsewhere catch a mistake that encrypt and decrypt share, which a round trip
    // would hide.
    for (const auto& [file, password] :
         std::vector<std::pair<std::string, std::string>>{{"v3-known.bin", kPassword},
                                                          {"v2-known.bin", kPassword},
                                                          {"v3-utf8-password.bin", "pässwörd"}}) {
        std::string error;
        auto decrypted = PasswordCryptor::decrypt(fixture(file), password, &error);
        ASSERT_TRUE(decrypted) << file << ": " << error;
        EXPECT_EQ(*decrypted, plain) << file;
    }
}

TEST(PasswordCryptorTest, WritesVersion3WithFreshSaltsAndReadsItBack) {
    // Padding is added even to whole blocks: 0 and 15 bytes give one cipher block, 16 give two, so
    // with 34 header bytes the totals are 82, 82 and 98.
    for (std::size_t size : {0, 15, 16, 4096}) {
        Data plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = std::uint8_t(i * 31 + 5);
        Data first = PasswordCryptor::encrypt(plain, kPassword);
        Data second = PasswordCryptor::encrypt(plain, kPassword);
        ASSERT_EQ(first.size(), PasswordCryptor::kHeaderSize + (size / 16 + 1) * 16 + 32) << size;
        EXPECT_EQ(first[0], 3);
        EXPECT_EQ(first[1], 1);
        // Salts and IV are random for every encryption.
        EXPECT_NE(Data(first.begin() + 2, first.begin() + 34), Data(second.begin() + 2, second.begin() + 34));
        EXPECT_EQ(PasswordCryptor::decrypt(first, kPassword), plain) << size;
    }
}

TEST(PasswordCryptorTest, DamagedOrForeignContainersFailWithAReasonThatHidesThePassword) {
    Data good = fixture("v3-known.bin");
    // 34 header bytes, 80 of cipher text and 32 of HMAC; offsets 3, 20 and 60 below thus fall in
    // the first salt, the IV and the cipher text.
    ASSERT_EQ(good.size(), 146u);

    auto flipped = [&](std::size_t at) {
        Data d = good;
        d[at] ^= 0x40;
        return d;
    };
    Data version4 = good;
    version4[0] = 4;
    Data badOptions = good;
    badOptions[1] = 0;
    Data badPadding = good;
    badPadding[good.size() - 33] ^= 0x5a; // last cipher byte; then re-signed so only the padding is wrong
    resign(badPadding, kPassword);

    struct Case {
        std::string name;
        Data container;
        std::string password;
        std::string reason;
    };
    // The cuts differ in what notices them: 66 bytes leave no cipher block, 145 leave 79 cipher
    // bytes, which is no multiple of 16, and 130 leave 64, a valid length, so only the HMAC can
    // tell.
    std::vector<Case> cases = {
        {"wrong password", good, "Vorlent9", "HMAC mismatch"},
        {"empty password", good, "", "HMAC mismatch"},
        {"flipped salt", flipped(3), kPassword, "HMAC mismatch"},
        {"flipped iv", flipped(20), kPassword, "HMAC mismatch"},
        {"flipped cipher text", flipped(60), kPassword, "HMAC mismatch"},
        {"flipped hmac", flipped(good.size() - 1), kPassword, "HMAC mismatch"},
        {"version 4", version4, kPassword, "unknown header"},
        {"options 0", badOptions, kPassword, "unknown header"},
        {"ten bytes", Data(good.begin(), good.begin() + 10), kPassword, "too short"},
        {"empty", Data{}, kPassword, "too short"},
        {"header and hmac only", Data(good.begin(), good.begin() + 34 + 32), kPassword, "too short"},
        {"cut by one byte", Data(good.begin(), good.end() - 1), kPassword, "whole number of blocks"},
        {"cut by one block", Data(good.begin(), good.end() - 16), kPassword, "HMAC mismatch"},
        {"bad padding", badPadding, kPassword, "bad padding"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PasswordCryptor::decrypt(c.container, c.password, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // An empty string is found at position 0 of any text, so this check would fail for the
        // empty password.
        if (!c.password.empty()) {
            EXPECT_EQ(error.find(c.password), std::string::npos) << c.name;
        }
        // Streamed from a file: the same verdict, and nothing left behind.
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder.file("in"), c.container));
        error.clear();
        EXPECT_FALSE(PasswordCryptor::decryptFile(folder.file("in"), folder.file("out"), c.password, &error))
            << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Only "in" may remain: neither an output file nor a temporary one.
        EXPECT_EQ(folder.entries(), 1u) << c.name;
    }
}

TEST(PasswordCryptorTest, RefusesOversizedContainersBeforeAnyWork) {
    Data huge(PasswordCryptor::kMaximumSize + 1);
    huge[0] = 3;
    huge[1] = 1;
    std::string error;
    EXPECT_FALSE(PasswordCryptor::decrypt(huge, kPassword, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// Streamed decryption gives what the whole-container one gives, across the pieces it reads in.
TEST(PasswordCryptorTest, DecryptsFilesInPiecesToTheSameBytes) {
    TempFolder folder;
    constexpr std::size_t kPiece = 256 * 1024;
    // Sizes on both sides of a piece's end: kPiece - 16 and kPiece - 1 both pad to exactly kPiece
    // cipher bytes, while kPiece itself spills one block into the next piece.
    for (std::size_t size : {std::size_t(0), std::size_t(15), std::size_t(16), kPiece - 16, kPiece - 1,
                             kPiece, 3 * kPiece + 17}) {
        SCOPED_TRACE(size);
        Data plain(size);
        // Takes bits 24 to 31 of the product. A pattern repeating every 256 bytes would look alike
        // in each piece and hide a swapped or repeated one.
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = std::uint8_t(i * 2654435761u >> 24);
        ASSERT_TRUE(
            FileSystem::writeFileAtomically(folder.file("in"), PasswordCryptor::encrypt(plain, kPassword)));
        // Makes decryptFile replace an existing file, not just create one.
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder.file("out"), std::string("old")));
        std::string error;
        ASSERT_TRUE(PasswordCryptor::decryptFile(folder.file("in"), folder.file("out"), kPassword, &error))
            << error;
        EXPECT_EQ(FileSystem::readFile(folder.file("out")), plain);
        EXPECT_EQ(folder.entries(), 2u);
    }
    // Independent tools' containers, version 2 among them.
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder.file("in"), fixture("v2-known.bin")));
    ASSERT_TRUE(PasswordCryptor::decryptFile(folder.file("in"), folder.file("out"), kPassword));
    EXPECT_EQ(FileSystem::readFile(folder.file("out")), fixture("plain.txt"));

    std::string error;
    EXPECT_FALSE(PasswordCryptor::decryptFile(folder.file("missing"), folder.file("out"), kPassword, &error));
    EXPECT_FALSE(error.empty());
}
