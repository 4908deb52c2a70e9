/*
 * Seals bytes under a password and opens them again, either wholly in memory or streamed from file
 * to file. Both ways of opening pass the same header checks first, then derive keys from the two
 * salts in the header and accept the result only if the recomputed HMAC equals the stored one. The
 * in-memory path checks the HMAC before it decrypts anything; the streaming path does both in one
 * pass and holds its output back until the check is done. No state is kept between calls.
 */
#include "platform/core/PasswordCryptor.h"

#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeySize = 32;

// Large enough that the per-call costs vanish, small enough to stay in the processor's caches.
constexpr std::size_t kStreamChunk = 256 * 1024;

// Returns false so that a bool function can record the reason and leave in one statement;
// functions that return an optional call it and then return nullopt themselves. A null `error`
// drops the text.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The header checks both decryptions share: `start` holds the container's first bytes (its header, or all
// of it when shorter), `size` is the whole container's.
bool checkContainer(std::span<const std::uint8_t> start, std::size_t size, std::string* error) {
    // Must come first: the version check reads start[0], which an empty container does not have.
    if (size == 0) return fail(error, "container too short (0 bytes)");
    // Version 2 differs from 3 only in how some writers turned non-ASCII passwords into bytes.
    if (start[0] != PasswordCryptor::kVersion && start[0] != 2)
        return fail(error, "unknown header (version " + std::to_string(start[0]) + ")");
    // Passing this makes start[1] readable and keeps the subtraction below from wrapping round:
    // the smallest container, 82 bytes, leaves 82 - 34 - 32 = 16 bytes of cipher text, while 83
    // would leave 17 and be refused.
    if (size < PasswordCryptor::kMinimumSize)
        return fail(error, "container too short (" + std::to_string(size) + " bytes)");
    if (start[1] != PasswordCryptor::kOptionPassword)
        return fail(error, "unknown header (options " + std::to_string(start[1]) + ")");
    std::size_t cipherSize = size - PasswordCryptor::kHeaderSize - PasswordCryptor::kHMACSize;
    if (cipherSize % Crypto::kAesBlockSize != 0)
        return fail(error,
                    "cipher text length " + std::to_string(cipherSize) + " is not a whole number of blocks");
    return true;
}

// Reads exactly `size` bytes, or fails.
bool readExactly(int fd, std::uint8_t* bytes, std::size_t size) {
    // One read may return fewer bytes than asked for, so it goes on until all have come. An
    // interrupted call is repeated; end of file before the last byte is a failure.
    while (size > 0) {
        ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

Data PasswordCryptor::encrypt(const Data& plain, const std::string& password) {
    // Padding adds 1 to 16 bytes, so a plain text of n bytes makes a container of at most n + 82,
    // which this keeps within what decrypt accepts.
    if (plain.size() > kMaximumSize - kMinimumSize) {
        TLOG_ERROR("[PasswordCryptor] Plain data too large: {} bytes", plain.size());
        return {};
    }
    Data encryptionSalt = Crypto::randomBytes(kSaltSize);
    Data hmacSalt = Crypto::randomBytes(kSaltSize);
    Data iv = Crypto::randomBytes(kIVSize);
    // Readers find the fields by fixed offsets, so a salt or IV of another length would shift
    // everything after it.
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
    // Has to run exactly here: `out` now holds header and cipher text, which the HMAC covers, but
    // not yet the HMAC itself.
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
    if (!checkContainer(container, container.size(), error)) return std::nullopt;
    std::size_t cipherSize = container.size() - kHeaderSize - kHMACSize;

    // Views into `container`, nothing is copied. The salts start at 2 and 10, the IV at 18 and the
    // cipher text at 34; the checks above guarantee that each range exists.
    std::span<const std::uint8_t> all(container);
    auto encryptionSalt = all.subspan(2, kSaltSize);
    auto hmacSalt = all.subspan(2 + kSaltSize, kSaltSize);
    auto iv = all.subspan(2 + 2 * kSaltSize, kIVSize);
    auto cipher = all.subspan(kHeaderSize, cipherSize);
    auto signedPart = all.first(kHeaderSize + cipherSize);
    auto storedHMAC = all.last(kHMACSize);

    // Only the HMAC key is derived before the comparison, so a wrong password costs one derivation
    // and no decryption.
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

bool PasswordCryptor::decryptFile(const std::string& in, const std::string& out, const std::string& password,
                                  std::string* error) {
    std::string reason;
    int fd = FileSystem::openRegularFile(in, &reason);
    if (fd < 0) return fail(error, reason);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(error, "cannot read the file");
    // The size is taken once and governs all later reads: a file that shrinks meanwhile fails in
    // readExactly.
    const auto size = std::size_t(info.st_size);
    Data header(std::min(size, kHeaderSize));
    if (!readExactly(fd, header.data(), header.size())) return fail(error, "cannot read the file");
    if (!checkContainer(header, size, error)) return false;

    std::span<const std::uint8_t> fields(header);
    Data hmacKey =
        Crypto::pbkdf2HmacSha1(password, fields.subspan(2 + kSaltSize, kSaltSize), kRounds, kKeySize);
    Data encryptionKey = Crypto::pbkdf2HmacSha1(password, fields.subspan(2, kSaltSize), kRounds, kKeySize);
    auto mac = hmacKey.size() == kKeySize ? Crypto::HmacSha256Stream::create(hmacKey) : nullptr;
    auto cipher = Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Decrypt, encryptionKey,
                                                  fields.subspan(2 + 2 * kSaltSize, kIVSize));
    // The header goes into the HMAC before any cipher text, in the order encrypt signed them.
    if (!mac || !cipher || !mac->update(header)) return fail(error, "cannot set up the decryption");

    FileSystem::AtomicFile target; // removed unless committed
    if (!target.open(out, &reason)) return fail(error, "cannot write " + out + ": " + reason);
    // The HMAC and the decryption run over each piece in turn while it is in the cache; the plain bytes
    // stay in the temporary until the HMAC has matched.
    Data piece(kStreamChunk);
    Data plain;
    plain.reserve(kStreamChunk + Crypto::kAesBlockSize);
    // `left` counts cipher text alone, so the loop stops right before the stored HMAC. A file of
    // 300,082 bytes has 300,016 of them, read as 262,144 and then 37,872.
    for (std::size_t left = size - kHeaderSize - kHMACSize; left > 0;) {
        std::span<const std::uint8_t> chunk(piece.data(), std::min(left, kStreamChunk));
        if (!readExactly(fd, piece.data(), chunk.size())) return fail(error, "cannot read the file");
        plain.clear();
        if (!mac->update(chunk) || !cipher->update(chunk, plain)) return fail(error, "decryption failed");
        if (!target.write(plain.data(), plain.size())) return fail(error, "cannot write " + out);
        left -= chunk.size();
    }
    Data storedHMAC(kHMACSize);
    if (!readExactly(fd, storedHMAC.data(), storedHMAC.size())) return fail(error, "cannot read the file");
    // Compared before the padding is looked at, so a wrong password is reported as such and not as
    // bad padding.
    if (!Crypto::constantTimeEqual(mac->finish(), storedHMAC))
        return fail(error, "HMAC mismatch (wrong password or damaged data)");
    plain.clear();
    if (!cipher->finish(plain)) return fail(error, "bad padding");
    // Finishing the cipher can still yield the last plain bytes, so they are written before the
    // commit puts the file in place.
    if (!target.write(plain.data(), plain.size()) || !target.commit(false))
        return fail(error, "cannot write " + out);
    return true;
}

std::optional<Data> PasswordCryptor::readContainerFile(const std::string& path, std::string* error,
                                                       std::size_t maxBytes) {
    std::string reason;
    // A caller can lower the limit but not raise it above the one decrypt applies. The bytes are
    // returned unchecked; decrypt judges their format.
    auto bytes = FileSystem::readFile(path, std::min(maxBytes, kMaximumSize), &reason);
    if (!bytes) fail(error, "container " + reason);
    return bytes;
}
