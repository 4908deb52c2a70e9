/*
 * Wraps OpenSSL's digests, MACs, key derivation and AES-256-CBC so that results come back as byte
 * buffers cut to their true length. The one-shot AES calls and Aes256CbcStream share the same
 * helpers: makeCipher checks sizes and sets up a context, cipherUpdate feeds it, and cipherFinish
 * deals with the padding. A stream is created, updated any number of times and finished once; its
 * failed flag marks both an error and a normal end.
 */
#include "platform/core/Crypto.h"

#include "platform/core/Log.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// The buffer starts at the largest digest size OpenSSL has and is cut to the length reported: 16
// bytes for MD5, 32 for SHA-256.
Data digest(const EVP_MD* md, Crypto::Bytes data) {
    Data out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1) {
        TLOG_ERROR("[Crypto] Digest failed");
        return {};
    }
    out.resize(length);
    return out;
}

// The sizes are checked here because EVP takes the key and IV as bare pointers and would read 32
// and 16 bytes whatever the spans hold.
CipherContext makeCipher(bool encrypt, Crypto::Bytes key, Crypto::Bytes iv) {
    if (key.size() != Crypto::kAes256KeySize || iv.size() != Crypto::kAesBlockSize) return nullptr;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return nullptr;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1)
        return nullptr;
    return context;
}

// EVP takes int lengths; feed larger inputs in pieces.
bool cipherUpdate(EVP_CIPHER_CTX* context, Crypto::Bytes input, Data& out) {
    constexpr std::size_t kPiece = 1 << 30;
    while (!input.empty()) {
        std::size_t piece = std::min(input.size(), kPiece);
        // One update can write more than its piece, as bytes held back earlier may come out too,
        // hence the extra block of room. Encrypting 10 bytes and then 10 more writes 0, then 16,
        // and keeps 4 for later. The resize afterwards cuts out to what was written; on failure it
        // drops this piece's room.
        std::size_t start = out.size();
        out.resize(start + piece + Crypto::kAesBlockSize);
        int written = 0;
        if (EVP_CipherUpdate(context, out.data() + start, &written, input.data(), int(piece)) != 1) {
            out.resize(start);
            return false;
        }
        out.resize(start + std::size_t(written));
        input = input.subspan(piece);
    }
    return true;
}

// Encrypting adds 1 to 16 bytes of padding, so 20 bytes end as 32 and 16 also end as 32.
// Decrypting, this is where bad padding is found.
bool cipherFinish(EVP_CIPHER_CTX* context, Data& out) {
    std::size_t start = out.size();
    out.resize(start + Crypto::kAesBlockSize);
    int written = 0;
    if (EVP_CipherFinal_ex(context, out.data() + start, &written) != 1) {
        out.resize(start);
        return false;
    }
    out.resize(start + std::size_t(written));
    return true;
}

// Output of a failed run is dropped whole, so callers do not see partly decrypted data.
std::optional<Data> cipherOnce(bool encrypt, Crypto::Bytes key, Crypto::Bytes iv, Crypto::Bytes input) {
    auto context = makeCipher(encrypt, key, iv);
    if (!context) return std::nullopt;
    Data out;
    out.reserve(input.size() + Crypto::kAesBlockSize);
    if (!cipherUpdate(context.get(), input, out) || !cipherFinish(context.get(), out)) return std::nullopt;
    return out;
}

} // namespace

Data Crypto::randomBytes(std::size_t count) {
    Data out(count);
    // RAND_bytes takes an int count, so larger requests are refused. A count of 0 gives an empty
    // result that is not a failure.
    if (count > std::size_t(INT_MAX) || (count > 0 && RAND_bytes(out.data(), int(count)) != 1)) {
        TLOG_ERROR("[Crypto] No secure random bytes available");
        return {};
    }
    return out;
}

Data Crypto::md5(Bytes data) {
    return digest(EVP_md5(), data);
}

std::string Crypto::md5Hex(std::string_view text) {
    return hexString(md5(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

Data Crypto::sha256(Bytes data) {
    return digest(EVP_sha256(), data);
}

Data Crypto::hmacSha256(Bytes key, Bytes data) {
    Data out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (key.size() > std::size_t(INT_MAX) ||
        !HMAC(EVP_sha256(), key.data(), int(key.size()), data.data(), data.size(), out.data(), &length)) {
        TLOG_ERROR("[Crypto] HMAC failed");
        return {};
    }
    out.resize(length);
    return out;
}

Data Crypto::pbkdf2HmacSha1(std::string_view password, Bytes salt, int rounds, std::size_t keyLength) {
    Data out(keyLength);
    // The lengths are checked before the casts to int, which could otherwise turn them negative or
    // too small.
    if (rounds < 1 || password.size() > std::size_t(INT_MAX) || salt.size() > std::size_t(INT_MAX) ||
        keyLength > std::size_t(INT_MAX) ||
        PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), rounds,
                          EVP_sha1(), int(keyLength), out.data()) != 1) {
        TLOG_ERROR("[Crypto] Key derivation failed");
        return {};
    }
    return out;
}

std::optional<Data> Crypto::aes256CbcEncrypt(Bytes key, Bytes iv, Bytes plain) {
    return cipherOnce(true, key, iv, plain);
}

std::optional<Data> Crypto::aes256CbcDecrypt(Bytes key, Bytes iv, Bytes cipher) {
    // Padded CBC output is whole blocks and at least one, since even an empty plain text encrypts
    // to 16 bytes.
    if (cipher.empty() || cipher.size() % kAesBlockSize != 0) return std::nullopt;
    return cipherOnce(false, key, iv, cipher);
}

// Only contents are compared in constant time; a length mismatch returns at once. Two empty spans
// are equal without their pointers, which may be null, being used.
bool Crypto::constantTimeEqual(Bytes a, Bytes b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Crypto::hexString(Bytes data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    // High half first: 0xaf gives index 10, "a", then index 15, "f".
    for (std::uint8_t byte : data) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0f]);
    }
    return out;
}

struct Crypto::Aes256CbcStream::Impl {
    CipherContext context;
    bool failed = false;
};

std::unique_ptr<Crypto::Aes256CbcStream> Crypto::Aes256CbcStream::create(Direction direction, Bytes key,
                                                                         Bytes iv) {
    auto context = makeCipher(direction == Direction::Encrypt, key, iv);
    if (!context) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    return std::unique_ptr<Aes256CbcStream>(new Aes256CbcStream(std::move(impl)));
}

Crypto::Aes256CbcStream::Aes256CbcStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Crypto::Aes256CbcStream::~Aes256CbcStream() = default;

// When decrypting, the last full block is held back until finish(), which must check its padding:
// 32 bytes fed in give 16 here.
bool Crypto::Aes256CbcStream::update(Bytes input, Data& out) {
    if (impl_->failed) return false;
    if (!cipherUpdate(impl_->context.get(), input, out)) impl_->failed = true;
    return !impl_->failed;
}

bool Crypto::Aes256CbcStream::finish(Data& out) {
    if (impl_->failed) return false;
    impl_->failed = true; // a finished stream takes no more input
    return cipherFinish(impl_->context.get(), out);
}

struct Crypto::HmacSha256Stream::Impl {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;
    bool failed = false;
    // Both free calls accept null, so an Impl that create() abandons halfway is released too.
    ~Impl() {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }
};

std::unique_ptr<Crypto::HmacSha256Stream> Crypto::HmacSha256Stream::create(Bytes key) {
    auto impl = std::make_unique<Impl>();
    char digestName[] = "SHA256";
    // The digest is named through a parameter list closed by the end entry. A length of 0 makes
    // OpenSSL measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                           OSSL_PARAM_construct_end()};
    impl->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    impl->context = impl->mac ? EVP_MAC_CTX_new(impl->mac) : nullptr;
    if (!impl->context || EVP_MAC_init(impl->context, key.data(), key.size(), params) != 1) {
        TLOG_ERROR("[Crypto] HMAC failed");
        return nullptr;
    }
    return std::unique_ptr<HmacSha256Stream>(new HmacSha256Stream(std::move(impl)));
}

Crypto::HmacSha256Stream::HmacSha256Stream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Crypto::HmacSha256Stream::~HmacSha256Stream() = default;

bool Crypto::HmacSha256Stream::update(Bytes input) {
    if (impl_->failed) return false;
    if (EVP_MAC_update(impl_->context, input.data(), input.size()) != 1) impl_->failed = true;
    return !impl_->failed;
}

Data Crypto::HmacSha256Stream::finish() {
    if (impl_->failed) return {};
    impl_->failed = true; // a finished stream takes no more input
    Data out(EVP_MAX_MD_SIZE);
    std::size_t length = 0;
    if (EVP_MAC_final(impl_->context, out.data(), &length, out.size()) != 1) {
        TLOG_ERROR("[Crypto] HMAC failed");
        return {};
    }
    out.resize(length);
    return out;
}
