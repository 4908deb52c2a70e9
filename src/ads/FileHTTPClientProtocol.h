#pragma once
// What the file client tells its delegate about one download, on the main thread. Both optional.

#include "platform/core/HTTPError.h"

#include <string>

class FileHTTPClient;

class FileHTTPClientProtocol {
public:
    virtual ~FileHTTPClientProtocol() = default;
    // The file is complete at `filePath` (in the caches folder).
    virtual void fileHTTPClientDidGetFile(FileHTTPClient& client, const std::string& fileName,
                                          const std::string& filePath) {
        (void)client, (void)fileName, (void)filePath;
    }
    // The file could not be fetched or kept; an earlier copy at the destination is left as it was.
    virtual void fileHTTPClientDidFailWithError(FileHTTPClient& client, const std::string& fileName,
                                                const HTTPError& error) {
        (void)client, (void)fileName, (void)error;
    }
};
