#pragma once
// The password-based container every encrypted resource is kept in:
//   version (3; 2 is read too) | options (1) | 8-byte key salt | 8-byte HMAC salt | 16-byte IV |
//   AES-256-CBC cipher text (PKCS#7) | HMAC-SHA256 of all before it
// Both 32-byte keys come from PBKDF2-HMAC-SHA1 over the password's UTF-8 bytes, 10,000 rounds.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class PasswordCryptor {
public:
    static constexpr std::uint8_t kVersion = 3;
    static constexpr std::uint8_t kOptionPassword = 1;
    static constexpr int kRounds = 10000;
    static constexpr std::size_t kSaltSize = 8;
    static constexpr std::size_t kIVSize = 16;
    static constexpr std::size_t kHMACSize = 32;
    static constexpr std::size_t kHeaderSize = 2 + 2 * kSaltSize + kIVSize;
    // Header, one cipher block, HMAC.
    static constexpr std::size_t kMinimumSize = kHeaderSize + 16 + kHMACSize;
    // Resources are images and small texts; anything larger is refused before it is read or decrypted.
    static constexpr std::size_t kMaximumSize = std::size_t(256) << 20;

    // A version-3 container with fresh random salts and IV; empty on failure (logged).
    static Data encrypt(const Data& plain, const std::string& password);

    // The plain bytes, or nullopt with the reason in `error` (the password never appears in it).
    static std::optional<Data> decrypt(const Data& container, const std::string& password,
                                       std::string* error = nullptr);

    // Decrypts the container file `in` into the file `out` piece by piece, in memory independent of the
    // file's size. The plain bytes go to a temporary beside `out` that takes its place only once the HMAC
    // matched and the padding is sound; on failure nothing is left. False with the reason in `error`.
    // The rename is atomic but not waited on to reach the disk: this serves build steps, which make a lost
    // output again, and a flush would take longer than the decryption.
    static bool decryptFile(const std::string& in, const std::string& out, const std::string& password,
                            std::string* error = nullptr);

    // A container file's bytes; a file above `maxBytes` (the reader's own limit for what the container
    // holds, at most kMaximumSize) is refused without being read. nullopt (with the reason in `error`)
    // when missing, unreadable or too large.
    static std::optional<Data> readContainerFile(const std::string& path, std::string* error = nullptr,
                                                 std::size_t maxBytes = kMaximumSize);
};
