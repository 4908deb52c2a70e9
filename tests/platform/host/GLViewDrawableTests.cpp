// A GL view's own context and drawable: storage of bounds times scale pixels, a present that the host shows
// upright as the view's picture, contexts in one share group, and the host drawing its frames in its own
// context whatever a view left current.
#include "HostTestSupport.h"

#include <GLES2/gl2.h>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/HostSession.h"
#include "platform/host/Renderer.h"
#include "support/LogCapture.h"

namespace {

// A view whose layer is a GL drawable, painting its top half red and its bottom half blue.
class HalvesGLView : public UIView {
public:
    std::unique_ptr<CALayer> makeLayer() const override {
        return std::make_unique<CAEAGLLayer>(const_cast<HalvesGLView&>(*this));
    }

    bool paint() {
        context = EAGLContext::create();
        if (!context || !EAGLContext::setCurrentContext(context)) return false;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &renderbuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        if (!context->renderbufferStorage(GL_RENDERBUFFER, static_cast<CAEAGLLayer*>(&layer()))) return false;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glEnable(GL_SCISSOR_TEST);
        // GL's rows run from the bottom: the upper half of the buffer is the top of the picture.
        glScissor(0, height / 2, width, height - height / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, width, height / 2);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return context->presentRenderbuffer(GL_RENDERBUFFER);
    }

    // Paints the whole drawable one colour and presents it.
    bool repaint(float red, float green, float blue) {
        if (!EAGLContext::setCurrentContext(context)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(red, green, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        return context->presentRenderbuffer(GL_RENDERBUFFER);
    }

    std::shared_ptr<EAGLContext> context;
    GLuint framebuffer = 0, renderbuffer = 0;
    GLint width = 0, height = 0;
};

class GLViewDrawableTest : public HostTest {};

TEST_F(GLViewDrawableTest, APresentShowsTheDrawableUprightInTheHostsFrames) {
    std::shared_ptr<HalvesGLView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&view](UIWindow& window) {
        window.setBackgroundColor(UIColor::whiteColor());
        view = std::make_shared<HalvesGLView>();
        view->initWithFrame({{50, 40}, {100, 60}});
        view->setContentScaleFactor(2);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    const auto before = view->contentVersion();
    ASSERT_TRUE(view->paint());
    EXPECT_EQ(view->width, 200);
    EXPECT_EQ(view->height, 120);
    EXPECT_GT(view->contentVersion(), before);
    auto presented = static_cast<CAEAGLLayer&>(view->layer()).presentedImage();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->size().width, 100);
    EXPECT_EQ(presented->scale(), 2);
    EXPECT_TRUE(colorNear(presented, 100, 10, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(presented, 100, 110, {0, 0, 255, 255}));

    // The view's context is current now; the host draws in its own all the same.
    EXPECT_EQ(EAGLContext::currentContext(), view->context);
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 50, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 100, 90, {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(shot, 20, 20, {255, 255, 255, 255}));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST_F(GLViewDrawableTest, TheHostShowsTheLastPresentOfTheDrawableAsItWasPresented) {
    std::shared_ptr<HalvesGLView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&view](UIWindow& window) {
        view = std::make_shared<HalvesGLView>();
        view->initWithFrame({{50, 40}, {100, 60}});
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 50, {255, 0, 0, 255}));
    const GLTextureCache& textures = driver->renderer().contentCache().textures();
    const std::uint64_t uploads = textures.uploadCount();

    // Two presents before the next frame: the host shows the last, read and uploaded once.
    ASSERT_TRUE(view->repaint(0, 1, 0));
    ASSERT_TRUE(view->repaint(1, 1, 0));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 50, {255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 100, 90, {255, 255, 0, 255}));
    EXPECT_EQ(textures.uploadCount(), uploads + 1);
    // The picture is the drawable's as presented, whenever it is looked at.
    EXPECT_TRUE(colorNear(static_cast<CAEAGLLayer&>(view->layer()).presentedImage(), 50, 30, {255, 255, 0, 255}));
}

TEST_F(GLViewDrawableTest, ContextsShareOneGroupAndPresentOnlyTheirDrawables) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    LAUNCH_OR_SKIP(delegate);
    auto first = EAGLContext::create();
    auto second = EAGLContext::create();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(EAGLContext::setCurrentContext(first));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(EAGLContext::setCurrentContext(second));
    EXPECT_EQ(EAGLContext::currentContext(), second);
    EXPECT_TRUE(glIsTexture(texture));

    LogCapture log;
    GLuint loose = 0;
    glGenRenderbuffers(1, &loose);
    glBindRenderbuffer(GL_RENDERBUFFER, loose);
    EXPECT_FALSE(second->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(log.contains("no layer's drawable"));
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

} // namespace
