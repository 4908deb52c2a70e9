// Fitting an image in a box to whole pixels: the sizes by case, the pixels kept, and bad input refused.

#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageResize.h"
#include "support/LogCapture.h"

TEST(UIImageResizeTests, FitsInsideTheBoxInWholePixels) {
    struct Case {
        const char* name;
        CGSize image, box;
        bool scaleIfSmaller;
        CGSize expected;
    };
    // The smaller of the two side ratios sets the scale, then fractions are cut off: 750 x 1000 in
    // 621 x 621 scales by 0.621, so the width of 465.75 becomes 465. The last row would have a
    // height of 0.04, which is held at 1 so that no side is empty.
    const Case cases[] = {
        {"wider photo in a square", {2048, 1536}, {300, 300}, false, {300, 225}},
        {"sides round down", {1000, 333}, {100, 100}, false, {100, 33}},
        {"taller photo", {750, 1000}, {621, 621}, false, {465, 621}},
        {"small stays small", {40, 20}, {300, 300}, false, {40, 20}},
        {"small grows when asked", {40, 20}, {300, 300}, true, {300, 150}},
        {"a sliver keeps one pixel", {5000, 2}, {100, 100}, false, {100, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CGSize fitted = UIImageResize::sizeToFitInSize(c.image, c.box, c.scaleIfSmaller);
        EXPECT_EQ(fitted.width, c.expected.width);
        EXPECT_EQ(fitted.height, c.expected.height);
    }
}

TEST(UIImageResizeTests, ResizedImageKeepsItsColoursAtScaleOne) {
    // A 2x point-scale image of 8 x 4 pixels, left half red, right half opaque blue.
    std::vector<std::uint8_t> pixels(8 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &pixels[(y * 8 + x) * 4];
            // Four bytes a pixel: byte 0 is red, byte 2 blue and byte 3 alpha.
            p[x < 4 ? 0 : 2] = 255;
            p[3] = 255;
        }
    }
    auto image = UIImage::imageWithImage(UIImage::imageWithPixels(8, 4, pixels), 2, UIImageOrientation::Up);
    // 8 x 4 pixels at scale 2 are 4 x 2 points; either measure fits the box as 2 x 1.
    auto resized = UIImageResize::resizedImageToFitInSize(image, CGSizeMake(2, 2), false);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->scale(), 1);
    EXPECT_EQ(resized->pixelWidth(), 2);
    EXPECT_EQ(resized->pixelHeight(), 1);
    // Each result pixel stands for four source columns of one colour; the bound of 200 leaves room
    // for some mixing at the border.
    EXPECT_GT(resized->pixels()[0], 200);     // red on the left
    EXPECT_GT(resized->pixels()[4 + 2], 200); // blue on the right
}

TEST(UIImageResizeTests, BadInputIsRefusedWithALine) {
    LogCapture capture(true);
    EXPECT_EQ(UIImageResize::resizedImageToFitInSize(nullptr, CGSizeMake(10, 10), true), nullptr);
    auto image = UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 255));
    // One zero side is enough for a refusal, even when growing is allowed.
    EXPECT_EQ(UIImageResize::resizedImageToFitInSize(image, CGSizeMake(0, 10), true), nullptr);
    EXPECT_TRUE(capture.contains("cannot fit a 2 x 2 image in 0 x 10", LogFlagError));
}
