/*
 * Downloads named files from one directory URL into the caches folder through a client held by the
 * class. A directory must be set before getFile is called. The name is checked first, then used in
 * two forms: escaped as the last part of the URL and unchanged as the local file name. The
 * completion handler turns the result into exactly one of the two delegate calls.
 */
#include "ads/FileHTTPClient.h"

#include "ads/JSONClientSetup.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Weakly.h"

#include <cstdio>

namespace {

std::shared_ptr<FileHTTPClient>& heldFileClient() {
    static std::shared_ptr<FileHTTPClient> client;
    return client;
}

// The name as one path segment of the URL.
std::string escapedSegment(const std::string& name) {
    std::string out;
    // Reading the bytes as unsigned keeps those above 127 from becoming negative, which would
    // print as more than two hex digits.
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator. A space becomes %20,
            // and a two-byte UTF-8 letter becomes two such groups.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

} // namespace

bool FileHTTPClient::initWithFileDir(const std::string& URLString) {
    auto client = std::make_shared<FileHTTPClient>();
    if (!client->initWithBaseURL(URLString)) {
        return false;
    }
    // Reached only with an accepted URL, so a failed call does not disturb a client set earlier.
    heldFileClient() = std::move(client);
    return true;
}

std::shared_ptr<FileHTTPClient> FileHTTPClient::sharedClient() {
    return heldFileClient();
}

bool FileHTTPClient::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) {
        return false;
    }
    JSONClientSetup::apply(*this, {"video/quicktime"});
    return true;
}

// The test for ".." looks anywhere in the name, so "a..b" is refused as well. A NUL is refused
// because C file functions would end the path there.
bool FileHTTPClient::isAcceptableFileName(const std::string& fileName) {
    return !fileName.empty() && fileName.find('/') == std::string::npos &&
           fileName.find('\\') == std::string::npos && fileName.find("..") == std::string::npos &&
           fileName.find('\0') == std::string::npos;
}

std::string FileHTTPClient::destinationPathForFile(const std::string& fileName) {
    if (!isAcceptableFileName(fileName)) {
        // The empty path is the refusal signal that getFile tests for.
        return {};
    }
    return Sandbox::cachesDirectory() + "/" + fileName;
}

bool FileHTTPClient::getFile(const std::string& fileName, std::shared_ptr<FileHTTPClientProtocol> delegate) {
    TLOG_INFO("Try to get file {}", fileName);
    auto client = heldFileClient();
    if (!client) {
        TLOG_ERROR("[FileHTTPClient] No client: call initWithFileDir first");
        return false;
    }
    const std::string destination = destinationPathForFile(fileName);
    if (destination.empty()) {
        TLOG_ERROR("[FileHTTPClient] Refused file name[{}]", fileName);
        return false;
    }
    // The handler owns the delegate and a copy of the name, so both outlive this call; the client
    // is held only weakly.
    auto task = client->downloadFile(
        escapedSegment(fileName), destination, kMaxFileBytes,
        weakly(client,
               [delegate, fileName](FileHTTPClient& self, const std::optional<HTTPResponse>&,
                                    const std::string& filePath, const std::optional<HTTPError>& error) {
                   // An empty path without an error also counts as a failure and is reported as
                   // CannotWriteToFile, so the delegate receives an error in either case.
                   if (error || filePath.empty()) {
                       const HTTPError reported =
                           error ? *error : HTTPError::urlError(URLErrorCode::CannotWriteToFile);
                       TLOG_ERROR("[FileHTTPClient] Get file[{}] failed: {}", fileName,
                                  reported.localizedDescription());
                       if (delegate) {
                           delegate->fileHTTPClientDidFailWithError(self, fileName, reported);
                       }
                       return;
                   }
                   TLOG_INFO("[FileHTTPClient] Got file[{}] at [{}]", fileName, filePath);
                   if (delegate) {
                       delegate->fileHTTPClientDidGetFile(self, fileName, filePath);
                   }
               }));
    (void)task;
    // True says only that the download was handed to the client; success or failure reaches the
    // delegate separately.
    return true;
}

void FileHTTPClient::resetForTesting() {
    heldFileClient().reset();
}
