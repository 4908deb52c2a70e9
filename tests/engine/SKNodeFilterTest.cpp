// The generated glow textures: sizes, masks and colours of every image, the light sweep on the manual frame
// clock, the refusals of bad input, and a golden sheet of every texture on a dark ground.
#include "engine/SKNode+Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace sknodefiltertest {

namespace {

// The largest alpha among the pixels whose centres lie within `radius` of (cx, cy) (or beyond it).
int mostAlpha(const std::shared_ptr<UIImage>& image, double cx, double cy, double radius, bool inside) {
    // Starting from 0 means that an area with no pixels also answers 0, so a check for 0 needs a
    // circle that really leaves pixels on the side asked about.
    int most = 0;
    // Each pixel is measured from its centre, half a point in from its corner. Comparing the
    // distance test with `inside` lets one loop serve both the disc and everything around it.
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if ((std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) == inside)
                most = std::max(most, pixelAt(image, x, y)[3]);
    return most;
}

// The components are products of decimal factors that have no exact binary form, so they are
// compared within 1e-9 and not for equality.
void expectColorNear(const CIColor& actual, const CIColor& expected) {
    EXPECT_NEAR(actual.red(), expected.red(), 1e-9);
    EXPECT_NEAR(actual.green(), expected.green(), 1e-9);
    EXPECT_NEAR(actual.blue(), expected.blue(), 1e-9);
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1e-9);
}

// Frames at exact 1/60 s steps.
struct Frames {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(400, 400));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 400, 400));
    int frame = 0;
    Frames() { view->presentScene(scene); }
    void run(double seconds) {
        // Rounding gives whole frames, such as 9 for 0.15 s. The frame number carries over between
        // calls, so successive runs form one continuous timeline.
        for (long i = 0; i < std::lround(seconds * 60); ++i)
            view->stepFrame(frame++ / 60.0);
    }
};

// In 8-bit channels this is about 230, 128, 26 at full alpha, the values that the soft-edge checks
// compare their centre pixels with.
const UIColor kOrange(0.9, 0.5, 0.1, 1);

TEST(SKNodeFilterTest, ShineImageTakesHalfTheShorterSideAsItsRadius) {
    auto image = SKNodeFilter::shineImageWithSize(CGSizeMake(100, 60));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(100, 60));
    auto explicitRadius = SKNodeFilter::shineImageWithSize(CGSizeMake(100, 60), 30);
    // This compares the two pointers, while the next check compares the pixel contents: equal
    // pictures, but separate objects.
    EXPECT_NE(image, explicitRadius); // nothing is cached
    EXPECT_EQ(image->pixels(), explicitRadius->pixels());
    // White fading to clear at 30: the four central pixels lie √½ from the centre, (65, 30) 15.5 out.
    const int central = int(std::lround(255 * (1 - std::sqrt(0.5) / 30)));
    // √½ / 30 is 0.0236, so the expected value is 255 × 0.9764, or 249. All four channels match
    // because white is stored multiplied by its alpha.
    expectPixelNear(pixelAt(image, 50, 30), {central, central, central, central}, 1);
    // Pixel (65, 30) has its centre at (65.5, 30.5), which is 15.5 across and 0.5 down from (50,
    // 30). The distance of 15.508 leaves 0.483 of the light, or 123.
    const int halfWay = int(std::lround(255 * (1 - std::hypot(15.5, 0.5) / 30)));
    EXPECT_NEAR(pixelAt(image, 65, 30)[3], halfWay, 1);
    EXPECT_EQ(mostAlpha(image, 50, 30, 30, false), 0); // clear from the radius on
}

TEST(SKNodeFilterTest, LinearShineIsABandBrightestInTheMiddle) {
    auto band = SKNodeFilter::linearShineImageWithSize(CGSizeMake(100, 40));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->size(), CGSizeMake(100, 40));
    // The light (250/255 white at 0.618) rises from 20 to 50 and falls to 80; pixel centres sit at x + 0.5.
    auto light = [](double x) { return 0.618 * std::clamp(1 - std::fabs(x - 50) / 30, 0.0, 1.0); };
    // The top, middle and bottom rows must give the same values, since the light depends on x
    // alone.
    for (int y : {0, 20, 39}) {
        SCOPED_TRACE(y);
        // Columns 19 and 80 have their centres half a point outside the band and must be clear.
        // Column 35 is 14.5 from the middle and gives 255 × 0.618 × 0.517 = 81, and column 64
        // mirrors it.
        for (int x : {19, 35, 49, 50, 64, 80}) {
            const int alpha = int(std::lround(255 * light(x + 0.5)));
            EXPECT_NEAR(pixelAt(band, x, y)[3], alpha, 1) << x;
            // The red channel is stored multiplied by alpha: at column 49 alpha is 155, so red is
            // 155 × 250 / 255 = 152.
            EXPECT_NEAR(pixelAt(band, x, y)[0], std::lround(alpha * 250.0 / 255), 1) << x;
        }
    }
}

TEST(SKNodeFilterTest, ShineNodeSweepsTheGlowAcrossItsCropThenEmpties) {
    Frames frames;
    auto crop = SKNodeFilter::shineNode(CGSizeMake(200, 80));
    ASSERT_TRUE(crop);
    auto mask = std::dynamic_pointer_cast<SKSpriteNode>(crop->maskNode());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), CGSizeMake(200, 80));
    // The crop's own origin is its lower left corner, so a mask of the full size has to sit at
    // half the width and height to cover it.
    EXPECT_EQ(mask->position(), CGPointMake(100, 40));
    // The mask hangs on the crop node separately and isn't counted among its children; the glow is
    // the only child until the sweep ends.
    ASSERT_EQ(crop->children().size(), 1u);
    auto glow = std::dynamic_pointer_cast<SKSpriteNode>(crop->children()[0]);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->size(), CGSizeMake(200, 80));
    // The glow starts at 30, which is 0.15 of the width of 200, and ends at 170, which is 0.85 of
    // it.
    EXPECT_EQ(glow->position(), CGPointMake(30, 40));

    // The crop has to be in the presented scene before any frame is stepped, because the view
    // drives the actions of that scene's nodes.
    frames.scene->addChild(crop);
    frames.run(0.1);
    // The speed is checked as a difference between two readings, so it doesn't matter on which
    // frame the action began. At 140 / 0.4 = 350 points/s, 0.2 s covers 70 points.
    const double early = glow->position().x;
    EXPECT_GT(early, 30);
    frames.run(0.2); // linear: 140 points in 0.4 s
    EXPECT_NEAR(glow->position().x - early, 70, 1e-6);
    EXPECT_EQ(glow->position().y, 40);
    // The 27 frames so far reach 26/60 = 0.433 s, just past the end of the sweep. The glow must
    // stop exactly at its end point and leave the crop.
    frames.run(0.15);
    EXPECT_EQ(glow->position(), CGPointMake(170, 40));
    EXPECT_TRUE(crop->children().empty());
    // The test's own pointer keeps the glow alive after the crop lets it go, so its position and
    // parent can still be read.
    EXPECT_EQ(glow->parent(), nullptr);

    // This node isn't put into the scene, so only its starting place is checked: 0.15 × 120 = 18
    // across and half the height of 30 up.
    auto linear = SKNodeFilter::linearShineNode(CGSizeMake(120, 30));
    ASSERT_TRUE(linear);
    ASSERT_EQ(linear->children().size(), 1u);
    EXPECT_EQ(linear->children()[0]->position(), CGPointMake(18, 15));
}

TEST(SKNodeFilterTest, SunShieldAndSoftEdgesAreCircleMaskedAtTheirSizes) {
    auto sun = SKNodeFilter::sunImage(10, kOrange);
    ASSERT_TRUE(sun);
    // The image side is four times the sun's radius, leaving room for the glow around the disc.
    EXPECT_EQ(sun->size(), CGSizeMake(40, 40));
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}})
        EXPECT_EQ(pixelAt(sun, x, y)[3], 0);
    // The mask's rim is 20 from the centre. Measuring from 21 on leaves one pixel for the smoothed
    // edge.
    EXPECT_EQ(mostAlpha(sun, 20, 20, 21, false), 0); // past the mask's rim and its smoothed pixel
    EXPECT_EQ(pixelAt(sun, 20, 20)[3], 255);

    auto shield = SKNodeFilter::shieldImageWithInnerRadius(20, 30, kOrange);
    ASSERT_TRUE(shield);
    EXPECT_EQ(shield->size(), CGSizeMake(60, 60));
    // The whole disc within the inner radius stays clear, so what the shield surrounds shows
    // through.
    EXPECT_EQ(mostAlpha(shield, 30, 30, 20, true), 0);
    // The centre of this pixel is 28.5 from the middle, just inside the outer radius of 30, where
    // the colour has almost reached full strength.
    EXPECT_GT(pixelAt(shield, 58, 30)[3], 200); // near the rim, nearly the colour
    EXPECT_EQ(pixelAt(shield, 0, 0)[3], 0);

    // Disc and halo share the centre (55, 55): the picture is the same turned half round.
    auto outer = SKNodeFilter::outerSoftEdgeImage(50, kOrange);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->size(), CGSizeMake(110, 110));
    // Pixels 55 + k and 54 - k both have their centres k + 0.5 from the middle, on opposite sides.
    // The values of k lie on both sides of the disc's edge at 50, so a halo drawn off centre would
    // show as unequal alphas.
    for (int k : {0, 20, 45, 49, 51, 53}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(pixelAt(outer, 55 + k, 55)[3], pixelAt(outer, 54 - k, 55)[3], 2);
        EXPECT_NEAR(pixelAt(outer, 55, 55 + k)[3], pixelAt(outer, 55, 54 - k)[3], 2);
    }
    expectPixelNear(pixelAt(outer, 55, 55), {230, 128, 26, 255}, 2); // the colour at the centre
    // The centre of this pixel is 52.5 from the middle, beyond the disc's radius of 50 but inside
    // the image, which ends at 55.
    EXPECT_GT(pixelAt(outer, 55 + 52, 55)[3], 0);                    // the halo reaches past r
    EXPECT_EQ(pixelAt(outer, 0, 0)[3], 0);

    auto inner = SKNodeFilter::innerSoftEdgeImage(40, kOrange);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->size(), CGSizeMake(80, 80));
    expectPixelNear(pixelAt(inner, 40, 40), {230, 128, 26, 255}, 2);
    // The centre of the pixel is 37.5 from the middle, between 36 and 40. Its alpha must be
    // strictly between clear and opaque, which rules out both a hard edge and a missing rim.
    const PixelRGBA rim = pixelAt(inner, 40 + 37, 40); // between 0.9r and r: the darker shade, fading
    EXPECT_GT(rim[3], 0);
    EXPECT_LT(rim[3], 255);
    EXPECT_EQ(mostAlpha(inner, 40, 40, 41, false), 0);
}

TEST(SKNodeFilterTest, SparkIsASoftWhiteSpotBloomedAndMasked) {
    auto spark = SKNodeFilter::sparkImage(32);
    ASSERT_TRUE(spark);
    EXPECT_EQ(spark->size(), CGSizeMake(64, 64));
    // 0.9 × 255 is 229.5, so every channel is near 230; alpha is reduced as well, and the spot
    // isn't fully opaque.
    expectPixelNear(pixelAt(spark, 32, 32), {230, 230, 230, 230}, 2); // 0.9 white
    auto bloomed = SKNodeFilter::bloomSparkImage(spark);
    ASSERT_TRUE(bloomed);
    EXPECT_EQ(bloomed->size(), CGSizeMake(64, 64));
    // Adding the glow to the 230 already there reaches the channel's ceiling of 255.
    EXPECT_EQ(pixelAt(bloomed, 32, 32)[3], 255); // the spot plus its own glow
    // Bloom spreads light as far as the corners, which is why the node's picture needs a circular
    // mask afterwards.
    EXPECT_GT(pixelAt(bloomed, 0, 0)[3], pixelAt(spark, 0, 0)[3]);

    auto node = SKNodeFilter::sparkNode(32);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->size(), CGSizeMake(64, 64));
    EXPECT_EQ(node->anchorPoint(), CGPointMake(0.5, 0.5));
    auto masked = node->texture()->image();
    EXPECT_EQ(pixelAt(masked, 0, 0)[3], 0);
    // Opaque at the centre shows that the node uses the bloomed picture, since the plain spark
    // stops at 230. Clear at the corner shows that the mask came after the bloom.
    EXPECT_EQ(pixelAt(masked, 32, 32)[3], 255);
}

TEST(SKNodeFilterTest, NodesAreSpritesOfTheirImages) {
    struct Case {
        const char* name;
        // The node is made by a function that is called inside the loop, so a failure while making
        // it is reported under the name of its case.
        std::function<std::shared_ptr<SKSpriteNode>()> make;
        CGSize size;
    };
    const Case cases[] = {
        {"sun", [] { return SKNodeFilter::sunNode(10, kOrange); }, CGSizeMake(40, 40)},
        {"white sun", [] { return SKNodeFilter::sunNode(12); }, CGSizeMake(48, 48)},
        {"shield", [] { return SKNodeFilter::shieldNodeWithInnerRadius(20, 30, kOrange); },
         CGSizeMake(60, 60)},
        {"inner soft", [] { return SKNodeFilter::innerSoftNode(40, kOrange); }, CGSizeMake(80, 80)},
        {"outer soft", [] { return SKNodeFilter::outerSoftNode(50, kOrange); }, CGSizeMake(110, 110)},
        {"spark", [] { return SKNodeFilter::sparkNode(16); }, CGSizeMake(32, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = c.make();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->size(), c.size);
        EXPECT_EQ(node->anchorPoint(), CGPointMake(0.5, 0.5));
        ASSERT_TRUE(node->texture());
        // The sprite's size and its picture's size are checked separately, because a sprite can
        // stretch a texture of another size.
        EXPECT_EQ(node->texture()->image()->size(), c.size);
    }
    // The white sun is the sun of white.
    EXPECT_EQ(SKNodeFilter::sunNode(12)->texture()->image()->pixels(),
              SKNodeFilter::sunImage(12, UIColor::whiteColor())->pixels());
}

TEST(SKNodeFilterTest, EllipseMasksClipToTheirRectangles) {
    // Every pixel starts opaque white, so any alpha below 255 in a result comes from the mask
    // alone.
    std::vector<std::uint8_t> opaque(std::size_t(40 * 40 * 4), 255);
    auto square = UIImage::imageWithPixels(40, 40, opaque);

    auto whole = SKNodeFilter::getEllipseImage(square);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), CGSizeMake(40, 40));
    EXPECT_EQ(pixelAt(whole, 20, 20)[3], 255);
    EXPECT_EQ(pixelAt(whole, 0, 0)[3], 0);

    // The radius form puts an r x r rectangle at the image's centre point.
    auto quarter = SKNodeFilter::getEllipseImage(square, 10);
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->size(), CGSizeMake(40, 40));
    // The rectangle runs from (20, 20) to (30, 30), so the ellipse's middle is (25, 25) and not
    // the image's own centre. Its radius is 5, and the check from 6 on leaves one pixel for
    // smoothing.
    EXPECT_EQ(pixelAt(quarter, 25, 25)[3], 255);
    EXPECT_EQ(mostAlpha(quarter, 25, 25, 6, false), 0);

    // The ellipse is 40 wide and 20 high about (20, 20). Pixel (20, 5) lies above the rectangle
    // and is clear, while (1, 20) is just inside the left tip and matches its mirror image at 38.
    auto placed = SKNodeFilter::getEllipseImage(square, CGRectMake(0, 10, 40, 20));
    ASSERT_TRUE(placed);
    EXPECT_EQ(pixelAt(placed, 20, 20)[3], 255);
    EXPECT_EQ(pixelAt(placed, 20, 5)[3], 0);
    EXPECT_GT(pixelAt(placed, 1, 20)[3], 0);
    EXPECT_EQ(pixelAt(placed, 1, 20)[3], pixelAt(placed, 38, 20)[3]);
}

TEST(SKNodeFilterTest, LightenAndDarkenScaleTheColourAndKeepAlpha) {
    const CIColor colour(0.9, 0.5, 0.1, 0.7);
    struct Case {
        const char* name;
        CIColor result, expected;
    };
    // Lighten multiplies by 1.2 and stops at 1: 0.9 would become 1.08 and is held at 1.0, while
    // 0.5 becomes 0.6. Darken without a factor multiplies by 0.95. Alpha stays 0.7 throughout,
    // even when the factor is 0.
    const Case cases[] = {
        {"lighten", SKNodeFilter::lighten(colour), CIColor(1.0, 0.6, 0.12, 0.7)},
        {"darken", SKNodeFilter::darken(colour), CIColor(0.855, 0.475, 0.095, 0.7)},
        {"darken 0.9", SKNodeFilter::darken(colour, 0.9), CIColor(0.81, 0.45, 0.09, 0.7)},
        {"darken 0", SKNodeFilter::darken(colour, 0), CIColor(0, 0, 0, 0.7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectColorNear(c.result, c.expected);
    }
}

TEST(SKNodeFilterTest, SizesAndRadiiOfZeroOrLessGiveNoImage) {
    auto image = UIImage::imageWithPixels(4, 4, std::vector<std::uint8_t>(64, 255));
    struct Case {
        const char* name;
        // Each call is reduced to whether it returned nothing, so functions that return images,
        // sprites and crop nodes fit one table.
        std::function<bool()> answersNothing;
    };
    // NaN compares false with every number, so a guard written only as `radius <= 0` would let it
    // through.
    const double nan = std::nan("");
    // The last case is refused for its pixel count: with a side of four times the radius, 1e5 asks
    // for 400,000 by 400,000, or 1.6e11 pixels.
    const Case cases[] = {
        {"shine of zero width", [] { return !SKNodeFilter::shineImageWithSize(CGSizeMake(0, 60)); }},
        {"shine of negative height", [] { return !SKNodeFilter::shineImageWithSize(CGSizeMake(10, -1)); }},
        {"shine of radius 0", [] { return !SKNodeFilter::shineImageWithSize(CGSizeMake(10, 10), 0); }},
        {"shine of NaN radius", [=] { return !SKNodeFilter::shineImageWithSize(CGSizeMake(10, 10), nan); }},
        {"band of zero size", [] { return !SKNodeFilter::linearShineImageWithSize(CGSizeZero); }},
        {"sweep of zero size", [] { return !SKNodeFilter::shineNode(CGSizeMake(0, 10)); }},
        {"sweep without image", [] { return !SKNodeFilter::shineNode(CGSizeMake(10, 10), nullptr); }},
        {"linear sweep of infinite size",
         [] { return !SKNodeFilter::linearShineNode(CGSizeMake(INFINITY, 10)); }},
        {"sun of radius 0", [] { return !SKNodeFilter::sunImage(0, kOrange); }},
        {"sun node of radius -3", [] { return !SKNodeFilter::sunNode(-3); }},
        {"shield of outer radius 0", [] { return !SKNodeFilter::shieldImageWithInnerRadius(0, 0, kOrange); }},
        {"shield of inner radius -1",
         [] { return !SKNodeFilter::shieldNodeWithInnerRadius(-1, 10, kOrange); }},
        {"inner soft of radius -1", [] { return !SKNodeFilter::innerSoftEdgeImage(-1, kOrange); }},
        {"inner soft node of radius 0", [] { return !SKNodeFilter::innerSoftNode(0, kOrange); }},
        {"outer soft of NaN radius", [=] { return !SKNodeFilter::outerSoftEdgeImage(nan, kOrange); }},
        {"outer soft node of radius 0", [] { return !SKNodeFilter::outerSoftNode(0, kOrange); }},
        {"spark of radius 0", [] { return !SKNodeFilter::sparkImage(0); }},
        {"spark node of radius -5", [] { return !SKNodeFilter::sparkNode(-5); }},
        {"bloom without image", [] { return !SKNodeFilter::bloomSparkImage(nullptr); }},
        {"ellipse without image", [] { return !SKNodeFilter::getEllipseImage(nullptr); }},
        {"ellipse of radius 0", [=] { return !SKNodeFilter::getEllipseImage(image, 0.0); }},
        {"ellipse in an empty rectangle",
         [=] { return !SKNodeFilter::getEllipseImage(image, CGRectMake(0, 0, 0, 4)); }},
        {"ellipse in a null rectangle", [=] { return !SKNodeFilter::getEllipseImage(image, CGRectNull); }},
        // Not bad as such, but more pixels than a render may have: refused rather than allocated.
        {"sun too large to render", [] { return !SKNodeFilter::sunImage(1e5, kOrange); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, made before the call, means that an error logged by an
        // earlier case can't satisfy this one. The count is a minimum, since one refusal may log
        // more than once.
        LogCapture log(true);
        EXPECT_TRUE(c.answersNothing());
        EXPECT_GE(log.count({}, LogFlagError), 1);
    }
    // Small radii that are still above 0 give an image (the inner disc's first radius goes below 0).
    EXPECT_TRUE(SKNodeFilter::innerSoftEdgeImage(1, kOrange));
    // Spark images are twice the radius wide, so this one is a single pixel, the smallest whole
    // size.
    EXPECT_TRUE(SKNodeFilter::sparkNode(0.5));
}

// Every generated texture, on a dark ground: the glow, the band, the sun, the shield, both soft edges, the
// spark, its bloom, the spark node's picture and an ellipse mask of the glow.
TEST(SKNodeFilterTest, GoldenSheetOfEveryTexture) {
    // The position in this list decides the cell on the sheet, so adding or reordering entries
    // changes the golden picture.
    const std::vector<std::shared_ptr<UIImage>> textures = {
        SKNodeFilter::shineImageWithSize(CGSizeMake(100, 60)),
        SKNodeFilter::linearShineImageWithSize(CGSizeMake(100, 60)),
        SKNodeFilter::sunImage(25, UIColor(1, 0.6, 0.2, 1)),
        SKNodeFilter::shieldImageWithInnerRadius(30, 50, UIColor(0.3, 0.7, 1, 1)),
        SKNodeFilter::innerSoftEdgeImage(45, UIColor(0.9, 0.2, 0.3, 1)),
        SKNodeFilter::outerSoftEdgeImage(45, UIColor(0.2, 0.8, 0.4, 1)),
        SKNodeFilter::sparkImage(30),
        SKNodeFilter::bloomSparkImage(SKNodeFilter::sparkImage(30)),
        SKNodeFilter::sparkNode(30)->texture()->image(),
        SKNodeFilter::getEllipseImage(SKNodeFilter::shineImageWithSize(CGSizeMake(100, 60), 50)),
    };
    // The cells are a little larger than the 100-point textures, which keeps neighbouring glows
    // apart.
    const double cell = 110;
    // The scale of 1 makes one point one pixel, so the sheet is 550 by 220 wherever it is drawn.
    // The new context becomes the current one until it is ended below.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(5 * cell, 2 * cell), true, 1);
    auto c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    // The ground must be painted before the textures, which are partly transparent and blend with
    // whatever lies beneath them.
    CGContextSetFillColorWithColor(c, UIColor(0.08, 0.09, 0.14, 1));
    CGContextFillRect(c, CGRectMake(0, 0, 5 * cell, 2 * cell));
    for (std::size_t i = 0; i < textures.size(); ++i) {
        ASSERT_TRUE(textures[i]) << i;
        const CGSize size = textures[i]->size();
        // The bloomed spark, for example, is entry 7: row 1, column 2. Being 60 points square, it
        // is centred at x = 220 + 25 and y = 110 + 25.
        const std::size_t row = i / 5, column = i % 5; // five to a row
        const double x = double(column) * cell + (cell - size.width) / 2;
        const double y = double(row) * cell + (cell - size.height) / 2;
        // Rounding the origin keeps a texture on whole pixels when the space left over is odd;
        // half a pixel would blur it.
        textures[i]->drawInRect(CGRectMake(std::round(x), std::round(y), size.width, size.height));
    }
    // The picture must be taken before the context is ended, since it is read from the current
    // context.
    auto sheet = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_TRUE(matchesGoldenImage(sheet, "glow_textures_sheet", {4, 0.002}));
}

} // namespace

} // namespace sknodefiltertest
