// A GL view's own context and drawable: storage of bounds times scale pixels, a present that the host shows
// upright as the view's picture, contexts in one share group, and the host drawing its frames in its own
// context whatever a view left current.
#include "HostTestSupport.h"

#include <GLES2/gl2.h>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/HostSession.h"
#include "platform/host/RenderList.h"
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

    // Paints `rect` (pixels, row 0 at the top of the picture) one colour and presents it as the only change.
    bool repaintPatch(CGRect rect, float red, float green, float blue) {
        if (!EAGLContext::setCurrentContext(context)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(rect.origin.x), GLint(height - CGRectGetMaxY(rect)), GLsizei(rect.size.width),
                  GLsizei(rect.size.height));
        glClearColor(red, green, blue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        return context->presentRenderbuffer(GL_RENDERBUFFER, rect);
    }

    // Paints the whole drawable in cells of `cell` pixels, each its own colour, and presents it.
    bool repaintCells(int cell) {
        if (!EAGLContext::setCurrentContext(context)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glEnable(GL_SCISSOR_TEST);
        for (int y = 0; y < height; y += cell) {
            for (int x = 0; x < width; x += cell) {
                const int column = x / cell, row = y / cell;
                glScissor(x, y, cell, cell);
                glClearColor(float(column * 37 % 256) / 255, float(row * 53 % 256) / 255,
                             float((column + row) * 29 % 256) / 255, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        }
        glDisable(GL_SCISSOR_TEST);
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
    EXPECT_TRUE(
        colorNear(static_cast<CAEAGLLayer&>(view->layer()).presentedImage(), 50, 30, {255, 255, 0, 255}));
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

// The host keeps a GL view's picture in one texture: a present that names its changed pixels (a stroke
// segment's patch) is read and uploaded there alone, and each one still makes a new frame.
TEST_F(GLViewDrawableTest, APatchPresentRefillsOnlyThePatchOfTheHostsPicture) {
    std::shared_ptr<HalvesGLView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&view](UIWindow& window) {
        view = std::make_shared<HalvesGLView>();
        view->initWithFrame({{50, 40}, {100, 60}});
        view->setContentScaleFactor(2);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 50, {255, 0, 0, 255}));
    const GLTextureCache& textures = driver->renderer().contentCache().textures();
    const std::uint64_t uploads = textures.uploadCount(), patches = textures.patchCount();

    // A green patch at picture pixels (20, 10, 40, 20): points (60, 45) to (80, 55) on screen.
    ASSERT_TRUE(view->repaintPatch(CGRectMake(20, 10, 40, 20), 0, 1, 0));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 70, 50, {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 90, 50, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 70, 90, {0, 0, 255, 255}));
    EXPECT_EQ(textures.uploadCount(), uploads);
    EXPECT_EQ(textures.patchCount(), patches + 1);

    // Two patches before a frame, far apart: both show, read together; nothing changed, nothing read.
    ASSERT_TRUE(view->repaintPatch(CGRectMake(150, 0, 50, 10), 1, 1, 0));
    ASSERT_TRUE(view->repaintPatch(CGRectMake(0, 100, 10, 20), 1, 1, 1));
    ASSERT_TRUE(view->repaintPatch(CGRectZero, 0, 0, 0));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 140, 42, {255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 52, 97, {255, 255, 255, 255}));
    EXPECT_TRUE(colorNear(shot, 70, 50, {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 100, 90, {0, 0, 255, 255}));
    EXPECT_EQ(textures.uploadCount(), uploads);
    EXPECT_EQ(textures.patchCount(), patches + 2);

    // A present that does not say what changed is read whole.
    ASSERT_TRUE(view->repaint(0, 1, 1));
    ASSERT_TRUE(view->repaintPatch(CGRectMake(0, 0, 10, 10), 1, 0, 1));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 70, {0, 255, 255, 255}));
    EXPECT_TRUE(colorNear(shot, 52, 42, {255, 0, 255, 255}));
    EXPECT_EQ(textures.uploadCount(), uploads + 1);
    EXPECT_EQ(textures.patchCount(), patches + 2);
}

// A view gone and another put in its place (perhaps at the same address, its presents counted from one
// again), and a new host session after the last in the same process: each shows its own picture, never one
// the host kept for a view before it.
TEST_F(GLViewDrawableTest, ANewViewOrSessionNeverShowsAPictureKeptForAnEarlierOne) {
    std::shared_ptr<HalvesGLView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        view = std::make_shared<HalvesGLView>();
        view->initWithFrame({{50, 40}, {100, 60}});
        view->setContentScaleFactor(1); // the patches below are in the picture's pixels
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    ASSERT_TRUE(view->repaintPatch(CGRectMake(0, 0, 10, 10), 0, 1, 0));
    EXPECT_TRUE(colorNear(driver->screenshot(), 100, 50, {255, 0, 0, 255}));

    for (int i = 0; i < 3; ++i) {
        view->removeFromSuperview();
        view.reset();
        view = std::make_shared<HalvesGLView>();
        view->initWithFrame({{50, 40}, {100, 60}});
        view->setContentScaleFactor(1);
        delegate->window()->addSubview(view);
        ASSERT_TRUE(view->paint());
        // Two presents again, the second a patch, as the view before had.
        ASSERT_TRUE(view->repaintPatch(CGRectMake(0, 0, 100, 30), 0, 1, i == 1 ? 1 : 0));
        auto shot = driver->screenshot();
        EXPECT_TRUE(colorNear(shot, 100, 50, {0, 255, i == 1 ? 255 : 0, 255})) << "view " << i;
        EXPECT_TRUE(colorNear(shot, 100, 90, {0, 0, 255, 255})) << "view " << i;
    }

    // A new session: a new renderer in a new context, whose textures may get the same names.
    driver.reset();
    reset();
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    ASSERT_TRUE(view->repaintPatch(CGRectMake(0, 30, 100, 30), 1, 1, 0));
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 50, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 100, 90, {255, 255, 0, 255}));
}

// A canvas zoomed far past its window: a drawable of 800 x 600 pixels of which a 100 x 80 point window
// shows a sixth along each side.
class ZoomedGLViewTest : public GLViewDrawableTest {
protected:
    void SetUp() override {
        GLViewDrawableTest::SetUp();
        delegate = std::make_shared<BlockAppDelegate>();
        delegate->build = [this](UIWindow& window) {
            window.setBackgroundColor(UIColor::whiteColor());
            clip = std::make_shared<UIView>();
            clip->initWithFrame({{60, 50}, {100, 80}});
            clip->setClipsToBounds(true);
            window.addSubview(clip);
            view = std::make_shared<HalvesGLView>();
            view->initWithFrame({{-150, -100}, {400, 300}});
            view->setContentScaleFactor(2);
            clip->addSubview(view);
        };
    }

    CAEAGLLayer& layer() const { return static_cast<CAEAGLLayer&>(view->layer()); }
    const GLTextureCache& textures() { return driver->renderer().contentCache().textures(); }

    // The texture of the drawn canvas (the frame's only textured quads are its), with its size in pixels.
    std::pair<const GLPixelTexture*, CGSize> drawnTexture() {
        for (const RenderCommand& c : driver->renderer().renderList().commands()) {
            if (c.kind == RenderCommand::Kind::Quad && c.texture)
                return {c.texture.get(), CGSizeMake(c.texture->pixelWidth(), c.texture->pixelHeight())};
        }
        return {nullptr, CGSizeZero};
    }

    // The frame as the host draws it from the whole picture: the same drawable handed over as an image,
    // which the host always takes whole.
    std::shared_ptr<UIImage> shotFromTheWholePicture() {
        layer().present(layer().readPresented());
        auto shot = driver->screenshot();
        EXPECT_GE(drawnTexture().second.width, 800);
        return shot;
    }

    std::shared_ptr<BlockAppDelegate> delegate;
    std::shared_ptr<UIView> clip;
    std::shared_ptr<HalvesGLView> view;
};

::testing::AssertionResult samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b) {
    if (!a || !b) return ::testing::AssertionFailure() << "no picture";
    if (a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a->pixelHeight(); ++y) {
        for (int x = 0; x < a->pixelWidth(); ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(a->pixelWidth()) + std::size_t(x)) * 4;
            for (std::size_t k = 0; k < 4; ++k) {
                if (a->pixels()[i + k] != b->pixels()[i + k])
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The host reads and keeps only what the window shows of the canvas and a margin around it, and the frame
// is the one the whole picture draws.
TEST_F(ZoomedGLViewTest, AZoomedCanvasIsReadOnlyWhereTheFrameShowsIt) {
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    ASSERT_TRUE(view->repaintCells(10));
    const std::uint64_t uploads = textures().uploadCount();
    const auto shot = driver->screenshot();
    EXPECT_EQ(textures().uploadCount(), uploads + 1);
    // The window's 200 x 160 pixels of the drawable with a pixel for filtering each side, and a quarter of
    // that each side, on the pixel grid.
    const CGSize held = drawnTexture().second;
    EXPECT_EQ(held.width, 304);
    EXPECT_EQ(held.height, 244);
    EXPECT_TRUE(samePixels(shot, shotFromTheWholePicture()));
}

// A pan within the margin draws from the part held; one past it reads the part it now shows.
TEST_F(ZoomedGLViewTest, APanReadsAgainOnlyPastTheMargin) {
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    ASSERT_TRUE(view->repaintCells(10));
    driver->screenshot();
    const std::uint64_t uploads = textures().uploadCount();
    const GLPixelTexture* texture = drawnTexture().first;

    struct Pan {
        const char* name;
        CGPoint center;
        int reads;
    };
    const Pan pans[] = {
        {"within the margin", CGPointMake(70, 60), 0},
        {"back again", CGPointMake(50, 50), 0},
        {"past the margin", CGPointMake(-20, 20), 1},
        {"to the drawable's corner", CGPointMake(200, 150), 1},
    };
    std::uint64_t expected = uploads;
    for (const Pan& pan : pans) {
        SCOPED_TRACE(pan.name);
        view->setCenter(pan.center);
        const auto shot = driver->screenshot();
        expected += std::uint64_t(pan.reads);
        EXPECT_EQ(textures().uploadCount(), expected);
        if (pan.reads == 0) EXPECT_EQ(drawnTexture().first, texture);
        EXPECT_LT(drawnTexture().second.width, 400);
        // Another present of the same pixels, taken whole for the reference, then the part again.
        EXPECT_TRUE(samePixels(shot, shotFromTheWholePicture()));
        ASSERT_TRUE(view->repaintCells(10));
        EXPECT_TRUE(samePixels(driver->screenshot(), shot));
        expected = textures().uploadCount();
        texture = drawnTexture().first;
    }
}

// A stroke segment's present refills the part held where it changed it; one outside that part reads nothing
// until a pan shows it.
TEST_F(ZoomedGLViewTest, AStrokePatchesThePartHeld) {
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    ASSERT_TRUE(view->repaintCells(10));
    driver->screenshot();
    const std::uint64_t uploads = textures().uploadCount(), patches = textures().patchCount();

    // Drawable pixels (320, 220, 20, 20) are points (10, 10) of the window's part, (70, 60) on the screen.
    ASSERT_TRUE(view->repaintPatch(CGRectMake(320, 220, 20, 20), 0, 1, 0));
    EXPECT_TRUE(colorNear(driver->screenshot(), 75, 65, {0, 255, 0, 255}));
    ASSERT_TRUE(view->repaintPatch(CGRectMake(320, 220, 10, 10), 1, 0, 0));
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 72, 62, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 77, 67, {0, 255, 0, 255}));
    EXPECT_EQ(textures().uploadCount(), uploads);
    EXPECT_EQ(textures().patchCount(), patches + 2);

    // Panned within the margin, a patch across the part's corner: its pixels within the part are read,
    // and its corner shows at the window's corner, points (95, 75) to (100, 80) of it.
    view->setCenter(CGPointMake(30, 35));
    ASSERT_TRUE(view->repaintPatch(CGRectMake(530, 380, 30, 30), 1, 1, 0));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 157, 127, {255, 255, 0, 255}));
    EXPECT_EQ(textures().uploadCount(), uploads);
    EXPECT_EQ(textures().patchCount(), patches + 3);

    // Far outside the part held: nothing to read now.
    ASSERT_TRUE(view->repaintPatch(CGRectMake(20, 20, 20, 20), 1, 0, 1));
    shot = driver->screenshot();
    EXPECT_EQ(textures().uploadCount(), uploads);
    EXPECT_EQ(textures().patchCount(), patches + 3);
    EXPECT_TRUE(samePixels(shot, shotFromTheWholePicture()));

    // Panned to it, it shows.
    ASSERT_TRUE(view->repaintPatch(CGRectZero, 0, 0, 0));
    view->setCenter(CGPointMake(200, 150));
    shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 75, 65, {255, 0, 255, 255}));
    EXPECT_EQ(textures().uploadCount(), uploads + 2);
}

// A turned canvas, or one the window shows most of, is read whole as before.
TEST_F(ZoomedGLViewTest, ATurnedOrMostlyShownCanvasIsReadWhole) {
    LAUNCH_OR_SKIP(delegate);
    ASSERT_TRUE(view->paint());
    view->setTransform(CGAffineTransformMakeRotation(0.1));
    driver->screenshot();
    EXPECT_EQ(drawnTexture().second.width, 800);

    view->setTransform(CGAffineTransformIdentity);
    clip->setFrame({{0, 0}, {200, 200}});
    view->setFrame({{0, 0}, {220, 200}});
    ASSERT_TRUE(view->repaintCells(10));
    driver->screenshot();
    EXPECT_EQ(drawnTexture().second.width, 800);
    EXPECT_EQ(drawnTexture().second.height, 600);
}

} // namespace
