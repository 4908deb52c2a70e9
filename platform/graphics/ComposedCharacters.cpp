/*
 * Finds where the last grapheme before a byte offset starts, by matching Pango's per-character
 * attributes with a backward walk over the UTF-8 bytes.
 */
#include "platform/graphics/ComposedCharacters.h"

#include "platform/core/UTF8.h"

#include <pango/pango.h>

#include <vector>

namespace ComposedCharacters {

namespace {

std::size_t previousCodePointStart(std::string_view text, std::size_t end) {
    std::size_t i = end;
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
    }
    return i;
}

} // namespace

std::size_t previousCharacterStart(std::string_view text, std::size_t end) {
    end = std::min(end, text.size());
    if (end == 0) return 0;
    const std::string_view head = text.substr(0, end);
    if (!UTF8::isValid(head)) return previousCodePointStart(text, end);
    const glong characters = g_utf8_strlen(head.data(), glong(head.size()));
    // Pango wants one entry more than there are characters, for the position after the last one.
    std::vector<PangoLogAttr> attrs(std::size_t(characters) + 1);
    pango_get_log_attrs(head.data(), int(head.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    // The last cursor position before the end, walking back one code point at a time.
    std::size_t offset = end;
    // Index and byte offset step back together. For "a", "e" and a combining acute accent (4
    // bytes), offset 2 is no cursor position but offset 1 is, so 1 is returned.
    for (glong index = characters - 1; index >= 0; --index) {
        offset = previousCodePointStart(text, offset);
        if (attrs[std::size_t(index)].is_cursor_position) return offset;
    }
    return 0;
}

} // namespace ComposedCharacters
