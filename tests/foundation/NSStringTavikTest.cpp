#include "foundation/NSString+Tavik.h"

#include "support/LogCapture.h"

#include <climits>
#include <gtest/gtest.h>

using namespace NSStringTavik;

TEST(NSStringTavik, GetIntegerValueReadsTheFirstRunOfDigits) {
    struct Case {
        const char* text;
        long value;
    } cases[] = {
        {"abc123def45", 123},
        {"abc", 0},
        {"", 0},
        {"42", 42},
        {"-7", 7},
        {"x007", 7},
        {"v1.2.3", 1},
        {"99999999999999999999999", LONG_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getIntegerValue(c.text), c.value) << c.text;
}

TEST(NSStringTavik, ImageSuffixIsAddedUnlessThePathEndsInJpgOrPng) {
    EXPECT_EQ(stringByAppendingImageSuffix("icon"), "icon.png");
    EXPECT_EQ(stringByAppendingImageSuffix("icon.png"), "icon.png");
    EXPECT_EQ(stringByAppendingImageSuffix("photo.jpg"), "photo.jpg");
    // Only the last three letters count, compared with case.
    EXPECT_EQ(stringByAppendingImageSuffix("xpng"), "xpng");
    EXPECT_EQ(stringByAppendingImageSuffix("icon.PNG"), "icon.PNG.png");
    EXPECT_EQ(stringByAppendingImageSuffix(""), ".png");
}

TEST(NSStringTavik, EmojiTestFollowsTheUtf16Rules) {
    struct Case {
        const char* text;
        bool emoji;
    } cases[] = {
        {"A", false},
        {"", false},
        {"plain text, 123!", false},
        {"9\u20E3", true}, // keycap sequence: second unit is the keycap mark
        {"\u00A9", true},  // copyright sign alone
        {"\u00AE", true},
        {"\u00A9\uFE0F", false}, // two units whose second is not the keycap mark
        {"\U0001F600", true},    // grinning face (surrogate pair in range)
        {"ab\U0001F44D\U0001F3FDcd", true},
        {"\U0001F900", false}, // above 0x1F77F
        {"\U0001D11E", true},  // musical symbol, inside 0x1D000...
        {"\u2764", true},      // heavy heart in 0x2100...0x27FF
        {"\u2B50", true},
        {"\u3030", true},
        {"\u3297", true},
        {"\u2B08", false},
        {"\u4E2D\u6587", false}, // CJK text
        {"e\u0301", false},      // a letter with a combining accent
        {"\xFF\xFE", false},     // malformed UTF-8 is no emoji and no crash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringContainsEmoji(c.text), c.emoji) << c.text;
        EXPECT_EQ(containsEmoji(c.text), c.emoji) << c.text;
    }
}

TEST(NSStringTavik, AppIdMustCompareAboveZeroNumerically) {
    LogCapture capture;
    EXPECT_TRUE(validAppIDString("1"));
    EXPECT_TRUE(validAppIDString("1234567890"));
    EXPECT_TRUE(validAppIDString("10"));
    EXPECT_EQ(capture.count("AppIDString invalid"), 0);

    for (const char* bad : {"", "0", "00", "-5"}) {
        capture.clear();
        EXPECT_FALSE(validAppIDString(bad)) << bad;
        EXPECT_TRUE(capture.hasMessage(std::string("AppIDString invalid: string=") + bad, LogFlagError))
            << bad;
    }
}

TEST(NSStringTavik, DeleteNewLineRemovesOneTrailingBreak) {
    LogCapture capture;
    EXPECT_EQ(deleteNewLine("text\n\n"), "text\n");
    EXPECT_TRUE(capture.hasMessage("Delete new line 1", LogFlagInfo));

    capture.clear();
    EXPECT_EQ(deleteNewLine("text\r\n"), "text");
    EXPECT_TRUE(capture.hasMessage("Delete new line 2", LogFlagInfo));

    capture.clear();
    EXPECT_EQ(deleteNewLine("text\r"), "text\r");
    EXPECT_EQ(deleteNewLine(""), "");
    EXPECT_EQ(capture.count("Delete new line"), 0);
}

TEST(NSStringTavik, ReplaceIgnoresCase) {
    struct Case {
        const char* text;
        const char* target;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"abABab", "Ab", "x", "xxx"},
        {"Tom & Jerry", "&", "and", "Tom and Jerry"},
        {"aaa", "aa", "b", "ba"}, // left to right, no overlap
        {"abc", "", "x", "abc"},  // an empty target changes nothing
        {"abc", "abcd", "x", "abc"},
        {"\u00C4bc", "BC", "", "\u00C4"}, // multi-byte text around an ASCII match
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        replaceString(s, c.target, c.replacement);
        EXPECT_EQ(s, c.result) << c.text << " / " << c.target;
    }

    std::string s = "Hello, World, hello";
    EXPECT_EQ(getRidOfString(s, "HELLO"), ", World, ");
    EXPECT_EQ(s, ", World, ");
}
