/*
 * Builds pictures whose pixels encode their own position, hands them to a crop controller, then
 * reads pixels back to see which part was cut and which image is on screen. One test follows a
 * rectangle into the cut and checks where each sampled pixel came from, and whether the source
 * still holds its decoded pixels afterwards. The other compares the image shown before and after
 * background work has finished, so it has to turn the main run loop between the two looks. Both
 * run their cases from a table, with a fresh controller per case.
 */
#include "platform/ui/UICropViewController.h"

#include <cstdlib>
#include <filesystem>

#include "UITestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "support/TempDir.h"

namespace {

// The largest column gives red 119 * 2 = 238 and the largest row gives green 79 * 3 = 237. A
// larger test picture could overflow a byte, and then two places would share a colour.
constexpr int kCropTestWidth = 120, kCropTestHeight = 80;

// Every pixel tells where it is: red the column, green the row.
std::vector<std::uint8_t> cropTestPixels() {
    std::vector<std::uint8_t> pixels(std::size_t(kCropTestWidth) * kCropTestHeight * 4);
    for (int y = 0; y < kCropTestHeight; ++y)
        for (int x = 0; x < kCropTestWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * kCropTestWidth + std::size_t(x)) * 4];
            p[0] = std::uint8_t(x * 2), p[1] = std::uint8_t(y * 3), p[2] = 50, p[3] = 255;
        }
    return pixels;
}

using UICropViewControllerTest = UITest;

TEST_F(UICropViewControllerTest, TheCutShowsTheRectangleAsThePictureIsSeenAndLetsDecodedPixelsGo) {
    const TempDir folder("crop-test");
    const std::string path = folder / "picture.png";
    auto fromPixels = UIImage::imageWithPixels(kCropTestWidth, kCropTestHeight, cropTestPixels());
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, UIImagePNGRepresentation(fromPixels)));
    // The size passed here is far above 120 by 80, and the checks below count on the file's
    // picture keeping its full pixel size.
    auto fromFile = UIImage::imageWithContentsOfFile(path, CGSizeMake(4096, 4096));
    ASSERT_TRUE(fromFile);
    struct Case {
        const char* name;
        std::shared_ptr<UIImage> image;
        bool mirrored;
        bool keepsPixels; // only a picture that can decode them again lets them go
    };
    const Case cases[] = {
        {"upright, from a file", fromFile, false, false},
        {"upright, from pixels", fromPixels, false, true},
        {"mirrored", UIImage::imageWithImage(fromPixels, 1, UIImageOrientation::UpMirrored), true, true},
    };
    // Ends at column 60 and row 60, well inside the picture. Offsets and sides all differ, so
    // swapped axes would show.
    const CGRect rect = CGRectMake(10, 20, 50, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto crop = std::make_shared<UICropViewController>();
        crop->setImage(c.image);
        crop->setCropRect(rect);
        ASSERT_EQ(crop->cropRect(), rect);
        auto cut = crop->croppedImage();
        ASSERT_TRUE(cut);
        ASSERT_EQ(cut->pixelWidth(), 50);
        ASSERT_EQ(cut->pixelHeight(), 40);
        EXPECT_EQ(cut->imageOrientation(), UIImageOrientation::Up);
        // The four corners catch a cut that is off by one at an edge; the inner point catches one
        // that is right only at its border.
        for (const auto& [x, y] : {std::pair{0, 0}, {49, 0}, {0, 39}, {49, 39}, {25, 17}}) {
            const std::uint8_t* p = &cut->pixels()[(std::size_t(y) * 50 + std::size_t(x)) * 4];
            // Mirroring flips columns and leaves rows alone. For x = 0 the cut shows source column
            // 120 - 1 - 10 = 109, so red is 218; upright it is column 10 and red 20.
            const int sourceX = c.mirrored ? kCropTestWidth - 1 - (10 + x) : 10 + x;
            EXPECT_EQ(p[0], sourceX * 2) << x << "," << y;
            EXPECT_EQ(p[1], (20 + y) * 3) << x << "," << y;
        }
        // Looked at only after the cut, since cutting is what lets the pixels go.
        EXPECT_EQ(c.image->hasPixels(), c.keepsPixels);
    }
}

// A picture far larger than the screen is shown through a copy that fits the screen, made on the global
// queue: no frame puts the picture up whole. The cut still comes from the picture itself.
TEST_F(UICropViewControllerTest, APictureFarLargerThanTheScreenIsShownThroughACopyMadeOffTheMainThread) {
    const CGFloat scale = UIScreen::mainScreen().scale();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    const int wide = int(screen.width * scale * 3), high = int(screen.height * scale); // three screens
    // Red on the left half, blue on the right.
    std::vector<std::uint8_t> halves(std::size_t(wide) * std::size_t(high) * 4);
    for (std::size_t i = 0; i < halves.size(); i += 4) {
        // i / 4 is the pixel's index, and its remainder by the width is the column.
        const bool left = int(i / 4 % std::size_t(wide)) < wide / 2;
        halves[i] = left ? 200 : 0, halves[i + 2] = left ? 0 : 200, halves[i + 3] = 255;
    }
    auto large = UIImage::imageWithPixels(wide, high, std::move(halves));
    auto small = UIImage::imageWithPixels(kCropTestWidth, kCropTestHeight, cropTestPixels());
    ASSERT_TRUE(large && small);
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<UIImage>> images; // set in turn, the last one kept
        bool copied;
    };
    const Case cases[] = {
        {"large", {large}, true},
        {"small", {small}, false},
        {"large, then small before the copy came", {large, small}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto crop = std::make_shared<UICropViewController>();
        // Asks for the view before a picture is set, so the pictures reach a controller that
        // already has something to show them in.
        crop->view();
        for (const auto& image : c.images)
            crop->setImage(image);
        auto shownImage = [&] {
            return std::dynamic_pointer_cast<UIImageView>(crop->view()->subviews()[0])->image();
        };
        // The run loop has not turned since the pictures were set: a large one shows nothing yet,
        // a small one is there at once as the same object.
        EXPECT_EQ(shownImage(), c.copied ? nullptr : c.images.back());
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !DispatchQueue::hasBackgroundWork(); }, 60));
        RunLoop::main().runPending(); // the copy, handed over from the main queue
        const auto shown = shownImage();
        ASSERT_TRUE(shown);
        if (!c.copied) {
            // In the last case this proves that a late copy of the large picture does not replace
            // the small one set after it.
            EXPECT_EQ(shown, c.images.back());
            continue;
        }
        EXPECT_LE(shown->pixelWidth(), int(screen.width * scale));
        // The copy has fewer pixels but keeps the picture's size in points, so layout and crop
        // rectangles mean the same on it. One point is left for rounding.
        EXPECT_NEAR(shown->size().width, large->size().width, 1);
        EXPECT_NEAR(shown->size().height, large->size().height, 1);
        const auto pixelOf = [&](int x) {
            return &shown
                        ->pixels()[(std::size_t(shown->pixelHeight() / 2) * std::size_t(shown->pixelWidth()) +
                                    std::size_t(x)) *
                                   4];
        };
        // A quarter and three quarters across are far from the colour edge in the middle, so
        // blending from scaling down cannot change the exact 200.
        EXPECT_EQ(pixelOf(shown->pixelWidth() / 4)[0], 200);
        EXPECT_EQ(pixelOf(shown->pixelWidth() * 3 / 4)[2], 200);
        // No crop rectangle was set, so the cut spans the full width; a cut taken from the copy
        // would be at most a third as wide.
        EXPECT_EQ(crop->croppedImage()->pixelWidth(), wide);
    }
}

} // namespace
