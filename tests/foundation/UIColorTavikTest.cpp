#include "foundation/UIColor+Tavik.h"

#include "support/LogCapture.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

void expectColor(const UIColor& c, double r, double g, double b, double a = 1) {
    EXPECT_NEAR(c.red(), r, 1e-6);
    EXPECT_NEAR(c.green(), g, 1e-6);
    EXPECT_NEAR(c.blue(), b, 1e-6);
    EXPECT_NEAR(c.alpha(), a, 1e-6);
}

} // namespace

TEST(UIColorTavikTest, HexStrings) {
    struct Case {
        const char* text;
        double r, g, b;
        bool warns;
    };
    const double f80 = double(128.0f / 255.0f);
    const Case cases[] = {
        {"  #ff8000  ", 1, f80, 0, false},
        {"\t#FF8000\r\n", 1, f80, 0, false},
        {"\u00A0ff8000\u2028", 1, f80, 0, false}, // Unicode spaces and line ends are trimmed too
        {"FF8000", 1, f80, 0, false},
        {"#FFF", 1, 1, 1, true},
        {"FF80001", 1, 1, 1, true}, // seven characters
        {"#FF80001", 1, 1, 1, true},
        {"##FF800", 0, double(0xF8 / 255.0f), 0, true}, // one "#" dropped, "#F" reads nothing
        {"#8G0000", double(8 / 255.0f), 0, 0, false},   // a pair is read as far as it is hexadecimal
        {"#G80000", 0, 0, 0, true},                     // nothing readable: the component is 0
        {"#ZZZZZZ", 0, 0, 0, true},
        {"", 1, 1, 1, false},
        {"#12345", 1, 1, 1, true},                    // five digits
        {"#\xC3\xA9\xC3\xA9\xC3\xA9", 1, 1, 1, true}, // four UTF-16 units
        {"\xFF\xFE\xFD\xFC\xFB\xFA", 1, 1, 1, true},  // not UTF-8
        {"#12345\xC0\xB5", 1, 1, 1, true},            // an overlong "5" is not UTF-8 either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log(true);
        const UIColor color = UIColorTavik::colorWithHexString(c.text);
        expectColor(color, c.r, c.g, c.b);
        EXPECT_EQ(log.count("Invalid hex color", LogFlagWarning) > 0, c.warns);
    }
    // Components are single precision, as the platform computes them.
    EXPECT_EQ(UIColorTavik::colorWithHexString("#ff8000").green(), double(128.0f / 255.0f));
}

TEST(UIColorTavikTest, IntegerComponents) {
    expectColor(UIColorTavik::rgbColor(0xFF8000), 1, 128 / 255.0, 0);
    expectColor(UIColorTavik::rgbColor(0x123456), 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
    // Bits above the colour are ignored.
    expectColor(UIColorTavik::rgbColor(0xFF000000u | 0x0000FF), 0, 0, 1);
    expectColor(UIColorTavik::colorWithIntegerRed(255, 128, 0), 1, 128 / 255.0, 0);
    expectColor(UIColorTavik::colorWithIntegerRed(0, 0, 0), 0, 0, 0);
}

TEST(UIColorTavikTest, AlphaChanges) {
    const UIColor base(0.2, 0.4, 0.6, 0.5);
    expectColor(UIColorTavik::colorWithColor(base, 0.25), 0.2, 0.4, 0.6, 0.25);
    expectColor(UIColorTavik::colorWithColorMultiplyAlpha(base, 0.5), 0.2, 0.4, 0.6, 0.25);
    expectColor(UIColorTavik::colorWithColorMultiplyAlpha(base, 0), 0.2, 0.4, 0.6, 0);
}

TEST(UIColorTavikTest, Rainbow) {
    const auto colors = UIColorTavik::rainbow();
    ASSERT_EQ(colors.size(), 7u);
    EXPECT_EQ(colors[0], UIColor::redColor());
    EXPECT_EQ(colors[1], UIColor::orangeColor());
    EXPECT_EQ(colors[2], UIColor::yellowColor());
    EXPECT_EQ(colors[3], UIColor::greenColor());
    expectColor(colors[4], 0, 1, 1);
    EXPECT_EQ(colors[5], UIColor::blueColor());
    EXPECT_EQ(colors[6], UIColor::purpleColor());
}

TEST(UIColorTavikTest, RandomColorRepeatsTheUnseededSequence) {
    UIColorTavik::resetRandomColorForTesting();
    // The first draws of the 48-bit generator from its unseeded state.
    expectColor(UIColorTavik::randomColor(), 0.39646477376027534, 0.84048536941142515, 0.35333609724524351,
                0.44658343479654405);
    expectColor(UIColorTavik::randomColor(), 0.31869277231188065, 0.88642843322303122, 0.015582849408328769,
                0.58409022031727176);
    // Reading the C library's generator does not shift the sequence.
    (void)drand48();
    UIColorTavik::resetRandomColorForTesting();
    expectColor(UIColorTavik::randomColor(), 0.39646477376027534, 0.84048536941142515, 0.35333609724524351,
                0.44658343479654405);
}

TEST(UIColorTavikTest, RandomColorFromManyThreads) {
    UIColorTavik::resetRandomColorForTesting();
    std::atomic<int> outOfRange{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const UIColor c = UIColorTavik::randomColor();
                for (double v : {c.red(), c.green(), c.blue(), c.alpha()})
                    if (!(v >= 0 && v < 1)) ++outOfRange;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(outOfRange, 0);
    // No draw was lost or repeated: the next colour is the 2001st of the sequence.
    const UIColor next = UIColorTavik::randomColor();
    UIColorTavik::resetRandomColorForTesting();
    for (int i = 0; i < 2000; ++i)
        UIColorTavik::randomColor();
    EXPECT_EQ(UIColorTavik::randomColor(), next);
}
