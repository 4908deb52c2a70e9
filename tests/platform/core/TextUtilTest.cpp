#include "platform/core/TextUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(TextUtilTest, URLPathsJoinWithExactlyOneSlash) {
    struct Case {
        const char* base;
        const char* path;
        const char* joined;
    };
    const Case cases[] = {
        {"http://h/release", "ad-config.txt", "http://h/release/ad-config.txt"},
        {"http://h/release/", "ad-config.txt", "http://h/release/ad-config.txt"},
        {"http://h/release//", "//ad-config.txt", "http://h/release/ad-config.txt"},
        {"https://h", "us/lookup?id=1", "https://h/us/lookup?id=1"},
        {"https://h/", "", "https://h/"},
        {"http://h/a", "b//c", "http://h/a/b//c"}, // only the seam is touched
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextUtil::joinURLPath(c.base, c.path), c.joined) << c.base << " + " << c.path;
}

} // namespace
