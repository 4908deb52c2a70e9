/*
 * Stateless helpers that work on bytes and return a new string, for lowering ASCII letters,
 * trimming, and joining URL paths.
 */
#include "platform/core/TextUtil.h"

#include <algorithm>

namespace TextUtil {

std::string asciiLowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

std::string trimWhitespace(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string joinURLPath(std::string base, const std::string& path) {
    // An empty base, or one of slashes alone, ends up empty, so the result starts with the
    // separator: "" and "a" give "/a".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const auto start = path.find_first_not_of('/');
    return base + "/" + (start == std::string::npos ? std::string() : path.substr(start));
}

} // namespace TextUtil
