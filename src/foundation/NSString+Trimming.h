#pragma once
// Trimming characters from one end of a string. Strings are UTF-8; membership is judged per UTF-16 code
// unit, as the platform's character sets do.

#include <functional>
#include <string>

namespace NSStringTrimming {

using CharacterSet = std::function<bool(char16_t)>;

// The characters of the (UTF-8) string.
CharacterSet characterSetWithCharactersInString(const std::string& characters);
// Space, tab and the other Unicode space separators; no line ends.
CharacterSet whitespaceCharacterSet();
// The white-space set plus line feed, vertical tab, form feed, carriage return, U+0085, U+2028, U+2029.
CharacterSet whitespaceAndNewlineCharacterSet();

std::string stringByTrimmingLeadingCharactersInSet(const std::string& string, const CharacterSet& set);
std::string stringByTrimmingTrailingCharactersInSet(const std::string& string, const CharacterSet& set);
std::string stringByTrimmingLeadingWhitespace(const std::string& string);
std::string stringByTrimmingTrailingWhitespace(const std::string& string);
std::string stringByTrimmingLeadingWhitespaceAndNewline(const std::string& string);
std::string stringByTrimmingTrailingWhitespaceAndNewline(const std::string& string);

} // namespace NSStringTrimming
