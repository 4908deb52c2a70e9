/*
 * Looks up header fields by name and splits a Content-Type value into a lower-case MIME type and
 * charset.
 */
#include "platform/core/HTTPResponse.h"
#include "platform/core/TextUtil.h"

#include <algorithm>
#include <cctype>

namespace {} // namespace

std::optional<std::string> HTTPResponse::header(const std::string& name) const {
    // Only the requested name is folded here, so the lookup relies on the map's keys being stored
    // in lower case.
    auto it = headers.find(TextUtil::asciiLowercase(name));
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

void HTTPResponse::setContentType(const std::string& contentType) {
    // Both are cleared first so that a reused object keeps nothing from an earlier value.
    mimeType.reset();
    textEncodingName.reset();
    auto semicolon = contentType.find(';');
    // Without a semicolon the count is npos, which takes the whole value.
    std::string type = TextUtil::asciiLowercase(TextUtil::trimWhitespace(contentType.substr(0, semicolon)));
    if (!type.empty()) mimeType = type;
    while (semicolon != std::string::npos) {
        auto next = contentType.find(';', semicolon + 1);
        std::string parameter = TextUtil::trimWhitespace(
            contentType.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1));
        auto equals = parameter.find('=');
        if (equals != std::string::npos &&
            TextUtil::asciiLowercase(TextUtil::trimWhitespace(parameter.substr(0, equals))) == "charset") {
            std::string charset = TextUtil::trimWhitespace(parameter.substr(equals + 1));
            // The size check keeps a lone quote from counting as both ends.
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            if (!charset.empty()) textEncodingName = TextUtil::asciiLowercase(charset);
        }
        semicolon = next;
    }
}
