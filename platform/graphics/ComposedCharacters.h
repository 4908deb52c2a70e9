#pragma once
// User-perceived characters of a text (the platform's composed character sequences): a letter with its
// combining marks, a flag of two regional indicators, an emoji with its skin tone or variation selector, a
// family joined with zero-width joiners. Boundaries follow Pango's grapheme rules. Texts are UTF-8; offsets
// are in bytes.

#include <cstddef>
#include <string_view>

namespace ComposedCharacters {

// Where the user-perceived character that ends at `end` (a character boundary) begins; 0 when `end` is 0.
// Malformed UTF-8 falls back to code points.
std::size_t previousCharacterStart(std::string_view text, std::size_t end);
inline std::size_t lastCharacterStart(std::string_view text) {
    return previousCharacterStart(text, text.size());
}

} // namespace ComposedCharacters
