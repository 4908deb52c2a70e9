/*
 * Trims one end of a UTF-8 string by splitting it into characters with byte ranges, finding the
 * first or last one outside the given set, and cutting at its boundary. Sets are predicates over
 * UTF-16 units, so each code point is converted before it is tested. The white-space variants pass
 * fixed predicates to the same two trimming functions.
 */
#include "foundation/NSString+Trimming.h"

#include "platform/core/UTF8.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One character of UTF-8 text: where it starts and ends, and its code point (U+FFFD for a malformed
// byte, which then stands alone).
struct Character {
    // Byte offsets into the source string, with end exclusive; the trimming functions cut at these
    // and so never split a character.
    std::size_t begin, end;
    char32_t codePoint;
};

std::vector<Character> characters(const std::string& s) {
    std::vector<Character> out;
    for (std::size_t i = 0; i < s.size();) {
        const UTF8::CodePoint next = UTF8::decode(s, i);
        out.push_back({i, i + next.length, next.value});
        i += next.length;
    }
    return out;
}

// A character is trimmed only when every one of its UTF-16 units is in the set; half a surrogate pair
// cannot be cut off a UTF-8 string.
bool inSet(char32_t cp, const NSStringTrimming::CharacterSet& set) {
    std::u16string units;
    UTF8::appendUTF16(units, cp);
    // With a set made from U+1F600 (D83D DE00), U+1F601 (D83D DE01) is kept: its first unit
    // matches but its second does not.
    for (const char16_t unit : units)
        if (!set(unit)) return false;
    return true;
}

bool isWhitespace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char16_t c) {
    return isWhitespace(c) || (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

} // namespace

namespace NSStringTrimming {

CharacterSet characterSetWithCharactersInString(const std::string& characters) {
    // The returned predicate owns the units, so it may outlive the argument, and its copies share
    // one string.
    auto units = std::make_shared<std::u16string>(UTF8::toUTF16(characters));
    return [units](char16_t c) { return units->find(c) != std::u16string::npos; };
}

CharacterSet whitespaceCharacterSet() {
    return isWhitespace;
}

CharacterSet whitespaceAndNewlineCharacterSet() {
    return isWhitespaceOrNewline;
}

std::string stringByTrimmingLeadingCharactersInSet(const std::string& string, const CharacterSet& set) {
    // Calling an empty std::function would throw, so an absent set trims nothing.
    if (!set) return string;
    for (const auto& ch : characters(string))
        if (!inSet(ch.codePoint, set)) return string.substr(ch.begin);
    return {};
}

std::string stringByTrimmingTrailingCharactersInSet(const std::string& string, const CharacterSet& set) {
    if (!set) return string;
    const auto all = characters(string);
    // Decoding runs forward and only the search runs backward. For "é  " the last kept character
    // ends at byte 2, so two bytes remain; if everything is in the set, the result is empty.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!inSet(it->codePoint, set)) return string.substr(0, it->end);
    return {};
}

std::string stringByTrimmingLeadingWhitespace(const std::string& string) {
    return stringByTrimmingLeadingCharactersInSet(string, isWhitespace);
}

std::string stringByTrimmingTrailingWhitespace(const std::string& string) {
    return stringByTrimmingTrailingCharactersInSet(string, isWhitespace);
}

std::string stringByTrimmingLeadingWhitespaceAndNewline(const std::string& string) {
    return stringByTrimmingLeadingCharactersInSet(string, isWhitespaceOrNewline);
}

std::string stringByTrimmingTrailingWhitespaceAndNewline(const std::string& string) {
    return stringByTrimmingTrailingCharactersInSet(string, isWhitespaceOrNewline);
}

} // namespace NSStringTrimming
