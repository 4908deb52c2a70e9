#include "platform/core/UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UTF8, ValidityAndUTF16Units) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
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

} // namespace
