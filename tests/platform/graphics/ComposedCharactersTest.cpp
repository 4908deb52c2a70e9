/*
 * Runs UTF-8 strings through the search for the byte offset where the last visible character
 * begins, then checks one step back from a given offset.
 */
#include "platform/graphics/ComposedCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComposedCharactersTest, TheLastCharacterStartsBeforeItsMarksJoinersAndModifiers) {
    struct Row {
        const char* name;
        std::string text;
        // Counted in bytes: each flag is two four-byte code points, so the second of two flags
        // starts at 8. A stray invalid byte counts as a character of its own.
        std::size_t start;
    };
    const Row rows[] = {
        {"empty", "", 0},
        {"letters", "ab", 1},
        {"combining accent", "ae\xCC\x81", 1},
        {"two-unit emoji", "a\xF0\x9F\x98\x80", 1},
        {"one-unit emoji with variation selector", "a\xE2\x98\xBA\xEF\xB8\x8F", 1},
        {"flag", "a\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 1},
        {"two flags", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 8},
        {"skin tone", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
        {"family", "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},
        {"keycap", "a1\xEF\xB8\x8F\xE2\x83\xA3", 1},
        {"malformed tail", "ab\xFF", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ComposedCharacters::lastCharacterStart(row.text), row.start);
    }
    // The flag fills bytes 1 to 8, so stepping back from z at 9 crosses both its halves.
    EXPECT_EQ(ComposedCharacters::previousCharacterStart("a\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5z", 9), 1u);
}

} // namespace
