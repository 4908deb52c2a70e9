#pragma once
// Walking UTF-8 text as the platform's strings see it: whether bytes are well-formed UTF-8, the code points
// they hold, and how many UTF-16 units a text takes (the unit of the platform's ranges and text limits).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace UTF8 {

// One code point read at byte `at` (inside the text) and the bytes it takes. A malformed sequence reads as
// U+FFFD one byte long and not valid, so a walk over any bytes moves on at the next byte.
struct CodePoint {
    char32_t value;
    std::size_t length;
    bool valid;
};
CodePoint decode(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void append(std::string& out, char32_t codePoint);
// Appends the UTF-16 form of a code point up to U+10FFFF: one unit below U+10000, else a surrogate pair.
void appendUTF16(std::u16string& out, char32_t codePoint);
// The UTF-16 units of the text, each code point read as decode reads it (a malformed byte as U+FFFD).
std::u16string toUTF16(std::string_view text);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValid(std::string_view bytes);
inline bool isValid(const std::vector<std::uint8_t>& bytes) {
    return isValid(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// UTF-16 units of the text: two for a code point past U+FFFF (a four-byte sequence), one for any other.
// Each lead byte counts, so malformed bytes count one unit each.
std::size_t utf16Length(std::string_view text);
// The byte offset at which the given number of UTF-16 units from the start ends, counted as utf16Length
// counts; the text's size when it holds fewer units. A count that ends inside a code point of two units
// takes the whole code point, so the offset never splits a sequence.
std::size_t byteOffsetOfUTF16Offset(std::string_view text, std::size_t units);

} // namespace UTF8
