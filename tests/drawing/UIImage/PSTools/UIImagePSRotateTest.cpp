#include "drawing/UIImage/PSTools/UIImage+PSRotate.h"

#include "drawing/UIImage/PSTools/ImageToolsTestSupport.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace imagetoolstest;

namespace {

const PixelRGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST(UIImagePSRotateTest, QuarterTurnKeepsTheWholePictureOnlyInModeOne) {
    // 200 × 100 pixels at scale 2: left half red, right half blue.
    auto picture = pictureOf(
        200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; }, 2);
    auto whole = UIImagePSRotate::rotateImageWithRadian(picture, std::numbers::pi / 2, 1);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->scale(), 1);
    EXPECT_EQ(whole->pixelWidth(), 100);
    EXPECT_EQ(whole->pixelHeight(), 200);
    // A clockwise quarter turn puts the left half on top.
    expectPixelNear(pixelAt(whole, 50, 20), kRed);
    expectPixelNear(pixelAt(whole, 50, 180), kBlue);
    expectPixelNear(pixelAt(whole, 1, 1), kRed);

    auto cut = UIImagePSRotate::rotateImageWithRadian(picture, std::numbers::pi / 2, 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 200);
    EXPECT_EQ(cut->pixelHeight(), 100);
    // The turned picture is 100 wide and 200 high: the canvas's corners are empty, its middle band covered.
    EXPECT_EQ(pixelAt(cut, 5, 5)[3], 0);
    EXPECT_EQ(pixelAt(cut, 194, 94)[3], 0);
    expectPixelNear(pixelAt(cut, 100, 10), kRed);
    expectPixelNear(pixelAt(cut, 100, 90), kBlue);
}

// Six colours in 3 × 2 pixels, one per position.
PixelRGBA sixAt(int x, int y) {
    return {40 * (x + 1), 100 * y + 20, 7 + 30 * x + 90 * y, 255};
}

TEST(UIImagePSRotateTest, OrientationsPutEveryPixelWhereTheyShowIt) {
    // Raw pixel (i, j) of a w × h bitmap lands at (x, y) of the upright picture.
    struct Case {
        std::int64_t orient;
        int width, height;
        std::function<std::pair<int, int>(int i, int j)> place;
    };
    const int w = 3, h = 2;
    const Case cases[] = {
        {1, w, h,
         [&](int i, int j) {
             return std::pair{w - 1 - i, h - 1 - j};
         }}, // down: half a turn
        {2, h, w,
         [&](int i, int j) {
             return std::pair{j, w - 1 - i};
         }}, // left: a quarter anticlockwise
        {3, h, w,
         [&](int i, int j) {
             return std::pair{h - 1 - j, i};
         }}, // right: a quarter clockwise
        {4, w, h,
         [&](int i, int j) {
             return std::pair{w - 1 - i, j};
         }}, // up mirrored
        {5, w, h,
         [&](int i, int j) {
             return std::pair{i, h - 1 - j};
         }}, // down mirrored
        // The mirrored sideways ones: the bitmap's rows become the picture's columns, from the left for left
        // mirrored, from the right for right mirrored.
        {6, h, w,
         [&](int i, int j) {
             return std::pair{j, i};
         }},
        {7, h, w,
         [&](int i, int j) {
             return std::pair{h - 1 - j, w - 1 - i};
         }},
    };
    auto raw = pictureOf(w, h, sixAt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orient);
        auto upright = UIImagePSRotate::rotateToOrient(raw, c.orient);
        ASSERT_TRUE(upright);
        ASSERT_EQ(upright->pixelWidth(), c.width);
        ASSERT_EQ(upright->pixelHeight(), c.height);
        EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const auto [x, y] = c.place(i, j);
                EXPECT_EQ(pixelAt(upright, x, y), sixAt(i, j)) << "raw (" << i << ", " << j << ")";
            }
        // The same picture as the platform shows the bitmap with that orientation.
        auto oriented = UIImage::imageWithImage(raw, 1, UIImageOrientation(c.orient));
        UIGraphicsBeginImageContextWithOptions(oriented->size(), false, 1);
        oriented->drawInRect(CGRectMake(0, 0, oriented->size().width, oriented->size().height));
        auto shown = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        EXPECT_EQ(upright->pixels(), shown->pixels());
    }
}

TEST(UIImagePSRotateTest, UprightAndInvalidOrientationsAnswerTheReceiver) {
    LogCapture log(true);
    auto raw = pictureOf(3, 2, sixAt);
    EXPECT_EQ(UIImagePSRotate::rotateToOrient(raw, 0), raw);
    EXPECT_EQ(log.count(), 0);
    for (std::int64_t invalid : {8, -1}) {
        log.clear();
        EXPECT_EQ(UIImagePSRotate::rotateToOrient(raw, invalid), raw);
        EXPECT_TRUE(log.hasMessage("Orientation value supplied is invalid", LogFlagError)) << invalid;
    }
}

} // namespace
