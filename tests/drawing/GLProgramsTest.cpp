// The GL floor of the canvases: the quad programs by effect type, the render-buffer limit, textures sized by
// their image's points, read-back sizes, the premultiplied colour buffer and pixel buffers read upright.
#include "GLCanvasTestSupport.h"

#include <GLES2/gl2.h>

#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "platform/core/DeviceProfile.h"
#include "platform/gl/CVPixelBuffer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "support/LogCapture.h"

namespace {

class GLProgramsTest : public GLCanvasTest {
protected:
    // Reads through `canvas`, so call it only after OPEN_CANVAS_OR_SKIP() has opened one.
    std::shared_ptr<EAGLContext> context() { return canvas->context(); }
};

TEST_F(GLProgramsTest, QuadProgramsLookUpAmountOnlyForTheirTypes) {
    OPEN_CANVAS_OR_SKIP();
    // GL calls act on the thread's current context, so it has to be set before a program can be
    // built or a location looked up.
    EAGLContext::setCurrentContext(context());
    auto copy = QuadEffectsShader::create();
    EXPECT_NE(copy->program(), 0u);
    EXPECT_GE(copy->position(), 0);
    EXPECT_GE(copy->textureCoordinate(), 0);
    EXPECT_GE(copy->mvpMatrix(), 0);
    // -1 is also what GL answers for a uniform that a program doesn't have: the default type takes
    // no amount.
    EXPECT_EQ(copy->amount(), -1);
    LogCapture log;
    // An unknown type still gives an object, but an inert one: program 0 and locations of -1.
    // useProgram() then returns false and logs, so callers can test its result instead of the
    // pointer.
    auto outside = QuadEffectsShader::createWithType(7);
    EXPECT_TRUE(log.contains("Can't be here..."));
    EXPECT_EQ(outside->program(), 0u);
    EXPECT_EQ(outside->position(), -1);
    EXPECT_EQ(outside->amount(), -1);
    EXPECT_FALSE(outside->useProgram());
    EXPECT_TRUE(log.contains("Please build program before using..."));
}

TEST_F(GLProgramsTest, TheRenderBufferLimitIsTheDevicesLessEight) {
    OPEN_CANVAS_OR_SKIP();
    // The phone's limit, not this machine's driver's (16384 on llvmpipe).
    struct Case {
        const char* device;
        int expected;
    };
    // The expected values are 4096 - 8 = 4088 and 2048 - 8 = 2040.
    for (const Case& c : {Case{"iphone6plus", 4088}, Case{"ipad", 4088}, Case{"iphone4", 2040}}) {
        SCOPED_TRACE(c.device);
        DeviceProfile::setCurrent(*DeviceProfile::named(c.device));
        EXPECT_EQ(GLUtility::maxRenderBufferSize(context()), c.expected);
    }
    // The loop ends on iphone4, whose limit is 2040, so the profile is set again before the canvas
    // is asked for its own limit.
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
    GLBaseView::resetForTesting();
    EXPECT_EQ(canvas->maxRenderBufferSize(), 4088);
    LogCapture log;
    // A null context is answered with 0 and a log line, not with the profile's limit.
    EXPECT_EQ(GLUtility::maxRenderBufferSize(nullptr), 0);
    EXPECT_TRUE(log.contains("Context is nil..."));
}

TEST_F(GLProgramsTest, SizesInPointsAndPixels) {
    OPEN_CANVAS_OR_SKIP();
    // A texture takes the image's size in points: 100 x 50 points at scale 2 give 100 x 50 texels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 50), false, 2);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor(0, 0, 1, 1));
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 100, 50));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // The bitmap behind this image is 200 x 100 pixels, so a texture of 100 x 50 shows that the
    // size in points was used.
    auto texture = GLTexture::textureWithImage(image, context());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 100);
    EXPECT_EQ(texture->height(), 50);

    // A 750 x 1334 render buffer read back on a scale-2 screen is 375 x 667 points at scale 2.
    EAGLContext::setCurrentContext(context());
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    // glRenderbufferStorage works on whichever renderbuffer is bound, so the binding must come
    // first.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, 750, 1334);
    auto picture = GLUtility::imageRepresentation(context(), framebuffer, renderbuffer, 750, 1334);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), CGSizeMake(375, 667));
    EXPECT_EQ(picture->scale(), 2);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
}

// Opens no canvas, so it isn't skipped where GL is missing. In the first case each colour channel
// is multiplied by alpha 0.5, for instance 0.25 * 0.5 = 0.125, while alpha itself stays 0.5. No
// colour at all gives four zeros, which is fully transparent.
TEST_F(GLProgramsTest, TheColourBufferIsPremultiplied) {
    const struct {
        std::optional<UIColor> color;
        std::array<float, 4> expected;
    } cases[] = {
        {UIColor(1, 0.5, 0.25, 0.5), {0.5f, 0.25f, 0.125f, 0.5f}},
        {UIColor(0, 0, 0, 1), {0, 0, 0, 1}},
        {std::nullopt, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const float* buffer = GLUtility::getColorBuffer(c.color);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(buffer[i], c.expected[std::size_t(i)]);
    }
}

TEST_F(GLProgramsTest, APixelBufferRenderedIntoReadsUpright) {
    OPEN_CANVAS_OR_SKIP();
    EAGLContext::setCurrentContext(context());
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    std::shared_ptr<CVOpenGLESTextureCache> cache;
    std::shared_ptr<CVOpenGLESTexture> texture;
    std::shared_ptr<CVPixelBuffer> buffer;
    // Fills all three out-pointers. The pixel buffer shares its memory with the texture the
    // framebuffer draws into, which is why the clears below can be read from `buffer` without
    // glReadPixels.
    GLUtility::createTextureCaching(context(), framebuffer, 8, 4, &cache, &texture, &buffer);
    ASSERT_TRUE(cache && texture && buffer);
    // Row 0 of the framebuffer (the picture's top, in canvas order) red, the rest blue.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 8, 4);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box, so the second clear reaches row 0 only and leaves rows 1 to 3
    // blue. The test is switched off afterwards because it would stay on in the context and clip
    // later drawing.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    auto image = GLUtility::imageRepresentation(context(), buffer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(8, 4));
    // A read-back that flipped the rows would put the red at row 3 and fail both checks.
    EXPECT_TRUE(colorNear(image, 3, 0, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(image, 3, 3, {0, 0, 255, 255}));
    // The base address may be used only between lock and unlock.
    ASSERT_EQ(buffer->lockBaseAddress(), kCVReturnSuccess);
    EXPECT_EQ(buffer->baseAddress()[2], 255); // BGRA: red is the third byte
    buffer->unlockBaseAddress();
    glDeleteFramebuffers(1, &framebuffer);
}

} // namespace
