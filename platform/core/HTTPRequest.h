#pragma once
// One HTTP request as the client sends it. The time-out is an idle limit, as the platform's: the transfer
// fails when nothing moves for that long (connecting and waiting for the first byte included). A caller
// that must go on within a stated time also gives a deadline, which counts from the start whatever the
// server does. The body is bounded while it arrives: past `maxBodyBytes` the transfer stops.

#include "platform/core/Value.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct HTTPRequest {
    std::string method = "GET";
    std::string url; // absolute
    std::vector<std::pair<std::string, std::string>> headers;
    Data body;
    double timeoutSeconds = 60;
    // The longest the whole transfer may take, in seconds; 0 for none.
    double deadlineSeconds = 0;
    // The most body bytes kept or written (after content decoding); 0 for no limit.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;

    // What any answer may hold unless the caller says otherwise: far above every answer the clients expect,
    // far below what would strain the process.
    static constexpr std::size_t kDefaultMaxBodyBytes = 32 * 1024 * 1024;

    HTTPRequest() = default;
    explicit HTTPRequest(std::string requestURL, double timeout = 60)
        : url(std::move(requestURL)), timeoutSeconds(timeout) {}

    // Replaces a header of the same name (names compare without case).
    void setValue(const std::string& value, const std::string& headerField);
};
