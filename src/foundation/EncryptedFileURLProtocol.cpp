/*
 * Decrypts a file piece by piece on the main run loop and hands the plain bytes to a client that
 * it holds only weakly. startLoading prepares the cipher and the file, then each posted
 * readAvailableBytes handles one piece and posts the next, until the end of the file leads to
 * finish or an error leads to fail. The presence of inStream and cryptoRef is the load's state: a
 * read that finds either one gone does nothing. The key is shared by the whole process under a
 * mutex and is read once per load.
 */
#include "foundation/EncryptedFileURLProtocol.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UTF8.h"
#include "platform/core/Weakly.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

struct KeyState {
    std::mutex mutex;
    std::optional<std::string> key; // unset: the bundle setting
};

KeyState& keyState() {
    static KeyState shared;
    return shared;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The key's characters as ISO Latin-1 bytes, the first 32 of them, zero-filled when shorter.
std::optional<Data> latin1Key(const std::string& text) {
    // The index advances by the length of the decoded character, not by one: "é" takes two bytes
    // in the text but adds the single byte 0xE9.
    Data key;
    for (std::size_t i = 0; i < text.size() && key.size() < Crypto::kAes256KeySize;) {
        const UTF8::CodePoint next = UTF8::decode(text, i);
        if (!next.valid || next.value > 0xFF) return std::nullopt; // no Latin-1 character
        key.push_back(std::uint8_t(next.value));
        i += next.length;
    }
    key.resize(Crypto::kAes256KeySize, 0);
    return key;
}

} // namespace

bool EncryptedFileURLProtocol::canInitWithRequest(const std::string& url) {
    // The colon is part of the comparison, so a longer scheme that merely begins with the same
    // letters does not match. Only the URL's letters are lowered, so kScheme itself must be lower
    // case.
    std::string prefix = std::string(kScheme) + ":";
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a'); // schemes ignore case
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string EncryptedFileURLProtocol::key() {
    {
        // The inner scope releases the lock before the settings are asked. A key that was set wins
        // even when it is empty, because the optional is tested and not the text.
        auto& s = keyState();
        std::lock_guard lock(s.mutex);
        if (s.key) return *s.key;
    }
    return Settings::shared().string("EncryptedFileURLKey", "");
}

void EncryptedFileURLProtocol::setKey(const std::string& key) {
    auto& s = keyState();
    std::lock_guard lock(s.mutex);
    s.key = key;
}

void EncryptedFileURLProtocol::resetForTesting() {
    auto& s = keyState();
    std::lock_guard lock(s.mutex);
    s.key.reset();
}

// Loads must be owned by a shared_ptr, as made here, because startLoading and scheduleRead call
// shared_from_this.
std::shared_ptr<EncryptedFileURLProtocol>
EncryptedFileURLProtocol::create(const std::string& url,
                                 std::weak_ptr<EncryptedFileURLProtocolClient> client) {
    if (!canInitWithRequest(url)) return nullptr;
    return std::make_shared<EncryptedFileURLProtocol>(url, std::move(client));
}

EncryptedFileURLProtocol::EncryptedFileURLProtocol(std::string url,
                                                   std::weak_ptr<EncryptedFileURLProtocolClient> client)
    : url_(std::move(url)), client_(std::move(client)) {}

std::string EncryptedFileURLProtocol::path() const {
    std::string rest = url_.substr(std::min(url_.size(), std::strlen(kScheme) + 1));
    if (rest.starts_with("//")) {
        auto slash = rest.find('/', 2); // skip the (empty) host
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // The query and fragment are cut before decoding, so an escaped "%3F" stays in the path as a
    // question mark.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int high, low;
        // "a%20b" becomes "a b", while an incomplete or non-hexadecimal escape such as "%2" or
        // "%zz" is copied unchanged.
        if (rest[i] == '%' && i + 2 < rest.size() && (high = hexValue(rest[i + 1])) >= 0 &&
            (low = hexValue(rest[i + 2])) >= 0) {
            decoded.push_back(char(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(rest[i]);
        }
    }
    return decoded;
}

void EncryptedFileURLProtocol::startLoading() {
    inBuffer = std::make_unique<std::array<std::uint8_t, kBufferSize>>();
    outBuffer = std::make_unique<Data>();
    outBuffer->reserve(kBufferSize + Crypto::kAesBlockSize);
    auto keyBytes = latin1Key(key());
    if (keyBytes) {
        Data iv(Crypto::kAesBlockSize, 0);
        cryptoRef =
            Crypto::Aes256CbcStream::create(Crypto::Aes256CbcStream::Direction::Decrypt, *keyBytes, iv);
    }
    // Also reached when the key has a character outside Latin-1. Unlike the failure to open the
    // file, this one reaches the client before startLoading returns.
    if (!cryptoRef) {
        fail(kErrorDomain, 1, "cannot create the decryptor");
        return;
    }
    std::string filePath = path();
    // Regular files only: opening a named pipe would block the main thread until some writer came.
    std::error_code statError;
    const bool regular = std::filesystem::is_regular_file(filePath, statError);
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    if (regular) inStream = std::make_unique<std::ifstream>(filePath, std::ios::binary);
    if (!inStream || !*inStream) {
        // An item that exists but is not a regular file, such as a folder, gives EINVAL; otherwise
        // the system's error is used, or ENOENT when none was set.
        int code = !regular && std::filesystem::exists(filePath, statError) ? EINVAL : errno ? errno : ENOENT;
        inStream.reset();
        cryptoRef.reset();
        // Reported like a stream error event: on a later run-loop turn, not inside startLoading.
        RunLoop::main().post(weakly(shared_from_this(), [code](EncryptedFileURLProtocol& protocol) {
            protocol.fail("NSPOSIXErrorDomain", code, std::strerror(code));
        }));
        return;
    }
    scheduleRead();
}

void EncryptedFileURLProtocol::stopLoading() {
    if (inStream) inStream->close();
    inStream.reset();
    cryptoRef.reset();
    inBuffer.reset();
    outBuffer.reset();
}

void EncryptedFileURLProtocol::scheduleRead() {
    RunLoop::main().post(weakly(shared_from_this(), &EncryptedFileURLProtocol::readAvailableBytes));
}

void EncryptedFileURLProtocol::readAvailableBytes() {
    // A read posted before the load was stopped still runs, so this test has to come before the
    // buffers are touched.
    if (!inStream || !cryptoRef) return; // stopped, failed or finished
    inStream->read(reinterpret_cast<char*>(inBuffer->data()), std::streamsize(kBufferSize));
    std::streamsize count = inStream->gcount();
    if (inStream->bad()) {
        fail(kErrorDomain, 1, "read failed");
        return;
    }
    if (count > 0) {
        // The buffer is reused for each piece, so the client must copy what it wants to keep
        // beyond the call.
        outBuffer->clear();
        if (!cryptoRef->update(std::span<const std::uint8_t>(inBuffer->data(), std::size_t(count)),
                               *outBuffer)) {
            fail(kErrorDomain, 1, "decryption failed");
            return;
        }
        auto client = client_.lock();
        if (!client) return stopLoading();
        client->didLoadData(*this, *outBuffer);
        // stopLoading, called from inside didLoadData, has released the stream and the buffers.
        if (!inStream) return; // the client stopped the load
    }
    // End of file shows only when a read comes up short. A file of 1008 bytes ends with its second
    // read of 496, while one of 1024 needs a third, empty read.
    if (inStream->eof())
        finish();
    else
        scheduleRead();
}

void EncryptedFileURLProtocol::finish() {
    // The padding can be checked only once all input is in, so a failure may be reported after
    // earlier pieces were already delivered.
    outBuffer->clear();
    bool ok = cryptoRef->finish(*outBuffer);
    cryptoRef.reset(); // no further reads
    if (!ok) {
        fail(kErrorDomain, 1, "decryption failed");
        return;
    }
    auto client = client_.lock();
    if (!client) return stopLoading();
    if (!outBuffer->empty()) client->didLoadData(*this, *outBuffer);
    if (auto still = client_.lock()) still->didFinishLoading(*this);
}

void EncryptedFileURLProtocol::fail(const std::string& domain, int code, const std::string& description) {
    cryptoRef.reset(); // no further reads
    TLOG_ERROR("[EncryptedFileURLProtocol] Load of [{}] failed: {}", url_, description);
    if (auto client = client_.lock()) client->didFailWithError(*this, domain, code, description);
}
