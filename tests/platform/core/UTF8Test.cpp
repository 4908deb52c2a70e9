/*
 * Runs the UTF8 functions over tables of well-formed and malformed byte strings: validity, UTF-16
 * length, decoding, appending, conversion to UTF-16, and the mapping of UTF-16 offsets to byte
 * offsets. The tables share the same kinds of damage, such as overlong forms, encoded surrogates,
 * values past U+10FFFF and sequences cut short. Decoding is walked by the length each step
 * returns, and well-formed text is encoded again to prove that nothing was lost.
 */
#include "platform/core/UTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UTF8, ValidityAndUTF16Units) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        // For malformed text this count differs from what toUTF16 produces: ED A0 80 counts 1 here
        // but converts to three replacement units in the later test. Only for valid text do the
        // two agree.
        std::size_t units;
    };
    const Case cases[] = {
        {"empty", "", true, 0},
        {"ASCII", "abc", true, 3},
        {"two-byte", "\xC3\xA9", true, 1},          // é
        {"three-byte", "\xE4\xB8\xAD", true, 1},    // 中
        {"four-byte", "\xF0\x9F\x98\x80", true, 2}, // 😀, a surrogate pair
        {"stray continuation", "\x80", false, 0},
        {"overlong", "\xC0\xAF", false, 1},
        {"surrogate", "\xED\xA0\x80", false, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, 2},
        {"cut short", "\xE4\xB8", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF8::isValid(c.text), c.valid);
        EXPECT_EQ(UTF8::isValid(std::vector<std::uint8_t>(c.text.begin(), c.text.end())), c.valid);
        EXPECT_EQ(UTF8::utf16Length(c.text), c.units);
    }
}

TEST(UTF8, DecodesEachCodePointAndAMalformedByteAsReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> codePoints;
        // Bytes taken by each decoding step; in each row they add up to the size of the text.
        std::vector<std::size_t> lengths;
    };
    const Case cases[] = {
        {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {U'a', 0xE9, 0x4E2D, 0x1F600}, {1, 2, 3, 4}},
        // Every malformed lead stands alone, so what follows it is read again.
        {"overlong", "\xC0\xAFx", {0xFFFD, 0xFFFD, U'x'}, {1, 1, 1}},
        {"cut short", "\xE4\xB8", {0xFFFD, 0xFFFD}, {1, 1}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, {1, 1, 1}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, {1, 1, 1, 1}},
        {"lead byte F8",
         "\xF8"
         "a",
         {0xFFFD, U'a'},
         {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> codePoints;
        std::vector<std::size_t> lengths;
        std::string again;
        for (std::size_t i = 0; i < c.text.size();) {
            const auto next = UTF8::decode(c.text, i);
            // Holds because no row contains an encoded U+FFFD, which is itself a valid code point
            // and would break this equality.
            EXPECT_EQ(next.valid, next.value != 0xFFFD);
            codePoints.push_back(next.value);
            lengths.push_back(next.length);
            if (next.valid) UTF8::append(again, next.value);
            // A malformed byte still has length 1, so the walk moves on and reaches the end.
            i += next.length;
        }
        EXPECT_EQ(codePoints, c.codePoints);
        EXPECT_EQ(lengths, c.lengths);
        if (UTF8::isValid(c.text)) {
            EXPECT_EQ(again, c.text) << "appending gives the same bytes back";
        }
    }
}

TEST(UTF8, EncodesUTF16WithSurrogatePairsAndMalformedBytesAsReplacement) {
    struct Case {
        const char* name;
        std::string text;
        std::u16string units;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ASCII and BMP", "a\xC3\xA9\xE4\xB8\xAD", u"a\u00E9\u4E2D"},
        {"last BMP code point", "\xEF\xBF\xBF", u"\uFFFF"},
        {"first past the BMP", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"emoji", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"overlong", "\xC0\xAFx", u"\uFFFD\uFFFDx"},
        {"cut short", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF8::toUTF16(c.text), c.units);
        // Well-formed text takes as many units as utf16Length counts.
        if (UTF8::isValid(c.text)) EXPECT_EQ(c.units.size(), UTF8::utf16Length(c.text));
    }
}

} // namespace

TEST(UTF8, UTF16OffsetsMapToWholeCodePoints) {
    // a é 中 😀 b: units 0 1 2 3-4 5, bytes 0 1 3 6 10.
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
                             "b";
    // Offset 4 falls between the two halves of the emoji and moves on to its end, byte 10, so no
    // code point is split. Offset 99 lies past the text and stops at its size, 11.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 10}, {6, 11}, {99, 11},
    };
    for (const auto& [units, bytes] : cases) {
        SCOPED_TRACE(units);
        EXPECT_EQ(UTF8::byteOffsetOfUTF16Offset(text, units), bytes);
    }
}
