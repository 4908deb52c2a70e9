#pragma once
// One HTTP request as the client sends it. The time-out is an idle limit, as the platform's: the transfer
// fails when nothing moves for that long (connecting and waiting for the first byte included).

#include "platform/core/Value.h"

#include <string>
#include <utility>
#include <vector>

struct HTTPRequest {
    std::string method = "GET";
    std::string url; // absolute
    std::vector<std::pair<std::string, std::string>> headers;
    Data body;
    double timeoutSeconds = 60;

    HTTPRequest() = default;
    explicit HTTPRequest(std::string requestURL, double timeout = 60)
        : url(std::move(requestURL)), timeoutSeconds(timeout) {}

    // Replaces a header of the same name (names compare without case).
    void setValue(const std::string& value, const std::string& headerField);
};
