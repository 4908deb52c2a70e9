#pragma once
// Streams an AES-256-CBC encrypted file (zero IV, PKCS#7, no authentication) from an "encrypted-file"
// URL to a client in 512-byte pieces, one piece per run-loop turn. Nothing registers it by default; a
// component that wants such URLs creates one per load.

#include "platform/core/Value.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Crypto.h"

class EncryptedFileURLProtocol;

class EncryptedFileURLProtocolClient {
public:
    virtual ~EncryptedFileURLProtocolClient() = default;
    virtual void didLoadData(EncryptedFileURLProtocol& protocol, const Data& data) = 0;
    virtual void didFailWithError(EncryptedFileURLProtocol& protocol, const std::string& domain, int code,
                                  const std::string& description) = 0;
    virtual void didFinishLoading(EncryptedFileURLProtocol& protocol) = 0;
};

class EncryptedFileURLProtocol : public std::enable_shared_from_this<EncryptedFileURLProtocol> {
public:
    static constexpr const char* kScheme = "encrypted-file";
    static constexpr const char* kErrorDomain = "EncryptedFileURLProtocol";
    static constexpr std::size_t kBufferSize = 512;

    static bool canInitWithRequest(const std::string& url);
    static std::string canonicalRequestForRequest(const std::string& url) { return url; }
    // 32 characters taken as ISO Latin-1 bytes; the bundle setting "EncryptedFileURLKey" unless replaced.
    static std::string key();
    static void setKey(const std::string& key);
    static void resetForTesting();

    static std::shared_ptr<EncryptedFileURLProtocol>
    create(const std::string& url, std::weak_ptr<EncryptedFileURLProtocolClient> client);

    const std::string& url() const { return url_; }
    // The URL's path with percent escapes undone.
    std::string path() const;

    void startLoading();
    void stopLoading();

    EncryptedFileURLProtocol(std::string url, std::weak_ptr<EncryptedFileURLProtocolClient> client);

private:
    void scheduleRead();
    void readAvailableBytes();
    void fail(const std::string& domain, int code, const std::string& description);
    void finish();

    std::string url_;
    std::weak_ptr<EncryptedFileURLProtocolClient> client_;
    std::unique_ptr<std::ifstream> inStream;
    std::unique_ptr<std::array<std::uint8_t, kBufferSize>> inBuffer;
    std::unique_ptr<Data> outBuffer;
    std::unique_ptr<Crypto::Aes256CbcStream> cryptoRef;
};
