// The colour-splash canvas, on both stamp paths: the erase editor's set-up (erase, restore, undo, a soft
// cut-out's alpha), replay after a zoom and after a new frame size, the splash colour and its clearing,
// replacing the pictures, and the logged parameter errors.
#include "GLCanvasTestSupport.h"

#include <cstdlib>

#include "drawing/GLColorSplashView.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "platform/gl/CAEAGLLayer.h"
#include "support/LogCapture.h"

namespace {

// 400 x 400 pixels at scale 1 (so one texel per backing pixel of a 200-point canvas at scale 2), red
// growing to the right and green downwards: a flip or a mirror shows.
std::shared_ptr<UIImage> asymmetricPhoto() {
    return makeImage(400, 400, [](int x, int y) {
        return std::array<int, 4>{x * 255 / 399, y * 255 / 399, 128, 255};
    });
}

// A cut-out as the lasso screen hands it over: a PNG whose disc fades out between radius 100 and 180.
std::shared_ptr<UIImage> softCutOut() {
    auto pixels = makeImage(400, 400, [](int x, int y) {
        const double r = std::hypot(x - 199.5, y - 199.5);
        const int alpha = r <= 100 ? 255 : r >= 180 ? 0 : int(255 * (180 - r) / 80);
        return std::array<int, 4>{200, 90, 40, alpha};
    });
    return UIImage::imageWithData(UIImagePNGRepresentation(pixels));
}

// The largest difference of any channel between two images of one size; -1 for different sizes.
int splashLargestDifference(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b,
                            int channel = -1) {
    if (!a || !b || a->pixels().size() != b->pixels().size()) return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a->pixels().size(); ++i) {
        if (channel >= 0 && int(i % 4) != channel) continue;
        largest = std::max(largest, std::abs(int(a->pixels()[i]) - int(b->pixels()[i])));
    }
    return largest;
}

class GLColorSplashViewTest : public GLCanvasTest,
                              public ::testing::WithParamInterface<GLStampBlending::Path> {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        GLStampBlending::forcePath(GetParam());
    }
    void TearDown() override {
        splash.reset();
        GLCanvasTest::TearDown();
    }

    // The canvas at `frame` in a 320 x 480 window of scale 2, laid out; false without GL.
    bool openSplash(const std::function<void(GLColorSplashView&)>& make,
                    CGRect frame = CGRectMake(0, 0, 200, 200)) {
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->frame = CGRectMake(0, 0, 320, 480);
        delegate->build = [this, frame, make](UIWindow& window) {
            splash = std::make_shared<GLColorSplashView>();
            make(*splash);
            splash->setFrame(frame);
            splash->setDelegate(events);
            window.addSubview(splash);
        };
        if (!launch(delegate, CGSizeMake(320, 480))) return false;
        splash->layoutIfNeeded();
        return splash->isInitialized();
    }
    // The erase editor's set-up: no input picture, `picture` as the effect picture, both layers ignored.
    bool openEraser(const std::shared_ptr<UIImage>& picture, CGRect frame = CGRectMake(0, 0, 200, 200)) {
        return openSplash(
            [picture, frame](GLColorSplashView& view) {
                view.initWithFrame(frame, nullptr, picture, brushStamps());
                view.setIgnoreOriginalLayer(true);
                view.setIgnoreSplashLayer(true);
                view.setColorSplashType(ColorSplashTypeErase);
            },
            frame);
    }

    std::shared_ptr<GLColorSplashView> splash;
};

#define OPEN_OR_SKIP(call)                                                                                   \
    do {                                                                                                     \
        if (!(call)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                                      \
    } while (0)

TEST_P(GLColorSplashViewTest, TheEraseEditorErasesRestoresAndUndoesToTheExactPhoto) {
    auto photo = asymmetricPhoto();
    OPEN_OR_SKIP(openEraser(photo));
    auto fresh = splash->imageRepresentation();
    ASSERT_NE(fresh, nullptr);
    // Upright, at backing size, scale 1: the effect picture itself.
    EXPECT_EQ(fresh->pixelWidth(), 400);
    EXPECT_EQ(fresh->pixelHeight(), 400);
    EXPECT_EQ(fresh->scale(), 1);
    EXPECT_LE(splashLargestDifference(fresh, photo), 1);

    splash->setBrushWidth(64);
    driver->drag(CGPointMake(40, 60), CGPointMake(160, 60), 0.25, 12);
    auto erased = splash->imageRepresentation();
    EXPECT_EQ(straightPixelAt(erased, 200, 120)[3], 0); // under the stroke (backing y 120 = 60 points)
    EXPECT_EQ(straightPixelAt(erased, 200, 300), straightPixelAt(photo, 200, 300));
    EXPECT_EQ(straightPixelAt(erased, 30, 330), straightPixelAt(photo, 30, 330));

    splash->backward();
    EXPECT_EQ(splashLargestDifference(splash->imageRepresentation(), fresh), 0);
    splash->forward();
    EXPECT_EQ(splashLargestDifference(splash->imageRepresentation(), erased), 0);

    // A wide restore stroke over the same place brings the photo back.
    splash->setColorSplashType(ColorSplashTypeRestore);
    splash->setBrushShape(2);
    splash->setBrushWidth(200);
    driver->drag(CGPointMake(20, 60), CGPointMake(180, 60), 0.25, 12);
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), photo), 1);
    EXPECT_EQ(splash->currentPaintInfo().back()->colorSplashType, ColorSplashTypeRestore);
}

TEST_P(GLColorSplashViewTest, ACutOutGetsItsOwnSoftAlphaBackAfterEraseAndRestore) {
    auto cutOut = softCutOut();
    ASSERT_NE(cutOut, nullptr);
    OPEN_OR_SKIP(openEraser(cutOut));
    auto fresh = splash->imageRepresentation();
    EXPECT_LE(splashLargestDifference(fresh, cutOut, 3), 1);

    // Across the soft edge and the middle.
    splash->setBrushWidth(96);
    driver->drag(CGPointMake(20, 100), CGPointMake(180, 100), 0.25, 12);
    auto erased = splash->imageRepresentation();
    EXPECT_EQ(straightPixelAt(erased, 200, 200)[3], 0);
    EXPECT_EQ(straightPixelAt(erased, 60, 200)[3], 0);

    splash->setColorSplashType(ColorSplashTypeRestore);
    splash->setBrushShape(2);
    splash->setBrushWidth(400); // wider than the driver's points: drawn as quads
    driver->drag(CGPointMake(10, 100), CGPointMake(190, 100), 0.25, 12);
    auto restored = splash->imageRepresentation();
    EXPECT_LE(splashLargestDifference(restored, cutOut, 3), 1);
    EXPECT_LE(splashLargestDifference(restored, fresh), 1);
}

TEST_P(GLColorSplashViewTest, AStrokeMadeAtZoomTwoReplaysAtHalfSizeAfterTheFrameComesBack) {
    OPEN_OR_SKIP(openEraser(asymmetricPhoto(), CGRectMake(60, 140, 200, 200)));
    splash->setBrushShape(2);
    splash->setBrushWidth(128);
    splash->setBounds(CGRectMake(0, 0, 400, 400)); // pinch x2
    splash->manuallyRedraw();
    EXPECT_DOUBLE_EQ(splash->brushScale(), 2);
    splash->drawPoints({CGPointMake(100, 300)}, true);
    splash->setFrame(CGRectMake(60, 140, 200, 200));
    splash->redrawUsingPlayback(true);
    auto picture = splash->imageRepresentation();
    ASSERT_EQ(picture->pixelWidth(), 400);
    // (100, 300) of the 400-point canvas is (50, 150) of the 200-point one: backing (100, 300), 64 wide.
    EXPECT_EQ(straightPixelAt(picture, 100, 300)[3], 0);
    EXPECT_EQ(straightPixelAt(picture, 100 - 40, 300)[3], 255);
    EXPECT_EQ(straightPixelAt(picture, 100 + 40, 300)[3], 255);
    EXPECT_EQ(straightPixelAt(picture, 100, 300 - 40)[3], 255);
}

TEST_P(GLColorSplashViewTest, AFrameOfAnotherSizeIsTheNewUnitAndStrokesKeepTheirBackingPixels) {
    OPEN_OR_SKIP(openEraser(asymmetricPhoto()));
    splash->setBrushShape(2);
    splash->setBrushWidth(40);
    splash->drawPoints({CGPointMake(50, 50)}, true); // backing (100, 100)
    splash->setFrame(CGRectMake(0, 0, 150, 100));
    EXPECT_DOUBLE_EQ(splash->brushScale(), 1);
    splash->redrawUsingPlayback(true);
    auto picture = splash->imageRepresentation();
    ASSERT_EQ(picture->pixelWidth(), 300);
    ASSERT_EQ(picture->pixelHeight(), 200);
    EXPECT_EQ(straightPixelAt(picture, 100, 100)[3], 0);
    EXPECT_EQ(straightPixelAt(picture, 100 + 30, 100)[3], 255);
    EXPECT_EQ(straightPixelAt(picture, 100, 100 + 30)[3], 255);
}

TEST_P(GLColorSplashViewTest, ARedSplashIsClearedByALaterEraseStroke) {
    auto photo = asymmetricPhoto();
    OPEN_OR_SKIP(openSplash([photo](GLColorSplashView& view) {
        view.initWithFrame(CGRectMake(0, 0, 200, 200), photo, GLEffectsTypeNone, brushStamps());
    }));
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), photo), 1);
    splash->setColorSplashType(ColorSplashTypePaint);
    splash->setBrushColor(UIColor(1, 0, 0, 1));
    splash->setBrushShape(2);
    splash->setBrushWidth(60);
    driver->drag(CGPointMake(40, 100), CGPointMake(160, 100), 0.25, 12);
    EXPECT_EQ(straightPixelAt(splash->imageRepresentation(), 200, 200), (std::array<int, 4>{255, 0, 0, 255}));

    splash->setColorSplashType(ColorSplashTypeErase);
    splash->setBrushWidth(100);
    driver->drag(CGPointMake(30, 100), CGPointMake(170, 100), 0.25, 12);
    // The splash is gone; erasing the effect (a copy of the input) shows the input under it.
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), photo), 1);
    // Replayed, the paint stroke keeps its red and the erase stroke its clearing.
    splash->redrawUsingPlayback(true);
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), photo), 1);
    splash->backward();
    EXPECT_EQ(straightPixelAt(splash->imageRepresentation(), 200, 200), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_P(GLColorSplashViewTest, LiveSegmentsShowWhatAWholeRedrawShowsAlsoAfterTheMergeChanges) {
    auto photo = asymmetricPhoto();
    OPEN_OR_SKIP(openSplash([photo](GLColorSplashView& view) {
        view.initWithFrame(CGRectMake(0, 0, 200, 200), photo, GLEffectsTypeGrayscale, brushStamps());
    }));
    auto shown = [this] { return static_cast<CAEAGLLayer&>(splash->layer()).presentedImage(); };
    auto expectSameAsRedraw = [&] {
        auto live = splash->imageRepresentation();
        auto liveShown = shown();
        splash->redrawUsingPlayback(true);
        EXPECT_EQ(splashLargestDifference(live, splash->imageRepresentation()), 0);
        EXPECT_EQ(splashLargestDifference(liveShown, shown()), 0);
    };
    splash->setColorSplashType(ColorSplashTypePaint);
    splash->setBrushColor(UIColor(1, 0, 0, 1));
    splash->setBrushWidth(60);
    driver->drag(CGPointMake(40, 100), CGPointMake(160, 120), 0.25, 12);
    splash->setColorSplashType(ColorSplashTypeErase);
    driver->drag(CGPointMake(100, 20), CGPointMake(110, 190), 0.25, 12);
    expectSameAsRedraw();
    // The effect-only merge takes over the whole picture at the next segment, not only under it.
    splash->setIgnoreOriginalLayer(true);
    splash->setIgnoreSplashLayer(true);
    driver->drag(CGPointMake(20, 20), CGPointMake(30, 30), 0.25, 4);
    // On the red splash, away from every later stroke: the grey effect now, no red.
    const auto splashed = straightPixelAt(splash->imageRepresentation(), 120, 206);
    EXPECT_EQ(splashed[3], 255);
    EXPECT_LE(std::abs(splashed[0] - splashed[1]), 2);
    expectSameAsRedraw();
}

TEST_P(GLColorSplashViewTest, ReplacingThePicturesWithoutPlaybackDropsTheStrokes) {
    OPEN_OR_SKIP(openEraser(asymmetricPhoto()));
    splash->drawPoints({CGPointMake(100, 100)}, true);
    splash->drawPoints({CGPointMake(50, 50)}, true);
    splash->backward();
    EXPECT_TRUE(splash->canForward());
    EXPECT_TRUE(splash->canBackward());
    auto flipped = makeImage(400, 400, [](int x, int y) {
        return std::array<int, 4>{y * 255 / 399, 30, x * 255 / 399, 255};
    });
    splash->replaceInputImage(nullptr, flipped, false);
    EXPECT_TRUE(splash->currentPaintInfo().empty());
    EXPECT_FALSE(splash->canForward());
    EXPECT_FALSE(splash->canBackward());
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), flipped), 1);
}

TEST_P(GLColorSplashViewTest, WithoutAnInputPictureTheEffectLayerStartsTransparent) {
    LogCapture log;
    OPEN_OR_SKIP(openSplash([](GLColorSplashView& view) {
        view.initWithFrame(CGRectMake(0, 0, 200, 200), nullptr, GLEffectsTypeNone, brushStamps());
    }));
    auto picture = splash->imageRepresentation();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(
        splashLargestDifference(picture, makeImage(400, 400, [](int, int) { return std::array<int, 4>{}; })),
        0);
    // A restore stroke has no picture to bring back.
    splash->setColorSplashType(ColorSplashTypeRestore);
    splash->drawPoints({CGPointMake(100, 100)}, true);
    EXPECT_EQ(straightPixelAt(splash->imageRepresentation(), 200, 200)[3], 0);
    EXPECT_EQ(log.count({}, LogFlagError), 0);
}

TEST_P(GLColorSplashViewTest, ParameterErrorsAreLoggedAndKeepThePictures) {
    LogCapture log;
    auto photo = asymmetricPhoto();
    OPEN_OR_SKIP(openSplash([photo](GLColorSplashView& view) {
        view.initWithFrame(CGRectMake(0, 0, 200, 200), photo, std::shared_ptr<UIImage>(), brushStamps());
    }));
    EXPECT_TRUE(log.contains("FX image param error...", LogFlagError));
    EXPECT_EQ(splash->fxType(), 0);
    EXPECT_LE(splashLargestDifference(splash->imageRepresentation(), photo), 1);
    splash->setInputImage(nullptr);
    EXPECT_TRUE(log.contains("Param error...", LogFlagError));
    splash->setFxImage(nullptr);
    EXPECT_TRUE(log.contains("fxImage is nil...", LogFlagError));
    EXPECT_EQ(splash->inputImage(), photo);
    EXPECT_EQ(splash->fxImage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(StampPaths, GLColorSplashViewTest,
                         ::testing::Values(GLStampBlending::Path::FramebufferFetch,
                                           GLStampBlending::Path::Blending),
                         [](const ::testing::TestParamInfo<GLStampBlending::Path>& info) {
                             return info.param == GLStampBlending::Path::FramebufferFetch ? "FramebufferFetch"
                                                                                          : "Blending";
                         });

} // namespace

#undef OPEN_OR_SKIP
