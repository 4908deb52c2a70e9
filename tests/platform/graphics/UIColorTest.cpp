/*
 * Checks that colours, whether named, made from white or hue, or changed in alpha, give the
 * expected red, green, blue and alpha, and that hue conversion, equality and the description agree
 * with them. Components run from 0 to 1 and are compared within 1e-9.
 */
#include "platform/graphics/UIColor.h"

#include <gtest/gtest.h>

namespace {

TEST(UIColorTest, ComponentsOfNamedAndMadeColours) {
    struct Case {
        const char* what;
        UIColor color;
        CGFloat r, g, b, a;
    };
    // Hue is a fraction of a full turn and only its fractional part counts: 1.5 is the same as
    // 0.5, which is cyan.
    const Case cases[] = {
        {"default is clear", UIColor(), 0, 0, 0, 0},
        {"white", UIColor::whiteColor(), 1, 1, 1, 1},
        {"clear", UIColor::clearColor(), 0, 0, 0, 0},
        {"orange", UIColor::orangeColor(), 1, 0.5, 0, 1},
        {"purple", UIColor::purpleColor(), 0.5, 0, 0.5, 1},
        {"brown", UIColor::brownColor(), 0.6, 0.4, 0.2, 1},
        {"dark gray", UIColor::darkGrayColor(), 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
        {"white 0.25", UIColor::colorWithWhite(0.25, 0.5), 0.25, 0.25, 0.25, 0.5},
        {"hue 0 is red", UIColor::colorWithHue(0, 1, 1, 1), 1, 0, 0, 1},
        {"hue 1/3 is green", UIColor::colorWithHue(1.0 / 3, 1, 1, 1), 0, 1, 0, 1},
        {"hue 2/3 half bright", UIColor::colorWithHue(2.0 / 3, 1, 0.5, 1), 0, 0, 0.5, 1},
        {"hue wraps", UIColor::colorWithHue(1.5, 1, 1, 1), 0, 1, 1, 1},
        {"no saturation is grey", UIColor::colorWithHue(0.7, 0, 0.4, 1), 0.4, 0.4, 0.4, 1},
        {"alpha changed", UIColor::redColor().colorWithAlphaComponent(0.3), 1, 0, 0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -1, outside the range, shows up a component the getter never wrote, even
        // where 0 is expected.
        CGFloat r = -1, g = -1, b = -1, a = -1;
        EXPECT_TRUE(c.color.getRed(&r, &g, &b, &a));
        EXPECT_NEAR(r, c.r, 1e-9);
        EXPECT_NEAR(g, c.g, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
        EXPECT_NEAR(a, c.a, 1e-9);
    }
}

TEST(UIColorTest, HueRoundTripAndEquality) {
    const UIColor color(0.2, 0.6, 0.9, 0.8);
    CGFloat h, s, v, a;
    // Here the hue is about 0.571, the saturation 0.7 / 0.9 or about 0.778, and the brightness
    // 0.9, the largest component.
    ASSERT_TRUE(color.getHue(&h, &s, &v, &a));
    const UIColor back = UIColor::colorWithHue(h, s, v, a);
    EXPECT_NEAR(back.red(), 0.2, 1e-9);
    EXPECT_NEAR(back.green(), 0.6, 1e-9);
    EXPECT_NEAR(back.blue(), 0.9, 1e-9);
    // Each output may be null when the caller does not want it.
    EXPECT_TRUE(color.getRed(nullptr, nullptr, nullptr, nullptr));

    EXPECT_EQ(UIColor::redColor(), UIColor(1, 0, 0, 1));
    EXPECT_NE(UIColor::redColor(), UIColor(1, 0, 0, 0.5));
    EXPECT_EQ(UIColor(0.5, 0.25, 1, 1).description(), "UIExtendedSRGBColorSpace 0.5 0.25 1 1");
}

} // namespace
