#include "platform/core/HTTPResponse.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::string> HTTPResponse::header(const std::string& name) const {
    auto it = headers.find(lower(name));
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

void HTTPResponse::setContentType(const std::string& contentType) {
    mimeType.reset();
    textEncodingName.reset();
    auto semicolon = contentType.find(';');
    std::string type = lower(trim(contentType.substr(0, semicolon)));
    if (!type.empty()) mimeType = type;
    while (semicolon != std::string::npos) {
        auto next = contentType.find(';', semicolon + 1);
        std::string parameter =
            trim(contentType.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1));
        auto equals = parameter.find('=');
        if (equals != std::string::npos && lower(trim(parameter.substr(0, equals))) == "charset") {
            std::string charset = trim(parameter.substr(equals + 1));
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            if (!charset.empty()) textEncodingName = lower(charset);
        }
        semicolon = next;
    }
}
