#include "platform/core/PasswordCryptor.h"

#include "platform/core/Crypto.h"
#include "platform/core/Log.h"

#include <filesystem>
#include <fstream>
#include <span>

namespace {

constexpr std::size_t kKeySize = 32;

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

} // namespace

Data PasswordCryptor::encrypt(const Data& plain, const std::string& password) {
    if (plain.size() > kMaximumSize - kMinimumSize) {
        TLOG_ERROR("[PasswordCryptor] Plain data too large: {} bytes", plain.size());
        return {};
    }
    Data encryptionSalt = Crypto::randomBytes(kSaltSize);
    Data hmacSalt = Crypto::randomBytes(kSaltSize);
    Data iv = Crypto::randomBytes(kIVSize);
    if (encryptionSalt.size() != kSaltSize || hmacSalt.size() != kSaltSize || iv.size() != kIVSize) return {};
    Data encryptionKey = Crypto::pbkdf2HmacSha1(password, encryptionSalt, kRounds, kKeySize);
    Data hmacKey = Crypto::pbkdf2HmacSha1(password, hmacSalt, kRounds, kKeySize);
    if (encryptionKey.size() != kKeySize || hmacKey.size() != kKeySize) return {};
    auto cipher = Crypto::aes256CbcEncrypt(encryptionKey, iv, plain);
    if (!cipher) {
        TLOG_ERROR("[PasswordCryptor] Encryption failed");
        return {};
    }

    Data out;
    out.reserve(kHeaderSize + cipher->size() + kHMACSize);
    out.push_back(kVersion);
    out.push_back(kOptionPassword);
    out.insert(out.end(), encryptionSalt.begin(), encryptionSalt.end());
    out.insert(out.end(), hmacSalt.begin(), hmacSalt.end());
    out.insert(out.end(), iv.begin(), iv.end());
    out.insert(out.end(), cipher->begin(), cipher->end());
    Data hmac = Crypto::hmacSha256(hmacKey, out);
    if (hmac.size() != kHMACSize) return {};
    out.insert(out.end(), hmac.begin(), hmac.end());
    return out;
}

std::optional<Data> PasswordCryptor::decrypt(const Data& container, const std::string& password,
                                             std::string* error) {
    if (container.size() > kMaximumSize) {
        fail(error, "container too large (" + std::to_string(container.size()) + " bytes, at most " +
                        std::to_string(kMaximumSize) + ")");
        return std::nullopt;
    }
    if (container.empty()) {
        fail(error, "container too short (0 bytes)");
        return std::nullopt;
    }
    // Version 2 differs from 3 only in how some writers turned non-ASCII passwords into bytes.
    if (container[0] != kVersion && container[0] != 2) {
        fail(error, "unknown header (version " + std::to_string(container[0]) + ")");
        return std::nullopt;
    }
    if (container.size() < kMinimumSize) {
        fail(error, "container too short (" + std::to_string(container.size()) + " bytes)");
        return std::nullopt;
    }
    if (container[1] != kOptionPassword) {
        fail(error, "unknown header (options " + std::to_string(container[1]) + ")");
        return std::nullopt;
    }
    std::size_t cipherSize = container.size() - kHeaderSize - kHMACSize;
    if (cipherSize % Crypto::kAesBlockSize != 0) {
        fail(error, "cipher text length " + std::to_string(cipherSize) + " is not a whole number of blocks");
        return std::nullopt;
    }

    std::span<const std::uint8_t> all(container);
    auto encryptionSalt = all.subspan(2, kSaltSize);
    auto hmacSalt = all.subspan(2 + kSaltSize, kSaltSize);
    auto iv = all.subspan(2 + 2 * kSaltSize, kIVSize);
    auto cipher = all.subspan(kHeaderSize, cipherSize);
    auto signedPart = all.first(kHeaderSize + cipherSize);
    auto storedHMAC = all.last(kHMACSize);

    Data hmacKey = Crypto::pbkdf2HmacSha1(password, hmacSalt, kRounds, kKeySize);
    Data hmac = Crypto::hmacSha256(hmacKey, signedPart);
    if (hmacKey.size() != kKeySize || !Crypto::constantTimeEqual(hmac, storedHMAC)) {
        fail(error, "HMAC mismatch (wrong password or damaged data)");
        return std::nullopt;
    }
    Data encryptionKey = Crypto::pbkdf2HmacSha1(password, encryptionSalt, kRounds, kKeySize);
    auto plain = Crypto::aes256CbcDecrypt(encryptionKey, iv, cipher);
    if (!plain) {
        fail(error, "bad padding");
        return std::nullopt;
    }
    return plain;
}

std::optional<Data> PasswordCryptor::readContainerFile(const std::string& path, std::string* error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        fail(error, ec.message());
        return std::nullopt;
    }
    if (size > kMaximumSize) {
        fail(error, "container too large (" + std::to_string(size) + " bytes, at most " +
                        std::to_string(kMaximumSize) + ")");
        return std::nullopt;
    }
    // One read of the known size: much faster than a character-wise copy for megabyte files.
    std::ifstream in(path, std::ios::binary);
    Data bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) ||
        in.peek() != std::char_traits<char>::eof()) {
        fail(error, "cannot read the file");
        return std::nullopt;
    }
    return bytes;
}
