#pragma once
// Small text helpers the stand-ins share.

#include <string>

namespace TextUtil {

// ASCII letters lowered; other bytes (UTF-8 included) left as they are.
std::string asciiLowercase(std::string text);
// Without leading and trailing blanks, tabs and line breaks.
std::string trimWhitespace(const std::string& text);

} // namespace TextUtil
