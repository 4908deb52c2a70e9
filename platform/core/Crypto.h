#pragma once
// Hashes, MACs, key derivation, AES-256-CBC and secure random bytes over OpenSSL. Failures give an empty
// result (or nullopt) with a logged error; nothing is thrown.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Crypto {
public:
    using Bytes = std::span<const std::uint8_t>;

    static constexpr std::size_t kAes256KeySize = 32;
    static constexpr std::size_t kAesBlockSize = 16;

    // Bytes from the operating system's secure generator; empty on failure.
    static Data randomBytes(std::size_t count);

    static Data md5(Bytes data);
    // MD5 of the text's bytes as 32 lower-case hex digits.
    static std::string md5Hex(std::string_view text);
    static Data sha256(Bytes data);
    static Data hmacSha256(Bytes key, Bytes data);
    static Data pbkdf2HmacSha1(std::string_view password, Bytes salt, int rounds, std::size_t keyLength);

    // PKCS#7 padding; nullopt for a bad key or IV size, or (decrypting) bad padding or length.
    static std::optional<Data> aes256CbcEncrypt(Bytes key, Bytes iv, Bytes plain);
    static std::optional<Data> aes256CbcDecrypt(Bytes key, Bytes iv, Bytes cipher);

    // Compares without an early exit, so the time taken does not tell where the first difference is.
    static bool constantTimeEqual(Bytes a, Bytes b);

    static std::string hexString(Bytes data);

    // An AES-256-CBC cipher fed in pieces (PKCS#7 padding), for streams too large to hold at once.
    class Aes256CbcStream {
    public:
        enum class Direction { Encrypt, Decrypt };
        // nullptr when the key or IV has the wrong size.
        static std::unique_ptr<Aes256CbcStream> create(Direction direction, Bytes key, Bytes iv);
        ~Aes256CbcStream();
        Aes256CbcStream(const Aes256CbcStream&) = delete;
        Aes256CbcStream& operator=(const Aes256CbcStream&) = delete;

        // Appends the bytes produced so far to `out`; false on failure (the stream is then spent).
        bool update(Bytes input, Data& out);
        // Appends the final block(s); false on bad padding or length.
        bool finish(Data& out);

    private:
        struct Impl;
        explicit Aes256CbcStream(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };

    // An HMAC-SHA256 fed in pieces: the same result as hmacSha256 over the pieces joined.
    class HmacSha256Stream {
    public:
        // nullptr (logged) when OpenSSL cannot set it up.
        static std::unique_ptr<HmacSha256Stream> create(Bytes key);
        ~HmacSha256Stream();
        HmacSha256Stream(const HmacSha256Stream&) = delete;
        HmacSha256Stream& operator=(const HmacSha256Stream&) = delete;

        // False on failure (the stream is then spent).
        bool update(Bytes input);
        // The MAC; empty on failure. The stream takes no more input.
        Data finish();

    private:
        struct Impl;
        explicit HmacSha256Stream(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };
};
