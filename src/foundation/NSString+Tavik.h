#pragma once
// String tests and edits: digits of a string, image suffix, emoji test, app-identifier test,
// trailing line break, case-insensitive replacement. Strings are UTF-8.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace NSStringTavik {

// The first run of decimal digits as an integer (no sign); 0 when there is none. Saturates on overflow.
long getIntegerValue(const std::string& string);
// The string itself when it ends with "jpg" or "png", else the string followed by ".png".
std::string stringByAppendingImageSuffix(const std::string& string);
bool containsEmoji(const std::string& string);
// Whether some user-perceived character of the string is an emoji, judged on its UTF-16 units.
bool stringContainsEmoji(const std::string& string);
// -1, 0 or 1: digit runs compare by their value, everything else byte by byte ("1.10" after "1.9").
int numericCompare(const std::string& a, const std::string& b);
// Whether the string compares greater than "0" with numbers compared by value; logs when not.
bool validAppIDString(const std::string& string);
// The string without one trailing "\r\n" or "\n".
std::string deleteNewLine(const std::string& string);

// Removes every occurrence of the target, ignoring case; answers the edited string.
std::string& getRidOfString(std::string& string, const std::string& target);
// Replaces every occurrence of the target, ignoring (ASCII) case. An empty target changes nothing.
void replaceString(std::string& string, const std::string& target, const std::string& replacement);

// ---- The image-name grammar of layout records (NSString+Tavik+Grammar.cpp): a file name such as
// "btn-uni_0.1_0.8_0.3_0.1#0.2_0.8_0.2_0.08@2x.png" carries "_" x "_" y "_" w "_" h ["_" a0 "_" a1], with
// an optional "#" and a second size part for a pad.

// The size part of a file name: the text between the first "_" and the scale mark or extension, the pad's
// part after "#" on a pad. Nullopt (logged) for more than one "#".
std::optional<std::string> sizeString(const std::string& fileName);
// x, y, width and height of a size part, in single precision; the zero frame (logged) for fewer than four
// numbers or a y, width or height that is no number.
CGRect getRectFromString(const std::string& sizePart);
// Extra value a0 (index 0) or a1 (index 1) of a size part; 0 when missing, 0 (logged) when no number.
double getAdditionalInfoFromString(const std::string& sizePart, int index);
// Whether the string is exactly one integer / decimal number, white space around it allowed.
bool isPureInt(const std::string& string);
bool isPureFloat(const std::string& string);
bool isPureNumber(const std::string& string);
// The leading decimal number as the platform's floatValue reads it (white space skipped); 0 when none.
float floatValue(const std::string& string);

} // namespace NSStringTavik
