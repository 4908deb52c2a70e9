#include "foundation/NSString+Trimming.h"

#include <gtest/gtest.h>

using namespace NSStringTrimming;

TEST(NSStringTrimming, WhitespaceEnds) {
    struct Case {
        const char* text;
        const char* leading;
        const char* trailing;
        const char* leadingNewline;
        const char* trailingNewline;
    } cases[] = {
        {"ab \t", "ab \t", "ab", "ab \t", "ab"},
        {"   ", "", "", "", ""},
        {"", "", "", "", ""},
        {"\n a b \n", "\n a b \n", "\n a b \n", "a b \n", "\n a b"},
        // No-break space and ideographic space are white space; U+2028 a line end.
        {"\u00a0x\u3000", "x\u3000", "\u00a0x", "x\u3000", "\u00a0x"},
        {"\u2028x", "\u2028x", "\u2028x", "x", "\u2028x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringByTrimmingLeadingWhitespace(c.text), c.leading);
        EXPECT_EQ(stringByTrimmingTrailingWhitespace(c.text), c.trailing);
        EXPECT_EQ(stringByTrimmingLeadingWhitespaceAndNewline(c.text), c.leadingNewline);
        EXPECT_EQ(stringByTrimmingTrailingWhitespaceAndNewline(c.text), c.trailingNewline);
    }
}

TEST(NSStringTrimming, CustomSets) {
    const auto set = characterSetWithCharactersInString("x\u00e9\U0001F600");
    EXPECT_EQ(stringByTrimmingLeadingCharactersInSet("xx\u00e9abx", set), "abx");
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet("xab\U0001F600x\u00e9", set), "xab");
    // Only one unit of an emoji's surrogate pair in the set: the emoji stays whole.
    const auto half = [](char16_t c) { return c == 0xD83D; };
    EXPECT_EQ(stringByTrimmingLeadingCharactersInSet("\U0001F600a", half), "\U0001F600a");
    // Malformed bytes inside the kept part are kept as they are.
    EXPECT_EQ(stringByTrimmingLeadingWhitespace("  \xff\xfe "), "\xff\xfe ");
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet("abc", nullptr), "abc");
}
