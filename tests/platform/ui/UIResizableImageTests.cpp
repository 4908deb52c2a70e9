// Resizable images drawn by image views: corners unscaled, edges and centre stretched or tiled, caps shrunk
// in a rectangle smaller than they are.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "UITestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kCapRed{255, 0, 0}, kCapGreen{0, 255, 0}, kCapBlue{0, 0, 255}, kCapWhite{255, 255, 255},
    kCapBlack{0, 0, 0};

// 6 x 6 pixels with 2-pixel caps: red corners, green top and bottom edges, blue side edges, and a centre
// that is a 2 x 2 checker (white where column + row is even), so that tiling and stretching differ.
std::shared_ptr<UIImage> capImage(CGFloat scale) {
    std::vector<std::uint8_t> pixels(6 * 6 * 4, 255);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool midX = x >= 2 && x < 4, midY = y >= 2 && y < 4;
            Rgb c = !midX && !midY ? kCapRed : midX && !midY ? kCapGreen : !midX ? kCapBlue : kCapWhite;
            if (midX && midY && (x + y) % 2) c = kCapBlack;
            std::uint8_t* p = &pixels[(y * 6 + x) * 4];
            p[0] = std::uint8_t(c[0]), p[1] = std::uint8_t(c[1]), p[2] = std::uint8_t(c[2]);
        }
    }
    return UIImage::imageWithImage(UIImage::imageWithPixels(6, 6, pixels), scale, UIImageOrientation::Up);
}

Rgb capPixelAt(const UIImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels()[(std::size_t(y) * image.pixelWidth() + x) * 4];
    return {p[0], p[1], p[2]};
}

std::shared_ptr<UIImage> shownBy(const std::shared_ptr<UIImage>& image, CGSize size) {
    auto view = UIImageView::create(CGRectMake(0, 0, size.width, size.height));
    view->setImage(image);
    return view->renderContent(1);
}

class UIResizableImageTest : public UITest {};

TEST_F(UIResizableImageTest, CornersStayAndTheCentreTilesOrStretches) {
    struct Case {
        const char* name;
        UIImageResizingMode mode;
        Rgb centreStart; // pixel (2, 3): the centre's first column, second row
        Rgb centreEnd;   // pixel (7, 7): deep in the centre's far corner
    };
    // Tiled, the checker repeats from the centre's top-left: (2, 3) is the checker's (0, 1), black, and
    // (7, 7) its (1, 1), white. Stretched three times, (2, 3) stays in the checker's white (0, 0) and
    // (7, 7) lies in its white (1, 1).
    const Case cases[] = {
        {"tile", UIImageResizingMode::Tile, kCapBlack, kCapWhite},
        {"stretch", UIImageResizingMode::Stretch, kCapWhite, kCapWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto resizable = capImage(1)->resizableImageWithCapInsets(UIEdgeInsetsMake(2, 2, 2, 2), c.mode);
        ASSERT_TRUE(resizable->isResizable());
        EXPECT_EQ(resizable->size(), CGSizeMake(6, 6));
        auto shown = shownBy(resizable, CGSizeMake(10, 10));
        ASSERT_TRUE(shown);
        for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {8, 0}, {9, 1}, {0, 9}, {9, 9}, {8, 8}})
            EXPECT_EQ(capPixelAt(*shown, x, y), kCapRed) << x << "," << y;
        EXPECT_EQ(capPixelAt(*shown, 5, 0), kCapGreen);
        EXPECT_EQ(capPixelAt(*shown, 5, 9), kCapGreen);
        EXPECT_EQ(capPixelAt(*shown, 0, 5), kCapBlue);
        EXPECT_EQ(capPixelAt(*shown, 9, 5), kCapBlue);
        EXPECT_EQ(capPixelAt(*shown, 2, 3), c.centreStart);
        EXPECT_EQ(capPixelAt(*shown, 7, 7), c.centreEnd);
    }
    // Stretched, each checker square is three pixels wide: its black squares (1, 0) and (0, 1).
    auto stretched = shownBy(
        capImage(1)->resizableImageWithCapInsets(UIEdgeInsetsMake(2, 2, 2, 2), UIImageResizingMode::Stretch),
        CGSizeMake(10, 10));
    EXPECT_EQ(capPixelAt(*stretched, 7, 2), kCapBlack);
    EXPECT_EQ(capPixelAt(*stretched, 2, 7), kCapBlack);
}

TEST_F(UIResizableImageTest, CapsAreInPointsAndTilesKeepTheImageScale) {
    // The same picture at scale 2 is 3 x 3 points with 1-point caps: drawn at 10 x 10 points and scale 1,
    // each image pixel covers half a point, so the 2-pixel checker tile repeats every point.
    auto resizable =
        capImage(2)->resizableImageWithCapInsets(UIEdgeInsetsMake(1, 1, 1, 1), UIImageResizingMode::Tile);
    auto view = UIImageView::create(CGRectMake(0, 0, 10, 10));
    view->setImage(resizable);
    auto shown = view->renderContent(2);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->pixelWidth(), 20);
    EXPECT_EQ(capPixelAt(*shown, 0, 0), kCapRed);
    EXPECT_EQ(capPixelAt(*shown, 19, 19), kCapRed);
    EXPECT_EQ(capPixelAt(*shown, 2, 2), kCapWhite);
    EXPECT_EQ(capPixelAt(*shown, 3, 2), kCapBlack);
    EXPECT_EQ(capPixelAt(*shown, 4, 2), kCapWhite);
    EXPECT_EQ(capPixelAt(*shown, 17, 17), kCapWhite);
}

TEST_F(UIResizableImageTest, ARectangleSmallerThanTheCapsShrinksThemAndBadCapsAreDropped) {
    auto resizable = capImage(1)->resizableImageWithCapInsets(UIEdgeInsetsMake(2, 2, 2, 2));
    auto tiny = shownBy(resizable, CGSizeMake(2, 2));
    ASSERT_TRUE(tiny);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(capPixelAt(*tiny, x, y), kCapRed);

    // Negative caps count as none; caps that leave no middle on an axis are dropped on it, so the picture
    // draws stretched as a plain image would, with nothing read out of range.
    auto odd = capImage(1)->resizableImageWithCapInsets(UIEdgeInsetsMake(-4, 100, 0, 100),
                                                        UIImageResizingMode::Stretch);
    EXPECT_EQ(odd->capInsets().top, 0);
    auto shown = shownBy(odd, CGSizeMake(12, 12));
    ASSERT_TRUE(shown);
    EXPECT_EQ(capPixelAt(*shown, 0, 0), kCapRed);
    EXPECT_EQ(capPixelAt(*shown, 11, 11), kCapRed);
}

} // namespace
