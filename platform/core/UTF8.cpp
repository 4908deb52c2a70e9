/*
 * Converts between UTF-8, code points and UTF-16. Validation and conversion step through the bytes
 * with decode, which reports how far to move on, while the two offset functions count lead bytes
 * without decoding, so they expect well-formed text.
 */
#include "platform/core/UTF8.h"

namespace UTF8 {

// `at` must lie inside the text. Malformed input yields U+FFFD with length 1, so a caller's loop
// still advances and tries again at the next byte.
CodePoint decode(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return {c, 1, true};
    constexpr CodePoint kMalformed{0xFFFD, 1, false};
    std::size_t length;
    char32_t code;
    if ((c & 0xE0) == 0xC0) {
        length = 2, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, code = c & 0x07;
    } else {
        return kMalformed;
    }
    if (at + length > text.size()) return kMalformed;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return kMalformed;
        code = (code << 6) | (next & 0x3F);
    }
    // The shortest form only, no surrogates, nothing past U+10FFFF.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 AF decode to 0x2F, below the 0x80 that two bytes must reach, so they are
    // refused.
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kMalformed;
    return {code, length, true};
}

void append(std::string& out, char32_t codePoint) {
    const auto cp = std::uint32_t(codePoint);
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void appendUTF16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += char16_t(codePoint);
        return;
    }
    // U+1F600 leaves the offset 0xF600; its upper bits 0x3D and lower ten bits 0x200 give the pair
    // D83D DE00.
    const char32_t offset = codePoint - 0x10000;
    out += char16_t(0xD800 + (offset >> 10));
    out += char16_t(0xDC00 + (offset & 0x3FF));
}

std::u16string toUTF16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint next = decode(text, i);
        appendUTF16(out, next.value);
        i += next.length;
    }
    return out;
}

bool isValid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const CodePoint next = decode(bytes, i);
        if (!next.valid) return false;
        i += next.length;
    }
    return true;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        // Continuation bytes add nothing. A lead byte from 0xF0 up starts a four-byte character,
        // which takes a surrogate pair in UTF-16.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::size_t byteOffsetOfUTF16Offset(std::string_view text, std::size_t units) {
    std::size_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;
        // Tested only at the start of a character, so an offset inside a surrogate pair moves past
        // it: for a four-byte character followed by "a", 1 and 2 both give byte 4.
        if (counted >= units) return i;
        counted += c >= 0xF0 ? 2 : 1;
    }
    return text.size();
}

} // namespace UTF8
