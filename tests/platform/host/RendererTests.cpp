// The renderer's rules: content rasterised once per change, frames that only differ when the picture does,
// presentation values, clips, scene transitions, node textures, and batching that keeps the picture.
#include "HostTestSupport.h"

#include <algorithm>
#include <array>
#include <numbers>

#include <fmt/format.h>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/gl/TexelRegions.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/HostSession.h"
#include "platform/host/RenderList.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UILabel.h"

namespace {

class RendererTest : public HostTest {
protected:
    std::uint64_t signature() {
        return driver->renderer().buildFrame(UIApplication::sharedApplication().windows(), {200, 200}, 1);
    }
};

// An app whose window shows one 200 x 200 point view with `scene` presented in it, on `background`.
std::shared_ptr<BlockAppDelegate> sceneDelegate(std::shared_ptr<SKScene>& scene,
                                                const UIColor& background = UIColor::blackColor(),
                                                std::shared_ptr<SKView>* shownIn = nullptr) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&scene, background, shownIn](UIWindow& window) {
        auto view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        scene = SKScene::sceneWithSize({200, 200});
        scene->setBackgroundColor(background);
        view->presentScene(scene);
        window.addSubview(view);
        if (shownIn) *shownIn = view;
    };
    return delegate;
}

// An opaque picture at three texels a point whose every texel differs from its neighbours.
constexpr int kTexelsAPoint = 3;
std::shared_ptr<GLPixelTexture> opaquePattern(CGSize points) {
    const int width = int(points.width) * kTexelsAPoint, height = int(points.height) * kTexelsAPoint;
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[std::size_t(y * width + x) * 4];
            p[0] = std::uint8_t(x * 7);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t((x + y) * 3);
            p[3] = 255;
        }
    auto texture = GLPixelTexture::create(width, height, pixels.data());
    if (texture) texture->setOpaque(true);
    return texture;
}

// The app showing a 200 x 200 point scene (into `scene`) at three pixels a point; nullptr without GL.
std::unique_ptr<HostTestDriver> launchAtThreeTexels(std::shared_ptr<SKScene>& scene) {
    HostTestDriver::Options options;
    options.pointSize = CGSizeMake(200, 200);
    options.scale = kTexelsAPoint;
    return HostTestDriver::launch(sceneDelegate(scene), options);
}

// The list drawn at three pixels a point over what an earlier frame left (magenta), which a pixel left
// unpainted shows; `filtered` gets the pixels sampled linearly.
std::shared_ptr<UIImage> drawOverMagenta(Renderer& renderer, const RenderList& list, CGSize frame,
                                         double* filtered = nullptr) {
    auto target = GLRenderTarget::create(int(frame.width) * kTexelsAPoint, int(frame.height) * kTexelsAPoint);
    Compositor& compositor = renderer.compositor();
    compositor.beginFrame(*target, UIColor(1, 0, 1, 1));
    compositor.endFrame();
    compositor.beginFrame(*target, list.background());
    compositor.setProjection(kTexelsAPoint);
    list.play(compositor);
    if (filtered) *filtered = compositor.stats().filteredPixels;
    compositor.endFrame();
    return target->readPixels();
}

// Channels that differ by more than 1.
int differingChannels(const UIImage& a, const UIImage& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        differing += std::abs(int(a.pixels()[i]) - int(b.pixels()[i])) > 1;
    return differing;
}

TEST_F(RendererTest, ContentIsRasterisedOnlyWhenItChanges) {
    std::shared_ptr<UILabel> label;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&label](UIWindow& window) {
        label = UILabel::create({{10, 10}, {180, 30}});
        label->setText("One");
        window.addSubview(label);
    };
    LAUNCH_OR_SKIP(delegate);
    driver->screenshot();
    const auto first = driver->renderer().stats();
    driver->screenshot();
    label->setCenter({100, 120}); // moving is not redrawing
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, first.rasterisations);
    EXPECT_EQ(driver->renderer().stats().uploads, first.uploads);
    label->setText("Two");
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, first.rasterisations + 1);
}

// Labels drawing the same picture share one texture: a label made again (a keyboard page filled anew) is
// neither drawn nor uploaded again, and what differs is drawn apart.
TEST_F(RendererTest, LabelsDrawingTheSamePictureShareOne) {
    std::shared_ptr<UIView> page;
    auto fill = [&page](UIColor color) {
        for (const auto& view : std::vector(page->subviews()))
            view->removeFromSuperview();
        for (int i = 0; i < 4; ++i) {
            auto label = UILabel::create({{10, 10 + 40.0 * i}, {60, 30}});
            label->setText(i % 2 ? "Even" : "Odd");
            label->setTextColor(color);
            page->addSubview(label);
        }
    };
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        page = UIView::create({{0, 0}, {200, 200}});
        window.addSubview(page);
        fill(UIColor::blackColor());
    };
    LAUNCH_OR_SKIP(delegate);
    driver->screenshot();
    const auto before = driver->renderer().stats();
    fill(UIColor::blueColor());
    const auto first = driver->screenshot();
    const auto drawn = driver->renderer().stats();
    EXPECT_EQ(drawn.rasterisations - before.rasterisations, 2u) << "one picture per text";

    fill(UIColor::blueColor());
    const auto again = driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, drawn.rasterisations);
    EXPECT_EQ(driver->renderer().stats().uploads, drawn.uploads);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->pixels(), again->pixels());

    fill(UIColor::redColor());
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, drawn.rasterisations + 2);
}

// The shared pictures are bounded: the least recently used go first, and come back drawn again.
TEST_F(RendererTest, SharedPicturesKeepToTheirBudget) {
    LAUNCH_OR_SKIP(std::make_shared<BlockAppDelegate>());
    ASSERT_TRUE(driver->renderer().makeContextCurrent());
    ContentCache& cache = driver->renderer().contentCache();
    // Five pictures of 5.76 MB: four fit in the budget of 24 MB.
    std::vector<std::shared_ptr<UILabel>> labels;
    for (int i = 0; i < 5; ++i) {
        auto label = UILabel::create({{0, 0}, {1200, 1200}});
        label->setText(fmt::format("Label {}", i));
        labels.push_back(label);
    }
    auto show = [&](int i) {
        return cache.sharedViewContent(*labels[i], labels[i]->sharedContentSignature(), 1);
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(show(i)) << i;
    EXPECT_LE(cache.sharedContentBytes(), ContentCache::sharedContentBudget);
    const auto drawn = cache.rasterisations();
    show(4);
    show(1);
    EXPECT_EQ(cache.rasterisations(), drawn) << "kept";
    show(0);
    EXPECT_EQ(cache.rasterisations(), drawn + 1) << "the oldest went";
    EXPECT_LE(cache.sharedContentBytes(), ContentCache::sharedContentBudget);
}

// Small labels go side by side on shared sheets: a page of them takes a few draws, not one each, and shows
// what Cairo draws of the same window; labels dropped and shown again come back the same.
TEST_F(RendererTest, SmallLabelsShareSheetsAndLookAsDrawnAlone) {
    std::shared_ptr<UIView> page;
    auto fill = [&page](const std::string& prefix) {
        for (const auto& view : std::vector(page->subviews()))
            view->removeFromSuperview();
        for (int i = 0; i < 16; ++i) {
            auto label = UILabel::create({{4 + 48.0 * (i % 4), 8 + 40.0 * (i / 4)}, {44, 30}});
            label->setText(fmt::format("{}{}", prefix, i));
            label->setTextColor(UIColor(0.8, 0.1, 0.2, 1));
            page->addSubview(label);
        }
    };
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        window.setBackgroundColor(UIColor::whiteColor());
        page = UIView::create({{0, 0}, {200, 200}});
        window.addSubview(page);
        fill("a");
    };
    LAUNCH_OR_SKIP(delegate);
    const auto first = driver->screenshot();
    ASSERT_TRUE(first);
    EXPECT_LE(driver->renderer().stats().drawCalls, 3) << "16 labels on one sheet";
    auto cairo = page->superview()->renderToImage(1);
    ASSERT_TRUE(cairo && cairo->pixels().size() == first->pixels().size());
    EXPECT_EQ(differingChannels(*first, *cairo), 0);

    fill("b");
    const auto other = driver->screenshot();
    ASSERT_TRUE(other);
    EXPECT_NE(other->pixels(), first->pixels());
    fill("a");
    const auto again = driver->screenshot();
    ASSERT_TRUE(again);
    EXPECT_EQ(differingChannels(*again, *first), 0);
}

// One texture refilled in place (a GL view's kept picture) keeps its address: each new content id must give
// a new signature, whatever its bits (ids one apart once hashed the same, and the frame was not drawn).
TEST_F(RendererTest, TheSignatureTellsEveryContentIdOfOneTextureApart) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    LAUNCH_OR_SKIP(delegate);
    auto texture = GLPixelTexture::create(1, 1, std::vector<std::uint8_t>{255, 0, 0, 255}.data());
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint64_t> signatures;
    for (std::uint64_t id :
         {std::uint64_t(2), std::uint64_t(3), std::uint64_t(1) << 63 | 4, std::uint64_t(1) << 63 | 5}) {
        RenderList list;
        list.addQuad({.texture = texture, .contentId = id, .size = CGSizeMake(10, 10)});
        signatures.push_back(list.signature());
    }
    std::sort(signatures.begin(), signatures.end());
    EXPECT_EQ(std::unique(signatures.begin(), signatures.end()), signatures.end());
}

TEST_F(RendererTest, TheSignatureChangesWithThePictureOnly) {
    std::shared_ptr<UIView> box;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&box](UIWindow& window) {
        box = UIView::create({{0, 0}, {50, 50}});
        box->setBackgroundColor(UIColor(1, 0, 0, 1));
        window.addSubview(box);
    };
    LAUNCH_OR_SKIP(delegate);
    const auto idle = signature();
    driver->step(1);
    EXPECT_EQ(signature(), idle);
    UIView::animateWithDuration(1, [&] { box->setAlpha(0); });
    driver->step(0.25);
    const auto moving = signature();
    EXPECT_NE(moving, idle);
    driver->step(0.25);
    EXPECT_NE(signature(), moving);
    box->setHidden(true);
    driver->step(1);
    const auto hidden = signature();
    driver->step(1);
    EXPECT_EQ(signature(), hidden);
}

TEST_F(RendererTest, AnimationsShowTheirPresentationValues) {
    std::shared_ptr<UIView> box;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&box](UIWindow& window) {
        window.setBackgroundColor(UIColor::blackColor());
        box = UIView::create({{0, 0}, {20, 20}});
        box->setBackgroundColor(UIColor(1, 1, 1, 1));
        window.addSubview(box);
    };
    LAUNCH_OR_SKIP(delegate);
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { box->setCenter({110, 10}); });
    driver->step(0.5);
    // Half way: the box spans 50...70.
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 60, 10, {255, 255, 255, 255}));
    EXPECT_TRUE(colorNear(shot, 10, 10, {0, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 105, 10, {0, 0, 0, 255}));
}

TEST_F(RendererTest, ClipsToBoundsAndRoundedCorners) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [](UIWindow& window) {
        window.setBackgroundColor(UIColor::blackColor());
        auto clip = UIView::create({{20, 20}, {100, 100}});
        clip->setClipsToBounds(true);
        clip->setCornerRadius(30);
        auto big = UIView::create({{-50, -50}, {300, 300}});
        big->setBackgroundColor(UIColor(0, 1, 0, 1));
        clip->addSubview(big);
        window.addSubview(clip);
        auto open = UIView::create({{150, 20}, {20, 20}});
        auto child = UIView::create({{0, 0}, {40, 40}});
        child->setBackgroundColor(UIColor(1, 0, 0, 1));
        open->addSubview(child);
        window.addSubview(open);
    };
    LAUNCH_OR_SKIP(delegate);
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 70, 70, {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 125, 70, {0, 0, 0, 255})) << "outside the bounds";
    EXPECT_TRUE(colorNear(shot, 22, 22, {0, 0, 0, 255})) << "outside the rounded corner";
    EXPECT_TRUE(colorNear(shot, 185, 55, {255, 0, 0, 255})) << "no clipping without clipsToBounds";
}

TEST_F(RendererTest, SceneTransitionCrossFades) {
    std::shared_ptr<SKView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&view](UIWindow& window) {
        view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        auto red = SKScene::sceneWithSize({200, 200});
        red->setBackgroundColor(UIColor(1, 0, 0, 1));
        view->presentScene(red);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    auto blue = SKScene::sceneWithSize({200, 200});
    blue->setBackgroundColor(UIColor(0, 0, 1, 1));
    auto transition = SKTransition::crossFadeWithDuration(1);
    view->presentScene(blue, transition);
    driver->step(0.5);
    const auto mid = straightPixelAt(driver->screenshot(), 100, 100);
    EXPECT_NEAR(mid[0], 128, 20);
    EXPECT_NEAR(mid[2], 128, 20);
    driver->step(0.6);
    EXPECT_TRUE(colorNear(driver->screenshot(), 100, 100, {0, 0, 255, 255}));
}

TEST_F(RendererTest, NodeTexturesAreRenderedByTheHost) {
    std::shared_ptr<SKScene> scene;
    std::shared_ptr<SKView> view;
    LAUNCH_OR_SKIP(sceneDelegate(scene, UIColor::blackColor(), &view));
    // A green square with a red top half, made into one texture.
    auto source = SKNode::node();
    auto green = SKSpriteNode::spriteNodeWithColor(UIColor(0, 1, 0, 1), {40, 40});
    auto red = SKSpriteNode::spriteNodeWithColor(UIColor(1, 0, 0, 1), {40, 20});
    red->setPosition({0, 10});
    source->addChild(green);
    source->addChild(red);
    auto texture = view->textureFromNode(source);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->image(), nullptr);
    auto sprite = SKSpriteNode::spriteNodeWithTexture(texture);
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 90, {255, 0, 0, 255})); // the top half, y down in the picture
    EXPECT_TRUE(colorNear(shot, 100, 110, {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 100, 130, {0, 0, 0, 255}));
}

// A snapshot taller than the rows drawn at a time keeps every row, across the bands' seams.
TEST_F(RendererTest, NodeTexturesTallerThanABandKeepEveryRow) {
    std::shared_ptr<SKView> view;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        view->presentScene(SKScene::sceneWithSize({200, 200}));
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    const int band = Renderer::kNodeBandRows;
    const CGFloat scale = view->contentScaleFactor(); // pixels a point
    // From the top, in pixels: red to just past the first seam, green to just before the second, blue to
    // the end.
    const CGFloat heights[3] = {(band + 10) / scale, (band - 20) / scale, 60 / scale};
    const CGFloat total = heights[0] + heights[1] + heights[2];
    const UIColor colors[3] = {UIColor(1, 0, 0, 1), UIColor(0, 1, 0, 1), UIColor(0, 0, 1, 1)};
    auto source = SKNode::node();
    CGFloat top = total;
    for (int i = 0; i < 3; ++i) {
        auto stripe = SKSpriteNode::spriteNodeWithColor(colors[i], {30 / scale, heights[i]});
        stripe->setPosition({0, top - heights[i] / 2});
        source->addChild(stripe);
        top -= heights[i];
    }
    auto texture = view->textureFromNode(source);
    ASSERT_NE(texture, nullptr);
    auto image = texture->image();
    ASSERT_NE(image, nullptr);
    const int rowCount = 2 * band + 50;
    ASSERT_EQ(image->pixelHeight(), rowCount);
    const struct {
        int row;
        std::array<int, 4> color;
    } rows[] = {{0, {255, 0, 0, 255}},
                {band - 1, {255, 0, 0, 255}},
                {band, {255, 0, 0, 255}},
                {band + 9, {255, 0, 0, 255}},
                {band + 10, {0, 255, 0, 255}},
                {2 * band - 11, {0, 255, 0, 255}},
                {2 * band - 10, {0, 0, 255, 255}},
                {2 * band, {0, 0, 255, 255}},
                {rowCount - 1, {0, 0, 255, 255}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_TRUE(colorNear(image, 10, r.row, r.color));
    }
}

// What lies wholly outside the frame is neither rasterised nor uploaded until it comes into sight.
TEST_F(RendererTest, NodesOutOfSightAreNeitherRasterisedNorUploaded) {
    std::shared_ptr<SKScene> scene;
    LAUNCH_OR_SKIP(sceneDelegate(scene));
    driver->screenshot();
    const ContentCache& cache = driver->renderer().contentCache();
    const auto rasterised = cache.rasterisations(), uploaded = cache.uploads();

    auto label = SKLabelNode::labelNodeWithText("far");
    label->setFontColor(UIColor(1, 1, 1, 1));
    label->setPosition({100, 600});
    auto sprite = SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(gradientImage()));
    sprite->setPosition({-300, 100});
    // Just over the edge still shows: drawn.
    auto edge = SKSpriteNode::spriteNodeWithColor(UIColor(0, 1, 0, 1), {20, 20});
    edge->setPosition({205, 100});
    for (const auto& node : std::initializer_list<std::shared_ptr<SKNode>>{label, sprite, edge})
        scene->addChild(node);
    auto shot = driver->screenshot();
    EXPECT_EQ(cache.rasterisations(), rasterised);
    EXPECT_EQ(cache.uploads(), uploaded);
    EXPECT_TRUE(colorNear(shot, 198, 100, {0, 255, 0, 255}));

    label->setPosition({100, 150});
    sprite->setPosition({100, 100});
    shot = driver->screenshot();
    EXPECT_EQ(cache.rasterisations(), rasterised + 1);
    EXPECT_EQ(cache.uploads(), uploaded + 2);
    EXPECT_FALSE(colorNear(shot, 100, 100, {0, 0, 0, 255}));
}

// A label's picture holds where its glyphs ink, with a margin: a digit fills about half its line, and the
// rest would be cleared, uploaded and kept for nothing. The glyph shows whole.
TEST_F(RendererTest, ALabelsPictureHoldsItsInkOnly) {
    std::shared_ptr<SKScene> scene;
    LAUNCH_OR_SKIP(sceneDelegate(scene));
    driver->screenshot();
    const GLTextureCache& textures = driver->renderer().contentCache().textures();
    const auto before = textures.bytesUsed();
    auto label = SKLabelNode::labelNodeWithText("0");
    label->setFontSize(60);
    label->setFontColor(UIColor(1, 1, 1, 1));
    label->setPosition({100, 100});
    scene->addChild(label);
    auto shot = driver->screenshot();
    ASSERT_TRUE(shot);
    const CGFloat scale = shot->scale();
    const CGSize line = label->contentRect().size;
    EXPECT_GT(textures.bytesUsed(), before);
    EXPECT_LT(double(textures.bytesUsed() - before), line.width * line.height * scale * scale * 4 * 0.6);

    int left = shot->pixelWidth(), right = -1, top = shot->pixelHeight(), bottom = -1;
    for (int y = 0; y < shot->pixelHeight(); ++y) {
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            if (straightPixelAt(shot, x, y)[0] < 128) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const CGRect ink = NSStringInkRect("0", label->font());
    EXPECT_NEAR(right - left + 1, ink.size.width * scale, 2);
    EXPECT_NEAR(bottom - top + 1, ink.size.height * scale, 2);
}

// A scene presented without a transition lets the last one's large pictures go before its own are
// uploaded, so that the two are never held together.
TEST_F(RendererTest, PresentingASceneDropsTheLastScenesLargePicturesFirst) {
    std::shared_ptr<SKView> view;
    auto sceneWithPicture = [](std::array<int, 4> color) {
        auto scene = SKScene::sceneWithSize({200, 200});
        // 600 x 600 texels: 1.4 MB, a large texture.
        auto picture = makeImage(
            600, 600, [color](int, int) { return color; }, 3);
        auto sprite = SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(picture));
        sprite->setPosition({100, 100});
        scene->addChild(sprite);
        return scene;
    };
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        view->presentScene(sceneWithPicture({255, 0, 0, 255}));
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    driver->screenshot();
    const GLTextureCache& textures = driver->renderer().contentCache().textures();
    const std::size_t picture = 600 * 600 * 4;
    EXPECT_GE(textures.bytesUsed(), picture);
    EXPECT_LT(textures.bytesUsed(), 2 * picture);

    // The new picture, of the same size, refills the texture the last one let go.
    const std::uint64_t made = textures.madeCount();
    view->presentScene(sceneWithPicture({0, 0, 255, 255}));
    auto shot = driver->screenshot();
    EXPECT_TRUE(colorNear(shot, 100, 100, {0, 0, 255, 255}));
    EXPECT_LT(textures.bytesUsed(), 2 * picture);
    EXPECT_EQ(textures.madeCount(), made);
    EXPECT_EQ(textures.reusedCount(), 1u);

    // During a transition both scenes show, and both keep their pictures.
    view->presentScene(sceneWithPicture({0, 255, 0, 255}), SKTransition::crossFadeWithDuration(1));
    driver->step(0.5);
    shot = driver->screenshot();
    EXPECT_GE(textures.bytesUsed(), 2 * picture);
    const auto mixed = straightPixelAt(shot, 100, 100); // green coming in over blue going
    EXPECT_GT(mixed[1], 20);
    EXPECT_GT(mixed[2], 20);
}

// A scene's pictures (a sprite's, a label's, a shape's) are rasterised and uploaded as it is presented, with
// or without a transition, so that the frame that first shows it makes and fills no texture.
TEST_F(RendererTest, APresentedScenesFirstFrameMakesNoTexture) {
    std::shared_ptr<SKView> view;
    auto sceneWithContent = [](std::array<int, 4> color, const std::string& title) {
        auto scene = SKScene::sceneWithSize({200, 200});
        auto picture = makeImage(
            90, 60, [color](int, int) { return color; }, 1);
        auto sprite = SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(picture));
        sprite->setPosition({100, 60});
        scene->addChild(sprite);
        auto label = SKLabelNode::labelNodeWithText(title);
        label->setFontSize(24);
        label->setPosition({100, 150});
        scene->addChild(label);
        auto shape = SKShapeNode::shapeNodeWithCircleOfRadius(12);
        shape->setFillColor(UIColor(0, 1, 0, 1));
        shape->setPosition({30, 30});
        scene->addChild(shape);
        return scene;
    };
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        view->presentScene(SKScene::sceneWithSize({200, 200}));
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    driver->screenshot();
    const Renderer& renderer = driver->renderer();

    const std::vector<std::function<void()>> presentations = {
        [&] {
            view->presentScene(sceneWithContent({255, 0, 0, 255}, "Over"));
        },
        [&] {
            view->presentScene(sceneWithContent({0, 0, 255, 255}, "Again"),
                               SKTransition::crossFadeWithDuration(1));
        },
    };
    for (std::size_t i = 0; i < presentations.size(); ++i) {
        SCOPED_TRACE(i);
        const RendererStats before = renderer.stats();
        presentations[i]();
        const RendererStats presented = renderer.stats();
        EXPECT_GT(presented.texturesMade, before.texturesMade);
        EXPECT_GT(presented.rasterisations, before.rasterisations); // the label (the shape's is kept)
        driver->step(1.0 / 60);
        auto shot = driver->screenshot();
        const RendererStats shown = renderer.stats();
        EXPECT_EQ(shown.texturesMade, presented.texturesMade);
        EXPECT_EQ(shown.uploads, presented.uploads);
        EXPECT_EQ(shown.rasterisations, presented.rasterisations);
        if (i == 0) EXPECT_TRUE(colorNear(shot, 100, 140, {255, 0, 0, 255}));
    }
}

TEST_F(RendererTest, SpriteTouchesFromTheHostFingerReachNodes) {
    std::shared_ptr<SKSpriteNode> node;
    std::vector<std::string> log;
    struct Node : SKSpriteNode {
        std::vector<std::string>* log;
        void touchesBegan(const SKTouchSet&) override { log->push_back("began"); }
        void touchesMoved(const SKTouchSet&) override { log->push_back("moved"); }
        void touchesEnded(const SKTouchSet&) override { log->push_back("ended"); }
    };
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow& window) {
        auto view = SKView::viewWithFrame({{0, 0}, {200, 200}});
        auto scene = SKScene::sceneWithSize({200, 200});
        auto target = std::make_shared<Node>();
        target->log = &log;
        target->setSize({40, 40});
        target->setPosition({100, 100});
        target->setUserInteractionEnabled(true);
        scene->addChild(target);
        view->presentScene(scene);
        window.addSubview(view);
    };
    LAUNCH_OR_SKIP(delegate);
    driver->drag({100, 100}, {150, 100}, 0.2, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "moved", "moved", "ended"}));
}

// What the clips in force while a list is built may show of an area: rectangle clips cut it, a turned one
// by its bounding box, a mask not at all; none is known while a mask is built.
TEST(RenderListClips, ClippedBoundsFollowTheClipsInForce) {
    const CGRect area = CGRectMake(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::function<void(RenderList&)> build;
        std::optional<CGRect> shown;
    };
    const Case cases[] = {
        {"no clip", [](RenderList&) {}, area},
        {"a rectangle",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformMakeTranslation(50, 20), {100, 30});
         },
         CGRectMake(50, 20, 50, 30)},
        {"two rectangles",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformMakeTranslation(10, 10), {50, 50});
             l.pushClipQuad(CGAffineTransformMakeTranslation(40, 0), {50, 50});
         },
         CGRectMake(40, 10, 20, 40)},
        {"popped",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformMakeTranslation(10, 10), {50, 50});
             l.pushClipQuad(CGAffineTransformMakeTranslation(40, 0), {50, 50});
             l.popClip();
         },
         CGRectMake(10, 10, 50, 50)},
        {"turned",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformConcat(CGAffineTransformMakeRotation(M_PI / 4),
                                                    CGAffineTransformMakeTranslation(50, 0)),
                            {20, 20});
         },
         CGRectMake(50 - 10 * M_SQRT2, 0, 20 * M_SQRT2, 20 * M_SQRT2)},
        {"a mask",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformMakeTranslation(50, 20), {100, 30});
             // Too faint to pass everywhere: a mask, not a clip.
             l.beginMask(0.5);
             l.addSolid(UIColor(0, 0, 0, 0.3), CGAffineTransformIdentity, {10, 10}, 1);
             l.endMask();
         },
         CGRectMake(50, 20, 50, 30)},
        {"building a mask", [](RenderList& l) { l.beginMask(); }, std::nullopt},
        {"nothing left",
         [](RenderList& l) {
             l.pushClipQuad(CGAffineTransformMakeTranslation(200, 0), {10, 10});
         },
         CGRectNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        c.build(list);
        const auto shown = list.clippedBounds(area);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (!shown) continue;
        EXPECT_EQ(CGRectIsNull(*shown), CGRectIsNull(*c.shown));
        if (CGRectIsNull(*c.shown)) continue;
        EXPECT_NEAR(shown->origin.x, c.shown->origin.x, 1e-9);
        EXPECT_NEAR(shown->origin.y, c.shown->origin.y, 1e-9);
        EXPECT_NEAR(shown->size.width, c.shown->size.width, 1e-9);
        EXPECT_NEAR(shown->size.height, c.shown->size.height, 1e-9);
    }
}

TEST(RenderListBackground, AnOpaqueFullFrameQuadBecomesTheClearColour) {
    const CGSize frame = CGSizeMake(100, 50);
    auto whole = CGAffineTransformIdentity;
    RenderList list;
    list.addSolid(UIColor(1, 0, 0, 1), whole, frame, 1);
    list.pushClipQuad(CGAffineTransformMakeTranslation(-10, -10), {120, 70}); // clips nothing away
    list.addSolid(UIColor(0, 0, 1, 1), whole, frame, 1);
    list.addSolid(UIColor(0, 1, 0, 1), whole, {10, 10}, 1);
    list.popClip();
    list.dropHiddenByBackground(frame);
    EXPECT_EQ(list.background(), UIColor(0, 0, 1, 1));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.commands()[1].color, UIColor(0, 1, 0, 1));

    // Not when clipped, translucent, turned or short of the frame: those leave what is under them showing.
    const std::vector<std::function<void(RenderList&)>> cases = {
        [&](RenderList& l) {
            l.pushClipQuad(whole, {50, 50});
            l.addSolid(UIColor(0, 0, 1, 1), whole, frame, 1);
            l.popClip();
        },
        [&](RenderList& l) { l.addSolid(UIColor(0, 0, 1, 0.5), whole, frame, 1); },
        [&](RenderList& l) { l.addSolid(UIColor(0, 0, 1, 1), whole, frame, 0.9); },
        [&](RenderList& l) {
            l.addSolid(UIColor(0, 0, 1, 1), CGAffineTransformMakeRotation(0.1), {200, 200}, 1);
        },
        [&](RenderList& l) {
            l.addSolid(UIColor(0, 0, 1, 1), whole, {100, 49}, 1);
        },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RenderList l;
        cases[i](l);
        const std::size_t before = l.size();
        l.dropHiddenByBackground(frame);
        // The quad stays, and black still shows around it: cleared, or (where little is left) a black
        // quad drawn first.
        if (l.background()) {
            EXPECT_EQ(l.size(), before) << "case " << i;
            EXPECT_EQ(l.background(), UIColor::blackColor()) << "case " << i;
        } else {
            ASSERT_EQ(l.size(), before + 1) << "case " << i;
            EXPECT_EQ(l.commands()[0].color, UIColor::blackColor()) << "case " << i;
            EXPECT_EQ(l.commands()[0].bounds, CGRectMake(0, 48, 100, 2)) << "case " << i;
        }
    }
}

// Opaque tiles side by side that leave no gap paint every pixel: no clear goes under them. Where they leave
// a little, solid quads of the background's colour fill it instead of a clear (first, so everything else
// still draws over them); where they leave much, the frame is cleared.
TEST(RenderListBackground, OpaqueTilesCoveringTheFrameTogetherReplaceTheClear) {
    const CGSize frame = CGSizeMake(100, 50);
    struct Case {
        const char* name;
        std::vector<CGRect> tiles;
        bool cleared;
        std::size_t filledParts;
    };
    const Case cases[] = {
        {"two halves", {CGRectMake(0, 0, 50, 50), CGRectMake(50, 0, 50, 50)}, false, 0},
        {"scrolled past the edges",
         {CGRectMake(-56.7, -5, 60, 60), CGRectMake(-56.7 + 60, -5, 60, 60),
          CGRectMake(-56.7 + 120, -5, 60, 60)},
         false,
         0},
        {"a gap between", {CGRectMake(0, 0, 50, 50), CGRectMake(51, 0, 49, 50)}, false, 1},
        {"short of the bottom", {CGRectMake(0, 0, 50, 49), CGRectMake(50, 0, 50, 50)}, false, 1},
        {"panels in a frame",
         {CGRectMake(2, 2, 47, 46), CGRectMake(51, 2, 47, 46)},
         false,
         7}, // the three columns beside them, and the strips above and below each
        {"half the frame left", {CGRectMake(0, 0, 50, 50)}, true, 0},
        {"over a quarter left", {CGRectMake(0, 0, 70, 50), CGRectMake(70, 0, 30, 5)}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        list.addSolid(UIColor(1, 0, 0, 1), CGAffineTransformIdentity, frame, 1); // a scene's background
        for (const CGRect& tile : c.tiles)
            list.addSolid(UIColor(0, 0, 1, 1), CGAffineTransformMakeTranslation(tile.origin.x, tile.origin.y),
                          tile.size, 1);
        list.dropHiddenByBackground(frame);
        EXPECT_EQ(list.background().has_value(), c.cleared); // with the background's colour
        ASSERT_EQ(list.size(), c.tiles.size() + c.filledParts);
        for (std::size_t i = 0; i < c.filledParts; ++i) {
            EXPECT_EQ(list.commands()[i].color, UIColor(1, 0, 0, 1));
            EXPECT_EQ(list.commands()[i].blendMode, CompositorBlendMode::Opaque);
        }
    }
    // A rectangle clip cuts what a tile paints to the clip: what it leaves is filled.
    RenderList list;
    list.pushClipQuad(CGAffineTransformIdentity, {100, 47});
    list.addSolid(UIColor(0, 0, 1, 1), CGAffineTransformIdentity, frame, 1);
    list.popClip();
    list.dropHiddenByBackground(frame);
    EXPECT_FALSE(list.background().has_value());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.commands()[0].bounds, CGRectMake(0, 46, 100, 4));
}

// The parts filled instead of a clear leave no pixel unpainted, even beside panels drawn at their
// texture's size off the pixel grid (moved onto it when drawn): the picture is the cleared one.
TEST(RenderListBackground, FilledPartsDrawTheClearedPicture) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const CGSize frame = CGSizeMake(100, 50);
    auto panel = opaquePattern({45, 46});
    ASSERT_NE(panel, nullptr);
    auto draw = [&](bool dropHidden) {
        RenderList list;
        list.addSolid(UIColor(0.3, 0.6, 0.1, 1), CGAffineTransformIdentity, frame, 1);
        // Off the grid, one by a sixth of a point, the other by half a pixel (moved right, away from the
        // pixel on its left edge), two points apart.
        list.addQuad({.texture = panel,
                      .contentId = 1,
                      .transform = CGAffineTransformMakeTranslation(2.17, 1.83),
                      .size = {45, 46}});
        list.addQuad({.texture = panel,
                      .contentId = 1,
                      .transform = CGAffineTransformMakeTranslation(49.5, 2),
                      .size = {45, 46}});
        list.addSolid(UIColor(1, 1, 1, 0.5), CGAffineTransformMakeTranslation(40, 20), {20, 10}, 1);
        if (dropHidden) list.dropHiddenByBackground(frame);
        EXPECT_EQ(list.background().has_value(), !dropHidden);
        return drawOverMagenta(*renderer, list, frame);
    };
    auto expected = draw(false);
    auto actual = draw(true);
    ASSERT_TRUE(expected && actual);
    EXPECT_EQ(differingChannels(*expected, *actual), 0);
}

// An opaque picture with ramps (a gradient sky with a cloud in it) is drawn as its parts; covering the frame,
// or as tiles side by side scrolled past its edges, it still stands in for the clear and hides what lies
// under it, and the frame looks as when it is drawn whole.
TEST(RenderListBackground, AnOpaquePictureDrawnAsItsPartsStillCoversTheFrame) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const CGSize frame = CGSizeMake(200, 100);
    const int width = 200 * kTexelsAPoint, height = 100 * kTexelsAPoint;
    std::vector<std::uint8_t> pixels(std::size_t(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool cloud = x >= 240 && x < 360 && y >= 96 && y < 192;
            std::uint8_t* p = &pixels[std::size_t(y * width + x) * 4];
            p[0] = std::uint8_t(cloud ? x * 7 : 40 + y * 2 / 3);
            p[1] = std::uint8_t(cloud ? y * 5 : 120 + y / 3);
            p[2] = 250;
            p[3] = 255;
        }
    }
    auto whole = GLPixelTexture::create(width, height, pixels.data());
    auto parts = GLPixelTexture::create(width, height, pixels.data());
    ASSERT_TRUE(whole && parts);
    whole->setOpaque(true);
    parts->setOpaque(true);
    parts->setRegions(std::make_shared<TexelRegions>(TexelRegions::find(pixels.data(), width, height)));
    ASSERT_FALSE(parts->regions()->ramps.empty());
    ASSERT_FALSE(parts->regions()->opaque.empty());

    struct Case {
        const char* name;
        std::vector<CGFloat> left; // of each tile, in points
    };
    const Case cases[] = {{"covering the frame", {0}}, {"tiles scrolled past the edges", {-60.4, 139.6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = [&](const std::shared_ptr<GLPixelTexture>& texture) {
            RenderList l;
            l.addSolid(UIColor(1, 0, 0, 1), CGAffineTransformIdentity, frame, 1); // a scene's background
            for (const CGFloat x : c.left)
                l.addQuad({.texture = texture,
                           .contentId = 1,
                           .transform = CGAffineTransformMakeTranslation(x, 0),
                           .size = frame});
            l.dropHiddenByBackground(frame);
            return l;
        };
        const RenderList drawnWhole = list(whole), drawnInParts = list(parts);
        EXPECT_FALSE(drawnInParts.background().has_value());
        EXPECT_GT(drawnInParts.size(), drawnWhole.size());
        for (const RenderCommand& command : drawnInParts.commands())
            EXPECT_TRUE(command.texture != nullptr); // neither the background nor a filled part is drawn
        auto expected = drawOverMagenta(*renderer, drawnWhole, frame);
        auto actual = drawOverMagenta(*renderer, drawnInParts, frame);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
    }
}

TEST_F(RendererTest, NearestFilteredTexturesAreEnlargedAsBlocks) {
    std::shared_ptr<SKScene> scene;
    LAUNCH_OR_SKIP(sceneDelegate(scene));
    // Two texels, red then blue, drawn 100 points wide: each texel covers a 50-point block. (Each sprite
    // gets its own picture: filtering belongs to the picture's GL texture.)
    const auto texels = [] {
        return makeImage(2, 1, [](int x, int) {
            return x == 0 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255};
        });
    };
    auto blocks = SKTexture::textureWithImage(texels());
    blocks->setFilteringMode(SKTextureFilteringMode::Nearest);
    auto sprite = SKSpriteNode::spriteNodeWithTexture(blocks, CGSizeMake(100, 20));
    sprite->setPosition({100, 150});
    scene->addChild(sprite);
    // The same texels smoothed, for comparison.
    auto smooth =
        SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(texels()), CGSizeMake(100, 20));
    smooth->setPosition({100, 50});
    scene->addChild(smooth);
    auto shot = driver->screenshot();
    // Just left of the seam: red as it is; smoothed, already mixed with the blue.
    EXPECT_TRUE(colorNear(shot, 97, 50, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(shot, 103, 50, {0, 0, 255, 255}));
    EXPECT_FALSE(colorNear(shot, 97, 150, {255, 0, 0, 255}));
}

// What cannot be seen gives no quad: a frame-sized shape with nothing to paint (its children still draw),
// and a sprite of an all-clear picture; what can is drawn.
TEST_F(RendererTest, NodesWithNothingToPaintGiveNoQuad) {
    std::shared_ptr<SKScene> scene;
    LAUNCH_OR_SKIP(sceneDelegate(scene, UIColor(0, 0, 1, 1)));
    auto world = SKShapeNode::shapeNodeWithRect(CGRectMake(0, 0, 200, 200));
    world->setStrokeColor(UIColor::clearColor());
    auto red = SKSpriteNode::spriteNodeWithColor(UIColor(1, 0, 0, 1), {20, 20});
    red->setPosition({100, 100});
    world->addChild(red);
    auto clearPicture =
        SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(makeImage(8, 8, [](int, int) {
            return std::array<int, 4>{0, 0, 0, 0};
        })));
    clearPicture->setPosition({40, 40});
    world->addChild(clearPicture);
    scene->addChild(world);
    auto image = driver->screenshot();
    EXPECT_TRUE(colorNear(image, 100, 100, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(image, 40, 160, {0, 0, 255, 255}));
    // The scene's background is the clear; the red square is the only quad.
    EXPECT_EQ(driver->renderer().stats().quads, 1);

    // A stroke or a fill makes the same shape a picture again: its four edges, as the inside is clear.
    world->setStrokeColor(UIColor(1, 1, 1, 1));
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().quads, 1 + 4);
}

// At three pixels a point a turned shape that holds still is rasterised turned and drawn upright, texel for
// pixel; one that keeps turning stays a turned quad sampled from its upright picture. Either way the picture
// is the same but for the smoothing of its edges.
TEST_F(RendererTest, TurnedShapesHoldingStillAreDrawnUpright) {
    std::shared_ptr<SKScene> scene;
    driver = launchAtThreeTexels(scene);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto square = [&](CGPoint at) {
        auto shape = SKShapeNode::shapeNodeWithRect(CGRectMake(-25, -25, 50, 50));
        shape->setFillColor(UIColor(1, 0, 0, 1));
        shape->setStrokeColor(UIColor(1, 1, 0, 1));
        shape->setLineWidth(2);
        shape->setPosition(at);
        shape->setZRotation(std::numbers::pi / 4);
        scene->addChild(shape);
        return shape;
    };
    const auto still = square({50, 100});
    const auto turning = square({150, 100});
    // Quads of each shape (by the side of the frame they lie on), and whether any is turned.
    auto turnedQuads = [&](bool left) {
        int quads = 0, turned = 0;
        for (const RenderCommand& c : driver->renderer().renderList().commands()) {
            if (c.kind != RenderCommand::Kind::Quad || !c.texture) continue;
            if ((CGRectGetMidX(c.bounds) < 100) != left) continue;
            ++quads;
            turned += c.transform.b != 0 || c.transform.c != 0;
        }
        return std::pair{quads, turned};
    };
    const auto first = driver->screenshot();
    EXPECT_GE(turnedQuads(true).second, 1) << "a shape seen for the first time is drawn turned";
    const double filteredBefore = driver->renderer().stats().fill.filteredPixels;

    turning->setZRotation(turning->zRotation() + 0.25);
    driver->step(1.0 / 60);
    const auto second = driver->screenshot();
    const auto [stillQuads, stillTurned] = turnedQuads(true);
    EXPECT_GE(stillQuads, 1);
    EXPECT_EQ(stillTurned, 0);
    EXPECT_GE(turnedQuads(false).second, 1);
    // Only the turning one is sampled linearly now.
    EXPECT_LT(driver->renderer().stats().fill.filteredPixels, filteredBefore * 0.6);

    // The still square's side of the frame: the same picture but along the edges (a pixel wide each side of
    // the 4 x 50-point outline at three pixels a point, about 1200 pixels; the stroke has two).
    int differing = 0, red = 0;
    const int width = int(first->pixelWidth());
    for (int y = 0; y < int(first->pixelHeight()); ++y)
        for (int x = 0; x < width / 2; ++x) {
            const std::uint8_t* a = &first->pixels()[std::size_t(y * width + x) * 4];
            const std::uint8_t* b = &second->pixels()[std::size_t(y * width + x) * 4];
            bool differs = false;
            for (int k = 0; k < 4; ++k)
                differs = differs || std::abs(int(a[k]) - int(b[k])) > 48;
            differing += differs;
            red += b[0] > 250 && b[1] < 5 && b[2] < 5;
        }
    EXPECT_LT(differing, 2500);
    // The square's inside, about (50 - 4)² · 9 pixels, is red in both.
    EXPECT_GT(red, 18000);

    // Held still, it is not drawn again.
    const std::uint64_t rasterised = driver->renderer().stats().rasterisations;
    turning->setZRotation(turning->zRotation() + 0.25);
    driver->step(1.0 / 60);
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised);
    EXPECT_EQ(turnedQuads(true).second, 0);
}

// A shape turned a quarter at a time, holding still between steps, comes back to the angles it held before
// with new rounding in its transform each time: it is drawn once per angle, not at every step.
TEST_F(RendererTest, AShapeTurnedBackToAnAngleItHeldIsNotDrawnAgain) {
    std::shared_ptr<SKScene> scene;
    driver = launchAtThreeTexels(scene);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto bar = SKShapeNode::shapeNodeWithRect(CGRectMake(-60, -10, 120, 20));
    bar->setFillColor(UIColor(0.2, 0.5, 0.8, 1));
    bar->setPosition(CGPointMake(100, 100));
    bar->setZRotation(std::numbers::pi / 4);
    scene->addChild(bar);
    auto turnAndHold = [&] {
        bar->setZRotation(bar->zRotation() + std::numbers::pi / 2);
        for (int frame = 0; frame < 3; ++frame) {
            driver->step(1.0 / 60);
            driver->screenshot();
        }
    };
    for (int step = 0; step < 4; ++step)
        turnAndHold();
    const std::uint64_t rasterised = driver->renderer().stats().rasterisations;
    for (int step = 0; step < 12; ++step)
        turnAndHold();
    EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised);
}

// A dot drawn where it goes (its path moved whole, its node still) is the same picture at each place: drawn
// once, shown where the path is. A dot of another size is another picture.
TEST_F(RendererTest, AShapeWhosePathMovesWholeIsNotDrawnAgain) {
    std::shared_ptr<SKScene> scene;
    driver = launchAtThreeTexels(scene);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto dot = SKShapeNode::shapeNodeWithEllipseInRect(CGRectMake(20, 20, 10, 10));
    dot->setFillColor(UIColor(1, 0, 0, 1));
    scene->addChild(dot);
    driver->step(1.0 / 60);
    driver->screenshot();
    const std::uint64_t rasterised = driver->renderer().stats().rasterisations;
    for (CGFloat x : {40.0, 71.3, 120.0 + 1.0 / 3, 150.5}) {
        dot->setPath(CGPathCreateWithEllipseInRect(CGRectMake(x, 100, 10, 10)));
        driver->step(1.0 / 60);
        const auto shot = driver->screenshot();
        EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised) << x;
        // The dot's middle (y up in the scene, down in the picture), red where the path now is.
        const int px = int((x + 5) * kTexelsAPoint), py = int((200 - 105) * kTexelsAPoint);
        EXPECT_TRUE(colorNear(shot, px, py, {255, 0, 0, 255})) << x;
    }
    dot->setPath(CGPathCreateWithEllipseInRect(CGRectMake(40, 100, 12, 12)));
    driver->step(1.0 / 60);
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised + 1);
}

// A shape recoloured again and again keeps its last few pictures; past those each new one goes into the
// texture of its oldest, made no more. A picture another node shows is never taken from under it: that
// node's square stays its colour while its twin changes.
TEST_F(RendererTest, AShapeChangingOnAndOnRefillsItsOldestPicturesTexture) {
    std::shared_ptr<SKScene> scene;
    driver = launchAtThreeTexels(scene);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // The changing square is drawn first, so that a frame asks for its new picture before its twin shows the
    // one they share.
    auto changing = SKShapeNode::shapeNodeWithRect(CGRectMake(20, 20, 40, 40));
    auto twin = SKShapeNode::shapeNodeWithRect(CGRectMake(20, 20, 40, 40));
    for (const auto& square : {changing, twin}) {
        square->setFillColor(UIColor(0, 0, 1, 1));
        square->setLineWidth(0);
        scene->addChild(square);
    }
    twin->setPosition(CGPointMake(100, 0));
    twin->setZPosition(1);
    driver->step(1.0 / 60);
    driver->screenshot();
    const std::uint64_t made = driver->renderer().stats().texturesMade;
    for (int step = 1; step <= 20; ++step) {
        changing->setFillColor(UIColor(step / 20.0, 0, 0, 1));
        driver->step(1.0 / 60);
        const auto shot = driver->screenshot();
        const int y = (200 - 40) * kTexelsAPoint;
        EXPECT_TRUE(colorNear(shot, 40 * kTexelsAPoint, y, {int(std::lround(step * 12.75)), 0, 0, 255}, 2))
            << step;
        EXPECT_TRUE(colorNear(shot, 140 * kTexelsAPoint, y, {0, 0, 255, 255})) << step;
    }
    EXPECT_LE(driver->renderer().stats().texturesMade, made + 6);
}

// Shapes coming to rest turned in the same frame each get their turned picture in a frame of their own,
// drawn unturned and sampled turned meanwhile, as while they turned.
TEST_F(RendererTest, ShapesComingToRestTogetherAreRasterisedTurnedOneAFrame) {
    std::shared_ptr<SKScene> scene;
    driver = launchAtThreeTexels(scene);
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    std::vector<std::shared_ptr<SKShapeNode>> bars;
    for (int i = 0; i < 3; ++i) {
        // Of three lengths: three pictures.
        auto bar = SKShapeNode::shapeNodeWithRect(CGRectMake(-30 + 5 * i, -5, 60 - 10 * i, 10));
        bar->setFillColor(UIColor(0.2, 0.5, 0.8, 1));
        bar->setPosition(CGPointMake(40 + 60 * i, 100));
        scene->addChild(bar);
        bars.push_back(bar);
    }
    driver->step(1.0 / 60);
    driver->screenshot();
    for (const auto& bar : bars)
        bar->setZRotation(std::numbers::pi / 5);
    driver->step(1.0 / 60);
    driver->screenshot(); // turning: one unturned picture serves the three
    std::uint64_t rasterised = driver->renderer().stats().rasterisations;
    for (int frame = 0; frame < 3; ++frame) {
        driver->step(1.0 / 60);
        driver->screenshot();
        EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised + 1) << frame;
        rasterised = driver->renderer().stats().rasterisations;
    }
    driver->step(1.0 / 60);
    driver->screenshot();
    EXPECT_EQ(driver->renderer().stats().rasterisations, rasterised);
}

namespace {

std::shared_ptr<GLPixelTexture> opaqueTexture() {
    const std::uint8_t pixel[4] = {255, 0, 0, 255};
    auto texture = GLPixelTexture::create(1, 1, pixel);
    if (texture) texture->setOpaque(true);
    return texture;
}

} // namespace

// A textured opaque quad over the whole frame replaces the clear; quads wholly under an opaque quad go; the
// opaque ones draw without blending.
TEST(RenderListOcclusion, OpaqueQuadsHideWhatTheyCover) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    const CGSize frame = CGSizeMake(100, 50);
    auto picture = opaqueTexture();
    auto translucent = GLPixelTexture::create(1, 1, std::array<std::uint8_t, 4>{128, 0, 0, 128}.data());
    ASSERT_TRUE(picture && translucent);
    auto at = [](CGFloat x, CGFloat y) { return CGAffineTransformMakeTranslation(x, y); };
    {
        RenderList list;
        list.addSolid(UIColor(0, 1, 0, 1), at(0, 0), frame, 1);
        list.addQuad({.texture = picture, .contentId = 1, .transform = at(0, 0), .size = frame});
        list.addSolid(UIColor(0, 0, 1, 1), at(10, 10), {10, 10}, 0.5);
        list.dropHiddenByBackground(frame);
        EXPECT_EQ(list.background(), std::nullopt);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.commands()[0].texture, picture);
        EXPECT_EQ(list.commands()[0].blendMode, CompositorBlendMode::Opaque);
        EXPECT_EQ(list.commands()[1].blendMode, CompositorBlendMode::Alpha);
    }

    // A blue square at (10, 10, 10, 10), then each case's quad over it: does the square still show?
    struct Case {
        const char* name;
        std::function<void(RenderList&)> over;
        bool squareShows;
    };
    const std::vector<Case> cases = {
        {"opaque picture around it",
         [&](RenderList& l) {
             l.addQuad({.texture = picture, .contentId = 1, .transform = at(5, 5), .size = {20, 20}});
         },
         false},
        {"opaque colour around it",
         [&](RenderList& l) {
             l.addSolid(UIColor(1, 1, 1, 1), at(5, 5), {20, 20}, 1);
         },
         false},
        {"exactly on it",
         [&](RenderList& l) {
             l.addSolid(UIColor(1, 1, 1, 1), at(10, 10), {10, 10}, 1);
         },
         false},
        {"covering part of it",
         [&](RenderList& l) {
             l.addSolid(UIColor(1, 1, 1, 1), at(12, 5), {20, 20}, 1);
         },
         true},
        {"faded",
         [&](RenderList& l) {
             l.addQuad(
                 {.texture = picture, .contentId = 1, .transform = at(5, 5), .size = {20, 20}, .alpha = 0.9});
         },
         true},
        {"translucent picture",
         [&](RenderList& l) {
             l.addQuad({.texture = translucent, .contentId = 1, .transform = at(5, 5), .size = {20, 20}});
         },
         true},
        {"added",
         [&](RenderList& l) {
             l.addQuad({.texture = picture,
                        .contentId = 1,
                        .transform = at(5, 5),
                        .size = {20, 20},
                        .blendMode = CompositorBlendMode::Add});
         },
         true},
        {"turned",
         [&](RenderList& l) {
             l.addSolid(UIColor(1, 1, 1, 1), CGAffineTransformRotate(at(15, -20), 0.3), {60, 60}, 1);
         },
         true},
        {"clipped short of it",
         [&](RenderList& l) {
             l.pushClipQuad(at(0, 0), {15, 50});
             l.addSolid(UIColor(1, 1, 1, 1), at(0, 0), frame, 1);
             l.popClip();
         },
         true},
        {"clipped around it",
         [&](RenderList& l) {
             l.pushClipQuad(at(0, 0), {30, 50});
             l.addSolid(UIColor(1, 1, 1, 1), at(0, 0), frame, 1);
             l.popClip();
         },
         false},
        {"in a mask",
         [&](RenderList& l) {
             l.beginMask();
             l.addSolid(UIColor(1, 1, 1, 1), at(0, 0), {30, 30}, 1);
             l.endMask();
             l.popClip();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        list.addSolid(UIColor(0, 0, 1, 1), at(10, 10), {10, 10}, 1);
        c.over(list);
        list.dropHiddenByBackground(frame);
        const bool shows =
            std::any_of(list.commands().begin(), list.commands().end(), [](const RenderCommand& r) {
                return r.kind == RenderCommand::Kind::Quad && !r.texture && r.color == UIColor(0, 0, 1, 1);
            });
        EXPECT_EQ(shows, c.squareShows);
    }
}

// A quad with a band painted over by a later opaque quad across its whole width or height (a sky under the
// ground) is cut to the rest: fewer pixels, the same picture, and a sky drawn texel for pixel still is.
TEST(RenderListOcclusion, BandsPaintedOverAreCutAway) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    constexpr int scale = kTexelsAPoint;
    const CGSize frame = CGSizeMake(100, 50);
    auto sky = opaquePattern(frame); // a scrolling sky tile
    ASSERT_NE(sky, nullptr);
    struct Case {
        const char* name;
        CGRect cover;    // an opaque solid drawn after the sky
        CGRect skyDrawn; // the tile's quad: what the cover leaves within the frame, a point wider, in texels
    };
    const CGRect uncut = CGRectMake(-12.7, 0, 100, 50);
    const CGFloat left = -12.7 + 35.0 / scale; // a point left of the frame, on the tile's texel grid
    const Case cases[] = {
        {"ground along the bottom", CGRectMake(-5, 40.2, 120, 20),
         CGRectMake(left, 0, 87.3 - left, 124.0 / scale)},
        {"a bar along the top", CGRectMake(0, 0, 100, 9.6),
         CGRectMake(left, 25.0 / scale, 87.3 - left, 125.0 / scale)},
        {"a column down the side", CGRectMake(70.5, -1, 40, 52),
         CGRectMake(left, 0, 253.0 / scale - 12.7 - left, 50)},
        {"short of the width", CGRectMake(1, 40, 99, 10), uncut},
        {"not opaque", CGRectMake(0, 40, 100, 10), uncut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool dropHidden, RenderList& list) {
            list.addSolid(UIColor(0, 0, 0, 1), CGAffineTransformIdentity, frame, 1);
            // Scrolled off the grid: the tile reaches past the frame's left edge.
            list.addQuad({.texture = sky,
                          .contentId = 1,
                          .transform = CGAffineTransformMakeTranslation(-12.7, 0),
                          .size = frame});
            const CGFloat alpha = std::string(c.name) == "not opaque" ? 0.6 : 1;
            list.addSolid(UIColor(0.2, 0.7, 0.3, 1),
                          CGAffineTransformMakeTranslation(c.cover.origin.x, c.cover.origin.y), c.cover.size,
                          alpha);
            if (dropHidden) list.dropHiddenByBackground(frame);
            double filtered = -1;
            auto picture = drawOverMagenta(*renderer, list, frame, &filtered);
            EXPECT_EQ(filtered, 0);
            return picture;
        };
        RenderList whole, cut;
        auto expected = draw(false, whole);
        auto actual = draw(true, cut);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
        const auto drawn = std::find_if(cut.commands().begin(), cut.commands().end(),
                                        [&](const RenderCommand& r) { return r.texture == sky; });
        ASSERT_NE(drawn, cut.commands().end());
        constexpr CGFloat rounding = 1e-6;
        EXPECT_NEAR(drawn->bounds.origin.x, c.skyDrawn.origin.x, rounding);
        EXPECT_NEAR(drawn->bounds.origin.y, c.skyDrawn.origin.y, rounding);
        EXPECT_NEAR(drawn->bounds.size.width, c.skyDrawn.size.width, rounding);
        EXPECT_NEAR(drawn->bounds.size.height, c.skyDrawn.size.height, rounding);
    }
}

// A quad reaching well past the frame, or past a rectangle clip, is drawn as the part shown and a point
// round it where that changes no pixel: drawn texel for pixel (the right way round or upside down, as scenes
// show textures). A stretched one samples between texels, one half a pixel off the grid may round either
// way, and the rasteriser spreads a solid's colour anew over new corners: they stay whole. Either way the
// picture is the same.
TEST(RenderListOcclusion, QuadsAreCutToWhatTheFrameAndClipsShow) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const CGSize frame = CGSizeMake(100, 50);
    auto picture = opaquePattern(CGSizeMake(60, 90));
    ASSERT_NE(picture, nullptr);
    struct Case {
        const char* name;
        std::shared_ptr<GLPixelTexture> texture; // nullptr: a solid quad
        CGAffineTransform transform;
        CGSize size;
        CGRect textureRect;
        std::optional<CGRect> clip;
        CGFloat alpha;
        std::optional<CGRect>
            shown; // what the frame and the clip show, a point wider, at most; nullopt: whole
    };
    const CGRect unit = CGRectMake(0, 0, 1, 1), upsideDown = CGRectMake(0, 1, 1, -1);
    auto at = [](CGFloat x, CGFloat y) { return CGAffineTransformMakeTranslation(x, y); };
    const CGSize texelSized = CGSizeMake(60, 90);
    const Case cases[] = {{"texel for pixel, past the bottom", picture, at(20.4, 10.1), texelSized, unit,
                           std::nullopt, 1, CGRectMake(19, 9, 63, 43)},
                          {"texel for pixel upside down, translucent, past the top", picture,
                           at(-10.2, -60.4), texelSized, upsideDown, std::nullopt, 0.7,
                           CGRectMake(-11, -2, 62, 54)},
                          {"texel for pixel, past a clip", picture, at(5.6, 3.3), texelSized, unit,
                           CGRectMake(10, 10, 40, 20), 1, CGRectMake(8, 8, 44, 24)},
                          {"texel for pixel, half a pixel off the grid", picture, at(5.5, 3.3), texelSized,
                           unit, std::nullopt, 1, std::nullopt},
                          {"solid, past the left", nullptr, at(-80.3, 5.2), CGSizeMake(120.6, 30.1), unit,
                           std::nullopt, 0.8, std::nullopt},
                          {"stretched, past the top and left", picture, at(-70.3, -61.7),
                           CGSizeMake(137.9, 201.3), unit, std::nullopt, 1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool dropHidden, RenderList& list) {
            list.addSolid(UIColor(0, 0, 0, 1), CGAffineTransformIdentity, frame, 1);
            if (c.clip) list.pushClipQuad(at(c.clip->origin.x, c.clip->origin.y), c.clip->size);
            if (c.texture) {
                list.addQuad({.texture = c.texture,
                              .contentId = 1,
                              .transform = c.transform,
                              .size = c.size,
                              .alpha = c.alpha,
                              .textureRect = c.textureRect});
            } else {
                list.addSolid(UIColor(0.3, 0.6, 0.9, 1), c.transform, c.size, c.alpha);
            }
            if (c.clip) list.popClip();
            if (dropHidden) list.dropHiddenByBackground(frame, kTexelsAPoint);
            return drawOverMagenta(*renderer, list, frame);
        };
        RenderList whole, cut;
        auto expected = draw(false, whole);
        auto actual = draw(true, cut);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
        // (The black under it becomes the clear.)
        const auto drawn =
            std::find_if(cut.commands().begin(), cut.commands().end(), [&](const RenderCommand& r) {
                return r.kind == RenderCommand::Kind::Quad && r.texture == c.texture;
            });
        ASSERT_NE(drawn, cut.commands().end());
        const CGRect bounds = drawn->bounds;
        SCOPED_TRACE(::testing::Message() << "drawn " << bounds.origin.x << ", " << bounds.origin.y
                                          << " size " << bounds.size.width << " x " << bounds.size.height);
        if (c.shown) {
            EXPECT_TRUE(CGRectContainsRect(*c.shown, bounds));
        } else {
            EXPECT_TRUE(CGRectEqualToRect(
                bounds,
                CGRectApplyAffineTransform(CGRectMake(0, 0, c.size.width, c.size.height), c.transform)));
        }
    }
}

// The points a texture's quads of a list cover (overlaps counted twice).
CGFloat areaDrawn(const RenderList& list, const std::shared_ptr<GLPixelTexture>& texture) {
    CGFloat area = 0;
    for (const RenderCommand& c : list.commands())
        if (c.kind == RenderCommand::Kind::Quad && c.texture == texture)
            area += c.bounds.size.width * c.bounds.size.height;
    return area;
}

// An opaque picture partly under later opaque quads (a screen's background round a panel) is drawn round
// them, where that spares much: fewer pixels, the same picture.
TEST(RenderListOcclusion, OpaqueQuadsPartlyPaintedOverAreDrawnRoundThePainters) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const CGSize frame = CGSizeMake(100, 50);
    auto background = opaquePattern(frame);
    ASSERT_NE(background, nullptr);
    struct Case {
        const char* name;
        CGRect panel;
        CGFloat alpha;
        bool cut;
    };
    const Case cases[] = {
        {"a panel in the middle", CGRectMake(20, 10, 60, 30), 1, true},
        {"a panel off the pixel grid", CGRectMake(20.4, 10.7, 60.3, 29.5), 1, true},
        {"a panel over a corner", CGRectMake(-10, -10, 70, 40), 1, true},
        {"a small panel", CGRectMake(40, 20, 10, 10), 1, false}, // sparing less than the parts cost
        {"a faded panel", CGRectMake(20, 10, 60, 30), 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool dropHidden, RenderList& list) {
            list.addQuad({.texture = background, .contentId = 1, .size = frame});
            list.addSolid(UIColor(0.2, 0.7, 0.3, 1),
                          CGAffineTransformMakeTranslation(c.panel.origin.x, c.panel.origin.y), c.panel.size,
                          c.alpha);
            if (dropHidden) list.dropHiddenByBackground(frame);
            return drawOverMagenta(*renderer, list, frame);
        };
        RenderList whole, cut;
        auto expected = draw(false, whole);
        auto actual = draw(true, cut);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
        const CGFloat drawn = areaDrawn(cut, background);
        if (c.cut) {
            EXPECT_LT(drawn, 0.75 * frame.width * frame.height);
        } else {
            EXPECT_EQ(drawn, frame.width * frame.height);
        }
    }
}

// A background drawn texel for pixel under strips that leave most of it showing (rows of ledges) is drawn
// round them once the frame's scale tells that its parts fill their pixels as it did; not knowing that, it is
// drawn whole. The same picture either way.
TEST(RenderListOcclusion, ABackgroundDrawnTexelForPixelIsDrawnRoundNarrowStrips) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const CGSize frame = CGSizeMake(400, 200);
    auto background = opaquePattern(frame);
    ASSERT_NE(background, nullptr);
    for (const CGFloat scale : {0, kTexelsAPoint}) {
        SCOPED_TRACE(scale);
        auto draw = [&](bool dropHidden, RenderList& list) {
            list.addQuad({.texture = background, .contentId = 1, .size = frame});
            // A fifth of the frame: two ledges a row with a gap between.
            for (const CGFloat y : {20, 70, 120, 170}) {
                for (const CGRect ledge : {CGRectMake(0, y, 160, 12), CGRectMake(220, y, 180, 12)})
                    list.addSolid(UIColor(0.2, 0.7, 0.3, 1),
                                  CGAffineTransformMakeTranslation(ledge.origin.x, ledge.origin.y),
                                  ledge.size, 1);
            }
            if (dropHidden) list.dropHiddenByBackground(frame, scale);
            return drawOverMagenta(*renderer, list, frame);
        };
        RenderList whole, cut;
        auto expected = draw(false, whole);
        auto actual = draw(true, cut);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
        const CGFloat drawn = areaDrawn(cut, background);
        if (scale > 0) {
            EXPECT_LT(drawn, 0.9 * frame.width * frame.height);
        } else {
            EXPECT_EQ(drawn, frame.width * frame.height);
        }
    }
}

// A picture with opaque parts (a photo with a stroke erased through it) hides what lies under it there:
// what is under it is drawn only where the picture lets it show, and the frame looks the same.
TEST(RenderListRegions, WhatLiesUnderAPictureIsDrawnOnlyWhereItShows) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    // Opaque but for a clear hole in a soft ring; shaded, or of one colour where opaque.
    const int size = 192;
    auto makePicture = [&](bool oneColour) {
        std::vector<std::uint8_t> pixels(std::size_t(size * size * 4));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int dx = x - 100, dy = y - 90, r2 = dx * dx + dy * dy;
                const std::uint8_t a = r2 < 10 * 10 ? 0 : r2 < 20 * 20 ? std::uint8_t(r2 % 200 + 20) : 255;
                std::uint8_t* p = &pixels[std::size_t(y * size + x) * 4];
                p[0] = oneColour ? a / 3 : std::uint8_t(a * x / size); // premultiplied
                p[1] = oneColour ? a / 4 : std::uint8_t(a * y / size);
                p[2] = a / 2;
                p[3] = a;
            }
        }
        auto picture = GLPixelTexture::create(size, size, pixels.data());
        if (!picture) return picture;
        // The regions as tiles give them (the hole's tiles and those round them mixed), cut even though a
        // picture this small is not worth it.
        const std::vector<TexelRect> opaque = {
            {0, 0, size, 48}, {0, 48, 64, 80}, {144, 48, 48, 80}, {0, 128, size, 64}};
        auto regions = std::make_shared<TexelRegions>();
        for (const TexelRect& r : opaque) {
            if (oneColour)
                regions->flat.push_back({r, 255 / 3, 255 / 4, 255 / 2});
            else
                regions->opaque.push_back(r);
        }
        regions->mixed = {{64, 48, 80, 80}};
        regions->showing = regions->mixed;
        picture->setRegions(std::move(regions));
        return picture;
    };
    auto shaded = makePicture(false), oneColour = makePicture(true);
    ASSERT_TRUE(shaded && oneColour);
    ASSERT_FALSE(shaded->regions()->opaque.empty());
    ASSERT_FALSE(oneColour->regions()->flat.empty());
    auto under = opaquePattern({64, 64});
    ASSERT_NE(under, nullptr);

    const CGSize frame = CGSizeMake(100, 80);
    struct Case {
        const char* name;
        CGAffineTransform transform; // the picture's and what is under it
        CGSize size;
        CGFloat alpha;
        std::shared_ptr<GLPixelTexture> picture;
        bool cut;
    };
    const auto onPixels = CGAffineTransformMakeTranslation(10, 5);
    const auto offGrid = CGAffineTransformMakeTranslation(3.3, 2.6);
    const auto turned = CGAffineTransformRotate(CGAffineTransformMakeTranslation(40, 5), 0.3);
    const Case cases[] = {
        {"texels on pixels", onPixels, {64, 64}, 1, shaded, true},
        {"enlarged off the grid", offGrid, {90, 75}, 1, shaded, true},
        {"faded", onPixels, {64, 64}, 0.9, shaded, false},
        {"turned", turned, {64, 64}, 1, shaded, false},
        {"of one colour", onPixels, {64, 64}, 1, oneColour, true},
        {"of one colour, enlarged off the grid", offGrid, {90, 75}, 1, oneColour, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool dropHidden, RenderList& list) {
            list.addSolid(UIColor(0.1, 0.1, 0.1, 1), CGAffineTransformIdentity, frame, 1);
            list.addQuad({.texture = under, .contentId = 1, .transform = c.transform, .size = c.size});
            list.addQuad({.texture = c.picture,
                          .contentId = 2,
                          .transform = c.transform,
                          .size = c.size,
                          .alpha = c.alpha});
            if (dropHidden) list.dropHiddenByBackground(frame);
            return drawOverMagenta(*renderer, list, frame);
        };
        RenderList whole, cut;
        auto expected = draw(false, whole);
        auto actual = draw(true, cut);
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(differingChannels(*expected, *actual), 0);
        const CGFloat drawn = areaDrawn(cut, under), all = areaDrawn(whole, under);
        if (c.cut) {
            EXPECT_LT(drawn, 0.5 * all);
            EXPECT_GT(drawn, 0);
        } else {
            EXPECT_EQ(drawn, all);
        }
    }
}

// Batching moves quads only past quads they do not overlap: the picture stays the one drawn in order.
TEST(RenderListBatching, JoinsTextureRunsWithoutChangingThePicture) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    {
        auto renderer = Renderer::create();
        ASSERT_NE(renderer, nullptr);
        const std::uint8_t redPixel[4] = {255, 0, 0, 255}, bluePixel[4] = {0, 0, 255, 255};
        auto red = GLPixelTexture::create(1, 1, redPixel);
        auto blue = GLPixelTexture::create(1, 1, bluePixel);
        auto build = [&](RenderList& list) {
            // Alternating textures in a row (no overlaps), then a blue quad over the first red one.
            for (int i = 0; i < 8; ++i) {
                list.addQuad({.texture = i % 2 ? blue : red,
                              .contentId = 1,
                              .transform = CGAffineTransformMakeTranslation(i * 10, 0),
                              .size = {10, 10}});
            }
            list.addQuad({.texture = blue,
                          .contentId = 1,
                          .transform = CGAffineTransformMakeTranslation(2, 2),
                          .size = {4, 4}});
            list.addQuad({.texture = red,
                          .contentId = 1,
                          .transform = CGAffineTransformMakeTranslation(3, 3),
                          .size = {2, 2}});
        };
        auto draw = [&](const RenderList& list, int& drawCalls) {
            auto target = GLRenderTarget::create(80, 10);
            Compositor& compositor = renderer->compositor();
            compositor.beginFrame(*target, UIColor::blackColor());
            compositor.setProjection(1);
            list.play(compositor);
            drawCalls = compositor.endFrame().drawCalls;
            return target->readPixels();
        };
        RenderList inOrder, batched;
        build(inOrder);
        build(batched);
        batched.batchByTexture();
        int orderedCalls = 0, batchedCalls = 0;
        auto expected = draw(inOrder, orderedCalls);
        auto actual = draw(batched, batchedCalls);
        EXPECT_EQ(actual->pixels(), expected->pixels());
        EXPECT_EQ(orderedCalls, 9);
        EXPECT_EQ(batchedCalls, 3); // the reds, the blues with the small one, the smaller red over it
        EXPECT_TRUE(colorNear(actual, 4, 4, {255, 0, 0, 255}));
        EXPECT_TRUE(colorNear(actual, 2, 2, {0, 0, 255, 255}));
        EXPECT_EQ(inOrder.signature(), inOrder.signature());
    }
}

// A picture clear at the top, soft in the middle and opaque below is drawn as its opaque part (shaded; of
// one colour, drawn as that colour; or a ramp, rows of one colour each running evenly down, drawn shaded from
// its top row's colour to its bottom row's) and its soft part only; the frame looks the same, however the
// quad is placed, turned, cut or mirrored.
TEST(RenderListRegions, PartsWithInkDrawTheSamePictureAsTheWhole) {
    auto context = GLContext::createHeadless();
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto renderer = Renderer::create();
    ASSERT_NE(renderer, nullptr);
    const int size = 96;
    enum Opaque { kShaded, kOneColour, kRamp };
    auto picture = [&](Opaque opaque) {
        std::vector<std::uint8_t> pixels(std::size_t(size * size * 4));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::uint8_t a = y < 40 ? 0 : y < 60 ? std::uint8_t(2 * x + y) % 200 + 20 : 255;
                std::uint8_t* p = &pixels[std::size_t(y * size + x) * 4];
                const bool plain = opaque != kShaded && a == 255;
                p[0] = plain ? 200 : std::uint8_t(a * x / size); // premultiplied
                if (plain && opaque == kRamp) p[0] = std::uint8_t(4 * (y - 60) + 96);
                p[1] = plain ? 60 : std::uint8_t(a * y / size);
                p[2] = a / 2;
                p[3] = a;
            }
        }
        return pixels;
    };

    struct Case {
        const char* name;
        CGAffineTransform transform;
        CGSize size;
        CGRect textureRect;
        int quads; // drawn of the picture with its parts known
    };
    const Case cases[] = {
        {"texels on pixels", CGAffineTransformMakeTranslation(10, 20), {96, 96}, CGRectMake(0, 0, 1, 1), 2},
        {"enlarged off the grid",
         CGAffineTransformMakeTranslation(3.3, -7.6),
         {150, 140},
         CGRectMake(0, 0, 1, 1),
         2},
        {"upside down, as scenes show",
         CGAffineTransformMake(1, 0, 0, -1, 20, 130),
         {96, 96},
         CGRectMake(0, 1, 1, -1),
         2},
        {"a band of it, mirrored",
         CGAffineTransformMake(-1.5, 0, 0, 1.5, 150, 0),
         {80, 60},
         CGRectMake(0.1, 0.3, 0.8, 0.5),
         1}, // above the opaque part
        {"turned",
         CGAffineTransformRotate(CGAffineTransformMakeTranslation(70, 10), 0.4),
         {96, 96},
         CGRectMake(0, 0, 1, 1),
         2},
    };
    auto draw = [&](const std::shared_ptr<GLPixelTexture>& texture, const Case& c, int& quads) {
        RenderList list;
        list.addSolid(UIColor(0.2, 0.4, 0.6, 1), CGAffineTransformIdentity, {160, 160}, 1);
        list.addQuad({.texture = texture,
                      .contentId = 1,
                      .transform = c.transform,
                      .size = c.size,
                      .textureRect = c.textureRect});
        list.dropHiddenByBackground({160, 160});
        quads = int(list.size());
        auto target = GLRenderTarget::create(160, 160);
        Compositor& compositor = renderer->compositor();
        compositor.beginFrame(*target, list.background());
        compositor.setProjection(1);
        list.play(compositor);
        compositor.endFrame();
        return target->readPixels();
    };
    for (const Opaque opaque : {kShaded, kOneColour, kRamp}) {
        const auto pixels = picture(opaque);
        auto whole = GLPixelTexture::create(size, size, pixels.data());
        auto parts = GLPixelTexture::create(size, size, pixels.data());
        ASSERT_TRUE(whole && parts);
        // The regions as tiles give them (the soft rows and those next to them mixed), cut even though a
        // picture this small is not worth it.
        auto regions = std::make_shared<TexelRegions>();
        const TexelRect part = {0, 80, size, 16};
        if (opaque == kOneColour) regions->flat = {{part, 200, 60, 127}};
        if (opaque == kRamp) regions->ramps = {{part, {176, 60, 127}, {236, 60, 127}}};
        if (opaque == kShaded) regions->opaque = {part};
        regions->mixed = {{0, 16, size, 64}};
        regions->showing = {{0, 0, size, 80}};
        parts->setRegions(std::move(regions));
        ASSERT_EQ(parts->regions()->opaque.size(), opaque == kShaded ? 1u : 0u);
        ASSERT_EQ(parts->regions()->flat.size(), opaque == kOneColour ? 1u : 0u);
        ASSERT_EQ(parts->regions()->ramps.size(), opaque == kRamp ? 1u : 0u);
        ASSERT_EQ(parts->regions()->mixed.size(), 1u);
        const char* names[] = {", shaded", ", one colour", ", a ramp"};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + names[opaque]);
            int wholeQuads = 0, partQuads = 0;
            auto expected = draw(whole, c, wholeQuads);
            auto actual = draw(parts, c, partQuads);
            EXPECT_EQ(wholeQuads, 1); // the solid is the clear
            EXPECT_EQ(partQuads, c.quads);
            // Turned, texels are read with weights of a few bits, where a ramp is shaded exactly: a level
            // more apart.
            const int tolerance = opaque == kRamp ? 2 : 1;
            int differing = 0;
            for (std::size_t i = 0; i < expected->pixels().size(); ++i)
                differing += std::abs(int(expected->pixels()[i]) - int(actual->pixels()[i])) > tolerance;
            EXPECT_EQ(differing, 0);
        }
    }
}

// A crop mask of one unturned rectangle that passes everywhere becomes a rectangle clip (the scissor);
// turned, soft or textured with clear parts, it stays a mask.
TEST(RenderListMasks, AnUnturnedFullMaskIsAClip) {
    using Kind = RenderCommand::Kind;
    struct Case {
        const char* name;
        CGAffineTransform transform;
        CGFloat alpha;
        std::vector<Kind> kinds;
    };
    const Case cases[] = {
        {"unturned",
         CGAffineTransformMakeTranslation(10, 10),
         1,
         {Kind::PushClipQuad, Kind::Quad, Kind::PopClip}},
        {"turned",
         CGAffineTransformMakeRotation(0.3),
         1,
         {Kind::BeginMask, Kind::Quad, Kind::EndMask, Kind::Quad, Kind::PopClip}},
        {"below the threshold",
         CGAffineTransformMakeTranslation(10, 10),
         0.01,
         {Kind::BeginMask, Kind::Quad, Kind::EndMask, Kind::Quad, Kind::PopClip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        list.beginMask(0.05);
        list.addSolid(UIColor::whiteColor(), c.transform, {30, 30}, c.alpha);
        list.endMask();
        EXPECT_FALSE(list.inMask());
        list.addSolid(UIColor::redColor(), CGAffineTransformIdentity, {100, 100}, 1);
        list.popClip();
        std::vector<Kind> kinds;
        for (const RenderCommand& command : list.commands())
            kinds.push_back(command.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

} // namespace
