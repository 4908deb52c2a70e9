#pragma once
// Small text helpers the stand-ins share.

#include <string>

namespace TextUtil {

// ASCII letters lowered; other bytes (UTF-8 included) left as they are.
std::string asciiLowercase(std::string text);
// Without leading and trailing blanks, tabs and line breaks.
std::string trimWhitespace(const std::string& text);
// `base` and `path` joined by exactly one "/", whatever slashes the base ends or the path starts with
// ("http://h/release/" + "/ad-config.txt" -> "http://h/release/ad-config.txt"). An empty path gives the base
// with one trailing "/".
std::string joinURLPath(std::string base, const std::string& path);

} // namespace TextUtil
