// The one-shot effect view: the strength-to-amount table and the uniform it reaches, refused parameters,
// an empty view, a type changed after the first draw, and a golden strip of the seven effects.
#include "GLCanvasTestSupport.h"

#include <GLES2/gl2.h>

#include "drawing/GLEffectsView.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "foundation/UIView+TavikEAGL.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

namespace {

// 64 x 64 pixels at scale 1: a colour gradient with a dark grid, so that a ripple, a vignette and the
// colour effects all show, and asymmetric, so that a flip shows.
std::shared_ptr<UIImage> effectsPicture() {
    // No channel leaves 0 to 255: at x = y = 63 the colour is 249, 229, 74. Grid lines fall on
    // multiples of 16, so (40, 40) is plain gradient: 180, 160, 120.
    return makeImage(64, 64, [](int x, int y) {
        if (x % 16 == 0 || y % 16 == 0) return std::array<int, 4>{30, 30, 40, 255};
        return std::array<int, 4>{60 + 3 * x, 40 + 3 * y, 200 - 2 * x, 255};
    });
}

class GLEffectsViewTest : public GLCanvasTest {
protected:
    void TearDown() override {
        // Drops the fixture's hold on the views while the host is still up.
        views.clear();
        GLCanvasTest::TearDown();
    }
    // A scale-2 screen; false without GL.
    bool start() {
        // No build block is set: the tests here create their views after the launch and never add
        // them to the window.
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->frame = CGRectMake(0, 0, 320, 480);
        return launch(delegate, CGSizeMake(320, 480));
    }
    // A view of `size` points (64 pixels for 32) over the picture, drawn.
    std::shared_ptr<GLEffectsView> make(int type, double strength, CGSize size = CGSizeMake(32, 32)) {
        auto view = std::make_shared<GLEffectsView>();
        view->initWithFrame(CGRect{CGPointZero, size}, effectsPicture(), type, strength);
        // Keeps each view alive until tear-down, so several can exist at once within one test.
        views.push_back(view);
        return view;
    }

    std::vector<std::shared_ptr<GLEffectsView>> views;
};

#define START_OR_SKIP()                                                                                      \
    do {                                                                                                     \
        if (!start()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                                     \
    } while (0)

TEST_F(GLEffectsViewTest, TheStrengthReachesEachProgramThroughItsAmountRange) {
    START_OR_SKIP();
    struct Row {
        int type;
        double strength;
        double amount;
        bool uniform;
    };
    // Types 0, 2 and 5 expect amount 0 even at strengths 0.5, 0.9 and 1, and have no uniform. The
    // others expect a scaled strength: type 4 turns 0.5 into 12.5, a factor of 25.
    const Row rows[] = {
        {0, 0.5, 0, false},   {1, 0.5, 0.5, true}, {2, 0.9, 0, false}, {3, 0.5, 25, true},
        {4, 0.5, 12.5, true}, {5, 1, 0, false},    {6, 0.2, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto view = make(row.type, row.strength);
        EXPECT_DOUBLE_EQ(view->amount(), row.amount);
        ASSERT_NE(view->fxShader(), nullptr);
        // The shader's `amount()` is a uniform location, unlike the view's, which is the value. GL
        // gives -1 for a uniform the program lacks, so 0 counts as present.
        EXPECT_EQ(view->fxShader()->amount() >= 0, row.uniform);
        if (!row.uniform) continue;
        // GL queries go to the current context, so this view's must be current before its program
        // is read.
        UIViewTavik::beCurrentEAGLContext(*view);
        // No row expects -1, so a query that fails and writes nothing makes the comparison below
        // fail.
        GLfloat value = -1;
        glGetUniformfv(view->fxShader()->program(), view->fxShader()->amount(), &value);
        EXPECT_FLOAT_EQ(value, float(row.amount));
    }
}

TEST_F(GLEffectsViewTest, RefusedParametersKeepThePreviousStateAndPicture) {
    START_OR_SKIP();
    auto view = make(GLEffectsTypeSaturation, 0.3);
    auto before = view->outputImage();
    ASSERT_NE(before, nullptr);
    LogCapture log;
    view->setStrength(1.5);
    // The value is logged with six decimals. The limit lies above 1, which the amount table uses
    // as a valid strength.
    EXPECT_TRUE(log.contains("Param error: 1.500000", LogFlagError));
    view->setEffectsType(9);
    EXPECT_TRUE(log.contains("Param error: 9", LogFlagError));
    view->setInputImage(nullptr);
    EXPECT_TRUE(log.contains("Param error...", LogFlagError));
    EXPECT_DOUBLE_EQ(view->strength(), 0.3);
    EXPECT_EQ(view->effectsType(), GLEffectsTypeSaturation);
    EXPECT_NE(view->inputImage(), nullptr);
    // Compares every byte, so a refused value that still reached the drawing would show even if
    // the getters looked right.
    EXPECT_EQ(view->outputImage()->pixels(), before->pixels());
}

TEST_F(GLEffectsViewTest, AnEmptyViewNeverDrawsAndHasNoOutput) {
    START_OR_SKIP();
    // Created ahead of the view, because the zero-bounds error is logged while the view is being
    // set up.
    LogCapture log;
    auto view = make(GLEffectsTypeSepia, 0.5, CGSizeZero);
    EXPECT_TRUE(log.contains("Bounds zero...", LogFlagError));
    EXPECT_FALSE(view->isInitialized());
    EXPECT_EQ(view->outputImage(), nullptr);
    EXPECT_TRUE(log.contains("Not initialized...", LogFlagError));
}

TEST_F(GLEffectsViewTest, ATypeChangedAfterTheFirstDrawKeepsTheFirstProgram) {
    START_OR_SKIP();
    auto view = make(GLEffectsTypeBrightness, 0.5);
    // Remembered before the type changes, to be compared with the program in use afterwards.
    const unsigned int program = view->fxShader()->program();
    view->setEffectsType(GLEffectsTypeVignette);
    // The amount follows the new type at once, although the shader stays the old one: strength 0.5
    // now gives 25 where brightness gave 0.5.
    EXPECT_DOUBLE_EQ(view->amount(), 25); // the vignette's range
    view->setStrength(0.5);
    EXPECT_EQ(view->fxShader()->program(), program);
    EXPECT_EQ(view->fxShader()->type(), GLEffectsTypeBrightness);
    // Brightness at amount 25: white wherever the picture is opaque.
    EXPECT_EQ(straightPixelAt(view->outputImage(), 40, 40), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_F(GLEffectsViewTest, TheSevenEffectsAtHalfStrength) {
    START_OR_SKIP();
    auto picture = effectsPicture();
    // Seven 64-pixel panels side by side: 448 x 64 pixels of four bytes, 114688 in all.
    std::vector<std::uint8_t> strip(std::size_t(64 * 7) * 64 * 4);
    for (int type = 0; type < 7; ++type) {
        auto output = make(type, 0.5)->outputImage();
        ASSERT_NE(output, nullptr);
        // The copy below reads 64 full rows of 64 pixels, so a smaller output must end the test
        // here, before it is read past its end.
        ASSERT_EQ(output->pixelWidth(), 64);
        ASSERT_EQ(output->pixelHeight(), 64);
        EXPECT_EQ(output->scale(), 1);
        if (type == 0) {
            EXPECT_EQ(output->pixels(), picture->pixels()); // upright, unchanged
        }
        // Panels sit in type order, row by row. For type 2 and y = 1 the source offset is 256 and
        // the target offset is (448 + 128) * 4 = 2304.
        for (int y = 0; y < 64; ++y)
            std::copy_n(output->pixels().begin() + std::ptrdiff_t(y) * 64 * 4, 64 * 4,
                        strip.begin() + (std::ptrdiff_t(y) * 64 * 7 + std::ptrdiff_t(type) * 64) * 4);
    }
    // Reordering the types or changing `effectsPicture` alters this strip, so the stored golden
    // image has to change with them.
    EXPECT_TRUE(matchesGoldenImage(UIImage::imageWithPixels(64 * 7, 64, strip), "gleffects-strip"));
}

} // namespace

#undef START_OR_SKIP
