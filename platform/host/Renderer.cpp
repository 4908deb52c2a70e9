/*
 * Turns trees of views, standalone layers and sprite nodes into a back-to-front list of textured
 * quads, solids and clips, then has a compositor play that list into a framebuffer. Building and
 * drawing are separate steps that share list_, pointSize_ and scale_: buildFrame() fills them and
 * drawFrame() reads them, so a build has to come first. addView() recurses through a tree and
 * hands a ViewFrame to the helpers that add background, clip, content, children and border.
 * Pictures that need rasterising are looked up in the cache by a key describing them. Node
 * pictures take a path of their own through renderNode(), with a local list, so they leave the
 * built frame alone.
 */
#include "platform/host/Renderer.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/Compositor.h"
#include "platform/gl/GLErrors.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/RenderList.h"
#include "platform/host/SceneRenderer.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAStandaloneLayer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Rounded shapes are rasterised white and tinted by the compositor, so one texture serves every colour.
// A standalone layer's picture over `area` (its drawn bounds, in its superlayer's points).
std::shared_ptr<UIImage> rasteriseStandaloneLayer(const CAStandaloneLayer& shape, CGRect area,
                                                  CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(area.size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    // Shifts the drawing so the area's corner lands on the picture's (0, 0). An area starting at
    // (-3, -3), say for a stroke reaching outside the layer, would otherwise lose its first 3
    // points on the left and top.
    CGContextTranslateCTM(context, -area.origin.x, -area.origin.y);
    shape.renderInContext(context);
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

// A `lineWidth` of 0 fills the shape; anything above strokes it wholly inside `size`.
std::shared_ptr<UIImage> rasteriseRoundedRect(CGSize size, CGFloat radius, CGFloat lineWidth, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    CGRect rect = CGRectMake(0, 0, size.width, size.height);
    if (lineWidth > 0) {
        rect = CGRectInset(rect, lineWidth / 2, lineWidth / 2);
        radius = std::max<CGFloat>(0, radius - lineWidth / 2);
    }
    // Opposite corners may not overlap: a radius of 30 on a 100x40 rectangle becomes 20, giving
    // round ends.
    radius = std::min({radius, rect.size.width / 2, rect.size.height / 2});
    const CGPath path =
        radius > 0 ? CGPathCreateWithRoundedRect(rect, radius, radius) : CGPathCreateWithRect(rect);
    CGContextAddPath(context, path);
    if (lineWidth > 0) {
        CGContextSetStrokeColorWithColor(context, UIColor::whiteColor());
        CGContextSetLineWidth(context, lineWidth);
        CGContextStrokePath(context);
    } else {
        CGContextSetFillColorWithColor(context, UIColor::whiteColor());
        CGContextFillPath(context);
    }
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

// The pattern's tiles over a whole view, with the rounded corners already cut into the picture, so
// the quad that shows it needs no mask.
std::shared_ptr<UIImage> rasterisePattern(const std::shared_ptr<UIImage>& pattern, CGSize size,
                                          CGFloat radius, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    const CGRect rect = CGRectMake(0, 0, size.width, size.height);
    radius = std::min({radius, size.width / 2, size.height / 2});
    CGContextAddPath(context, radius > 0 ? CGPathCreateWithRoundedRect(rect, radius, radius)
                                         : CGPathCreateWithRect(rect));
    // The clip must be set before the tiles are drawn, as it only limits drawing that follows it.
    CGContextClip(context);
    // The first tile sits at the top left at the pattern's own size in points; the clip cuts the
    // ones that run past the right and bottom edges.
    CGContextDrawTiledImage(context, {CGPointZero, pattern->size()}, pattern);
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

// Plain views and windows draw nothing of their own: no need to rasterise them to find out.
bool drawsNothing(const UIView& view) {
    // Compares the exact dynamic type, so a subclass of UIView counts as drawing something, since
    // it may have its own drawing code. Contents set on the layer also count.
    const std::type_info& type = typeid(view);
    return (type == typeid(UIView) || type == typeid(UIWindow)) && !view.layer().contents();
}

} // namespace

// Leaves the compositor, cache, scene renderer and list null. create() fills them, and building or
// drawing without them would dereference null.
Renderer::Renderer() = default;

Renderer::~Renderer() {
    SKTexture::setNodeRasterizer({});
    // Its textures and programs go in its own context.
    makeContextCurrent();
}

bool Renderer::makeContextCurrent() const {
    // A renderer made under a context that is not EGL's (none here) has nothing to restore.
    return context_.empty() || context_.makeCurrent();
}

std::shared_ptr<Renderer> Renderer::create() {
    auto compositor = Compositor::create();
    if (!compositor) {
        TLOG_ERROR("Cannot create the renderer: no compositor");
        return nullptr;
    }
    auto renderer = std::make_shared<Renderer>();
    // Remembers the context that is current now, the one the compositor's GL objects were just
    // made in, for makeContextCurrent() to return to.
    renderer->context_ = GLContextBinding::current();
    renderer->compositor_ = std::move(compositor);
    renderer->cache_ = std::make_unique<ContentCache>();
    // Keeps working on the cache it is given, so the cache is made first. Members are destroyed in
    // reverse order of declaration, which takes the scene renderer down before the cache.
    renderer->scenes_ = std::make_unique<SceneRenderer>(*renderer->cache_);
    renderer->list_ = std::make_unique<RenderList>();
    // The hook holds a weak pointer, since a shared one would keep the renderer alive for as long
    // as the hook is set, and the destructor that clears the hook would not run. Once the renderer
    // is gone the hook answers nullptr.
    std::weak_ptr<Renderer> weak = renderer;
    SKTexture::setNodeRasterizer([weak](const std::shared_ptr<SKNode>& node, CGRect rect, CGFloat scale) {
        auto self = weak.lock();
        return self ? self->renderNode(node, rect, scale) : nullptr;
    });
    return renderer;
}

// The command count belongs to the last built list and the drawn figures to the last played one,
// so between buildFrame() and drawFrame() they describe different frames. Node pictures and
// compileAhead() discard their own figures and don't show up in `drawn_`.
RendererStats Renderer::stats() const {
    RendererStats s;
    s.commands = list_->size();
    s.drawCalls = drawn_.drawCalls;
    s.quads = drawn_.quads;
    s.fill = drawn_;
    s.rasterisations = cache_->rasterisations();
    s.uploads = cache_->uploads();
    s.texturesMade = cache_->textures().madeCount();
    return s;
}

std::uint64_t Renderer::buildFrame(const std::vector<std::shared_ptr<UIWindow>>& windows, CGSize pointSize,
                                   CGFloat scale) {
    makeContextCurrent();
    pointSize_ = pointSize;
    // Zero, negative and NaN scales all fail the comparison and become 1, so the divisions and
    // keys below have a usable scale.
    scale_ = scale > 0 ? scale : 1;
    cache_->beginFrame();
    scenes_->beginFrame(pointSize);
    list_->clear();
    // Layout runs over the whole set of windows before the first one is added, because it can move
    // or change views that the walk below reads.
    for (const auto& window : windows) {
        if (window) window->layoutIfNeeded();
    }
    // Layout may have drawn GL views in their own contexts.
    makeContextCurrent();
    // Windows come lowest first and are added in that order, so later ones land on top. Each
    // starts from the identity transform and full alpha, which makes its coordinates screen
    // points.
    for (const auto& window : windows) {
        if (window) addView(*window, CGAffineTransformIdentity, 1);
    }
    list_->dropHiddenByBackground(pointSize, scale_);
    list_->batchByTexture();
    // Taken after hidden commands are dropped and the rest are batched, so it describes the list
    // exactly as playFrame() will play it.
    std::uint64_t signature = list_->signature();
    // The frame's own size and scale change the picture too.
    const double frame[3] = {pointSize.width, pointSize.height, scale_};
    for (double v : frame) {
        // Uses the exact bits of each double, copied with memcpy because reading a double through
        // an integer pointer is undefined. Each step mixes in one value and multiplies, with
        // unsigned wrap-around, so the order of the three values matters as well.
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        signature = (signature ^ bits) * 1099511628211ull;
    }
    return signature;
}

// What to clear the framebuffer to before the list is played. A background found in the list is
// used as it is; without one, an exact fit needs no clear colour and any other size gets black.
// For 320x480 points at scale 2, a 640x960 framebuffer is exact, while in a 640x1136 one the extra
// rows would keep old pixels if nothing cleared them.
std::optional<UIColor> Renderer::clearColor(int pixelWidth, int pixelHeight) const {
    std::optional<UIColor> clear = list_->background();
    // A covering picture paints every pixel only where the frame is as large as the points it was built for.
    const bool exact = std::fabs(pointSize_.width * scale_ - pixelWidth) < 1e-6 &&
                       std::fabs(pointSize_.height * scale_ - pixelHeight) < 1e-6;
    if (!clear && !exact) clear = UIColor::blackColor();
    return clear;
}

// Returns false if the context can't be made current or the compositor can't begin the frame;
// nothing is played then and the figures of the last drawn frame stay.
bool Renderer::drawFrame(unsigned int framebuffer, int pixelWidth, int pixelHeight) {
    if (!makeContextCurrent()) return false;
    if (!compositor_->beginFrame(framebuffer, pixelWidth, pixelHeight, clearColor(pixelWidth, pixelHeight)))
        return false;
    return playFrame();
}

bool Renderer::drawFrame(const GLRenderTarget& target) {
    if (!makeContextCurrent()) return false;
    if (!compositor_->beginFrame(target, clearColor(target.pixelWidth(), target.pixelHeight()))) return false;
    return playFrame();
}

// Opens a frame on the framebuffer and closes it with nothing played in between. Passing no clear
// colour is what leaves the pixels alone.
bool Renderer::compileAhead(unsigned int framebuffer, int pixelWidth, int pixelHeight) {
    if (!makeContextCurrent() || !compositor_->beginFrame(framebuffer, pixelWidth, pixelHeight, std::nullopt))
        return false;
    compositor_->compileAhead();
    compositor_->endFrame();
    return true;
}

bool Renderer::compileAhead(const GLRenderTarget& target) {
    return compileAhead(target.framebuffer(), target.pixelWidth(), target.pixelHeight());
}

bool Renderer::playFrame() {
    // The list is in points from the top left, so the projection uses the scale the list was built
    // with, not one worked out from the framebuffer's size. A larger framebuffer shows the same
    // picture at the same scale, not stretched.
    compositor_->setProjection(scale_, CompositorOrigin::TopLeft);
    list_->play(*compositor_);
    drawn_ = compositor_->endFrame();
    return true;
}

// Replaces the built list, point size and scale with those of this picture, so buildFrame() has to
// run again before the screen's own frame is drawn.
std::shared_ptr<UIImage> Renderer::renderImage(const std::vector<std::shared_ptr<UIWindow>>& windows,
                                               CGSize pointSize, CGFloat scale) {
    if (!makeContextCurrent()) return nullptr;
    // Sizes round to the nearest pixel. 100.3 points at scale 1 give 100 pixels, which
    // clearColor() then sees as an inexact fit.
    const int width = int(std::lround(pointSize.width * scale));
    const int height = int(std::lround(pointSize.height * scale));
    // Made before the build, so failing to get a target leaves the previously built frame in
    // place.
    auto target = GLRenderTarget::create(width, height);
    if (!target) return nullptr;
    buildFrame(windows, pointSize, scale);
    if (!drawFrame(*target)) return nullptr;
    return target->readPixels(scale);
}

std::shared_ptr<UIImage> Renderer::renderNode(const std::shared_ptr<SKNode>& node, CGRect rect,
                                              CGFloat scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (!node || CGRectIsNull(rect) || !(scale > 0)) return nullptr;
    if (!makeContextCurrent()) return nullptr;
    // The compositor has one frame open at a time, and beginning another here would break into the
    // one being drawn.
    if (compositor_->inFrame()) {
        TLOG_ERROR("A node texture cannot be rendered while a frame is drawn");
        return nullptr;
    }
    // A rectangle with negative width or height is turned into the equal one with positive sizes,
    // which the pixel counts and the flip below rely on.
    rect = CGRectStandardize(rect);
    // Rounds up so a partly covered last pixel is kept: 33.3 points at scale 3 make 100 pixels.
    // The small subtraction stops floating-point noise, such as 100.0000001, from adding an empty
    // row or column.
    const int width = int(std::ceil(rect.size.width * scale - 1e-6));
    const int height = int(std::ceil(rect.size.height * scale - 1e-6));
    if (width <= 0 || height <= 0) return nullptr;
    // Drawn in bands of rows through one small target, each read into the picture: a screen-sized snapshot
    // (the share's) would otherwise hold a target as large as the picture beside it.
    const int bandRows = std::min(height, kNodeBandRows);
    // One target serves the bands in turn, so each has to be read back before the next is drawn.
    auto target = GLRenderTarget::create(width, bandRows);
    if (!target) return nullptr;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> pixels;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        // The parent's space (y up) onto the band (y down) with `rect`'s top left at the picture's.
        const CGAffineTransform toBand = CGAffineTransformMake(
            1, 0, 0, -1, -rect.origin.x, rect.origin.y + rect.size.height - top / scale);
        // A list of its own for each band keeps `list_` intact, so a node can be rendered between
        // building a frame and drawing it.
        RenderList list;
        scenes_->addNodeTree(list, node, toBand, 1, scale, CGSizeMake(rect.size.width, bandRows / scale));
        list.batchByTexture();
        // Clearing to transparent removes the previous band's rows and leaves the picture
        // see-through wherever the node draws nothing.
        if (!compositor_->beginFrame(*target, UIColor::clearColor())) return nullptr;
        const CGFloat previousScale = compositor_->scale();
        const CompositorOrigin previousOrigin = compositor_->origin();
        compositor_->setProjection(scale, CompositorOrigin::TopLeft);
        list.play(*compositor_);
        compositor_->endFrame();
        // Puts back the projection found before the band, so the caller's scale and origin are
        // unchanged.
        compositor_->setProjection(previousScale, previousOrigin);
        // The band's top rows are the last ones GL counts from the bottom.
        auto band =
            GLRenderTarget::readFramebuffer(target->framebuffer(), 0, bandRows - rows, width, rows, scale);
        if (!band) return nullptr;
        // A picture that fits in one band is returned as read, without the copy. The joined buffer
        // is only allocated once a second band is known to be needed.
        if (rows == height) return band;
        if (pixels.empty()) pixels.resize(stride * std::size_t(height));
        // Rows are packed at four bytes a pixel with the top row first, so a band goes in at its
        // first row times the stride.
        std::memcpy(pixels.data() + stride * std::size_t(top), band->pixels().data(),
                    stride * std::size_t(rows));
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels), scale);
}

void Renderer::finish() {
    makeContextCurrent();
    // GL calls without a current context are undefined, so nothing is waited for when there is
    // none.
    if (GLErrors::hasCurrentContext()) glFinish();
}

void Renderer::flush() {
    makeContextCurrent();
    if (GLErrors::hasCurrentContext()) glFlush();
}

// A view as this frame draws it, from its presentation values.
struct Renderer::ViewFrame {
    // Held by reference, so a ViewFrame is only good during the addView() call that made it.
    UIView& view;
    const CALayer& layer;
    CGRect bounds;
    CGSize size;
    CGFloat alpha;                // with its superviews'
    CGAffineTransform transform;  // bounds coordinates to points
    CGAffineTransform boundsQuad; // the bounds rectangle as a quad from (0, 0)
    // True when both sides are above zero. A view without area draws nothing itself, but its
    // children are still walked, since they may lie outside it.
    bool hasArea;
    CGFloat radius; // of its corners, within half its shorter side
};

// Adds the view and then, through addViewChildren(), its subtree. A hidden or fully transparent
// view returns early and takes its subviews with it.
void Renderer::addView(UIView& view, const CGAffineTransform& parentTransform, CGFloat parentAlpha) {
    if (view.isHidden()) return;
    const CALayerPresentation p = view.layer().presentationLayer();
    if (!(p.opacity > 0)) return;
    const CGRect bounds = p.bounds;
    const CGSize size = bounds.size;
    // Bounds coordinates to points: about the anchor, the view's transform, then to its position.
    const CGAffineTransform toAnchor = CGAffineTransformMakeTranslation(
        -bounds.origin.x - p.anchorPoint.x * size.width, -bounds.origin.y - p.anchorPoint.y * size.height);
    const CGAffineTransform transform = CGAffineTransformConcat(
        CGAffineTransformConcat(CGAffineTransformConcat(toAnchor, p.transform),
                                CGAffineTransformMakeTranslation(p.position.x, p.position.y)),
        parentTransform);
    const CALayer& layer = view.layer();
    const bool hasArea = size.width > 0 && size.height > 0;
    const ViewFrame v{
        .view = view,
        .layer = layer,
        .bounds = bounds,
        .size = size,
        .alpha = parentAlpha * std::min<CGFloat>(1, p.opacity),
        .transform = transform,
        .boundsQuad = CGAffineTransformConcat(
            CGAffineTransformMakeTranslation(bounds.origin.x, bounds.origin.y), transform),
        .hasArea = hasArea,
        .radius =
            hasArea ? std::clamp<CGFloat>(layer.cornerRadius(), 0, std::min(size.width, size.height) / 2) : 0,
    };
    // The order here is the stacking order. The background goes in before the view's own clip, the
    // border after the children so that it covers them, and the clip is popped last to balance
    // beginViewClip().
    if (hasArea) addViewBackground(v, p.backgroundColor);
    const bool clipped = beginViewClip(v);
    if (hasArea) addViewContent(v, clipped);
    addViewChildren(v);
    if (hasArea) addViewBorder(v);
    if (clipped) list_->popClip();
}

ContentTexture Renderer::roundedShape(const ViewFrame& v, CGFloat lineWidth) {
    // Size, radius, line width and scale are the whole key. Colour and position are left out
    // because the quad supplies them, so equally sized views can share one texture whatever their
    // colours.
    const std::string signature = fmt::format("rounded|{:.3f}|{:.3f}|{:.3f}|{:.3f}|{}", v.size.width,
                                              v.size.height, v.radius, lineWidth, scale_);
    return cache_->keyed(signature,
                         [&] { return rasteriseRoundedRect(v.size, v.radius, lineWidth, scale_); });
}

void Renderer::addRoundedShape(const ViewFrame& v, CGFloat lineWidth, const UIColor& color) {
    // No texture, no quad: a shape that couldn't be rasterised is skipped. Otherwise the colour's
    // alpha multiplies the view's, so 0.8 in a view at 0.5 draws at 0.4.
    if (ContentTexture shape = roundedShape(v, lineWidth)) {
        list_->addQuad({.texture = shape.texture,
                        .contentId = shape.contentId,
                        .transform = v.boundsQuad,
                        .size = v.size,
                        .alpha = v.alpha * color.alpha(),
                        .blendColor = color,
                        .colorBlendFactor = 1});
    }
}

void Renderer::addViewBackground(const ViewFrame& v, const UIColor& color) {
    if (color.alpha() > 0) {
        if (v.radius > 0) {
            addRoundedShape(v, 0, color);
        } else {
            list_->addSolid(color, v.boundsQuad, v.size, v.alpha);
        }
    }
    // Added after the plain colour, so the colour shows through transparent parts of the pattern.
    // The image's content version is in the key, which makes a changed pattern miss the old
    // picture.
    if (const auto& pattern = v.view.backgroundPatternImage()) {
        const std::string signature =
            fmt::format("pattern|{}|{:.3f}|{:.3f}|{:.3f}|{}", pattern->contentVersion(), v.size.width,
                        v.size.height, v.radius, scale_);
        if (ContentTexture tiles = cache_->keyed(
                signature, [&] { return rasterisePattern(pattern, v.size, v.radius, scale_); })) {
            list_->addQuad({.texture = tiles.texture,
                            .contentId = tiles.contentId,
                            .transform = v.boundsQuad,
                            .size = v.size,
                            .alpha = v.alpha});
        }
    }
}

// Uses a mask from the rounded shape when there is a radius and its texture is available, and the
// plain bounds quad otherwise. Either way one clip is in force on return, which is why a single
// popClip() in addView() balances both.
bool Renderer::beginViewClip(const ViewFrame& v) {
    if (!v.layer.masksToBounds()) return false;
    ContentTexture shape = v.radius > 0 ? roundedShape(v, 0) : ContentTexture{};
    if (shape) {
        list_->beginMask(0.5);
        list_->addQuad({.texture = shape.texture,
                        .contentId = shape.contentId,
                        .transform = v.boundsQuad,
                        .size = v.size});
        list_->endMask();
    } else {
        list_->pushClipQuad(v.boundsQuad, v.size);
    }
    return true;
}

// The first matching case wins. The image view test is on the exact type, since a subclass may
// draw something else; that and an image view with layer contents go through the general case,
// which rasterises the view.
void Renderer::addViewContent(const ViewFrame& v, bool clipped) {
    if (auto* skView = dynamic_cast<SKView*>(&v.view)) {
        scenes_->addView(*list_, *skView, v.boundsQuad, v.alpha, scale_);
    } else if (const auto* glLayer = dynamic_cast<const CAEAGLLayer*>(&v.layer)) {
        addDrawableContent(v, *glLayer);
    } else if (typeid(v.view) == typeid(UIImageView) && !v.layer.contents()) {
        addImageViewContent(v, static_cast<UIImageView&>(v.view), clipped);
    } else if (!drawsNothing(v.view)) {
        // An empty signature means the picture belongs to this view alone; otherwise views giving
        // the same signature can use one picture.
        const std::string shared = v.view.sharedContentSignature();
        if (ContentTexture content = shared.empty() ? cache_->viewContent(v.view, scale_)
                                                    : cache_->sharedViewContent(v.view, shared, scale_)) {
            list_->addQuad({.texture = content.texture,
                            .contentId = content.contentId,
                            .transform = v.boundsQuad,
                            .size = v.size,
                            .alpha = v.alpha,
                            .textureRect = content.textureRect});
        }
    }
}

void Renderer::addDrawableContent(const ViewFrame& v, const CAEAGLLayer& layer) {
    // Passes on only the pixels that can show, so the cache may hold just that part of the
    // drawable.
    const DrawablePicture picture = cache_->presentedDrawable(layer, shownDrawablePixels(v, layer));
    if (!picture.content) return;
    // What the view's context presented, over the bounds as the platform stretches it: the part held over
    // its own share of them.
    const CGRect part = picture.part;
    // `part` is in fractions of the bounds. A part of (0, 0.5, 1, 0.5) in a 200x100 view becomes a
    // 200x50 quad placed 50 points down.
    list_->addQuad(
        {.texture = picture.content.texture,
         .contentId = picture.content.contentId,
         .transform = CGAffineTransformConcat(
             CGAffineTransformMakeTranslation(part.origin.x * v.size.width, part.origin.y * v.size.height),
             v.boundsQuad),
         .size = CGSizeMake(part.size.width * v.size.width, part.size.height * v.size.height),
         .alpha = v.alpha});
}

// Reads the clips currently in force from the list, so it only gives the right answer while the
// view's own and outer clips are still pushed.
std::optional<CGRect> Renderer::shownDrawablePixels(const ViewFrame& v, const CAEAGLLayer& layer) const {
    const CGSize pixels = layer.presentedPixelSize();
    const CGAffineTransform& t = v.boundsQuad;
    // A nonzero b or c means rotation or skew, and a or d not above zero means mirrored or
    // collapsed. Only an upright view maps its rectangle to a rectangle of drawable rows and
    // columns by scaling alone.
    if (!(pixels.width > 0) || !(pixels.height > 0) || t.b != 0 || t.c != 0 || !(t.a > 0) || !(t.d > 0))
        return std::nullopt;
    const CGRect bounds = CGRectMake(t.tx, t.ty, t.a * v.size.width, t.d * v.size.height);
    const auto shown = list_->clippedBounds(
        CGRectIntersection(bounds, CGRectMake(0, 0, pointSize_.width, pointSize_.height)));
    if (!shown || CGRectIsNull(*shown) || CGRectIsEmpty(*shown)) return std::nullopt;
    // The drawable is stretched over the bounds. Rounded outward, with a pixel more each side for the
    // filtering at the edge of what shows.
    const CGFloat sx = pixels.width / bounds.size.width, sy = pixels.height / bounds.size.height;
    const CGRect part =
        CGRectMake((shown->origin.x - bounds.origin.x) * sx, (shown->origin.y - bounds.origin.y) * sy,
                   shown->size.width * sx, shown->size.height * sy);
    // A view scaled past any size (an infinite or NaN transform) says nothing of its pixels.
    if (!std::isfinite(part.origin.x) || !std::isfinite(part.origin.y) || !std::isfinite(part.size.width) ||
        !std::isfinite(part.size.height))
        return std::nullopt;
    // For a 640x960 drawable over 320x480 points, showing x from 10.25 to 100 gives 20.5 to 200 in
    // pixels, 20 to 200 once rounded outward and 19 to 201 with the margin. The intersection trims
    // a margin that would pass the drawable's edge, such as column -1.
    return CGRectIntersection(CGRectInset(CGRectIntegral(part), -1, -1),
                              CGRectMake(0, 0, pixels.width, pixels.height));
}

void Renderer::addImageViewContent(const ViewFrame& v, UIImageView& imageView, bool clipped) {
    auto image = imageView.displayedImage();
    if (!image) return;
    if (image->imageOrientation() != UIImageOrientation::Up || image->isResizable()) {
        // Turned or drawn by its caps: into a view-sized picture.
        if (ContentTexture content = cache_->viewContent(v.view, scale_)) {
            list_->addQuad({.texture = content.texture,
                            .contentId = content.contentId,
                            .transform = v.boundsQuad,
                            .size = v.size,
                            .alpha = v.alpha});
        }
        return;
    }
    // An image view shows its image as it is: no need to draw it again into a view-sized picture.
    const CGRect model = imageView.bounds();
    // The image is placed by the content mode in the model bounds, then scaled to the shown ones.
    // With a model width of 100 shown at 50, an image at x 20 and 60 wide is drawn at x 10 and 30
    // wide.
    const CGRect placed = UIViewContentModeRect(imageView.contentMode(), image->size(), model);
    // The model bounds may differ from the shown ones while they animate: stretch along.
    const CGFloat sx = model.size.width > 0 ? v.size.width / model.size.width : 1;
    const CGFloat sy = model.size.height > 0 ? v.size.height / model.size.height : 1;
    const CGRect shown = CGRectMake(v.bounds.origin.x + (placed.origin.x - model.origin.x) * sx,
                                    v.bounds.origin.y + (placed.origin.y - model.origin.y) * sy,
                                    placed.size.width * sx, placed.size.height * sy);
    // The hundredth of a point of slack keeps rounding in the placement from adding a clip, which
    // is a state change in the list, for an image that really fits.
    const bool overflows = !CGRectContainsRect(v.bounds, CGRectInset(shown, 0.01, 0.01));
    // An overflowing image is cut at the bounds, as it would be in a view-sized picture. A view
    // that already clips has the same limit in force, so a second clip is not pushed; the pop
    // below tests the same condition to stay balanced.
    if (overflows && !clipped) list_->pushClipQuad(v.boundsQuad, v.size);
    if (ContentTexture content = cache_->image(image)) {
        // `shown` is in bounds coordinates and already includes the bounds origin, hence
        // `v.transform`. Using `boundsQuad` would add that origin twice.
        list_->addQuad({.texture = content.texture,
                        .contentId = content.contentId,
                        .transform = CGAffineTransformConcat(
                            CGAffineTransformMakeTranslation(shown.origin.x, shown.origin.y), v.transform),
                        .size = shown.size,
                        .alpha = v.alpha});
    }
    if (overflows && !clipped) list_->popClip();
}

void Renderer::addViewChildren(const ViewFrame& v) {
    // Standalone layers: those inserted below the subviews over the content, those inserted below a
    // subview just under it, the others above the subviews, as sublayers added after them are; each over
    // its own drawn box.
    const auto sublayers = v.layer.sublayers();
    // Adds the sublayers the given test accepts, keeping their order among themselves. The three
    // tests used below split them by place, and each pass goes through the whole list.
    auto addSublayers = [&](auto placed) {
        for (const auto& sublayer : sublayers) {
            if (placed(*sublayer)) addStandaloneLayer(v, *sublayer);
        }
    };
    addSublayers([](const CAStandaloneLayer& s) { return s.isBelowSubviews(); });
    const auto subviews = v.view.subviews();
    for (const auto& subview : subviews) {
        addSublayers([&](const CAStandaloneLayer& s) { return s.belowView() == subview; });
        // Subviews are positioned in this view's bounds coordinates, so they take `transform`, not
        // `boundsQuad`.
        addView(*subview, v.transform, v.alpha);
    }
    addSublayers(
        [&](const CAStandaloneLayer& s) { return !s.isBelowSubviews() && !s.isBelowSubviewOf(v.view); });
}

// Draws the layer's picture over its drawn box, which may reach beyond the layer's own bounds. An
// empty or null box adds nothing.
void Renderer::addStandaloneLayer(const ViewFrame& v, const CAStandaloneLayer& sublayer) {
    const CGRect area = sublayer.drawnBounds();
    if (CGRectIsNull(area) || CGRectIsEmpty(area)) return;
    // The identity keeps two layers apart, and the presentation signature changes the key as the
    // layer's shown state changes, so an animating layer can need a new picture each frame.
    const std::string signature =
        fmt::format("shape|{}|{}|{:.3f}|{:.3f}|{}", sublayer.identity(), sublayer.presentationSignature(),
                    area.size.width, area.size.height, scale_);
    if (ContentTexture picture =
            cache_->keyed(signature, [&] { return rasteriseStandaloneLayer(sublayer, area, scale_); })) {
        list_->addQuad({.texture = picture.texture,
                        .contentId = picture.contentId,
                        .transform = CGAffineTransformConcat(
                            CGAffineTransformMakeTranslation(area.origin.x, area.origin.y), v.transform),
                        .size = area.size,
                        .alpha = v.alpha});
    }
}

// A rounded border is one stroked shape; a square one is four solid strips, which need no texture.
void Renderer::addViewBorder(const ViewFrame& v) {
    const CGFloat borderWidth = v.layer.borderWidth();
    const UIColor borderColor = v.layer.borderColor();
    if (!(borderWidth > 0) || !(borderColor.alpha() > 0)) return;
    if (v.radius > 0) {
        addRoundedShape(v, borderWidth, borderColor);
        return;
    }
    const CGSize size = v.size;
    // Held to half the shorter side. A border of 30 on a 100x40 view becomes 20, so the top and
    // bottom strips just meet and the side strips have no height.
    const CGFloat w = std::min({borderWidth, size.width / 2, size.height / 2});
    // The side strips stop short of the top and bottom ones, since corners painted twice would
    // look darker in a translucent colour. For 100x40 and a width of 2, the top and bottom are
    // 100x2 and the sides are 2x36 starting at y = 2.
    const CGRect edges[4] = {CGRectMake(0, 0, size.width, w), CGRectMake(0, size.height - w, size.width, w),
                             CGRectMake(0, w, w, size.height - 2 * w),
                             CGRectMake(size.width - w, w, w, size.height - 2 * w)};
    for (const CGRect& edge : edges) {
        list_->addSolid(borderColor,
                        CGAffineTransformConcat(
                            CGAffineTransformMakeTranslation(edge.origin.x, edge.origin.y), v.boundsQuad),
                        edge.size, v.alpha);
    }
}
