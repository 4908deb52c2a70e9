// The colour painting canvas's pictures, on both stamp paths (framebuffer fetch and blending), which must
// give the same goldens: paint and erase with undo, live painting equal to its replay, stamps above the
// driver's largest point, and a stroke replayed after a zoom at its recorded place and size.
#include "GLCanvasTestSupport.h"

#include <utility>

#include "support/GoldenImage.h"

namespace {

// The first and last columns of a row whose alpha shows (above 8), or {-1, -1}.
std::pair<int, int> alphaExtent(const std::shared_ptr<UIImage>& image, int row) {
    std::pair<int, int> extent{-1, -1};
    const auto& p = image->pixels();
    for (int x = 0; x < image->pixelWidth(); ++x) {
        if (p[(std::size_t(row) * std::size_t(image->pixelWidth()) + std::size_t(x)) * 4 + 3] > 8) {
            if (extent.first < 0) extent.first = x;
            extent.second = x;
        }
    }
    return extent;
}

int differingPixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b, int tolerance) {
    if (a->pixels().size() != b->pixels().size()) return -1;
    int count = 0;
    for (std::size_t i = 0; i < a->pixels().size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a->pixels()[i + c]) - int(b->pixels()[i + c])) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

class GLPaintViewGoldenTest : public GLCanvasTest,
                              public ::testing::WithParamInterface<GLStampBlending::Path> {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        GLStampBlending::forcePath(GetParam());
    }
    void paintRed() {
        canvas->setBrushColor(UIColor(1, 0, 0, 1));
        canvas->setBrushWidth(48);
        driver->drag(CGPointMake(30, 100), CGPointMake(170, 100), 0.25, 12);
    }
};

TEST_P(GLPaintViewGoldenTest, AnEraseStrokeCrossesTheRedOneAndUndoLeavesExactlyTheRedStroke) {
    OPEN_CANVAS_OR_SKIP();
    paintRed();
    auto redOnly = canvas->imageRepresentation();
    ASSERT_NE(redOnly, nullptr);
    EXPECT_EQ(redOnly->size(), CGSizeMake(200, 200));
    EXPECT_TRUE(matchesGoldenImage(redOnly, "glpaint-red-stroke"));

    canvas->setEraseMode(true);
    canvas->setBrushWidth(32);
    driver->drag(CGPointMake(100, 30), CGPointMake(100, 170), 0.25, 12);
    auto crossed = canvas->imageRepresentation();
    EXPECT_TRUE(matchesGoldenImage(crossed, "glpaint-erase-cross"));
    // Erased pixels are transparent in the read-back.
    EXPECT_EQ(crossed->pixels()[(std::size_t(200) * 400 + 200) * 4 + 3], 0);

    canvas->backward();
    EXPECT_EQ(differingPixels(canvas->imageRepresentation(), redOnly, 1), 0);
}

TEST_P(GLPaintViewGoldenTest, TheLivePictureEqualsItsReplay) {
    OPEN_CANVAS_OR_SKIP();
    paintRed();
    canvas->setBrushColor(UIColor(0, 0.4, 1, 0.6));
    canvas->setBrushShape(0);
    canvas->setBrushWidth(96);
    driver->drag(CGPointMake(50, 40), CGPointMake(150, 160), 0.25, 12);
    auto live = canvas->imageRepresentation();
    canvas->redrawUsingPlayback(true);
    auto replayed = canvas->imageRepresentation();
    EXPECT_EQ(differingPixels(live, replayed, 1), 0);
    EXPECT_TRUE(matchesGoldenImage(replayed, "glpaint-live-replay"));
}

TEST_P(GLPaintViewGoldenTest, AWideStrokeReplayedAtZoomTwoShowsStampsOfTwiceItsWidth) {
    OPEN_CANVAS_OR_SKIP();
    canvas->setBrushShape(2); // the hard stamp: its edge is sharp enough to measure
    canvas->setBrushWidth(256);
    canvas->setBrushColor(UIColor(0, 0.6, 0.2, 1));
    canvas->drawPoints({CGPointMake(100, 100)}, true);
    // A pinch to twice the size: replay multiplies the recorded stamps by the zoom.
    canvas->setBounds(CGRectMake(0, 0, 400, 400));
    canvas->manuallyRedraw();
    auto zoomed = canvas->imageRepresentation();
    ASSERT_EQ(zoomed->pixelWidth(), 800);
    const auto [first, last] = alphaExtent(zoomed, 400);
    // 512 pixels, less the stamp's soft rim.
    EXPECT_NEAR(last - first + 1, 512, 24);
    EXPECT_NEAR((first + last) / 2.0, 400, 2);
    EXPECT_TRUE(matchesGoldenImage(zoomed, "glpaint-zoomed-stamp"));
}

TEST_P(GLPaintViewGoldenTest, AStrokeMadeAtZoomTwoComesBackAtHalfSizeInPlace) {
    OPEN_CANVAS_OR_SKIP(CGRectMake(60, 140, 200, 200));
    canvas->setBrushShape(2);
    canvas->setBrushWidth(128);
    canvas->setBounds(CGRectMake(0, 0, 400, 400)); // pinch x2
    canvas->manuallyRedraw();
    EXPECT_DOUBLE_EQ(canvas->brushScale(), 2);
    canvas->drawPoints({CGPointMake(100, 300)}, true);
    canvas->setFrame(CGRectMake(60, 140, 200, 200));
    canvas->redrawUsingPlayback(true);
    auto picture = canvas->imageRepresentation();
    ASSERT_EQ(picture->pixelWidth(), 400);
    // (100, 300) of the 400-point canvas is (50, 150) of the 200-point one: backing (100, 300).
    const auto [first, last] = alphaExtent(picture, 300);
    EXPECT_NEAR(last - first + 1, 64, 8);
    EXPECT_NEAR((first + last) / 2.0, 100, 2);
}

INSTANTIATE_TEST_SUITE_P(StampPaths, GLPaintViewGoldenTest,
                         ::testing::Values(GLStampBlending::Path::FramebufferFetch,
                                           GLStampBlending::Path::Blending),
                         [](const ::testing::TestParamInfo<GLStampBlending::Path>& info) {
                             return info.param == GLStampBlending::Path::FramebufferFetch ? "FramebufferFetch"
                                                                                          : "Blending";
                         });

} // namespace
