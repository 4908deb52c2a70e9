#pragma once
// The head of an HTTP answer: status, header fields and the MIME type taken from Content-Type.

#include <map>
#include <optional>
#include <string>

struct HTTPResponse {
    int statusCode = 0;
    // The URL that answered, after redirects.
    std::string url;
    // Header fields by lower-case name; a repeated field keeps its last value.
    std::map<std::string, std::string> headers;
    // Content-Type without parameters, lower case; empty optional when the answer has none.
    std::optional<std::string> mimeType;
    // The charset parameter of Content-Type, lower case, when given.
    std::optional<std::string> textEncodingName;

    // The value of a header field (any case), empty optional when absent.
    std::optional<std::string> header(const std::string& name) const;
    // Fills mimeType and textEncodingName from a Content-Type value.
    void setContentType(const std::string& contentType);
};
