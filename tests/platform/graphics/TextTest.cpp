/*
 * Checks text measuring, drawing and font lookup against fonts installed on the machine, mostly by
 * drawing into a bitmap and counting the pixels that got ink. Exact glyph shapes are not compared,
 * since they depend on the installed fonts; the tests compare one result with another or use wide
 * bounds. Fonts are found by name through fontconfig, and the last tests add one of their own from
 * a file. Run loop, bundle and font registry are shared by the whole process, so the tests that
 * change the first two reset them.
 */
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIFont.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Written as UTF-8 bytes, so the tests do not depend on the encoding the compiler assumes for
// source files.
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95"; // 中文测试
// The literal is split after the space only to fit the line; the compiler joins the two halves.
const std::string kArabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
                            "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"; // مرحبا بالعالم

// Counts the pixels with some coverage in a rectangle of pixels.
int inkedPixels(const CGContextRef& c, int x0, int y0, int x1, int y1) {
    // The upper bounds are exclusive, so (0, 0, 40, 30) covers columns 0 to 39. pixelAt keeps
    // alpha in its lowest byte; above 64 of 255 means that faint antialiased edges, under about a
    // quarter covered, do not count as ink.
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((c->pixelAt(x, y) & 0xFF) > 64) ++count;
    return count;
}

// Gives the file of an installed font family, or nothing when that exact family is absent, so a
// test can skip itself.
std::optional<std::string> installedFontFile(const std::string& family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig expects both substitutions before a match: first the configured rules, then
    // defaults for whatever the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<std::string> file;
    FcChar8* value = nullptr;
    FcChar8* matchedFamily = nullptr;
    // FcFontMatch answers with the closest font even when the family is not installed, so the
    // family it found is compared with the one asked for. The comparison is exact, case included.
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        family == reinterpret_cast<char*>(matchedFamily))
        file = reinterpret_cast<char*>(value);
    // The strings read above belong to the match, so the path must be copied into the result
    // before the match is destroyed.
    if (match) FcPatternDestroy(match);
    return file;
}

TEST(UIFontTest, SystemFontsAndMetrics) {
    const UIFont font = UIFont::systemFontOfSize(20);
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_EQ(font.familyName(), "DejaVu Sans");
    EXPECT_GT(font.ascender(), 10);
    // The descender is negative, below the baseline, so ascender minus descender adds the two
    // extents: 18 and -5 would make 23.
    EXPECT_LT(font.descender(), 0);
    EXPECT_GE(font.lineHeight(), font.ascender() - font.descender() - 0.01);
    EXPECT_LT(font.lineHeight(), 40);
    const UIFont bold = UIFont::boldSystemFontOfSize(20);
    EXPECT_TRUE(bold.isBold());
    EXPECT_GT(NSStringSizeWithFont("Bold text", bold).width, NSStringSizeWithFont("Bold text", font).width);
    EXPECT_EQ(font.fontWithSize(40).pointSize(), 40);
    // Metrics scale with the point size; half a point is allowed for rounding.
    EXPECT_NEAR(font.fontWithSize(40).ascender(), 2 * font.ascender(), 0.5);
}

// A font can be asked for by family, PostScript or full name, in any of the spellings listed. The
// name asked for is kept as fontName, while familyName, bold and italic come from the font found:
// "dejavu serif" stays in lower case in the first and becomes "DejaVu Serif" in the second.
TEST(UIFontTest, NamesResolveThroughFontconfig) {
    struct Case {
        const char* name;
        const char* family;
        bool bold, italic;
    };
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans", false, false},
        {"dejavu serif", "DejaVu Serif", false, false},
        {"DejaVuSans-Bold", "DejaVu Sans", true, false},         // PostScript name
        {"DejaVu Sans Bold Oblique", "DejaVu Sans", true, true}, // full name
        {"DejaVuSerif-Italic", "DejaVu Serif", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = UIFont::fontWithName(c.name, 14);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->familyName(), c.family);
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_EQ(font->isItalic(), c.italic);
        EXPECT_EQ(font->pointSize(), 14);
    }
    LogCapture log(true);
    // An unknown name must give nothing, rather than the substitute fontconfig would offer.
    EXPECT_FALSE(UIFont::fontWithName("Papyrus-Condensed", 12));
    EXPECT_FALSE(UIFont::fontWithName("", 12));
    EXPECT_TRUE(log.hasMessage("Font[Papyrus-Condensed] not found", LogFlagError));
}

TEST(UIFontTest, APreloadedFontLoadsWhenTheMainThreadIsNextIdle) {
    // Both resets are needed: an idle block left by another test could run in place of the
    // preload, and a font already loaded would fail the first check.
    RunLoop::main().resetForTesting();
    UIFont::resetForTesting();
    UIFont::preloadFont("DejaVu Serif", 31);
    EXPECT_FALSE(UIFont::isFontLoaded("DejaVu Serif", 31));
    ASSERT_TRUE(RunLoop::main().runIdleBlock());
    EXPECT_TRUE(UIFont::isFontLoaded("DejaVu Serif", 31));
    // Loading is tracked by name and size together, so 31 points says nothing about 32.
    EXPECT_FALSE(UIFont::isFontLoaded("DejaVu Serif", 32));
    EXPECT_FALSE(UIFont::isFontLoaded("DejaVu Sans Mono", 31));
    {
        LogCapture log(true);
        UIFont::preloadFont("Papyrus-Condensed", 31);
        // The block runs for an unknown font too; the failure shows only then, as a logged error,
        // and the font stays unloaded.
        ASSERT_TRUE(RunLoop::main().runIdleBlock());
        EXPECT_FALSE(UIFont::isFontLoaded("Papyrus-Condensed", 31));
        EXPECT_TRUE(log.hasMessage("Font[Papyrus-Condensed] not found", LogFlagError));
    }
}

TEST(TextTest, MeasuringGrowsWithTextFontAndWrapping) {
    const UIFont font = UIFont::systemFontOfSize(16);
    const CGSize shortSize = NSStringSizeWithFont("Score", font);
    const CGSize longSize = NSStringSizeWithFont("Score: 123456", font);
    EXPECT_GT(shortSize.width, 0);
    EXPECT_GT(longSize.width, shortSize.width);
    // Height comes from the line, not from the glyphs in it, so both strings are equally high.
    EXPECT_EQ(longSize.height, shortSize.height);
    EXPECT_EQ(shortSize.width, std::ceil(shortSize.width)); // whole points
    // Widths are rounded up to whole points, so double the font size need not give double the
    // width: 40.2 measures 41, while 80.4 measures 81 and not 82. Hence 1.8 and not 2.
    EXPECT_GT(NSStringSizeWithFont("Score", UIFont::systemFontOfSize(32)).width, shortSize.width * 1.8);

    const std::string sentence = "The quick brown fox jumps over the lazy dog again and again";
    const CGSize oneLine = NSStringSizeWithFont(sentence, font);
    // The third argument is the width to wrap at; without it the sentence stays on one line.
    const CGSize wrapped = NSStringSizeWithFont(sentence, font, 120);
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GE(wrapped.height, 3 * oneLine.height);
    EXPECT_EQ(NSStringSizeWithFont("a\nb", font).height, NSStringSizeWithFont("a", font).height * 2);
    // Empty text has no size at all, not the height of one empty line.
    EXPECT_EQ(NSStringSizeWithFont("", font), CGSizeZero);
    // Invalid UTF-8 is measured, not rejected.
    EXPECT_GT(NSStringSizeWithFont(std::string("ab\xFF\xFE"
                                               "cd"),
                                   font)
                  .width,
              0);
}

TEST(TextTest, ChineseAndArabicHaveInk) {
    const UIFont font = UIFont::systemFontOfSize(24);
    for (const auto* text : {&kChinese, &kArabic}) {
        // The ink rectangle bounds what is painted, unlike the measured size, which also counts
        // spacing; that is why the spaces at the end of this test give an empty one.
        const CGRect ink = NSStringInkRect(*text, font);
        EXPECT_GT(ink.size.width, 20);
        EXPECT_GT(ink.size.height, 5);
        auto c = CGContext::create(300, 60);
        NSStringDrawAtPoint(c, *text, CGPointMake(5, 5), font, UIColor::blackColor());
        EXPECT_GT(inkedPixels(c, 0, 0, 300, 60), 50);
    }
    EXPECT_EQ(NSStringInkRect("   ", font), CGRectZero);
}

TEST(TextTest, ColourEmojiDrawInColourAndTheirLineFitsTheGlyph) {
    // Without this font there is nothing to check, so the test is skipped and not failed.
    if (!installedFontFile("Noto Color Emoji"))
        GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji)";
    const auto font = UIFont::fontWithName("Noto Color Emoji", 32);
    ASSERT_TRUE(font);
    const std::string grinning = "\xF0\x9F\x98\x80";
    // The font is made of fixed-size bitmaps: its line is still that of 32 points, not of one strike.
    EXPECT_NEAR(font->lineHeight(), NSStringSizeWithFont(grinning, *font).height, 2);
    EXPECT_GT(font->ascender(), 20);

    auto c = CGContext::create(60, 60);
    NSStringDrawAtPoint(c, grinning, CGPointMake(5, 5), *font, UIColor::blackColor());
    int coloured = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t p = c->pixelAt(x, y);
            // A pixel is packed with red in the highest byte, then green, blue and alpha:
            // 0xFFCC00FF reads as r 255, g 204, b 0.
            const int r = int(p >> 24 & 0xFF), g = int(p >> 16 & 0xFF), b = int(p >> 8 & 0xFF);
            if (r > 150 && g > 100 && b < 80) ++coloured; // the face's yellow, not the black asked for
        }
    }
    EXPECT_GT(coloured, 300);
}

TEST(TextTest, DrawingInRectAlignsWrapsAndTruncates) {
    const UIFont font = UIFont::systemFontOfSize(14);
    struct Case {
        NSTextAlignment alignment;
        bool leftInked, rightInked;
    };
    // "Hi" is far narrower than the 200-pixel box, so each alignment inks at most one of the
    // 40-pixel strips at the two ends. Centred text inks neither, which is why the loop also
    // checks that something was drawn at all.
    const Case cases[] = {{NSTextAlignment::Left, true, false},
                          {NSTextAlignment::Right, false, true},
                          {NSTextAlignment::Center, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        auto ctx = CGContext::create(200, 30);
        NSStringDrawInRect(ctx, "Hi", CGRectMake(0, 0, 200, 30), font, UIColor::redColor(), c.alignment);
        EXPECT_EQ(inkedPixels(ctx, 0, 0, 40, 30) > 0, c.leftInked);
        EXPECT_EQ(inkedPixels(ctx, 160, 0, 200, 30) > 0, c.rightInked);
        EXPECT_GT(inkedPixels(ctx, 0, 0, 200, 30), 0);
    }

    // At a scale of 2 the same text covers four times the pixels, drawn at the same place.
    const std::string text = "Long text that will not fit on one line of this box";
    auto wrap = CGContext::create(200, 200, 2);
    const CGSize used =
        NSStringDrawInRect(wrap, text, CGRectMake(0, 0, 100, 100), font, UIColor::blackColor());
    EXPECT_LE(used.width, 100);
    EXPECT_GT(used.height, 2 * font.lineHeight());
    // The size used is in points and the rows are pixels, hence the doubling: a height of 50
    // starts the check at row 104, with 4 rows of slack for antialiased edges.
    EXPECT_EQ(inkedPixels(wrap, 0, 2 * int(used.height) + 4, 200, 200), 0);

    // Truncating keeps to the box: one line, ending in an ellipsis, nothing beyond the rectangle.
    auto cut = CGContext::create(300, 100);
    const CGSize oneLine =
        NSStringDrawInRect(cut, text, CGRectMake(10, 10, 100, 20), font, UIColor::blackColor(),
                           NSTextAlignment::Left, NSLineBreakMode::TruncatingTail);
    EXPECT_LE(oneLine.width, 100);
    EXPECT_LE(oneLine.height, 20);
    // The box ends at column 110 and row 30; this check and the next start 2 pixels further out,
    // to allow for soft edges.
    EXPECT_EQ(inkedPixels(cut, 112, 0, 300, 100), 0);
    EXPECT_EQ(inkedPixels(cut, 0, 32, 300, 100), 0);
    EXPECT_GT(inkedPixels(cut, 10, 10, 110, 30), 0);

    // An outline only leaves the inside of a large glyph empty; fill and outline covers it.
    NSTextAttributes outline;
    outline.font = UIFont::boldSystemFontOfSize(80);
    // The width is a percentage of the font size: 3 at 80 points is a line of 2.4 points. A
    // positive width draws the outline alone; the negative one used below fills the glyph as well.
    outline.strokeWidth = 3;
    outline.strokeColor = UIColor::blueColor();
    auto o = CGContext::create(100, 100);
    NSStringDrawInRectWithAttributes(o, "I", CGRectMake(20, 0, 80, 100), outline);
    outline.strokeWidth = -3;
    auto f = CGContext::create(100, 100);
    NSStringDrawInRectWithAttributes(f, "I", CGRectMake(20, 0, 80, 100), outline);
    // The margin of 100 pixels keeps small differences along the edges from passing for a filled
    // glyph.
    EXPECT_GT(inkedPixels(f, 0, 0, 100, 100), inkedPixels(o, 0, 0, 100, 100) + 100);
}

// Text limited to a rectangle leaves out the lines that do not fit, but not the ink of those that do:
// glyph tops and outlines may reach past their line boxes (tall CJK glyphs do in some fonts).
TEST(TextTest, InkPastTheLineBoxIsKeptWhileLinesThatDoNotFitAreLeftOut) {
    NSTextAttributes thick;
    thick.font = UIFont::boldSystemFontOfSize(20);
    thick.strokeWidth = -80; // filled, with an outline 16 points wide: 8 beyond the glyphs
    const CGFloat line = thick.font->lineHeight();
    // The box is exactly one line high, with 20 rows free above it and more below, so ink in those
    // rows can only have come from outside the box.
    const CGRect box = CGRectMake(10, 20, 280, line);
    // The bottom is rounded up to a whole row: a line of 23.3 points ends at 43.3, so the rows
    // below start at 44.
    const int top = int(box.origin.y), bottom = int(std::ceil(box.origin.y + line));

    auto one = CGContext::create(300, 100);
    NSStringDrawInRectWithAttributes(one, "Hg", box, thick);
    EXPECT_GT(inkedPixels(one, 0, 0, 300, top), 0);
    EXPECT_GT(inkedPixels(one, 0, bottom, 300, 100), 0);

    auto two = CGContext::create(300, 100);
    // The second line does not fit and is left out. Ink still reaches above the box, but below it
    // everything stops within one row, the first line's outline included.
    NSStringDrawInRectWithAttributes(two, "Hg\nHg", box, thick);
    EXPECT_GT(inkedPixels(two, 0, 0, 300, top), 0);
    EXPECT_EQ(inkedPixels(two, 0, bottom + 1, 300, 100), 0);
}

// A slanted "I": the baseline stays where it was; the top leans right by obliqueness x its height.
TEST(TextTest, ObliquenessLeansGlyphsAboutTheirBaseline) {
    NSTextAttributes upright;
    upright.font = UIFont::boldSystemFontOfSize(80);
    NSTextAttributes slanted = upright;
    slanted.obliqueness = 0.25;
    // Gives the first and last inked column of one pixel row, or -1 for both when the row is
    // empty. The box starts at y 0, so rows match the ink rectangle measured below.
    auto inkColumns = [](const NSTextAttributes& attributes, int row) {
        auto c = CGContext::create(200, 120);
        NSStringDrawInRectWithAttributes(c, "I", CGRectMake(60, 0, 140, 120), attributes);
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x) {
            if ((c->pixelAt(x, row) & 0xFF) <= 64) continue;
            if (first < 0) first = x;
            last = x;
        }
        return std::make_pair(first, last);
    };
    // "I" has nothing below the baseline, so the bottom edge of its ink is the baseline.
    const CGFloat baseline =
        NSStringInkRect("I", *upright.font).origin.y + NSStringInkRect("I", *upright.font).size.height;
    // Both rows are taken 3 pixels inside the glyph, away from its soft top and bottom edges.
    const int top = int(NSStringInkRect("I", *upright.font).origin.y) + 3;
    const int foot = int(baseline) - 3;
    const auto uprightTop = inkColumns(upright, top), slantedTop = inkColumns(slanted, top);
    const auto uprightFoot = inkColumns(upright, foot), slantedFoot = inkColumns(slanted, foot);
    // An empty row would give -1 and make the differences below meaningless, so the test stops
    // here.
    ASSERT_GE(uprightTop.first, 0);
    ASSERT_GE(slantedTop.first, 0);
    // The shift grows with the height above the baseline: with an "I" 58 high, the foot row 3
    // above it moves by 0.75 and the top row 55 above it by 13.75. The tolerance of 2 covers
    // rounding to whole columns.
    EXPECT_NEAR(slantedFoot.first - uprightFoot.first, 0.25 * (baseline - foot), 2);
    EXPECT_NEAR(slantedTop.first - uprightTop.first, 0.25 * (baseline - top), 2);
}

class FontRegistryTest : public ::testing::Test {
protected:
    TempDir temp_{"font-test"};
    // Must stay declared after temp_: members are initialised in the order of declaration, and
    // this one reads the path from it.
    const std::string folder_ = temp_.path();
};

TEST_F(FontRegistryTest, UnreadableFilesAreLoggedAndSkipped) {
    LogCapture log(true);
    EXPECT_EQ(FontRegistry::sharedInstance().registerFontFile(folder_ + "/missing.ttf"), 0);
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder_ + "/fake.ttf", std::string("not a font at all")));
    EXPECT_EQ(FontRegistry::sharedInstance().registerFontFile(folder_ + "/fake.ttf"), 0);
    // One error for each file: a missing file and one with the wrong content are both logged and
    // both add 0 fonts.
    EXPECT_EQ(log.count("Register font[", LogFlagError), 2);
    EXPECT_TRUE(log.contains("not a font file", LogFlagError));
}

// A copy of an installed font under a family name nobody has: usable by name only once registered.
TEST_F(FontRegistryTest, RegisteredFontsAreFoundAndUsedByPango) {
    const auto source = installedFontFile("DejaVu Serif");
    if (!source) GTEST_SKIP() << "DejaVu Serif is not installed";
    auto bytes = FileSystem::readFile(*source);
    ASSERT_TRUE(bytes);
    // Rename the family in the name table, in both its ASCII and UTF-16BE spellings.
    const std::string from = "DejaVu", to = "Tavikf";
    for (std::size_t i = 0; i + from.size() <= bytes->size(); ++i) {
        if (std::equal(from.begin(), from.end(), bytes->begin() + long(i)))
            std::copy(to.begin(), to.end(), bytes->begin() + long(i));
        // The wide spelling takes two bytes a letter, a zero and then the ASCII code, 12 bytes in
        // all; "D" is 00 44. The length is checked first, so the scan never reads past the end of
        // the file. Only the second byte of each pair needs rewriting.
        bool wide = i + 2 * from.size() <= bytes->size();
        for (std::size_t k = 0; wide && k < from.size(); ++k)
            wide = (*bytes)[i + 2 * k] == 0 && (*bytes)[i + 2 * k + 1] == std::uint8_t(from[k]);
        if (wide)
            for (std::size_t k = 0; k < to.size(); ++k)
                (*bytes)[i + 2 * k + 1] = std::uint8_t(to[k]);
    }
    const std::string path = folder_ + "/Tavikf-Serif.ttf";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, *bytes));
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder_ + "/Broken-Font.otf", std::string("garbage")));
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder_ + "/notes.txt", std::string("not a font")));

    const std::string sample = "Serif glyphs are wider";
    const UIFont serif = *UIFont::fontWithName("DejaVu Serif", 20);
    {
        LogCapture log(true);
        // The new name must be unknown before registration, or finding it later would prove
        // nothing.
        EXPECT_FALSE(UIFont::fontWithName("Tavikf Serif", 20));
    }
    // The bundle's fonts: "ttf" files first, then "otf"; the broken one is logged and skipped.
    Bundle::mainBundle().setBundlePath(folder_);
    // notes.txt is in the same folder and must not be listed; the broken file is, as only its
    // extension counts here.
    EXPECT_EQ(FontRegistry::bundleFontFiles(),
              (std::vector<std::string>{folder_ + "/Tavikf-Serif.ttf", folder_ + "/Broken-Font.otf"}));
    {
        LogCapture log(true);
        EXPECT_EQ(FontRegistry::sharedInstance().registerBundleFonts(), 1);
        EXPECT_TRUE(log.contains("Broken-Font.otf", LogFlagError));
    }
    // The main bundle is shared, so later tests would otherwise look for their files in this
    // folder.
    Bundle::mainBundle().resetForTesting();
    // The file was already registered with the bundle's fonts, so a second registration adds 0.
    EXPECT_EQ(FontRegistry::sharedInstance().registerFontFile(path), 0); // once only
    const auto families = FontRegistry::sharedInstance().registeredFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "Tavikf Serif"), families.end());
    auto font = UIFont::fontWithName("Tavikf Serif", 20);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), "Tavikf Serif");
    // Only the name was changed, so the copy must measure exactly like the original. Differing
    // from the system font as well shows that the text was not laid out in a fallback.
    EXPECT_EQ(NSStringSizeWithFont(sample, *font), NSStringSizeWithFont(sample, serif));
    EXPECT_NE(NSStringSizeWithFont(sample, *font),
              NSStringSizeWithFont(sample, UIFont::systemFontOfSize(20)));
}

} // namespace
