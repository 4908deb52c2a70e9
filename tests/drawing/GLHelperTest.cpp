// The path eraser on its hidden canvas: a square erased with the soft border (golden, and equal to a
// canvas in a window that presents after every stroke), a path without whole points, a second call at
// another size, and a bundle without the soft brush.
#include "GLCanvasTestSupport.h"

#include <filesystem>

#include "drawing/GLColorSplashView.h"
#include "drawing/GLHelper.h"
#include "platform/graphics/CGPath.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Pixels of `width` x `height` at scale 1: a warm diagonal gradient, opaque.
std::shared_ptr<UIImage> gradientPicture(int width, int height) {
    return makeImage(width, height, [width, height](int x, int y) {
        return std::array<int, 4>{60 + 180 * x / width, 200 - 150 * y / height, 90, 255};
    });
}

bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b) {
    return a && b && a->pixelWidth() == b->pixelWidth() && a->pixelHeight() == b->pixelHeight() &&
           a->pixels() == b->pixels();
}

class GLHelperTest : public GLCanvasTest {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        GLHelper::resetForTesting();
    }
    void TearDown() override {
        shown.reset();
        GLHelper::resetForTesting();
        GLCanvasTest::TearDown();
    }
    // A scale-2 screen with an empty window; `build` may add views to it. False without GL.
    bool start(const std::function<void(UIWindow&)>& build = {}) {
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->frame = CGRectMake(0, 0, 320, 480);
        delegate->build = [build](UIWindow& window) {
            if (build) build(window);
        };
        return launch(delegate, CGSizeMake(320, 480));
    }

    std::shared_ptr<GLColorSplashView> shown;
};

#define START_OR_SKIP(...)                                                                                   \
    do {                                                                                                     \
        if (!start(__VA_ARGS__)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                          \
    } while (0)

TEST_F(GLHelperTest, ASquareIsErasedWithTheSoftBorderAsIfEveryStrokeWerePresented) {
    auto picture = gradientPicture(200, 200);
    const CGRect bounds = CGRectMake(0, 0, 100, 100);
    const CGPath square = CGPathCreateWithRect(CGRectMake(30, 30, 40, 40));
    START_OR_SKIP([&](UIWindow& window) {
        // The same set-up in a window: it presents after each of its strokes.
        shown = std::make_shared<GLColorSplashView>();
        shown->initWithFrame(bounds, nullptr, picture, GLHelper::instance()->cachedBrushImages());
        shown->setIgnoreOriginalLayer(true);
        shown->setIgnoreSplashLayer(true);
        window.addSubview(shown);
    });
    auto cut = GLHelper::blurImageEdge(picture, bounds, square);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->pixelWidth(), 200);
    EXPECT_EQ(cut->pixelHeight(), 200);
    EXPECT_EQ(cut->scale(), 1);
    EXPECT_FALSE(GLHelper::instance()->paintView()->window());
    EXPECT_EQ(GLHelper::instance()->paintView()->currentPaintInfo().size(), 40u * 40u);
    // The square (pixels 60 to 140) is gone with the brush's hard middle (32 pixels) around it; its soft
    // rim fades out up to 64 pixels from the square, so the corners are untouched.
    EXPECT_EQ(straightPixelAt(cut, 100, 100)[3], 0);
    EXPECT_EQ(straightPixelAt(cut, 30, 100)[3], 0);
    EXPECT_GT(straightPixelAt(cut, 20, 20)[3], 0);
    EXPECT_LT(straightPixelAt(cut, 20, 20)[3], 255);
    EXPECT_EQ(straightPixelAt(cut, 0, 0), straightPixelAt(picture, 0, 0));
    EXPECT_EQ(straightPixelAt(cut, 199, 199), straightPixelAt(picture, 199, 199));
    EXPECT_TRUE(matchesGoldenImage(cut, "glhelper-square-erased"));

    shown->layoutIfNeeded();
    std::vector<CGPoint> points;
    for (int x = 30; x < 70; ++x)
        for (int y = 30; y < 70; ++y)
            points.push_back(CGPointMake(x, y));
    shown->drawPoints(points, true);
    EXPECT_TRUE(samePixels(shown->imageRepresentation(), cut));
}

TEST_F(GLHelperTest, APathWithoutAWholePointGivesThePictureBack) {
    START_OR_SKIP();
    auto picture = gradientPicture(200, 200);
    const CGPath sliver = CGPathCreateWithRect(CGRectMake(10.2, 10.2, 0.6, 50));
    auto same = GLHelper::blurImageEdge(picture, CGRectMake(0, 0, 100, 100), sliver);
    EXPECT_TRUE(samePixels(same, picture));
    EXPECT_TRUE(GLHelper::instance()->paintView()->currentPaintInfo().empty());
}

TEST_F(GLHelperTest, ASecondCallAtAnotherSizeRebuildsTheCanvasFirst) {
    START_OR_SKIP();
    const CGPath corner = CGPathCreateWithRect(CGRectMake(0, 0, 3, 3));
    auto first = GLHelper::blurImageEdge(gradientPicture(200, 200), CGRectMake(0, 0, 100, 100), corner);
    ASSERT_NE(first, nullptr);
    auto canvas = GLHelper::instance()->paintView();
    auto second = GLHelper::blurImageEdge(gradientPicture(120, 160), CGRectMake(0, 0, 60, 80), corner);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GLHelper::instance()->paintView(), canvas);
    EXPECT_EQ(second->pixelWidth(), 120);
    EXPECT_EQ(second->pixelHeight(), 160);
    // Only the second call's strokes; the far corner untouched.
    EXPECT_EQ(canvas->currentPaintInfo().size(), 9u);
    EXPECT_EQ(straightPixelAt(second, 2, 2)[3], 0);
    EXPECT_EQ(straightPixelAt(second, 119, 159), straightPixelAt(gradientPicture(120, 160), 119, 159));
}

TEST_F(GLHelperTest, WithoutTheSoftBrushNothingIsCut) {
    START_OR_SKIP();
    const TempDir empty("glhelper-empty-bundle");
    Bundle::mainBundle().setBundlePath(empty.path());
    UIImage::clearNamedImageCache();
    LogCapture log;
    const CGPath square = CGPathCreateWithRect(CGRectMake(30, 30, 40, 40));
    EXPECT_EQ(GLHelper::blurImageEdge(gradientPicture(200, 200), CGRectMake(0, 0, 100, 100), square),
              nullptr);
    EXPECT_TRUE(log.contains("brush-2 is missing", LogFlagError));
    EXPECT_EQ(GLHelper::instance()->cachedBrushImages().size(), 3u);
    EXPECT_EQ(GLHelper::instance()->paintView(), nullptr);
    UIImage::clearNamedImageCache();
}

} // namespace

#undef START_OR_SKIP
