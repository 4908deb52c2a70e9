/*
 * Sets a request header, overwriting the first case-insensitive match under its stored spelling,
 * or else appending a new field.
 */
#include "platform/core/HTTPRequest.h"

#include <strings.h>

void HTTPRequest::setValue(const std::string& value, const std::string& headerField) {
    for (auto& header : headers) {
        if (::strcasecmp(header.first.c_str(), headerField.c_str()) == 0) {
            header.second = value;
            return;
        }
    }
    headers.emplace_back(headerField, value);
}
