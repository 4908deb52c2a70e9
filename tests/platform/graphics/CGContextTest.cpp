/*
 * Paints small bitmaps with the CGContext functions and checks the result against colours worked
 * out by hand. Contexts are created in pixels with a scale, drawing calls take points, and pixels
 * are read back in bitmap coordinates with the top row first, so at scale 2 a rectangle's edges
 * double before they are compared. Expected colours are premultiplied, as the bitmap stores them.
 * The tests share helpers and constants but no context. Two of the later ones use seeded noise
 * instead of flat colours: one compares two drawing routes byte for byte, the other compares a
 * mask with the coverage it leaves behind.
 */
#include "platform/graphics/CGContext.h"

#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Channels run from 0 to 255, with colour already multiplied by alpha: blue at half alpha is {0,
// 0, 128, 128}, not {0, 0, 255, 128}. They are signed ints, so a difference between two of them
// can go below zero without wrapping.
struct RGBA {
    int r, g, b, a;
};

// The packed value holds red in its top byte and alpha in its lowest, so 0xFF0000FF unpacks to
// {255, 0, 0, 255}. The coordinates are bitmap pixels, whatever the context's scale or transform.
RGBA at(const CGContextRef& c, int x, int y) {
    const std::uint32_t p = c->pixelAt(x, y);
    return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The default tolerance absorbs rounding: half of 255 is 127.5, which may be stored as 127 or 128.
// The coordinates go into the message because a failure is reported at these lines, not at the
// caller's.
void expectPixel(const CGContextRef& c, int x, int y, RGBA want, int tolerance = 2) {
    const RGBA got = at(c, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << "at " << x << "," << y;
}

const RGBA kClear{0, 0, 0, 0};
const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kWhite{255, 255, 255, 255};

TEST(CGContextTest, FillsInUIKitCoordinatesAtScale) {
    // The sizes are pixels and the third argument is the scale, so the drawable area is 20 / 2 =
    // 10 points each way.
    auto c = CGContext::create(20, 20, 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), CGSizeMake(10, 10));
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 5, 2)); // the top band: 10 x 4 pixels
    expectPixel(c, 0, 0, kRed);
    expectPixel(c, 9, 3, kRed);
    expectPixel(c, 10, 0, kClear);
    expectPixel(c, 0, 4, kClear);
    EXPECT_EQ(CGContextGetCTM(c), CGAffineTransformMakeScale(2, 2));

    // Half-transparent fills are stored premultiplied, and global alpha multiplies in.
    CGContextSetFillColorWithColor(c, UIColor(0, 0, 1, 0.5));
    // In pixels this is x 0 to 9 and y 10 to 19, so (2, 12) lies inside it and clear of the red
    // band. Blue and alpha both become 0.5 * 255 = 127.5.
    CGContextFillRect(c, CGRectMake(0, 5, 5, 5));
    expectPixel(c, 2, 12, {0, 0, 128, 128});
    CGContextSetAlpha(c, 0.5);
    // The colour's own alpha of 0.5 is still in force, so the coverage is 0.5 * 0.5 = 0.25, and
    // 0.25 * 255 = 63.75 rounds to 64.
    CGContextFillRect(c, CGRectMake(5, 5, 5, 5));
    expectPixel(c, 12, 12, {0, 0, 64, 64});

    // With the last argument true the bitmap starts as solid black instead of clear, before
    // anything is painted.
    auto opaque = CGContext::create(4, 4, 1, true);
    expectPixel(opaque, 1, 1, {0, 0, 0, 255});
}

TEST(CGContextTest, BlendModes) {
    struct Case {
        const char* what;
        CGBlendMode mode;
        UIColor source;
        RGBA expected; // over a red square
    };
    // For normal, half of the red stays (255 * 0.5) and half-strength blue is added, so alpha is
    // back at 255. Copy leaves nothing of the red. Multiply works channel by channel: 0.5 * 1 for
    // red, 1 * 0 for the others. Destination out ignores the source's colour and keeps 1 - 0.5 of
    // what was there, in alpha as well as in red.
    const Case cases[] = {
        {"normal", kCGBlendModeNormal, UIColor(0, 0, 1, 0.5), {128, 0, 128, 255}},
        {"copy replaces", kCGBlendModeCopy, UIColor(0, 0, 1, 0.5), {0, 0, 128, 128}},
        {"clear erases", kCGBlendModeClear, UIColor::blueColor(), kClear},
        {"multiply", kCGBlendModeMultiply, UIColor(0.5, 1, 1, 1), {128, 0, 0, 255}},
        {"destination out", kCGBlendModeDestinationOut, UIColor(0, 0, 0, 0.5), {128, 0, 0, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ctx = CGContext::create(10, 10);
        CGContextSetFillColorWithColor(ctx, UIColor::redColor());
        CGContextFillRect(ctx, CGRectMake(0, 0, 10, 10));
        CGContextSetBlendMode(ctx, c.mode);
        CGContextSetFillColorWithColor(ctx, c.source);
        // Covers only the left half, so one bitmap shows both the blended result at x = 2 and the
        // untouched red at x = 7. Copy and clear need the second check most, since they would wipe
        // the whole square if they were not held to the shape.
        CGContextFillRect(ctx, CGRectMake(0, 0, 5, 10));
        expectPixel(ctx, 2, 5, c.expected);
        expectPixel(ctx, 7, 5, kRed); // outside the shape nothing changes, whatever the mode
    }
}

TEST(CGContextTest, ClearRectAndStateRestore) {
    auto c = CGContext::create(10, 10);
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    CGContextSaveGState(c);
    CGContextSetFillColorWithColor(c, UIColor::blueColor());
    CGContextSetBlendMode(c, kCGBlendModeMultiply);
    // The translation moves the cleared square to x 5 to 10, which is why (7, 2) is clear while
    // (2, 2) stays red.
    CGContextTranslateCTM(c, 5, 0);
    CGContextClearRect(c, CGRectMake(0, 0, 5, 5)); // clearing ignores the blend mode
    // Undoes the blue colour, the multiply mode and the translation together; pixels already
    // cleared stay cleared. Had the blue fill and multiply survived, the next fill would turn the
    // red at (2, 7) black.
    CGContextRestoreGState(c);
    expectPixel(c, 7, 2, kClear);
    expectPixel(c, 2, 2, kRed);
    CGContextFillRect(c, CGRectMake(0, 5, 5, 5)); // red again, untranslated, normal blending
    expectPixel(c, 2, 7, kRed);
    expectPixel(c, 7, 7, kRed);

    LogCapture log(true);
    // The one saved state was used up by the restore above, so this call finds an empty stack.
    CGContextRestoreGState(c); // unbalanced: logged, harmless
    EXPECT_TRUE(log.contains("no saved state", LogFlagError));
}

TEST(CGContextTest, PathsFillStrokeAndClip) {
    auto c = CGContext::create(40, 40);
    // A triangle filled with the non-zero rule.
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    // The long side runs along x + y = 20. Pixel (3, 3) lies well inside it and (15, 15) well
    // beyond, so neither check depends on how the slanted edge is smoothed.
    CGContextMoveToPoint(c, 0, 0);
    CGContextAddLineToPoint(c, 20, 0);
    CGContextAddLineToPoint(c, 0, 20);
    CGContextClosePath(c);
    EXPECT_FALSE(CGContextIsPathEmpty(c));
    CGContextFillPath(c);
    EXPECT_TRUE(CGContextIsPathEmpty(c)); // painting consumes the path
    expectPixel(c, 3, 3, kRed);
    expectPixel(c, 15, 15, kClear);

    // Even-odd leaves the hole of two nested squares; non-zero fills both.
    auto ring = CGContext::create(20, 20);
    CGContextSetFillColorWithColor(ring, UIColor::blueColor());
    CGContextAddRect(ring, CGRectMake(0, 0, 20, 20));
    // The point (10, 10) lies in both squares, so a ray from it crosses two edges. Two is even,
    // which leaves it unpainted here; (2, 2) crosses one edge and is filled.
    CGContextAddRect(ring, CGRectMake(5, 5, 10, 10));
    CGContextEOFillPath(ring);
    expectPixel(ring, 10, 10, kClear);
    expectPixel(ring, 2, 2, kBlue);

    // A stroke is centred on the path.
    auto line = CGContext::create(20, 20);
    CGContextSetStrokeColorWithColor(line, UIColor::whiteColor());
    // Half the width goes to each side of y = 10, so the line covers y 8 to 12, which is pixel
    // rows 8 to 11.
    CGContextSetLineWidth(line, 4);
    CGContextMoveToPoint(line, 0, 10);
    CGContextAddLineToPoint(line, 20, 10);
    CGContextStrokePath(line);
    expectPixel(line, 10, 8, kWhite);
    expectPixel(line, 10, 11, kWhite);
    expectPixel(line, 10, 13, kClear);

    // A clip limits later painting until the state is restored; FillRect keeps the current path.
    auto clip = CGContext::create(20, 20);
    CGContextSaveGState(clip);
    CGContextAddEllipseInRect(clip, CGRectMake(0, 0, 20, 20));
    // Turns the ellipse into the clip and uses up the path. The save before it is what allows the
    // later restore to lift the clip again, as a clip can otherwise only shrink.
    CGContextClip(clip);
    EXPECT_EQ(CGContextGetClipBoundingBox(clip), CGRectMake(0, 0, 20, 20));
    // A lone move gives the path a current point without adding any area. Reading (1, 1) back
    // after the fill shows that the rectangle did not replace or consume this path.
    CGContextMoveToPoint(clip, 1, 1);
    CGContextSetFillColorWithColor(clip, UIColor::redColor());
    CGContextFillRect(clip, CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(CGContextGetPathCurrentPoint(clip), CGPointMake(1, 1));
    CGContextRestoreGState(clip);
    expectPixel(clip, 10, 10, kRed);
    // The corner pixel's centre is 9.5 * 1.414 = 13.4 from the circle's centre at (10, 10), beyond
    // the radius of 10.
    expectPixel(clip, 0, 0, kClear);
    expectPixel(clip, 19, 19, kClear);
    // Set after the restore, so it is not combined with the circle: the corner (0, 0), which the
    // circle had kept clear, now takes the blue fill.
    CGContextClipToRect(clip, CGRectMake(0, 0, 10, 20));
    CGContextSetFillColorWithColor(clip, UIColor::blueColor());
    CGContextFillRect(clip, CGRectMake(0, 0, 20, 20));
    expectPixel(clip, 0, 0, kBlue);
    expectPixel(clip, 15, 0, kClear);
}

TEST(CGContextTest, ClipToMaskUsesAlphaOrBrightness) {
    // Left half opaque, right half transparent.
    std::vector<std::uint8_t> alphaMask(4 * 4 * 4, 0);
    // Sets only the fourth byte of each pixel. The colour bytes stay 0, so the mask would hide
    // everything if its brightness were used; that the left half paints proves alpha decides for
    // an image that is not fully opaque.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            alphaMask[(y * 4 + x) * 4 + 3] = 255;
    // Opaque: top half white, bottom half black.
    std::vector<std::uint8_t> grayMask(4 * 4 * 4, 0);
    // The first 8 of the 16 pixels are the two upper rows. Every alpha is 255, so alpha alone
    // would let everything through and only the brightness can tell the halves apart.
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t v = i < 8 ? 255 : 0;
        grayMask[i * 4 + 0] = grayMask[i * 4 + 1] = grayMask[i * 4 + 2] = v;
        grayMask[i * 4 + 3] = 255;
    }
    auto alpha = UIImage::imageWithPixels(4, 4, alphaMask);
    auto gray = UIImage::imageWithPixels(4, 4, grayMask);

    for (CGBlendMode mode : {kCGBlendModeNormal, kCGBlendModeCopy}) {
        SCOPED_TRACE(mode);
        auto c = CGContext::create(40, 40);
        CGContextSetFillColorWithColor(c, UIColor::redColor());
        CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
        CGContextSaveGState(c);
        // The 4 x 4 mask is stretched to 20 x 20, five pixels for each of its own, so its halves
        // meet at x = 10. The checks at x = 5 and x = 15 keep away from that boundary, where
        // scaling may smooth the values.
        CGContextClipToMask(c, CGRectMake(0, 0, 20, 20), alpha);
        CGContextSetBlendMode(c, mode);
        CGContextSetFillColorWithColor(c, UIColor::blueColor());
        CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
        CGContextRestoreGState(c);
        expectPixel(c, 5, 10, kBlue); // opaque part of the mask
        expectPixel(c, 15, 10, kRed); // transparent part: untouched even by copy
        expectPixel(c, 30, 30, kRed); // outside the mask's rectangle
        // After restoring, the mask no longer applies.
        CGContextSetFillColorWithColor(c, UIColor::whiteColor());
        // Paints the very area the transparent half of the mask had protected, so white at (15, 5)
        // can appear only if the restore removed the mask.
        CGContextFillRect(c, CGRectMake(10, 0, 10, 10));
        expectPixel(c, 15, 5, kWhite);
    }

    // Two masks intersect; brightness decides for an opaque mask.
    auto c = CGContext::create(20, 20);
    CGContextClipToMask(c, CGRectMake(0, 0, 20, 20), alpha);
    // The first mask admits the left half and this one the top half, so only the top left quarter
    // is painted. (2, 17) passes the first mask alone and (17, 2) the second alone.
    CGContextClipToMask(c, CGRectMake(0, 0, 20, 20), gray);
    CGContextSetFillColorWithColor(c, UIColor::blueColor());
    CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
    expectPixel(c, 2, 2, kBlue);
    expectPixel(c, 2, 17, kClear);
    expectPixel(c, 17, 2, kClear);
}

TEST(CGContextTest, GradientsReachTheirEndColours) {
    auto c = CGContext::create(100, 10);
    const auto g = CGGradientCreateWithColors({UIColor::redColor(), UIColor::blueColor()});
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(100, 0), 0);
    // The pixel's centre is at x = 0.5, which is 0.005 of the way along, so the colour is close to
    // pure red but not equal to it. The wider tolerance of 4 leaves room for how a gradient is
    // sampled.
    expectPixel(c, 0, 5, {252, 0, 3, 255}, 4);
    expectPixel(c, 99, 5, {3, 0, 252, 255}, 4);
    const RGBA mid = at(c, 50, 5);
    EXPECT_NEAR(mid.r, 128, 4);
    EXPECT_NEAR(mid.b, 128, 4);

    // Without the extend options nothing is drawn beyond the ends; with them the end colours continue.
    for (unsigned options :
         {0u, unsigned(kCGGradientDrawsBeforeStartLocation), unsigned(kCGGradientDrawsAfterEndLocation),
          unsigned(kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation)}) {
        SCOPED_TRACE(options);
        auto e = CGContext::create(100, 10);
        // The gradient spans x 25 to 75. Pixel 5 lies before it and pixel 95 after it, so each
        // depends on just one of the two options, and the four combinations show that neither
        // switches the other on.
        CGContextDrawLinearGradient(e, g, CGPointMake(25, 0), CGPointMake(75, 0), options);
        expectPixel(e, 5, 5, options & kCGGradientDrawsBeforeStartLocation ? kRed : kClear);
        expectPixel(e, 95, 5, options & kCGGradientDrawsAfterEndLocation ? kBlue : kClear);
    }

    auto r = CGContext::create(40, 40);
    const auto radial = CGGradientCreateWithColors({UIColor::whiteColor(), UIColor::blackColor()}, {0, 1});
    CGContextDrawRadialGradient(r, radial, CGPointMake(20, 20), 0, CGPointMake(20, 20), 10,
                                kCGGradientDrawsAfterEndLocation);
    // Pixel centres sit half a pixel off: (20.5, 20.5) is 0.07 of the way out, (25.5, 20.5) 0.55.
    expectPixel(r, 20, 20, {237, 237, 237, 255}, 3);
    expectPixel(r, 25, 20, {114, 114, 114, 255}, 3);
    // About 24.7 from the centre, far past the outer radius of 10, so it is black only because the
    // gradient continues after its end.
    expectPixel(r, 2, 2, {0, 0, 0, 255});
}

TEST(CGContextTest, TransparencyLayerCompositesOnceWithItsAlpha) {
    auto c = CGContext::create(20, 10);
    CGContextSetAlpha(c, 0.5);
    // The alpha of 0.5 set before this call belongs to the layer as a whole. The fills inside are
    // opaque, and the alpha is applied once, when the layer ends.
    CGContextBeginTransparencyLayer(c);
    // Two overlapping opaque squares inside the layer do not show through each other.
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 15, 10));
    CGContextSetFillColorWithColor(c, UIColor::blueColor());
    CGContextFillRect(c, CGRectMake(5, 0, 15, 10));
    CGContextEndTransparencyLayer(c);
    expectPixel(c, 2, 5, {128, 0, 0, 128});
    // Inside both squares. Blue hides red within the layer and the result is then halved. Had each
    // fill been halved separately, red would show through and the pixel would be about {64, 0,
    // 128, 191}.
    expectPixel(c, 10, 5, {0, 0, 128, 128});
    expectPixel(c, 17, 5, {0, 0, 128, 128});

    LogCapture log(true);
    CGContextEndTransparencyLayer(c);
    EXPECT_TRUE(log.contains("no transparency layer", LogFlagError));
}

TEST(CGContextTest, ImagesDrawUprightAndUnderTransforms) {
    // 2 x 2: red, blue / white, clear.
    const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
    auto image = UIImage::imageWithPixels(2, 2, px);
    auto c = CGContext::create(20, 20);
    // Without interpolation each image pixel becomes a sharp 10 x 10 block, so the middle of each
    // block holds its exact colour.
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    CGContextDrawImage(c, CGRectMake(0, 0, 20, 20), image);
    expectPixel(c, 5, 5, kRed);
    expectPixel(c, 15, 5, kBlue);
    expectPixel(c, 5, 15, kWhite);
    expectPixel(c, 15, 15, kClear);

    // A quarter turn clockwise on screen about the centre: red moves to the top right.
    auto r = CGContext::create(20, 20);
    CGContextSetInterpolationQuality(r, kCGInterpolationNone);
    // The call made last acts on a point first: move the centre to the origin, turn, move back.
    // The red block's (5, 5) goes to (-5, -5), turns to (5, -5) and ends at (15, 5). Changing the
    // order of these three calls would turn the image about another point.
    CGContextTranslateCTM(r, 10, 10);
    CGContextRotateCTM(r, std::numbers::pi / 2);
    CGContextTranslateCTM(r, -10, -10);
    CGContextDrawImage(r, CGRectMake(0, 0, 20, 20), image);
    expectPixel(r, 15, 5, kRed);
    expectPixel(r, 15, 15, kBlue);
    expectPixel(r, 5, 5, kWhite);
    expectPixel(r, 5, 15, kClear);

    // The image as a whole: round trip through CGBitmapContextCreateImage.
    auto copy = CGBitmapContextCreateImage(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelWidth(), 20);
    EXPECT_EQ(copy->scale(), 1);
    // The red byte of column 15, row 5, at offset (5 * 20 + 15) * 4 = 460. It is the pixel found
    // red above, so the copy keeps the rows in the same order.
    EXPECT_EQ(copy->pixels()[(5 * 20 + 15) * 4], 255);

    // Drawing with alpha and a tile pattern.
    auto a = CGContext::create(8, 8);
    CGContextSetAlpha(a, 0.5);
    CGContextDrawImage(a, CGRectMake(0, 0, 8, 8), UIImage::imageWithPixels(1, 1, {0, 255, 0, 255}));
    expectPixel(a, 4, 4, {0, 128, 0, 128});
    auto t = CGContext::create(8, 8);
    CGContextSetInterpolationQuality(t, kCGInterpolationNone);
    // Each tile is 2 x 2 pixels, one for each image pixel, so the remainders by 2 pick the colour:
    // (4, 4) gives (0, 0), red; (7, 7) gives (1, 1), clear; (4, 5) gives (0, 1), white.
    CGContextDrawTiledImage(t, CGRectMake(0, 0, 2, 2), image);
    expectPixel(t, 4, 4, kRed);
    expectPixel(t, 7, 7, kClear);
    expectPixel(t, 4, 5, kWhite);
}

TEST(CGContextTest, PatternColourFills) {
    const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};
    auto c = CGContext::create(8, 2);
    // The 2 x 1 image repeats both ways from the origin: even columns are red and odd ones blue,
    // in either row.
    CGContextSetFillColorWithColor(c, UIColor::colorWithPatternImage(UIImage::imageWithPixels(2, 1, px)));
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 2));
    expectPixel(c, 4, 0, kRed);
    expectPixel(c, 5, 1, kBlue);
}

TEST(CGContextTest, ShadowsFollowTheUnitsNotTheTransform) {
    auto c = CGContext::create(40, 40, 2);
    CGContextScaleCTM(c, 2, 2); // the shadow's offset ignores this
    CGContextSetShadowWithColor(c, CGSizeMake(3, 3), 0, UIColor::blueColor());
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4)); // 16 x 16 pixels
    expectPixel(c, 8, 8, kRed);
    expectPixel(c, 18, 18, kBlue); // 3 units = 6 pixels down and right
    // The square ends at pixel 16 and its shadow covers 6 to 22, so this pixel is past both. If
    // the offset were scaled by the transform too, it would be 12 pixels, the shadow would reach
    // 28 and this pixel would be blue.
    expectPixel(c, 24, 24, kClear);
    expectPixel(c, 18, 2, kClear);

    // A blurred shadow spreads softly; a clear colour turns it off.
    auto b = CGContext::create(40, 40);
    CGContextSetShadowWithColor(b, CGSizeZero, 8, UIColor::blackColor());
    CGContextSetFillColorWithColor(b, UIColor::whiteColor());
    CGContextFillRect(b, CGRectMake(10, 10, 20, 20));
    // The square starts at x = 10, so with no offset this pixel is outside it and shows only blur.
    // The wide bounds ask for a partial shadow without fixing the exact falloff.
    const RGBA edge = at(b, 8, 20);
    EXPECT_GT(edge.a, 20);
    EXPECT_LT(edge.a, 200);
    auto off = CGContext::create(20, 20);
    CGContextSetShadowWithColor(off, CGSizeMake(10, 0), 0, UIColor::clearColor());
    CGContextFillRect(off, CGRectMake(0, 0, 5, 5));
    // The offset of 10 would put a shadow over x 10 to 15, so this pixel would be painted if the
    // clear colour did not disable it.
    expectPixel(off, 12, 2, kClear);
}

TEST(CGContextTest, BadInputIsHarmless) {
    LogCapture log(true);
    EXPECT_EQ(CGContext::create(0, 10), nullptr);
    // Ten thousand million pixels, refused like the zero width before it. Each refusal returns
    // null and logs one error, which makes the count of 2 below.
    EXPECT_EQ(CGContext::create(100000, 100000), nullptr);
    EXPECT_EQ(log.count("Create bitmap context error", LogFlagError), 2);
    // Holds no context. The calls on it must simply return, and asking it for an image gives null.
    CGContextRef none;
    CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
    CGContextDrawImage(none, CGRectMake(0, 0, 1, 1), nullptr);
    EXPECT_EQ(CGBitmapContextCreateImage(none), nullptr);

    auto c = CGContext::create(4, 4);
    CGContextScaleCTM(c, 0, 0); // ignored: it would make the context unusable
    CGContextDrawImage(c, CGRectMake(0, 0, 4, 4), nullptr);
    CGContextSetFillColorWithColor(c, UIColor::redColor());
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    // Had the zero scale been accepted, the fill would have shrunk to no area and this pixel would
    // still be clear.
    expectPixel(c, 1, 1, kRed);
}

} // namespace

// Noise of every alpha (a third of it opaque, some clear), premultiplied; `seed` makes each picture its own.
std::shared_ptr<UIImage> noisyPicture(int w, int h, unsigned seed, bool opaque = false) {
    // The same size, seed and flag give the same bytes on each run, so a failure can be repeated.
    // Four values are drawn per pixel even when the picture is opaque, so the flag changes the
    // alpha but not the random sequence.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        std::uint8_t v[4];
        for (auto& c : v) {
            // Unsigned arithmetic wraps by definition, so the overflow is intended. The byte is
            // taken from bit 16 upwards because the lowest bits of this kind of generator repeat
            // after very few steps.
            seed = seed * 1103515245 + 12345;
            c = std::uint8_t(seed >> 16);
        }
        // Tested in order: a random 9 divides by 3 and becomes 255, 10 divides by 5 only and
        // becomes 0, 7 stays 7. A 15 divides by both and counts as opaque.
        const unsigned a = opaque || v[3] % 3 == 0 ? 255u : v[3] % 5 == 0 ? 0u : v[3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. The
        // result never exceeds the alpha, which premultiplied pixels require.
        for (int c = 0; c < 3; ++c)
            px[i + std::size_t(c)] = std::uint8_t((v[c] * a + 127) / 255);
        px[i + 3] = std::uint8_t(a);
    }
    return UIImage::imageWithPixels(w, h, std::move(px));
}

// An image drawn pixel for pixel through a mask takes a quicker way than one drawn under a clip path: both
// give the same bytes, over transparent and opaque content, at scale 2, offset past the edge and clipped.
TEST(CGContextTest, AnImageDrawnPixelForPixelThroughAMaskBlendsAsAnyOther) {
    const auto picture = noisyPicture(40, 30, 7);
    const auto under = noisyPicture(40, 30, 8);
    const auto alphaMask = noisyPicture(40, 30, 9);
    const auto grayMask = noisyPicture(40, 30, 10, true);
    const struct {
        const char* name;
        CGFloat scale;
        // In points: 20 x 15 at scale 2 is again 40 x 30 pixels, so the picture is never resized.
        // The offset (6, -5) pushes it out over the right and top edges.
        CGRect drawn;
        CGRect clip; // CGRectNull for none
        bool gray;
    } cases[] = {
        {"whole bitmap", 1, CGRectMake(0, 0, 40, 30), CGRectNull, false},
        {"brightness mask", 1, CGRectMake(0, 0, 40, 30), CGRectNull, true},
        {"past the edge", 1, CGRectMake(6, -5, 40, 30), CGRectNull, false},
        {"clipped", 1, CGRectMake(0, 0, 40, 30), CGRectMake(7, 3, 20, 11), false},
        {"scale 2", 2, CGRectMake(0, 0, 20, 15), CGRectMake(2, 2, 10, 6), false},
    };
    for (const auto& test : cases) {
        for (bool empty : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (empty ? ", over nothing" : ", over a picture"));
            std::vector<std::uint8_t> results[2];
            // Both rounds draw the same scene; only the second adds the path clip. What each
            // leaves in the bitmap is kept for the comparison.
            for (int way = 0; way < 2; ++way) {
                auto c = CGContext::create(int(40 / test.scale) * int(test.scale),
                                           int(30 / test.scale) * int(test.scale), test.scale);
                const CGRect all = CGRectMake(0, 0, 40 / test.scale, 30 / test.scale);
                if (!empty) CGContextDrawImage(c, all, under);
                if (way == 1) {
                    // A path clip around everything: not whole-pixel rectangles, so the general way.
                    CGContextAddEllipseInRect(c, CGRectInset(all, -100, -100));
                    CGContextClip(c);
                }
                if (!CGRectIsNull(test.clip)) CGContextClipToRect(c, test.clip);
                CGContextClipToMask(c, all, test.gray ? grayMask : alphaMask);
                CGContextDrawImage(c, test.drawn, picture);
                results[way] = c->copyPixels();
            }
            // Exact equality, without the tolerance used elsewhere: the two routes must also round
            // alike.
            EXPECT_TRUE(results[0] == results[1]);
        }
    }
}

// A mask placed pixel for pixel lets through exactly its coverage (alpha, or brightness when it is opaque)
// where it lies, and nothing elsewhere, also past the bitmap's edge and at scale 2.
TEST(CGContextTest, AMaskPlacedPixelForPixelCoversExactly) {
    const auto alphaMask = noisyPicture(40, 30, 11);
    const auto grayMask = noisyPicture(40, 30, 12, true);
    const struct {
        const char* name;
        CGFloat scale;
        CGRect placed; // points
        bool gray;
    } cases[] = {
        {"whole bitmap", 1, CGRectMake(0, 0, 40, 30), false},
        {"brightness", 1, CGRectMake(0, 0, 40, 30), true},
        {"past the edge", 1, CGRectMake(5, -3, 40, 30), false},
        {"scale 2", 2, CGRectMake(1, 1, 20, 15), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = CGContext::create(40, 30, test.scale);
        const auto& mask = test.gray ? grayMask : alphaMask;
        CGContextClipToMask(c, test.placed, mask);
        // Opaque white over a clear bitmap leaves an alpha equal to the mask's coverage, so the
        // mask can be read straight from the result.
        CGContextSetFillColorWithColor(c, UIColor::whiteColor());
        CGContextFillRect(c, CGRectMake(-10, -10, 100, 100));
        // The mask's corner in pixels: (5, -3) at scale 1 stays as it is, (1, 1) at scale 2
        // becomes (2, 2). The products are whole numbers, so the cast loses nothing.
        const int left = int(test.placed.origin.x * test.scale), top = int(test.placed.origin.y * test.scale);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                int want = 0;
                // Outside the placed mask the expected coverage stays 0. Inside, the offset leads
                // back to the mask's own pixel: with the corner at (5, -3), bitmap pixel (5, 0)
                // reads mask pixel (0, 3).
                if (x >= left && x < left + 40 && y >= top && y < top + 30) {
                    const std::uint8_t* p = mask->pixels().data() + ((y - top) * 40 + (x - left)) * 4;
                    want = test.gray ? int(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2])) : p[3];
                }
                // The assertion ends the whole test at the first wrong pixel, so one misplaced
                // mask does not report up to 1200 failures.
                ASSERT_EQ(at(c, x, y).a, want) << "at " << x << "," << y;
            }
    }
}

TEST(CGContextTest, AGrayBitmapKeepsBrightnessAndMasksByIt) {
    auto mask = CGBitmapContextCreateGray(4, 2);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->isGray());
    RGBA start = at(mask, 0, 0);
    EXPECT_EQ(start.r, 0);
    EXPECT_EQ(start.a, 255);
    CGContextSetGrayFillColor(mask, 1, 1);
    CGContextFillRect(mask, CGRectMake(0, 0, 2, 2));
    CGContextSetRGBFillColor(mask, 1, 0, 0, 1); // a colour keeps only its brightness
    CGContextFillRect(mask, CGRectMake(2, 0, 1, 2));
    const RGBA red = at(mask, 2, 0);
    // Brightness weighs red at 0.299, and 0.299 * 255 = 76.2. All three colour channels read back
    // as that one value.
    EXPECT_EQ(red.r, 76);
    EXPECT_EQ(red.g, 76);
    EXPECT_EQ(red.b, 76);
    EXPECT_EQ(red.a, 255);

    auto image = CGBitmapContextCreateImage(mask);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isOpaque());

    // White shows, black hides, grey shows partly.
    auto target = CGContext::create(4, 2);
    // The image is opaque, so its brightness is the mask: columns 0 and 1 are white, column 2
    // holds 76 and column 3 was never painted and is still black.
    CGContextClipToMask(target, CGRectMake(0, 0, 4, 2), image);
    CGContextSetRGBFillColor(target, 0, 0, 1, 1);
    CGContextFillRect(target, CGRectMake(0, 0, 4, 2));
    EXPECT_EQ(at(target, 0, 1).a, 255);
    EXPECT_NEAR(at(target, 2, 1).a, 76, 1);
    EXPECT_EQ(at(target, 3, 1).a, 0);
}
