/*
 * Checks digests, HMAC, key derivation and AES-256-CBC against known answers, then the behaviour
 * that no vector covers: refused sizes, broken padding, streaming in pieces, comparison and random
 * bytes. Inputs are built from hex or text by two small helpers, and results are mostly compared
 * as lower-case hex strings. The AES tests share one key and one IV.
 */
#include "platform/core/Crypto.h"

#include <gtest/gtest.h>

namespace cryptotest {

namespace {

// Takes two digits per byte, so "0c60" gives 12 and 96. An odd last digit is ignored, and
// std::stoi throws when a pair does not start with a hex digit.
Data fromHex(const std::string& hex) {
    Data out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Data bytes(const std::string& text) {
    return Data(text.begin(), text.end());
}

// 64 hex digits make the 32 bytes that AES-256 needs; the IV below is one 16-byte block.
const Data kNistKey = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Data kNistIV = fromHex("000102030405060708090a0b0c0d0e0f");

} // namespace

TEST(CryptoTest, DigestsAndMacsMatchPublishedVectors) {
    EXPECT_EQ(Crypto::hexString(Crypto::md5(bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Crypto::hexString(Crypto::sha256(bytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231, test case 2.
    EXPECT_EQ(Crypto::hexString(Crypto::hmacSha256(bytes("Jefe"), bytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// The 20 bytes asked for are exactly one SHA-1 output, shown as 40 hex digits.
TEST(CryptoTest, Pbkdf2MatchesRfc6070) {
    struct Case {
        int rounds;
        const char* expected;
    };
    for (const Case& c : {Case{1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
                          Case{2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
                          Case{4096, "4b007901b765489abead49d926f721d065a429c1"}}) {
        EXPECT_EQ(Crypto::hexString(Crypto::pbkdf2HmacSha1("password", bytes("salt"), c.rounds, 20)),
                  c.expected)
            << c.rounds;
    }
    // Zero rounds yield an empty result instead of a weak or unfinished key.
    EXPECT_TRUE(Crypto::pbkdf2HmacSha1("password", bytes("salt"), 0, 20).empty());
}

TEST(CryptoTest, AesCbcMatchesNistVectorWithPkcs7Padding) {
    // The input fills one block exactly, and PKCS #7 always adds padding, so 16 bytes become 32.
    auto cipher = Crypto::aes256CbcEncrypt(kNistKey, kNistIV, fromHex("6bc1bee22e409f96e93d7e117393172a"));
    ASSERT_TRUE(cipher);
    // NIST SP 800-38A F.2.5 block, then the full padding block.
    EXPECT_EQ(Crypto::hexString(*cipher), "f58c4c04d6e5f1ba779eabfb5f7bfbd6485a5c81519cf378fa36d42b8547edc0");
    auto plain = Crypto::aes256CbcDecrypt(kNistKey, kNistIV, *cipher);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Crypto::hexString(*plain), "6bc1bee22e409f96e93d7e117393172a");

    auto empty = Crypto::aes256CbcEncrypt(kNistKey, kNistIV, Data{});
    ASSERT_TRUE(empty);
    EXPECT_EQ(Crypto::hexString(*empty), "7e9248e5d829ca7593f0c549db2f5b8c");
    // The result is present but holds no bytes, which differs from the empty optional that means
    // failure.
    EXPECT_EQ(Crypto::aes256CbcDecrypt(kNistKey, kNistIV, *empty), Data{});
}

TEST(CryptoTest, AesRefusesBadSizesAndBadPadding) {
    Data plain = bytes("some text");
    EXPECT_FALSE(Crypto::aes256CbcEncrypt(Data(31), kNistIV, plain));
    EXPECT_FALSE(Crypto::aes256CbcEncrypt(kNistKey, Data(15), plain));
    auto cipher = Crypto::aes256CbcEncrypt(kNistKey, kNistIV, plain);
    ASSERT_TRUE(cipher);
    // The 9 bytes of text are padded with 7 more to 16; dropping one leaves 15, which is no whole
    // block.
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(kNistKey, kNistIV, Data(cipher->begin(), cipher->end() - 1)));
    // Even an empty text encrypts to one padding block, so no ciphertext at all is an error.
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(kNistKey, kNistIV, Data{}));
    Data otherKey = kNistKey;
    otherKey[0] ^= 1;
    auto wrong = Crypto::aes256CbcDecrypt(otherKey, kNistIV, *cipher);
    // A wrong key decrypts to noise whose padding is almost never valid; never to the plain text.
    EXPECT_NE(wrong, std::optional<Data>(plain));
}

// 1000 bytes are 62 blocks and 8 bytes, so the ciphertext has 63 blocks, 1008 bytes. Pieces of 1
// never fill a block in one call, 16 fits exactly, 512 leaves a last piece of 488 that ends inside
// a block, and 5000 is cut to the whole input.
TEST(CryptoTest, StreamInPiecesMatchesOneShot) {
    Data plain(1000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = std::uint8_t(i * 7);
    auto cipher = Crypto::aes256CbcEncrypt(kNistKey, kNistIV, plain);
    ASSERT_TRUE(cipher);

    for (std::size_t piece : {std::size_t(1), std::size_t(16), std::size_t(512), std::size_t(5000)}) {
        auto encryptor =
            Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Encrypt, kNistKey, kNistIV);
        auto decryptor =
            Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Decrypt, kNistKey, kNistIV);
        ASSERT_TRUE(encryptor && decryptor);
        Data streamedCipher, streamedPlain;
        for (std::size_t at = 0; at < plain.size(); at += piece)
            ASSERT_TRUE(encryptor->update(std::span(plain).subspan(at, std::min(piece, plain.size() - at)),
                                          streamedCipher));
        ASSERT_TRUE(encryptor->finish(streamedCipher));
        EXPECT_EQ(streamedCipher, *cipher) << piece;
        for (std::size_t at = 0; at < cipher->size(); at += piece)
            ASSERT_TRUE(decryptor->update(
                std::span(*cipher).subspan(at, std::min(piece, cipher->size() - at)), streamedPlain));
        ASSERT_TRUE(decryptor->finish(streamedPlain));
        EXPECT_EQ(streamedPlain, plain) << piece;
    }

    auto truncated =
        Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Decrypt, kNistKey, kNistIV);
    Data out;
    // 1005 bytes end 13 bytes into a block. update() cannot know that more will not follow, so
    // only finish() fails, when out may already hold decrypted data; callers must not rely on it
    // before finish() succeeds.
    ASSERT_TRUE(truncated->update(std::span(*cipher).first(cipher->size() - 3), out));
    EXPECT_FALSE(truncated->finish(out));
    EXPECT_FALSE(
        Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Decrypt, Data(16), kNistIV));
}

TEST(CryptoTest, ConstantTimeEqualAndRandomBytes) {
    EXPECT_TRUE(Crypto::constantTimeEqual(bytes("abc"), bytes("abc")));
    EXPECT_TRUE(Crypto::constantTimeEqual(Data{}, Data{}));
    EXPECT_FALSE(Crypto::constantTimeEqual(bytes("abc"), bytes("abd")));
    // Different lengths compare as unequal, even where one is the start of the other.
    EXPECT_FALSE(Crypto::constantTimeEqual(bytes("abc"), bytes("ab")));
    EXPECT_FALSE(Crypto::constantTimeEqual(bytes("xbc"), bytes("abc")));

    Data a = Crypto::randomBytes(32), b = Crypto::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal draws of 256 random bits are too unlikely to make this test flaky.
    EXPECT_NE(a, b);
    EXPECT_TRUE(Crypto::randomBytes(0).empty());
}

} // namespace cryptotest
