// The brush tips read back from their pixels: how many discs, of which radii, at which alpha, centred where.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/CoreGraphic/CGBrush.h"
#include "drawing/HairColor/HairBrush.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

// What one tip should look like: make() builds it, and the pixels are then compared with the discs
// listed here, outermost first.
struct TipCase {
    std::string name;
    std::function<std::shared_ptr<UIImage>()> make;
    int side;                  // pixels
    std::vector<double> radii; // of the discs
    double discAlpha;
    double layerAlpha; // 0.5 without a hard edge
};

// Sets up a local brush rather than sharedInstance(), whose defaults the first case reads.
std::shared_ptr<UIImage> cgTip(double radius, double softness) {
    CGBrush brush;
    brush.setRadius(radius);
    brush.setSoftness(softness);
    return brush.createShapeImage();
}

std::shared_ptr<UIImage> hairTip(double radius, double softness) {
    HairBrush brush;
    brush.setRadius(radius);
    brush.setSoftness(softness);
    return brush.createShapeImage();
}

// Both ends are included, one pixel apart: radiiDown(10, 6) gives 10, 9, 8, 7, 6, which is five
// discs and matches the 1.0 / 5 of its case.
std::vector<double> radiiDown(double from, double to) {
    std::vector<double> radii;
    for (double r = from; r >= to; r -= 1)
        radii.push_back(r);
    return radii;
}

// The share of the pixel inside a circle about the centre, by 16 x 16 samples.
double coverage(int x, int y, double centre, double r) {
    // The sample points sit at the middles of a 16 x 16 grid over the pixel, which spans x to x +
    // 1. A pixel wholly inside gives 1 and one wholly outside gives 0, so a value between means
    // that the circle's edge crosses it.
    int inside = 0;
    for (int sy = 0; sy < 16; ++sy)
        for (int sx = 0; sx < 16; ++sx)
            inside += std::hypot(x + (sx + 0.5) / 16 - centre, y + (sy + 0.5) / 16 - centre) < r;
    return inside / 256.0;
}

// Every pixel has the alpha of the discs covering it, each laid over the others at its own alpha; the
// rasteriser's edges are looser than the sampled coverage by a few levels.
void expectStackedDiscs(const TipCase& c) {
    SCOPED_TRACE(c.name);
    auto image = c.make();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), c.side);
    ASSERT_EQ(image->pixelHeight(), c.side);
    // The sides used here are even, so the centre falls on the corner between four pixels, in the
    // same units as coverage(), where pixel x begins at x.
    const double centre = c.side / 2.0;
    for (int y = 0; y < c.side; ++y) {
        for (int x = 0; x < c.side; ++x) {
            // The share of the background still showing through. Radius 8 at softness 1 lays eight
            // discs at 1/8: in the middle, clear ends at (7/8)^8, about 0.34, so the expected
            // alpha is 0.5 * 0.66 * 255, about 84.
            double clear = 1;
            bool onRim = false;
            for (double r : c.radii) {
                const double covered = coverage(x, y, centre, r);
                clear *= 1 - c.discAlpha * covered;
                onRim = onRim || (covered > 0 && covered < 1);
            }
            // A failed assertion leaves this function at the first wrong pixel, and the caller's
            // loop goes on with the next tip.
            ASSERT_NEAR(pixelAt(image, x, y)[3], c.layerAlpha * (1 - clear) * 255, onRim ? 16 : 2)
                << "at " << x << "," << y;
        }
    }
}

} // namespace

TEST(BrushStampImagesTest, DiscsRadiiAndAlphasReadFromThePixels) {
    // The side is twice the radius, and a disc's alpha is one over the number of discs. Softness
    // decides how far in they go: radius 8 has one disc at softness 0 and eight at 1, while radius
    // 20 at 0.5 stops at 11 after ten.
    const std::vector<TipCase> cases = {
        {"CGBrush defaults", [] { return CGBrush::sharedInstance().createShapeImage(); }, 64,
         radiiDown(32, 17), 1.0 / 16, 0.5},
        {"CGBrush radius 8 softness 1", [] { return cgTip(8, 1); }, 16, radiiDown(8, 1), 1.0 / 8, 0.5},
        {"CGBrush radius 8 softness 0", [] { return cgTip(8, 0); }, 16, {8}, 1, 0.5},
        {"CGBrush radius 20", [] { return cgTip(20, 0.5); }, 40, radiiDown(20, 11), 1.0 / 10, 0.5},
        {"HairBrush defaults", [] { return HairBrush().createShapeImage(); }, 20, radiiDown(10, 6), 1.0 / 5,
         1},
        {"HairBrush radius 8 softness 1", [] { return hairTip(8, 1); }, 16, radiiDown(8, 1), 1.0 / 8, 1},
        {"HairBrush radius 8 softness 0", [] { return hairTip(8, 0); }, 16, {8}, 1, 1},
        {"HairBrush radius 12", [] { return hairTip(12, 0.5); }, 24, radiiDown(12, 7), 1.0 / 6, 1},
    };
    for (const TipCase& c : cases)
        expectStackedDiscs(c);
}

TEST(BrushStampImagesTest, ASoftCGBrushNeverPassesHalfOpacity) {
    for (double softness : {0.0, 0.5, 1.0}) {
        auto tip = cgTip(32, softness);
        ASSERT_TRUE(tip);
        int most = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                most = std::max(most, pixelAt(tip, x, y)[3]);
        // Half of 255 is 127.5, so 128 leaves room for rounding up.
        EXPECT_LE(most, 128) << "softness " << softness;
    }
    EXPECT_EQ(&CGBrush::sharedInstance(), &CGBrush::sharedInstance());
}

TEST(BrushStampImagesTest, ARadiusUnderHalfAPixelAnswersNoImage) {
    LogCapture log(true);
    EXPECT_EQ(cgTip(0.4, 0.5), nullptr);
    EXPECT_EQ(hairTip(0.4, 0.5), nullptr);
    EXPECT_EQ(log.count("gives no pixels", LogFlagError), 2);
    // Half a pixel is the smallest tip: one pixel.
    auto smallest = cgTip(0.5, 0.5);
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->pixelWidth(), 1);
}

TEST(BrushStampImagesTest, TipsAtThreeSoftnessesLookRight) {
    // Both brushes at radius 24 (CGBrush in orange), softness 0, 0.5 and 1, over black.
    auto sheet = CGContext::create(6 * 52, 52);
    CGContextSetRGBFillColor(sheet, 0, 0, 0, 1);
    CGContextFillRect(sheet, CGRectMake(0, 0, 6 * 52, 52));
    // Runs on through both loops, so CGBrush fills columns 0 to 2 and HairBrush 3 to 5; a 48 pixel
    // tip in a 52 pixel column leaves 2 pixels free on each side.
    int column = 0;
    for (double softness : {0.0, 0.5, 1.0}) {
        CGBrush brush;
        brush.setRadius(24);
        brush.setColor(UIColor::orangeColor());
        brush.setSoftness(softness);
        CGContextDrawImage(sheet, CGRectMake(column++ * 52 + 2, 2, 48, 48), brush.createShapeImage());
    }
    for (double softness : {0.0, 0.5, 1.0})
        CGContextDrawImage(sheet, CGRectMake(column++ * 52 + 2, 2, 48, 48), hairTip(24, softness));
    EXPECT_TRUE(matchesGoldenImage(CGBitmapContextCreateImage(sheet), "brush-stamp-tips"));
}
