#pragma once
// Fetches the material kit's files from one directory URL into the caches folder. The class holds one
// client; setting a new directory replaces it.

#include "ads/FileHTTPClientProtocol.h"
#include "platform/core/HTTPClient.h"

#include <cstddef>
#include <memory>
#include <string>

class FileHTTPClient : public HTTPClient {
public:
    // The largest file fetched: the kit's files are images and small archives, far below it.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

    // Makes the class-held client on the directory URL; false (and no client) when the URL is refused.
    static bool initWithFileDir(const std::string& URLString);
    static std::shared_ptr<FileHTTPClient> sharedClient();

    // Downloads the named file of the directory to cachesDirectory()/fileName and reports the outcome to
    // the delegate (held until then). A name that is empty or holds "/", "\" or ".." is refused: it would
    // leave the caches folder. False, with a logged error and no callback, when nothing was started.
    static bool getFile(const std::string& fileName, std::shared_ptr<FileHTTPClientProtocol> delegate);

    // Where getFile keeps a file; empty for a refused name.
    static std::string destinationPathForFile(const std::string& fileName);
    static bool isAcceptableFileName(const std::string& fileName);

    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    static void resetForTesting();
};
