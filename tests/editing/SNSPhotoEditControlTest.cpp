// The photo cell and the bitmap tools: the fit or fill size rule, the border band, the grid and border
// layers, thumbnails, crops, the mask and overlaying, with refusals of bad sizes.

#include <gtest/gtest.h>

#include "editing/GridView/Internal/SLBitmapDataUtil.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/DeviceProfile.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"
#include "support/LogCapture.h"
#include "support/PhoneScreen.h"
#include "support/PixelExpectations.h"

namespace {

// An opaque picture whose red channel tells the column it came from (x / 2) and whose green tells the row.
std::shared_ptr<UIImage> columnPicture(int width, int height) {
    // Four bytes a pixel, row after row without padding; the index below relies on this.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // Halving keeps a 400 pixel width within a byte (399 / 2 = 199); from 512 on the
            // values would wrap. Two neighbouring columns share a value, so red 25 means column 50
            // or 51.
            p[0] = std::uint8_t(x / 2), p[1] = std::uint8_t(y / 2), p[2] = 0, p[3] = 255;
        }
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}

// Every pixel gets the same colour, its channels pushed in the order PixelRGBA holds them, which
// must match the buffer's red, green, blue, alpha.
std::shared_ptr<UIImage> filledPicture(int width, int height, PixelRGBA colour) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int i = 0; i < width * height; ++i)
        for (int c : colour)
            pixels.push_back(std::uint8_t(c));
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}

class SNSPhotoEditControlTest : public ::testing::Test {
protected:
    void SetUp() override { usePhoneScreen(414, 736); } // scale 2
    // The screen set in SetUp is shared state, so it is put back to keep it from reaching other
    // tests.
    void TearDown() override { DeviceProfile::resetForTesting(); }
};

TEST_F(SNSPhotoEditControlTest, SizeRuleFitsOrFillsAndSaysSoOnTheConsole) {
    struct Case {
        int mode;
        CGSize expected;
        bool logged;
    };
    // The ratios are 400 / 200 = 2 and 300 / 200 = 1.5. Fit divides both sides by the larger,
    // giving 200 x 150; fill divides by the smaller, giving 266.67 x 200. Any mode but these two,
    // here 2, hands the content size back and logs nothing.
    for (const Case& c : {Case{SLBitmapDataUtil::kThumbnailFit, CGSizeMake(200, 150), true},
                          Case{SLBitmapDataUtil::kThumbnailFill, CGSizeMake(400 / 1.5, 200), true},
                          Case{2, CGSizeMake(400, 300), false}}) {
        SCOPED_TRACE(c.mode);
        // A new capture for each case, so the count below covers one call only.
        LogCapture log(true);
        const CGSize size = SLBitmapDataUtil::thumbnailSizeFromContentSize(CGSizeMake(400, 300),
                                                                           CGSizeMake(200, 200), c.mode);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(size.height, c.expected.height, 1e-9);
        EXPECT_EQ(log.count("imageSize="), c.logged ? 1 : 0);
    }
}

TEST_F(SNSPhotoEditControlTest, BadSizesAreRefusedWithTheContentUnchanged) {
    LogCapture log(true);
    EXPECT_EQ(SLBitmapDataUtil::thumbnailSizeFromContentSize(CGSizeMake(400, 300), CGSizeMake(0, 200), 1),
              CGSizeMake(400, 300));
    auto picture = columnPicture(40, 30);
    // Comparing the pointers shows that the very same picture comes back, not a copy of it.
    EXPECT_EQ(SLBitmapDataUtil::thumbnailFromImage(picture, CGSizeMake(0, 10), 0), picture);
    EXPECT_EQ(SLBitmapDataUtil::cropImage(picture, CGRectMake(10, 10, 0, 5)), picture);
    // This rectangle has a proper size but lies wholly outside the 40 x 30 picture, so nothing is
    // left to crop.
    EXPECT_EQ(SLBitmapDataUtil::cropImage(picture, CGRectMake(100, 100, 5, 5)), picture);
    EXPECT_EQ(SLBitmapDataUtil::cropAndScaleImage(picture, CGSizeMake(10, 0)), picture);
    EXPECT_EQ(SLBitmapDataUtil::resizeImage(picture, CGSizeMake(-1, 10)), picture);
    // This function returns encoded data, so a missing picture or mask gives empty data instead of
    // the original.
    EXPECT_TRUE(SLBitmapDataUtil::imageDataWithImage(picture, nullptr).empty());
    EXPECT_TRUE(SLBitmapDataUtil::imageDataWithImage(nullptr, picture).empty());
    // One error for each of the eight refused calls above; adding a refusal to this test means
    // raising the number.
    EXPECT_EQ(log.count({}, LogFlagError), 8);
}

TEST_F(SNSPhotoEditControlTest, ThumbnailsAreMadeAtTheScreensScale) {
    auto picture = columnPicture(400, 300);
    auto fill =
        SLBitmapDataUtil::thumbnailFromImage(picture, CGSizeMake(100, 100), SLBitmapDataUtil::kThumbnailFill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->pixelWidth(), 200);
    EXPECT_EQ(fill->pixelHeight(), 200);
    // At scale 1 the doubling for the screen sits in the pixel count: 100 points asked for, 200
    // pixels made.
    EXPECT_EQ(fill->scale(), 1);
    // Drawn at 266.67 x 200, the centre 200 begins 33 pixels in: column 50 of the picture.
    expectPixelNear(pixelAt(fill, 0, 100), {25, 75, 0, 255}, 2);
    // The right edge checks that the cut is centred: (199 + 33.3) x 1.5 is about column 349, and
    // half of that is 174.
    expectPixelNear(pixelAt(fill, 199, 100), {174, 75, 0, 255}, 2);

    auto fit =
        SLBitmapDataUtil::thumbnailFromImage(picture, CGSizeMake(100, 100), SLBitmapDataUtil::kThumbnailFit);
    // Fitted in 100 x 100 points the picture is 100 x 75, doubled to 200 x 150 pixels; fit cuts
    // nothing off and adds no padding.
    EXPECT_EQ(fit->pixelWidth(), 200);
    EXPECT_EQ(fit->pixelHeight(), 150);
    EXPECT_EQ(SLBitmapDataUtil::thumbnailFromImage(picture, CGSizeMake(100, 100), 5), picture);
}

TEST_F(SNSPhotoEditControlTest, CropsTakeBitmapPixelsAndTheAspectFillCropTheCentre) {
    auto picture = columnPicture(400, 300);
    // The rectangle runs past the right edge and is clipped to the picture: 400 - 380 leaves 20
    // columns.
    auto part = SLBitmapDataUtil::cropImage(picture, CGRectMake(380, 10, 100, 20));
    EXPECT_EQ(part->pixelWidth(), 20);
    EXPECT_EQ(part->pixelHeight(), 20);
    // Column 380 and row 10 give 190 and 5. The tolerance is 0 because a crop copies pixels
    // without resampling.
    expectPixelNear(pixelAt(part, 0, 0), {190, 5, 0, 255}, 0);

    // (400, 300) to the proportions of 100 x 100: the crop (50, 0, 300, 300), then 200 x 200 pixels.
    auto square = SLBitmapDataUtil::cropAndScaleImage(picture, CGSizeMake(100, 100));
    EXPECT_EQ(square->pixelWidth(), 200);
    EXPECT_EQ(square->pixelHeight(), 200);
    expectPixelNear(pixelAt(square, 0, 0), {25, 0, 0, 255}, 2);
    // The last pixel comes from about column 50 + 199 x 1.5 = 348 and row 298, hence 174 and 149.
    expectPixelNear(pixelAt(square, 199, 199), {174, 149, 0, 255}, 2);

    // Unlike the crop above, a resize ignores proportions: 4:3 becomes 5:1, again at two pixels a
    // point.
    auto resized = SLBitmapDataUtil::resizeImage(picture, CGSizeMake(50, 10));
    EXPECT_EQ(resized->pixelWidth(), 100);
    EXPECT_EQ(resized->pixelHeight(), 20);
}

TEST_F(SNSPhotoEditControlTest, CombiningKeepsTheFirstSizeAndDrawsTheSecondOver) {
    auto under = filledPicture(20, 10, {0, 0, 255, 255});
    auto over = filledPicture(40, 40, {255, 0, 0, 255});
    auto combined = SLBitmapDataUtil::combinImages(under, over);
    EXPECT_EQ(combined->size(), CGSizeMake(20, 10));
    // The larger second picture is cut to the first one's 20 x 10 and covers it right to the last
    // corner.
    expectPixelNear(pixelAt(combined, 19, 9), {255, 0, 0, 255}, 0);
    auto small = SLBitmapDataUtil::combinImages(under, filledPicture(5, 5, {255, 0, 0, 255}));
    // A smaller second picture is not stretched: if it were, this pixel would be red instead of
    // the blue beneath.
    expectPixelNear(pixelAt(small, 10, 8), {0, 0, 255, 255}, 0);
}

TEST_F(SNSPhotoEditControlTest, TheMasksAlphaBecomesTheOutputsEvenAtAnotherSize) {
    auto picture = filledPicture(20, 20, {0, 255, 0, 255});
    for (int maskSide : {20, 10}) {
        SCOPED_TRACE(maskSide);
        // The left half shows, the right half is masked out.
        std::vector<std::uint8_t> pixels(std::size_t(maskSide * maskSide * 4), 0);
        // White and opaque where the picture shows; the rest stays at the zeros the buffer was
        // filled with.
        for (int y = 0; y < maskSide; ++y)
            for (int x = 0; x < maskSide / 2; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels[std::size_t((y * maskSide + x) * 4 + c)] = 255;
        auto mask = UIImage::imageWithPixels(maskSide, maskSide, std::move(pixels));
        auto masked = UIImage::imageWithData(SLBitmapDataUtil::imageDataWithImage(picture, mask));
        ASSERT_TRUE(masked);
        // The output takes the picture's size, so the 10 pixel mask is scaled up: output column 17
        // falls on mask column 8, in its clear half.
        EXPECT_EQ(masked->pixelWidth(), 20);
        expectPixelNear(pixelAt(masked, 2, 10), {0, 255, 0, 255}, 1);
        expectPixelNear(pixelAt(masked, 17, 10), {0, 0, 0, 0}, 1);
    }
}

TEST_F(SNSPhotoEditControlTest, TheCellKeepsABorderBandAroundTheFittedPhoto) {
    auto cell = SNSPhotoEditControl::create(CGRectMake(0, 0, 50, 50));
    auto imageView = UIImageView::create(cell->bounds());
    // The cell passes the photo on to an image view among its subviews, so one has to be added
    // before the photo is set.
    cell->addSubview(imageView);
    auto picture = columnPicture(400, 300);
    LogCapture log(true);
    cell->setEditingPhoto(picture, CGSizeMake(200, 200));
    // The photo fits 200 x 200 as 200 x 150, and the cell's bounds are 2 points larger each way.
    // photoSize leaves that band out.
    EXPECT_EQ(cell->bounds(), CGRectMake(0, 0, 202, 152));
    EXPECT_EQ(cell->photoSize(), CGSizeMake(200, 150));
    EXPECT_EQ(cell->image(), picture);
    EXPECT_EQ(imageView->image(), picture);
    EXPECT_TRUE(log.hasMessage("Before set photo: bounds=" + NSStringFromCGRect(CGRectMake(0, 0, 50, 50)),
                               LogFlagInfo));
    EXPECT_TRUE(log.hasMessage("After set photo: bounds=" + NSStringFromCGRect(cell->bounds()), LogFlagInfo));
}

TEST_F(SNSPhotoEditControlTest, TheGridShowsOnlyWhenAllowedAndTheBorderWhenHighlighted) {
    auto cell = SNSPhotoEditControl::create(CGRectMake(0, 0, 90, 60));
    // References to the cell's own layers, so the later checks see these same objects change as
    // the cell redraws them.
    auto& grid = *cell->auxiliaryLayer();
    auto& border = *cell->highlightedBordeLayer();
    EXPECT_EQ(cell->layer().sublayers().size(), 2u);
    // First in the list means drawn first, so the border lies over the grid.
    EXPECT_EQ(cell->layer().sublayers().front().get(), &grid);
    EXPECT_TRUE(grid.path().isEmpty());
    EXPECT_EQ(cell->normalColor(), UIColor::blackColor());
    EXPECT_EQ(cell->highlightedColor(), UIColor::redColor());

    // With the flag off, both calls must return before building a path, not merely hide the
    // layers.
    cell->setNeedShowAuxiliary(false);
    cell->showAuxiliary();
    cell->showAuxiliaryWithHighlighted(true);
    EXPECT_TRUE(grid.path().isEmpty());
    EXPECT_TRUE(border.path().isEmpty());

    // Drawn anyway when asked directly: four thirds lines and the outline given.
    cell->showAuxiliaryWithBounds(CGRectMake(10, 10, 20, 20), false);
    EXPECT_FALSE(grid.isHidden());
    EXPECT_TRUE(border.isHidden());
    EXPECT_EQ(grid.strokeColor(), UIColor::blackColor());
    EXPECT_EQ(grid.lineWidth(), 1);
    // The thirds lines run the full width and height of the 90 x 60 cell, so the box is the whole
    // cell; the small outline passed in lies inside it.
    EXPECT_EQ(CGPathGetBoundingBox(grid.path()), CGRectMake(0, 0, 90, 60));

    cell->setNeedShowAuxiliary(true);
    // Set before the border is shown, as the stroke colour is checked after that call.
    cell->setHighlightedColor(UIColor::blueColor());
    cell->showAuxiliaryWithHighlighted(true);
    EXPECT_FALSE(border.isHidden());
    EXPECT_EQ(border.strokeColor(), UIColor::blueColor());
    EXPECT_EQ(border.lineWidth(), 2);
    // No rectangle is passed this time, and the border follows the cell's own bounds.
    EXPECT_EQ(CGPathGetBoundingBox(border.path()), CGRectMake(0, 0, 90, 60));

    cell->hideAuxiliary();
    EXPECT_TRUE(grid.isHidden());
    EXPECT_TRUE(border.isHidden());
}

} // namespace
