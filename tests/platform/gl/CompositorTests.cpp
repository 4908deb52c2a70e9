/*
 * Draws small scenes through a compositor into offscreen targets and checks single pixels read
 * back, along with draw counts, fill counts and texture filters. A frame opens with beginFrame on
 * a target, collects quads, clips and masks, and closes with endFrame; pixels are read only after
 * that, because quads wait in a batch until something flushes them. The projection carries over
 * from frame to frame, while clips and the blend mode start afresh. Expected colours are
 * premultiplied RGBA, with row 0 at the top.
 */
#include <cmath>

#include "GLTestSupport.h"

#include <GLES2/gl2.h>

namespace {

const UIColor kOpaqueBlack = UIColor::blackColor();

class CompositorTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // here before a target is created.
        if (IsSkipped()) return;
        target_ = GLRenderTarget::create(100, 100);
        ASSERT_NE(target_, nullptr);
    }
    // The reverse of SetUp: the target goes first, while what the base class set up still exists.
    void TearDown() override {
        target_.reset();
        GLTest::TearDown();
    }
    // Ends the frame before reading, since quads still in the batch would be absent from the
    // picture. It drops the stats and reads only target_, so tests that need the stats or draw
    // elsewhere call endFrame themselves.
    std::shared_ptr<UIImage> finish() {
        compositor_->endFrame();
        return target_->readPixels();
    }

    std::shared_ptr<GLRenderTarget> target_;
};

// Pixel edges are points times scale, and the last pixel is one before the far edge: x 5, width 10
// at scale 2 spans 10 to 30, so x0 is 10 and x1 is 29. With a bottom-left origin, y 20 and height
// 40 reach from 20 to 60 above the bottom, which is rows 40 to 79.
struct SolidCase {
    CGFloat scale;
    CompositorOrigin origin;
    CGRect rect;        // points
    int x0, y0, x1, y1; // expected pixels, top-left origin, inclusive
};

// Probes two opposite corners and the pixel just past each of the four sides with tolerance 0, so
// an edge shifted by one pixel fails.
TEST_F(CompositorTest, SolidQuadCoversExactlyItsPixels) {
    const SolidCase cases[] = {
        {1, CompositorOrigin::TopLeft, CGRectMake(10, 20, 30, 40), 10, 20, 39, 59},
        {2, CompositorOrigin::TopLeft, CGRectMake(5, 5, 10, 10), 10, 10, 29, 29},
        {1, CompositorOrigin::BottomLeft, CGRectMake(10, 20, 30, 40), 10, 40, 39, 79},
        {0.5, CompositorOrigin::TopLeft, CGRectMake(20, 40, 60, 80), 10, 20, 39, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NSStringFromCGRect(c.rect) + " at scale " + std::to_string(c.scale));
        compositor_->setProjection(c.scale, c.origin);
        ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
        EXPECT_EQ(compositor_->pointSize(), CGSizeMake(100 / c.scale, 100 / c.scale));
        compositor_->fillRect(c.rect, UIColor::redColor());
        auto image = finish();
        EXPECT_TRUE(pixelNear(image, c.x0, c.y0, kRed, 0));
        EXPECT_TRUE(pixelNear(image, c.x1, c.y1, kRed, 0));
        EXPECT_TRUE(pixelNear(image, c.x0 - 1, c.y0, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, c.x0, c.y0 - 1, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, c.x1 + 1, c.y1, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, c.x1, c.y1 + 1, kBlack, 0));
    }
}

TEST_F(CompositorTest, TexturedQuadIsUprightInBothOriginsAndFromRenderTargets) {
    // The same picture through an image texture and through a texture that was rendered into.
    auto rendered = GLRenderTarget::create(2, 2);
    ASSERT_NE(rendered, nullptr);
    ASSERT_TRUE(compositor_->beginFrame(*rendered, UIColor()));
    compositor_->setProjection(1, CompositorOrigin::TopLeft);
    compositor_->drawQuad(quadrantTexture(), CGAffineTransformIdentity, CGSizeMake(2, 2));
    compositor_->endFrame();
    // Nearest sampling gives each texel a flat 20x20 block; linear filtering would mix the colours
    // between them.
    rendered->texture()->setLinearFiltering(false);

    for (auto origin : {CompositorOrigin::TopLeft, CompositorOrigin::BottomLeft}) {
        for (bool fromTarget : {false, true}) {
            SCOPED_TRACE(std::string(origin == CompositorOrigin::TopLeft ? "top-left" : "bottom-left") +
                         (fromTarget ? " render target" : " image"));
            compositor_->setProjection(1, origin);
            ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
            // 40x40 at (10, 10) from the top-left whichever way y runs.
            CGFloat y = origin == CompositorOrigin::TopLeft ? 10 : 50;
            // In the bottom-left case 50 = 100 - 10 - 40 puts the quad's top at row 10, so one set
            // of expected pixels serves all four runs. A vertical flip would swap red with blue
            // and green with white.
            compositor_->drawQuad(fromTarget ? rendered->texture() : quadrantTexture(),
                                  CGAffineTransformMakeTranslation(10, y), CGSizeMake(40, 40));
            auto image = finish();
            EXPECT_TRUE(pixelNear(image, 10, 10, kRed, 0));
            EXPECT_TRUE(pixelNear(image, 49, 10, kGreen, 0));
            EXPECT_TRUE(pixelNear(image, 10, 49, kBlue, 0));
            EXPECT_TRUE(pixelNear(image, 49, 49, kWhite, 0));
            EXPECT_TRUE(pixelNear(image, 50, 50, kBlack, 0));
        }
    }
}

// The texture rect is in fractions of the texture's size. Stretched over 20x20 points, the right
// column gives green in rows 0 to 9 and white in rows 10 to 19. The blend colour has factor 0 and
// changes nothing.
TEST_F(CompositorTest, TextureRectSelectsPartOfTheTexture) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // The right half: green over white.
    compositor_->drawQuad(quadrantTexture(), CGAffineTransformIdentity, CGSizeMake(20, 20), 1, UIColor(), 0,
                          CGRectMake(0.5, 0, 0.5, 1));
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 0, 0, kGreen, 0));
    EXPECT_TRUE(pixelNear(image, 19, 9, kGreen, 0));
    EXPECT_TRUE(pixelNear(image, 0, 10, kWhite, 0));
    EXPECT_TRUE(pixelNear(image, 19, 19, kWhite, 0));
}

TEST_F(CompositorTest, SemiTransparentQuadsBlendOverTheBackground) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, UIColor::blueColor()));
    // A half-covered red texel (premultiplied) over blue.
    compositor_->drawQuad(solidTexture(1, 1, {128, 0, 0, 128}), CGAffineTransformIdentity,
                          CGSizeMake(10, 10));
    // An opaque green texture at half alpha over blue.
    compositor_->drawQuad(solidTexture(1, 1, kGreen), CGAffineTransformMakeTranslation(20, 0),
                          CGSizeMake(10, 10), 0.5);
    // A half-transparent colour, then faded by half again.
    compositor_->drawSolidQuad(UIColor(1, 1, 1, 0.5), CGAffineTransformMakeTranslation(40, 0),
                               CGSizeMake(10, 10), 0.5);
    auto image = finish();
    // Each result is source + background * (1 - source alpha). In the first, blue keeps 255 * (1 -
    // 128 / 255) = 127. The white quad has alpha 0.5 * 0.5 = 0.25, so it adds 64 to every channel
    // while blue keeps 191: 64 + 191 = 255.
    EXPECT_TRUE(pixelNear(image, 5, 5, {128, 0, 127, 255}));
    EXPECT_TRUE(pixelNear(image, 25, 5, {0, 128, 127, 255}));
    EXPECT_TRUE(pixelNear(image, 45, 5, {64, 64, 255, 255}));
    EXPECT_TRUE(pixelNear(image, 60, 5, kBlue, 0));
}

TEST_F(CompositorTest, ClearingToTransparentKeepsPremultipliedCoverage) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, UIColor()));
    compositor_->drawSolidQuad(UIColor(1, 0, 0, 0.5), CGAffineTransformIdentity, CGSizeMake(10, 10));
    auto image = finish();
    // Red at alpha 0.5 over nothing is stored premultiplied, so not as {255, 0, 0, 128}.
    EXPECT_TRUE(pixelNear(image, 5, 5, {128, 0, 0, 128}));
    EXPECT_TRUE(pixelNear(image, 50, 50, {0, 0, 0, 0}, 0));
}

TEST_F(CompositorTest, RotationByNinetyDegreesMapsCorners) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // Rotate first, then move: local (x, y) lands on (50 - y, 50 + x), so the 20x10 quad covers x 40...50,
    // y 50...70, its top edge running down the right side.
    auto transform = CGAffineTransformRotate(CGAffineTransformMakeTranslation(50, 50), M_PI / 2);
    compositor_->drawQuad(quadrantTexture(), transform, CGSizeMake(20, 10));
    auto image = finish();
    // Pixel (47, 52) has its centre at (47.5, 52.5), which is local (2.5, 2.5), inside the
    // top-left 10x5 quadrant. The probes keep off the seams between quadrants, where filtering
    // could mix two colours.
    EXPECT_TRUE(pixelNear(image, 47, 52, kRed, 0));   // local top-left
    EXPECT_TRUE(pixelNear(image, 47, 67, kGreen, 0)); // local top-right
    EXPECT_TRUE(pixelNear(image, 42, 52, kBlue, 0));  // local bottom-left
    EXPECT_TRUE(pixelNear(image, 42, 67, kWhite, 0)); // local bottom-right
    EXPECT_TRUE(pixelNear(image, 39, 60, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 50, 60, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 45, 49, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 45, 70, kBlack, 0));
}

struct BlendFactorCase {
    CGFloat factor;
    RGBA texel;
    RGBA expected;
};

// The texel is mixed toward the blend colour scaled by the texel's own alpha. For {100, 50, 0,
// 128} at factor 0.5, scaled blue is {0, 0, 128}, halfway is {50, 25, 64}, and alpha stays 128.
// Unscaled blue would give about 128 there instead of 64.
TEST_F(CompositorTest, ColorBlendFactorMixesTowardTheColor) {
    const BlendFactorCase cases[] = {
        {0, {200, 100, 0, 255}, {200, 100, 0, 255}},
        {0.5, {200, 100, 0, 255}, {100, 50, 128, 255}},
        {1, {200, 100, 0, 255}, {0, 0, 255, 255}},
        // The texel's coverage stays: a half-covered texel becomes half-covered blue.
        {1, {100, 50, 0, 128}, {0, 0, 128, 128}},
        {0.5, {100, 50, 0, 128}, {50, 25, 64, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " alpha " + std::to_string(c.texel[3]));
        ASSERT_TRUE(compositor_->beginFrame(*target_, UIColor()));
        compositor_->drawQuad(solidTexture(1, 1, c.texel), CGAffineTransformIdentity, CGSizeMake(10, 10), 1,
                              UIColor::blueColor(), c.factor);
        EXPECT_TRUE(pixelNear(finish(), 5, 5, c.expected));
    }
}

struct BlendModeCase {
    CompositorBlendMode mode;
    UIColor color;
    RGBA expected; // over an opaque mid grey (128)
};

// For a source channel s = 128 over the grey d = 128: Add clamps 256 to 255, Subtract is d - s =
// 0, Multiply is s * d / 255 = 64, MultiplyX2 doubles that to 128, and Screen is s + d - s * d /
// 255 = 192. Replace writes the premultiplied source with its alpha, so the target itself turns
// translucent; the other modes leave its alpha at 255.
TEST_F(CompositorTest, BlendModesCombineWithTheFramebuffer) {
    const BlendModeCase cases[] = {
        {CompositorBlendMode::Alpha, UIColor(0.5, 0.25, 1), {128, 64, 255, 255}},
        {CompositorBlendMode::Add, UIColor(0.5, 0.25, 1), {255, 192, 255, 255}},
        {CompositorBlendMode::Subtract, UIColor(0.5, 0.25, 0), {0, 64, 128, 255}},
        {CompositorBlendMode::Multiply, UIColor(0.5, 0.25, 1), {64, 32, 128, 255}},
        {CompositorBlendMode::MultiplyX2, UIColor(0.5, 0.25, 1), {128, 64, 255, 255}},
        {CompositorBlendMode::Screen, UIColor(0.5, 0.25, 1), {192, 160, 255, 255}},
        {CompositorBlendMode::Replace, UIColor(1, 1, 1, 0.5), {128, 128, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("blend mode " + std::to_string(int(c.mode)));
        ASSERT_TRUE(compositor_->beginFrame(*target_, UIColor::colorWithWhite(128 / 255.0, 1)));
        // Has to come after beginFrame, which puts the mode back to Alpha.
        compositor_->setBlendMode(c.mode);
        compositor_->drawSolidQuad(c.color, CGAffineTransformIdentity, CGSizeMake(10, 10));
        auto image = finish();
        EXPECT_TRUE(pixelNear(image, 5, 5, c.expected, 2));
        EXPECT_TRUE(pixelNear(image, 20, 5, {128, 128, 128, 255}));
    }
    // Each frame starts blending normally again.
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    EXPECT_EQ(compositor_->blendMode(), CompositorBlendMode::Alpha);
    compositor_->endFrame();
}

// The second clip is cut by the first: x 20 to 120 within 10 to 30 leaves 20 to 30, and y 0 to 100
// leaves 10 to 30. After one pop the outer clip alone cuts the green strip to x 10 to 14; after
// both, blue reaches row 0.
TEST_F(CompositorTest, ClipRectsNestAsIntersections) {
    for (auto origin : {CompositorOrigin::TopLeft, CompositorOrigin::BottomLeft}) {
        SCOPED_TRACE(origin == CompositorOrigin::TopLeft ? "top-left" : "bottom-left");
        compositor_->setProjection(1, origin);
        ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
        compositor_->pushClipRect(CGRectMake(10, 10, 20, 20));
        compositor_->pushClipRect(CGRectMake(20, 0, 100, 100));
        compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
        compositor_->popClip();
        compositor_->fillRect(CGRectMake(0, 0, 15, 100), UIColor::greenColor());
        compositor_->popClip();
        compositor_->fillRect(CGRectMake(90, 0, 10, 100), UIColor::blueColor());
        EXPECT_EQ(compositor_->clipDepth(), 0);
        auto image = finish();
        // Rows from the top: 10...29 top-left, 70...89 bottom-left.
        int top = origin == CompositorOrigin::TopLeft ? 10 : 70;
        EXPECT_TRUE(pixelNear(image, 20, top, kRed, 0));
        EXPECT_TRUE(pixelNear(image, 29, top + 19, kRed, 0));
        EXPECT_TRUE(pixelNear(image, 19, top, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, 30, top, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, 25, top - 1, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, 25, top + 20, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, 10, top, kGreen, 0));
        EXPECT_TRUE(pixelNear(image, 9, top, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, 95, 0, kBlue, 0));
    }
}

TEST_F(CompositorTest, MaskKeepsOnlyWhereItsAlphaIs) {
    // Left half transparent, right half opaque.
    auto mask = makeTexture(2, 1, {{0, 0, 0, 0}, {255, 255, 255, 255}});
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->pushMask(mask, CGAffineTransformIdentity, CGSizeMake(100, 100));
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popMask();
    compositor_->fillRect(CGRectMake(0, 0, 10, 10), UIColor::greenColor());
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 49, 50, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 99, 99, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 5, 5, kGreen, 0)); // drawn after the pop, so unmasked
}

// A scissor cuts only upright rectangles, so a turned clip needs the stencil; the bounding box,
// about 21.7 to 78.3 both ways, would let the corners through.
TEST_F(CompositorTest, RotatedClipQuadUsesTheStencilNotItsBounds) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // A 40x40 square turned 45 degrees about (50, 50): a diamond of half-diagonal 28.3.
    auto transform = CGAffineTransformTranslate(
        CGAffineTransformRotate(CGAffineTransformMakeTranslation(50, 50), M_PI / 4), -20, -20);
    // The translation by (-20, -20) acts first and centres the square on the origin, so the
    // rotation turns it about its middle before the outer translation carries it to (50, 50).
    compositor_->pushClipQuad(transform, CGSizeMake(40, 40));
    EXPECT_EQ(compositor_->clipDepth(), 1);
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popClip();
    auto image = finish();
    // A point is inside when its distances from 50 in x and y add up to less than 28.3. Pixel (50,
    // 25) gives 0.5 + 24.5 = 25 and is red; (32, 32) gives 17.5 + 17.5 = 35 and is black.
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 50, 25, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 74, 50, kRed, 0));
    // Inside the diamond's bounding box but outside the diamond.
    EXPECT_TRUE(pixelNear(image, 32, 32, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 68, 68, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 50, 15, kBlack, 0));
}

// With both masks up, only the top right quarter takes red. Popping the inner one must bring back
// exactly the outer mask, so the blue fill of the lower half shows only from x 50 on; the second
// pop frees the whole target.
TEST_F(CompositorTest, NestedMasksIntersectAndPopInOrder) {
    auto rightHalf = makeTexture(2, 1, {{0, 0, 0, 0}, {255, 255, 255, 255}});
    auto topHalf = makeTexture(1, 2, {{255, 255, 255, 255}, {0, 0, 0, 0}});
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->pushMask(rightHalf, CGAffineTransformIdentity, CGSizeMake(100, 100));
    compositor_->pushMask(topHalf, CGAffineTransformIdentity, CGSizeMake(100, 100));
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popMask();
    // Only the outer mask now: the right half; red stays where blue is not drawn.
    compositor_->fillRect(CGRectMake(0, 50, 100, 50), UIColor::blueColor());
    compositor_->popMask();
    compositor_->fillRect(CGRectMake(0, 90, 10, 10), UIColor::greenColor());
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 75, 25, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 25, 25, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 75, 75, kBlue, 0));
    EXPECT_TRUE(pixelNear(image, 25, 75, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 5, 95, kGreen, 0));
}

// The quads share x and y 40 to 59. The mask is their union, so that square must pass the fill
// like the parts covered once, although a per-pixel count raised by both quads would read 2 there.
TEST_F(CompositorTest, MaskOfSeveralOverlappingQuadsCountsOnce) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // Until endMask, quads shape the mask rather than the picture; the mask then holds until
    // popMask.
    compositor_->beginMask();
    compositor_->drawSolidQuad(UIColor::whiteColor(), CGAffineTransformIdentity, CGSizeMake(60, 60));
    compositor_->drawSolidQuad(UIColor::whiteColor(), CGAffineTransformMakeTranslation(40, 40),
                               CGSizeMake(60, 60));
    compositor_->endMask();
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popMask();
    compositor_->fillRect(CGRectMake(90, 0, 10, 10), UIColor::greenColor());
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 10, 10, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed, 0)); // the overlap
    EXPECT_TRUE(pixelNear(image, 90, 90, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 80, 20, kBlack, 0));
    EXPECT_TRUE(pixelNear(image, 95, 5, kGreen, 0));
}

TEST_F(CompositorTest, MaskWithoutStencilFallsBackToItsBounds) {
    auto plain = GLRenderTarget::create(100, 100, false);
    ASSERT_NE(plain, nullptr);
    // A default target also reports false until its first mask; the false passed to create is what
    // rules the stencil out here.
    EXPECT_FALSE(plain->hasStencil());
    ASSERT_TRUE(compositor_->beginFrame(*plain, kOpaqueBlack));
    auto transform = CGAffineTransformTranslate(
        CGAffineTransformRotate(CGAffineTransformMakeTranslation(50, 50), M_PI / 4), -20, -20);
    // The clip becomes the diamond's bounding box, so (32, 32), outside the diamond, still turns
    // red, while (10, 10) lies outside the box too.
    compositor_->pushClipQuad(transform, CGSizeMake(40, 40));
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popClip();
    compositor_->endFrame();
    auto image = plain->readPixels();
    EXPECT_TRUE(pixelNear(image, 32, 32, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 10, 10, kBlack, 0));
}

TEST_F(CompositorTest, QuadsOfOneTextureShareADrawCall) {
    auto a = solidTexture(4, 4, kRed);
    auto b = solidTexture(4, 4, kGreen);
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // Position and angle differ from quad to quad, yet neither may break the batch. The
    // translations stay within the target, x up to 99 and y up to 299 / 3 = 99.7, so no quad is
    // dropped as unseen.
    for (int i = 0; i < 300; ++i) {
        auto t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(i % 100, i / 3.0), i * 0.1);
        compositor_->drawQuad(a, t, CGSizeMake(8, 8), 0.5);
    }
    EXPECT_EQ(compositor_->stats().drawCalls, 0); // still batched
    compositor_->flush();
    EXPECT_EQ(compositor_->stats().drawCalls, 1);
    EXPECT_EQ(compositor_->stats().quads, 300);

    // Alternating textures cannot share.
    for (int i = 0; i < 10; ++i)
        compositor_->drawQuad(i % 2 ? a : b, CGAffineTransformIdentity, CGSizeMake(8, 8));
    // Solid quads of any colour share one white texture.
    for (int i = 0; i < 10; ++i)
        compositor_->fillRect(CGRectMake(i, i, 5, 5), UIColor::colorWithHue(i / 10.0, 1, 1, 1));
    // Invisible quads are not drawn at all.
    compositor_->drawQuad(a, CGAffineTransformMakeTranslation(500, 0), CGSizeMake(8, 8));
    compositor_->drawQuad(a, CGAffineTransformIdentity, CGSizeMake(8, 8), 0);
    // Draws: 1 for the flushed batch, 10 for the alternating textures, 1 for the solid quads
    // together. The quad at x 500 and the one at alpha 0 add neither a draw nor a quad.
    auto stats = compositor_->endFrame();
    EXPECT_EQ(stats.drawCalls, 1 + 10 + 1);
    EXPECT_EQ(stats.quads, 300 + 10 + 10);
}

TEST_F(CompositorTest, FullBatchesAreSplitAndBlendChangesFlush) {
    auto a = solidTexture(1, 1, kRed);
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // One quad more than a batch holds: the full batch goes out by itself, the spare quad when the
    // blend mode changes, and the Add quad at endFrame, which makes 3 draws.
    int n = Compositor::maxQuadsPerBatch() + 1;
    for (int i = 0; i < n; ++i)
        compositor_->drawQuad(a, CGAffineTransformIdentity, CGSizeMake(1, 1));
    compositor_->setBlendMode(CompositorBlendMode::Add);
    compositor_->drawQuad(a, CGAffineTransformIdentity, CGSizeMake(1, 1));
    auto stats = compositor_->endFrame();
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.quads, n + 1);
}

// Calls out of order or with unusable arguments must do nothing and leave nothing behind for the
// next frame. A beginFrame that returns false must not open a frame either.
TEST_F(CompositorTest, MisuseIsLoggedAndHarmless) {
    auto texture = solidTexture(1, 1, kRed);
    // Outside a frame.
    compositor_->drawQuad(texture, CGAffineTransformIdentity, CGSizeMake(10, 10));
    compositor_->popClip();
    compositor_->endFrame();
    EXPECT_FALSE(compositor_->beginFrame(0, 0, 100, kOpaqueBlack));
    // A surfaceless context has no window framebuffer.
    EXPECT_FALSE(compositor_->beginFrame(0, 100, 100, kOpaqueBlack));
    EXPECT_FALSE(compositor_->inFrame());

    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->drawQuad(nullptr, CGAffineTransformIdentity, CGSizeMake(10, 10));
    // The scale makes the x coordinates NaN. Ordered comparisons with NaN are false, so a bounds
    // test alone cannot be relied on to drop the quad.
    compositor_->drawQuad(texture, CGAffineTransformMakeScale(NAN, 1), CGSizeMake(10, 10));
    compositor_->popClip();
    compositor_->endMask();
    // Left unbalanced: the next frame must start unclipped.
    compositor_->pushClipRect(CGRectMake(0, 0, 1, 1));
    compositor_->pushMask(solidTexture(1, 1, {0, 0, 0, 0}), CGAffineTransformIdentity, CGSizeMake(100, 100));
    compositor_->beginMask();
    compositor_->endFrame();

    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    // Leftovers would show below: the 1x1 clip or the transparent mask would block red at (50,
    // 50), and an open beginMask would turn the fill into mask shape.
    EXPECT_EQ(compositor_->clipDepth(), 0);
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed, 0));
}

TEST_F(CompositorTest, TextureReplacedMidFrameIsDrawnNotItsPredecessor) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    auto first = solidTexture(1, 1, kRed);
    compositor_->drawQuad(first, CGAffineTransformIdentity, CGSizeMake(10, 10));
    // Draws the red quad while its texture still exists.
    compositor_->flush();
    // Released and replaced, as a cache eviction does; GL may hand the new texture the same name.
    first.reset();
    auto second = solidTexture(1, 1, kGreen);
    // If the new texture gets the old name, comparing names alone would suggest that nothing
    // changed since the red quad. Green at x 25 shows that the new texture was used.
    compositor_->drawQuad(second, CGAffineTransformMakeTranslation(20, 0), CGSizeMake(10, 10));
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 5, 5, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 25, 5, kGreen, 0));
}

TEST_F(CompositorTest, ResetStateRecoversFromForeignGLState) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->fillRect(CGRectMake(0, 0, 10, 10), UIColor::redColor());
    // Sends the red quad out before the framebuffer changes, since GL draws into whatever is bound
    // at the flush.
    compositor_->flush();
    // Other GL code draws into its own target in the middle of the frame.
    auto other = GLRenderTarget::create(10, 10);
    ASSERT_TRUE(other);
    other->bind();
    auto otherCompositor = Compositor::create();
    // This frame is never ended, so its framebuffer, Add blending and 1x1 clip may still be in
    // force when compositor_ carries on.
    ASSERT_TRUE(otherCompositor->beginFrame(*other, UIColor::blueColor()));
    otherCompositor->setBlendMode(CompositorBlendMode::Add);
    otherCompositor->pushClipRect(CGRectMake(0, 0, 1, 1));
    // GL state belongs to the context, not to a compositor, so what compositor_ set up may no
    // longer hold. Without the reset, the green quad could go to the 10x10 target or be clipped
    // away.
    compositor_->resetState();
    compositor_->fillRect(CGRectMake(50, 50, 10, 10), UIColor::greenColor());
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 5, 5, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 55, 55, kGreen, 0));
}

// Runs without the fixture, on a context of its own that it can release. The last create succeeds
// once the context is current again, so its absence is what made the earlier ones return null.
TEST(CompositorWithoutContext, CreationFailsCleanly) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    context->releaseCurrent();
    EXPECT_FALSE(context->isCurrent());
    EXPECT_EQ(Compositor::create(), nullptr);
    EXPECT_EQ(GLPixelTexture::create(1, 1, nullptr), nullptr);
    EXPECT_EQ(GLRenderTarget::create(1, 1), nullptr);
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_NE(Compositor::create(), nullptr);
}

} // namespace

namespace {

// In OpenGL ES 2 the filter is stored in the texture object, so after a draw it still shows what
// that draw chose. The query works on the bound texture, hence the temporary bind; the former
// binding is put back so that the compositor finds GL as it left it.
GLint samplingOf(const GLPixelTexture& texture) {
    GLint previous = 0, filter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return filter;
}

} // namespace

// Nearest sampling only where every pixel centre falls on a texel centre; the texture's own setting holds
// for everything else.
TEST_F(CompositorTest, TexelsOnPixelsAreSampledNearest) {
    // Nearest needs size times scale to match the texels shown: {4, 2} at scale 2 is 8x4 pixels
    // for the 8x4 texture, and {4, 4} fits the 4x4 texels of its half.
    struct Case {
        const char* name;
        CGFloat scale; // pixels per point
        CGAffineTransform transform;
        CGSize size;
        CGRect textureRect;
        GLint filter;
    };
    const CGRect whole = CGRectMake(0, 0, 1, 1);
    // At scale 2, (5.2, 4.85) is pixel (10.4, 9.7) and moves to (10, 10), so nearest still fits;
    // {4, 3} there is 8x6 pixels for 8x4 texels, and no move helps. At scale 1 the half pixel at x
    // 10.5 stays linear. The quarter turn maps (x, y) to (30 - y, 10 + x) and is expected linear
    // although it too lands on whole pixels.
    const std::vector<Case> cases = {
        {"one to one", 1, CGAffineTransformMakeTranslation(10, 10), {8, 4}, whole, GL_NEAREST},
        {"at 2x, half points", 2, CGAffineTransformMakeTranslation(5.5, 3), {4, 2}, whole, GL_NEAREST},
        {"mirrored", 1, CGAffineTransformMake(-1, 0, 0, 1, 30, 10), {8, 4}, whole, GL_NEAREST},
        {"half the texture, its size",
         1,
         CGAffineTransformMakeTranslation(10, 10),
         {4, 4},
         CGRectMake(0.5, 0, 0.5, 1),
         GL_NEAREST},
        {"scaled", 1, CGAffineTransformMakeTranslation(10, 10), {16, 8}, whole, GL_LINEAR},
        {"off the pixel grid", 1, CGAffineTransformMakeTranslation(10.5, 10), {8, 4}, whole, GL_LINEAR},
        {"off the pixel grid at 2x, moved onto it",
         2,
         CGAffineTransformMakeTranslation(5.2, 4.85),
         {4, 2},
         whole,
         GL_NEAREST},
        {"scaled off the pixel grid", 2, CGAffineTransformMakeTranslation(5.2, 5), {4, 3}, whole, GL_LINEAR},
        {"turned", 1, CGAffineTransformMakeRotation(0.2), {8, 4}, whole, GL_LINEAR},
        {"a quarter turn", 1, CGAffineTransformMake(0, 1, -1, 0, 30, 10), {8, 4}, whole, GL_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new texture for each case, since the filter is stored in it and one left by an earlier
        // case would mislead the check.
        auto texture = makeTexture(8, 4, std::vector<RGBA>(32, {255, 0, 0, 255}), false);
        ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
        compositor_->setProjection(c.scale);
        compositor_->drawQuad(texture, c.transform, c.size, 1, UIColor(), 0, c.textureRect);
        compositor_->endFrame();
        EXPECT_EQ(samplingOf(*texture), c.filter);
        EXPECT_TRUE(texture->linearFiltering()); // the texture's own setting is kept
    }
    compositor_->setProjection(1);
    // A texture set to nearest stays nearest when scaled.
    auto pixelArt = makeTexture(2, 2, std::vector<RGBA>(4, {255, 0, 0, 255}), true);
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->drawQuad(pixelArt, CGAffineTransformIdentity, CGSizeMake(20, 20));
    compositor_->endFrame();
    EXPECT_EQ(samplingOf(*pixelArt), GL_NEAREST);
}

// Opaque quads are written without blending: what was under them is gone, whatever its colour.
TEST_F(CompositorTest, OpaqueQuadsReplaceWithoutBlending) {
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->fillRect(CGRectMake(0, 0, 40, 40), UIColor::greenColor());
    compositor_->setBlendMode(CompositorBlendMode::Opaque);
    compositor_->drawQuad(solidTexture(2, 2, kRed), CGAffineTransformMakeTranslation(10, 10),
                          CGSizeMake(20, 20));
    // Blue at alpha 0.5 over red gives {128, 0, 128, 255}; with blending still off it would write
    // its own {0, 0, 128, 128}.
    compositor_->setBlendMode(CompositorBlendMode::Alpha);
    compositor_->drawSolidQuad(UIColor(0, 0, 1, 1), CGAffineTransformMakeTranslation(15, 15),
                               CGSizeMake(10, 10), 0.5);
    auto image = finish();
    EXPECT_TRUE(pixelNear(image, 5, 5, kGreen, 0));
    EXPECT_TRUE(pixelNear(image, 12, 12, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 20, 20, {128, 0, 128, 255}, 1)); // blending is back on after
}

// Building the drawing code ahead, mid-frame, leaves the frame as it would be: the same picture and fill,
// and the blend mode in force.
TEST_F(CompositorTest, CompilingAheadChangesNothingInTheFrame) {
    // Draws the same frame with or without the call and returns picture and stats. compileAhead
    // falls between two Add quads with no setBlendMode after it, so the second depends on the mode
    // having survived.
    auto drawFrame = [&](bool compileAhead) {
        // EXPECT rather than ASSERT: a failing ASSERT returns void, which a lambda returning a
        // pair cannot do.
        EXPECT_TRUE(compositor_->beginFrame(*target_, UIColor::colorWithWhite(0.5, 1)));
        compositor_->drawQuad(quadrantTexture(), CGAffineTransformMakeTranslation(5, 5), CGSizeMake(30, 30));
        compositor_->setBlendMode(CompositorBlendMode::Add);
        compositor_->drawSolidQuad(UIColor(0.25, 0, 0, 1), CGAffineTransformMakeTranslation(40, 40),
                                   CGSizeMake(20, 20));
        if (compileAhead) compositor_->compileAhead();
        compositor_->drawSolidQuad(UIColor(0, 0.25, 0, 1), CGAffineTransformMakeTranslation(50, 50),
                                   CGSizeMake(20, 20));
        const CompositorStats stats = compositor_->endFrame();
        return std::make_pair(target_->readPixels(), stats);
    };
    const auto [plain, plainStats] = drawFrame(false);
    const auto [ahead, aheadStats] = drawFrame(true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(ahead, nullptr);
    // The same picture; the flush before it may put one quad in a draw of its own, rounded by another path.
    ASSERT_EQ(plain->pixels().size(), ahead->pixels().size());
    int largest = 0;
    for (size_t i = 0; i < plain->pixels().size(); ++i)
        largest = std::max(largest, std::abs(int(plain->pixels()[i]) - int(ahead->pixels()[i])));
    EXPECT_LE(largest, 1);
    // Grey 128 plus 0.25 * 255 = 64, in red from the first quad and in green from the second,
    // gives 192; blue stays at 128.
    EXPECT_TRUE(pixelNear(ahead, 55, 55, {192, 192, 128, 255}, 2)); // both adds overlap there
    EXPECT_EQ(aheadStats.quads, plainStats.quads);
    EXPECT_EQ(aheadStats.pixels, plainStats.pixels);
    // Outside a frame it is refused, as drawing is.
    compositor_->compileAhead();
}

// The stencil buffer comes with the first mask, not with the target.
TEST_F(CompositorTest, TheStencilIsMadeAtTheFirstMask) {
    auto target = GLRenderTarget::create(100, 100);
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->hasStencil());
    ASSERT_TRUE(compositor_->beginFrame(*target, kOpaqueBlack));
    compositor_->pushClipRect(CGRectMake(0, 0, 50, 50)); // a scissor: no stencil
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popClip();
    compositor_->endFrame();
    EXPECT_FALSE(target->hasStencil());

    // The same target, already used for a whole frame, gets its first mask in mid-frame, and the
    // stencil has to be there in time to shape this very clip.
    ASSERT_TRUE(compositor_->beginFrame(*target, kOpaqueBlack));
    auto transform = CGAffineTransformTranslate(
        CGAffineTransformRotate(CGAffineTransformMakeTranslation(50, 50), M_PI / 4), -20, -20);
    compositor_->pushClipQuad(transform, CGSizeMake(40, 40));
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor());
    compositor_->popClip();
    compositor_->endFrame();
    EXPECT_TRUE(target->hasStencil());
    auto image = target->readPixels();
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed, 0));
    EXPECT_TRUE(pixelNear(image, 32, 32, kBlack, 0)); // the diamond, not its bounds
}

// The fill count is what the rasteriser works on: each quad's pixels within the frame and the scissor,
// apart by whether they are blended and filtered; the clear is counted apart.
TEST_F(CompositorTest, FillCountsPixelsBlendedAndFiltered) {
    auto texture = makeTexture(10, 10, std::vector<RGBA>(100, {255, 0, 0, 255}), false);
    ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
    compositor_->setBlendMode(CompositorBlendMode::Opaque);
    compositor_->drawQuad(texture, CGAffineTransformMakeTranslation(0, 0),
                          CGSizeMake(10, 10)); // 100, nearest
    compositor_->setBlendMode(CompositorBlendMode::Alpha);
    // Only 10x10 of the 20x20 quad lies within the target. At twice the texture's size it is
    // sampled linearly, so these 100 pixels count as both blended and filtered.
    compositor_->drawQuad(texture, CGAffineTransformMakeTranslation(90, 90), CGSizeMake(20, 20)); // 100 seen
    compositor_->pushClipRect(CGRectMake(0, 50, 100, 10));
    compositor_->fillRect(CGRectMake(0, 0, 100, 100), UIColor::redColor()); // 1000 within the clip
    compositor_->popClip();
    const CompositorStats stats = compositor_->endFrame();
    EXPECT_EQ(stats.clears, 1);
    // 100 + 100 + 1000 pixels. The Opaque quad is left out of the blended count, and the solid
    // fill out of the filtered one.
    EXPECT_NEAR(stats.pixels, 1200, 0.01); // from float vertices
    EXPECT_NEAR(stats.blendedPixels, 1100, 0.01);
    EXPECT_NEAR(stats.filteredPixels, 100, 0.01);

    // Passing no colour skips the clear.
    ASSERT_TRUE(compositor_->beginFrame(*target_, std::nullopt));
    EXPECT_EQ(compositor_->endFrame().clears, 0);
}

// At 2 pixels a point, a quad of its texels' size off the pixel grid lands on the nearest whole pixels,
// sharp and whole.
TEST_F(CompositorTest, TexelSizedQuadsOffTheGridLandOnTheNearestPixels) {
    struct Case {
        CGFloat x; // pixels
        int first; // column of its first pixel
    };
    for (const Case& c : {Case{10.4, 10}, Case{10.6, 11}, Case{-0.3, 0}}) {
        SCOPED_TRACE(c.x);
        auto texture = makeTexture(4, 4, std::vector<RGBA>(16, {255, 0, 0, 255}), false);
        ASSERT_TRUE(compositor_->beginFrame(*target_, kOpaqueBlack));
        compositor_->setProjection(2);
        // Dividing by the scale of 2 turns pixels into points, and 2x2 points are 4x4 pixels, one
        // per texel. The y of 20.5 pixels is halfway between rows, but row 22 is covered whether
        // the quad starts at row 20 or 21.
        compositor_->drawQuad(texture, CGAffineTransformMakeTranslation(c.x / 2, 20.5 / 2), CGSizeMake(2, 2));
        auto image = finish();
        EXPECT_TRUE(pixelNear(image, c.first - 1, 22, kBlack, 0));
        EXPECT_TRUE(pixelNear(image, c.first, 22, kRed, 0));
        EXPECT_TRUE(pixelNear(image, c.first + 3, 22, kRed, 0));
        EXPECT_TRUE(pixelNear(image, c.first + 4, 22, kBlack, 0));
    }
}
