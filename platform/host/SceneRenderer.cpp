#include "platform/host/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/PixelBufferPool.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/RenderList.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKDrawList.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKTransition.h"
#include "platform/sprite/SKView.h"

namespace {

CompositorBlendMode blendModeFor(SKBlendMode mode) {
    switch (mode) {
    case SKBlendMode::Alpha:
        return CompositorBlendMode::Alpha;
    case SKBlendMode::Add:
        return CompositorBlendMode::Add;
    case SKBlendMode::Subtract:
        return CompositorBlendMode::Subtract;
    case SKBlendMode::Multiply:
        return CompositorBlendMode::Multiply;
    case SKBlendMode::MultiplyX2:
        return CompositorBlendMode::MultiplyX2;
    case SKBlendMode::Screen:
        return CompositorBlendMode::Screen;
    case SKBlendMode::Replace:
        return CompositorBlendMode::Replace;
    }
    return CompositorBlendMode::Alpha;
}

// SpriteKit's texture rectangles run up from the bottom; the quads are laid in node space, y up, while the
// frame's projection runs down: the rows turn over.
CGRect flipped(CGRect unit) {
    return CGRectMake(unit.origin.x, 1 - unit.origin.y, unit.size.width, -unit.size.height);
}

const CGRect kFlippedUnit = CGRectMake(0, 1, 1, -1);

// Pixels per point of a transform's content: its area scale.
CGFloat transformScale(const CGAffineTransform& t) {
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

// Content is rasterised at a scale rounded up to an eighth, so tiny changes of a view's mapping reuse it.
CGFloat quantised(CGFloat scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return 1;
    return std::clamp(std::ceil(scale * 8) / 8, 0.125, 16.0);
}

// A point size whose pixel size at `scale` is whole, so the texture maps onto its quad without stretching.
CGSize wholePixels(CGSize size, CGFloat scale) {
    return CGSizeMake(std::ceil(size.width * scale - 1e-6) / scale,
                      std::ceil(size.height * scale - 1e-6) / scale);
}

std::string colorText(const UIColor& c) {
    return fmt::format("{:.4f},{:.4f},{:.4f},{:.4f}", c.red(), c.green(), c.blue(), c.alpha());
}

void appendBytes(std::string& s, const void* data, std::size_t n) {
    s.append(static_cast<const char*>(data), n);
}

// The path's elements with their points from `origin`. A shape's picture is drawn from its content
// rectangle's corner, so a path moved whole (a dot drawn where it goes rather than placed there) draws the
// same picture: named from that corner, held to 2^-24 points past the rounding of the move, it is found
// again.
void appendPath(std::string& s, const CGPath& path, CGPoint origin) {
    const auto steady = [](CGFloat v) { return std::round(v * 0x1p24) / 0x1p24; };
    for (const auto& element : path.elements()) {
        appendBytes(s, &element.type, sizeof element.type);
        const int points = element.type == CGPathElementType::CloseSubpath          ? 0
                           : element.type == CGPathElementType::AddQuadCurveToPoint ? 2
                           : element.type == CGPathElementType::AddCurveToPoint     ? 3
                                                                                    : 1;
        for (int i = 0; i < points; ++i) {
            const CGFloat xy[2] = {steady(element.points[i].x - origin.x),
                                   steady(element.points[i].y - origin.y)};
            appendBytes(s, xy, sizeof xy);
        }
    }
}

// The picture of `rect` with `pad` points round it, in whole pixels, and the quad that places it (its top
// left at the pad's) under `transform`.
struct PaddedPicture {
    CGSize size;
    CGAffineTransform quad;
};
PaddedPicture paddedPicture(CGRect rect, CGFloat pad, CGFloat contentScale,
                            const CGAffineTransform& transform) {
    const CGSize size =
        wholePixels(CGSizeMake(rect.size.width + 2 * pad, rect.size.height + 2 * pad), contentScale);
    return {size, CGAffineTransformConcat(
                      CGAffineTransformMakeTranslation(rect.origin.x - pad,
                                                       rect.origin.y + rect.size.height + pad - size.height),
                      transform)};
}

// The text drawn with its top left at `origin`; the line's baseline sits at the font's ascender.
std::shared_ptr<UIImage> rasteriseLabel(const SKLabelNode& label, CGSize size, CGPoint origin,
                                        CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    NSStringDrawAtPoint(context, label.text(), origin, label.font(), label.fontColor());
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

// Fills and strokes the shape (with its glow) into the current image context, which it ends: the picture.
std::shared_ptr<UIImage> paintShapeAndEndContext(CGContextRef context, const SKShapeNode& shape) {
    if (shape.fillColor().alpha() > 0) {
        CGContextSetFillColorWithColor(context, shape.fillColor());
        CGContextAddPath(context, shape.path());
        CGContextFillPath(context);
    }
    if (shape.lineWidth() > 0 && shape.strokeColor().alpha() > 0) {
        if (shape.glowWidth() > 0) {
            CGContextSetShadowWithColor(context, CGSizeZero, shape.glowWidth(), shape.strokeColor());
        }
        CGContextSetStrokeColorWithColor(context, shape.strokeColor());
        CGContextSetLineWidth(context, shape.lineWidth());
        CGContextAddPath(context, shape.path());
        CGContextStrokePath(context);
    }
    return UIGraphicsGetImageAndEndImageContext(std::move(context));
}

std::shared_ptr<UIImage> rasteriseShape(const SKShapeNode& shape, CGRect rect, CGSize size, CGFloat pad,
                                        CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    // Node space (y up) into the image (y down).
    CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, -1, pad - rect.origin.x,
                                                      rect.origin.y + rect.size.height + pad));
    CGContextSetShouldAntialias(context, shape.isAntialiased());
    return paintShapeAndEndContext(std::move(context), shape);
}

// A shape drawn under the linear part of its transform to points, with `origin` (points) at the picture's
// top left; the picture runs the way the points do.
std::shared_ptr<UIImage> rasteriseTurnedShape(const SKShapeNode& shape, const CGAffineTransform& linear,
                                              CGPoint origin, CGSize size, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    CGContextConcatCTM(context,
                       CGAffineTransformMake(linear.a, linear.b, linear.c, linear.d, -origin.x, -origin.y));
    CGContextSetShouldAntialias(context, shape.isAntialiased());
    return paintShapeAndEndContext(std::move(context), shape);
}

} // namespace

CGRect SceneRenderer::labelInk(const SKLabelNode& label) {
    std::string key =
        fmt::format("{}|{}|{}", label.font().fontName(), label.font().pointSize(), label.text());
    if (auto found = inks_.find(key); found != inks_.end()) return found->second;
    // Laid out once per text and font: a score counting up makes a few hundred.
    if (inks_.size() >= kInksKept) inks_.clear();
    const CGRect ink = NSStringInkRect(label.text(), label.font());
    inks_.emplace(std::move(key), ink);
    return ink;
}

void SceneRenderer::beginFrame(CGSize frame) {
    std::swap(placed_, lastPlaced_);
    placed_.clear();
    std::swap(shown_, lastShown_);
    shown_.clear();
    visible_ = CGRectMake(0, 0, frame.width, frame.height);
    turnedRasterised_ = false;
}

bool SceneRenderer::heldStill(const SKNode* node, const CGAffineTransform& t) {
    const Placement now = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    placed_[node] = now;
    const auto last = lastPlaced_.find(node);
    return last != lastPlaced_.end() && last->second == now;
}

bool SceneRenderer::outOfSight(const CGAffineTransform& transform, CGSize size) const {
    const CGRect bounds = CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), transform);
    return !CGRectIntersectsRect(bounds, visible_);
}

void SceneRenderer::addView(RenderList& list, const SKView& view, const CGAffineTransform& viewTransform,
                            CGFloat alpha, CGFloat scale) {
    const CGSize size = view.bounds().size;
    const auto& scene = view.scene();
    if (!scene) {
        // The platform's view shows black until a scene is presented, unless it may be transparent.
        if (!view.allowsTransparency()) list.addSolid(UIColor::blackColor(), viewTransform, size, alpha);
        return;
    }
    const auto& outgoing = view.outgoingScene();
    const auto& transition = view.transition();
    // A scene presented without a transition replaces the last one's pictures at once: the last one's large
    // textures go before the new one's are uploaded, not a few seconds after, and so do the pixel buffers
    // kept for pictures of the last one's sizes.
    shown_[&view] = scene.get();
    const auto last = lastShown_.find(&view);
    if (last != lastShown_.end() && last->second != scene.get() && !(outgoing && transition)) {
        cache_.textures().dropLargeUnusedThisFrame();
        PixelBufferPool::drain();
    }
    scale_ = scale;
    const CGRect frameVisible = visible_;
    visible_ = CGRectIntersection(
        visible_, CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), viewTransform));
    list.pushClipQuad(viewTransform, size);
    auto drawScene = [&](const std::shared_ptr<SKScene>& shown, CGFloat sceneAlpha) {
        UIColor background = shown->backgroundColor();
        if (!view.allowsTransparency()) {
            background = UIColor(background.red(), background.green(), background.blue(), 1);
        }
        list.addSolid(background, viewTransform, size, sceneAlpha);
        const auto items = SKDrawList::collect(shown);
        const CGAffineTransform base =
            CGAffineTransformConcat(view.sceneToViewTransform(*shown), viewTransform);
        addItems(list, items, 1, items.size(), base, sceneAlpha, quantised(scale * transformScale(base)));
    };
    if (outgoing && transition) {
        const double progress = view.transitionProgress();
        if (transition->kind() == SKTransition::Kind::Fade) {
            // Out to the colour over the first half, in from it over the second.
            const bool firstHalf = progress < 0.5;
            drawScene(firstHalf ? outgoing : scene, alpha);
            const CGFloat cover = firstHalf ? progress * 2 : (1 - progress) * 2;
            list.addSolid(transition->color(), viewTransform, size, alpha * cover);
        } else {
            drawScene(scene, alpha);
            drawScene(outgoing, alpha * (1 - progress));
        }
    } else {
        drawScene(scene, alpha);
    }
    list.popClip();
    visible_ = frameVisible;
}

void SceneRenderer::addNodeTree(RenderList& list, const std::shared_ptr<SKNode>& node,
                                const CGAffineTransform& parentTransform, CGFloat alpha, CGFloat scale,
                                CGSize size) {
    if (!node) return;
    // A frame being built may ask for a node's picture (a sprite showing a node's texture): its own view
    // and scale come back afterwards.
    const CGRect frameVisible = visible_;
    const CGFloat frameScale = scale_;
    scale_ = scale;
    visible_ = CGRectMake(0, 0, size.width, size.height);
    const auto items = SKDrawList::collect(node);
    const CGAffineTransform base = CGAffineTransformConcat(node->nodeToParentTransform(), parentTransform);
    addItems(list, items, 0, items.size(), base, alpha, quantised(scale * transformScale(base)));
    visible_ = frameVisible;
    scale_ = frameScale;
}

void SceneRenderer::addItems(RenderList& list, const std::vector<SKDrawItem>& items, std::size_t begin,
                             std::size_t end, const CGAffineTransform& base, CGFloat alpha,
                             CGFloat contentScale) {
    for (std::size_t i = begin; i < end; ++i) {
        const SKDrawItem& item = items[i];
        const CGAffineTransform transform = CGAffineTransformConcat(item.transform, base);
        addContent(list, item, base, transform, alpha * item.alpha, contentScale);
        if (item.cropEnd == 0) continue;
        const std::size_t membersEnd = std::min(item.cropEnd, end);
        const auto* crop = dynamic_cast<const SKCropNode*>(item.node.get());
        const std::shared_ptr<SKNode> mask = crop ? crop->maskNode() : nullptr;
        if (!mask) {
            // Without a mask the members show as they are.
            addItems(list, items, i + 1, membersEnd, base, alpha, contentScale);
            i = membersEnd - 1;
            continue;
        }
        list.beginMask();
        if (!mask->isHidden()) {
            const auto maskItems = SKDrawList::collect(mask);
            const CGAffineTransform maskBase =
                CGAffineTransformConcat(mask->nodeToParentTransform(), transform);
            addItems(list, maskItems, 0, maskItems.size(), maskBase, 1, contentScale);
        }
        list.endMask();
        addItems(list, items, i + 1, membersEnd, base, alpha, contentScale);
        list.popClip();
        i = membersEnd - 1;
    }
}

void SceneRenderer::addContent(RenderList& list, const SKDrawItem& item, const CGAffineTransform& base,
                               const CGAffineTransform& transform, CGFloat alpha, CGFloat contentScale) {
    SKNode* node = item.node.get();
    if (const auto* sprite = dynamic_cast<const SKSpriteNode*>(node)) {
        addSprite(list, *sprite, transform, alpha);
    } else if (const auto* label = dynamic_cast<const SKLabelNode*>(node)) {
        addLabel(list, *label, transform, alpha, contentScale);
    } else if (const auto* shape = dynamic_cast<const SKShapeNode*>(node)) {
        addShape(list, *shape, transform, alpha, contentScale);
    } else if (auto* emitter = dynamic_cast<SKEmitterNode*>(node)) {
        addEmitter(list, *emitter, base, transform, alpha);
    }
}

void SceneRenderer::addSprite(RenderList& list, const SKSpriteNode& sprite,
                              const CGAffineTransform& transform, CGFloat alpha) {
    const CGSize size = sprite.size();
    if (size.width == 0 || size.height == 0) return;
    const CGPoint anchor = sprite.anchorPoint();
    const CGAffineTransform quad = CGAffineTransformConcat(
        CGAffineTransformMakeTranslation(-anchor.x * size.width, -anchor.y * size.height), transform);
    if (outOfSight(quad, size)) return;
    const CompositorBlendMode blend = blendModeFor(sprite.blendMode());
    const auto& texture = sprite.texture();
    if (!texture) {
        list.addSolid(sprite.color(), quad, size, alpha, blend);
        return;
    }
    ContentTexture content = cache_.image(texture->image());
    if (!content) return;
    // Pixel art asks for its texels enlarged as blocks.
    if (texture->filteringMode() == SKTextureFilteringMode::Nearest)
        content.texture->setLinearFiltering(false);
    list.addQuad({.texture = content.texture,
                  .contentId = content.contentId,
                  .transform = quad,
                  .size = size,
                  .alpha = alpha,
                  .blendColor = sprite.color(),
                  .colorBlendFactor = sprite.colorBlendFactor(),
                  .textureRect = flipped(texture->textureRect()),
                  .blendMode = blend});
}

void SceneRenderer::addLabel(RenderList& list, const SKLabelNode& label, const CGAffineTransform& transform,
                             CGFloat alpha, CGFloat contentScale) {
    if (label.text().empty()) return;
    const CGRect rect = label.contentRect();
    if (CGRectIsNull(rect) || rect.size.width <= 0) return;
    // Only where the glyphs ink, a pixel's margin around: digits fill half their line's height, and the
    // rest would be cleared, uploaded and kept for nothing. Whole pixels from the line's top left, so the
    // glyphs fall on the pixels they would in the whole line's picture.
    const CGRect ink = labelInk(label);
    if (CGRectIsEmpty(ink)) return;
    const CGFloat margin = 1;
    const CGPoint offset = CGPointMake(std::floor((ink.origin.x - margin) * contentScale) / contentScale,
                                       std::floor((ink.origin.y - margin) * contentScale) / contentScale);
    const CGSize size = wholePixels(
        CGSizeMake(CGRectGetMaxX(ink) + margin - offset.x, CGRectGetMaxY(ink) + margin - offset.y),
        contentScale);
    const CGAffineTransform quad =
        CGAffineTransformConcat(CGAffineTransformMakeTranslation(
                                    rect.origin.x + offset.x, CGRectGetMaxY(rect) - offset.y - size.height),
                                transform);
    if (outOfSight(quad, size)) return;
    const std::string signature =
        fmt::format("label|{}|{}|{}|{}|{}|{}", label.text(), label.font().fontName(),
                    label.font().pointSize(), colorText(label.fontColor()), size.width, contentScale);
    ContentTexture content = cache_.keyed(
        signature,
        [&] { return rasteriseLabel(label, size, CGPointMake(-offset.x, -offset.y), contentScale); }, &label);
    if (!content) return;
    list.addQuad({.texture = content.texture,
                  .contentId = content.contentId,
                  .transform = quad,
                  .size = size,
                  .alpha = alpha,
                  .blendColor = label.color(),
                  .colorBlendFactor = label.colorBlendFactor(),
                  .textureRect = kFlippedUnit,
                  .blendMode = blendModeFor(label.blendMode())});
}

void SceneRenderer::addShape(RenderList& list, const SKShapeNode& shape, const CGAffineTransform& transform,
                             CGFloat alpha, CGFloat contentScale) {
    // A frame of a shape with a clear fill and a clear stroke holds children only: nothing to paint.
    const bool strokes = shape.lineWidth() > 0 && shape.strokeColor().alpha() > 0;
    if (!(shape.fillColor().alpha() > 0) && !strokes) return;
    const CGRect rect = shape.contentRect();
    if (CGRectIsNull(rect) || CGRectIsEmpty(rect)) return;
    const CGFloat pad = 1 + std::ceil(std::max<CGFloat>(0, shape.glowWidth()) * 2);
    const PaddedPicture picture = paddedPicture(rect, pad, contentScale, transform);
    const CGSize size = picture.size;
    if (outOfSight(picture.quad, size)) return;
    // Where pixels are small (2 or more to the point): there its edges, smoothed once instead of twice,
    // differ by under half a point, while sampling it turned costs several times its fill.
    const bool turned = transform.b != 0 || transform.c != 0;
    if (turned && scale_ >= 2 && !(shape.glowWidth() > 0) && heldStill(&shape, transform) &&
        addTurnedShape(list, shape, rect, transform, alpha)) {
        return;
    }
    std::string signature = "shape|";
    appendPath(signature, shape.path(), rect.origin);
    signature +=
        fmt::format("|{}|{}|{}|{}|{}|{}|{}", colorText(shape.fillColor()), colorText(shape.strokeColor()),
                    shape.lineWidth(), shape.glowWidth(), shape.isAntialiased(), size.width, contentScale);
    ContentTexture content = cache_.keyed(
        signature, [&] { return rasteriseShape(shape, rect, size, pad, contentScale); }, &shape);
    if (!content) return;
    list.addQuad({.texture = content.texture,
                  .contentId = content.contentId,
                  .transform = picture.quad,
                  .size = size,
                  .alpha = alpha,
                  .textureRect = kFlippedUnit,
                  .blendMode = blendModeFor(shape.blendMode())});
}

void SceneRenderer::addEmitter(RenderList& list, SKEmitterNode& emitter, const CGAffineTransform& base,
                               const CGAffineTransform& transform, CGFloat alpha) {
    if (emitter.particles().empty()) return;
    const auto space = emitter.particleSpaceNode();
    CGAffineTransform spaceTransform = transform;
    if (space && space.get() != &emitter) {
        spaceTransform = CGAffineTransformConcat(space->nodeToRootTransform(), base);
    }
    ContentTexture content;
    CGSize size = emitter.particleSize();
    if (const auto& texture = emitter.particleTexture()) {
        content = cache_.image(texture->image());
        if (!content) return; // an all-clear picture (or none to be had) shows nothing
        if (size.width == 0 && size.height == 0) size = texture->size();
    }
    if (size.width == 0 || size.height == 0) return;
    const CGRect textureRect =
        emitter.particleTexture() ? flipped(emitter.particleTexture()->textureRect()) : kFlippedUnit;
    const CompositorBlendMode blend = blendModeFor(emitter.particleBlendMode());
    for (const SKParticle& p : emitter.particles()) {
        const CGFloat c = std::cos(p.rotation) * p.scale, s = std::sin(p.rotation) * p.scale;
        const CGAffineTransform placed =
            CGAffineTransformConcat(CGAffineTransformMakeTranslation(-size.width / 2, -size.height / 2),
                                    CGAffineTransformMake(c, s, -s, c, p.position.x, p.position.y));
        const CGAffineTransform quad = CGAffineTransformConcat(placed, spaceTransform);
        const CGFloat particleAlpha = alpha * std::clamp<CGFloat>(p.alpha, 0, 1);
        if (content) {
            list.addQuad({.texture = content.texture,
                          .contentId = content.contentId,
                          .transform = quad,
                          .size = size,
                          .alpha = particleAlpha,
                          .blendColor = emitter.particleColor(),
                          .colorBlendFactor = p.colorBlendFactor,
                          .textureRect = textureRect,
                          .blendMode = blend});
        } else {
            list.addSolid(emitter.particleColor(), quad, size, particleAlpha, blend);
        }
    }
}

bool SceneRenderer::addTurnedShape(RenderList& list, const SKShapeNode& shape, CGRect rect,
                                   const CGAffineTransform& transform, CGFloat alpha) {
    // Turned step by step back to an angle it held before (a quarter turn at a time), a node's transform
    // carries new rounding of the order of 1e-14 each time: named by it, the same picture would be drawn
    // anew at every step. Held to 2^-24 (a hundred-thousandth of a texel across a screen), it is found.
    const auto steady = [](CGFloat v) { return std::round(v * 0x1p24) / 0x1p24; };
    const CGAffineTransform linear = CGAffineTransformMake(steady(transform.a), steady(transform.b),
                                                           steady(transform.c), steady(transform.d), 0, 0);
    // The turned content's box in points, a pixel around it for the edges' smoothing and half the stroke,
    // from a whole pixel so that the picture lies texel for pixel.
    const CGFloat pad = (1 + shape.lineWidth()) * transformScale(linear);
    CGRect box = CGRectApplyAffineTransform(rect, linear);
    box = CGRectOffset(CGRectInset(box, -pad, -pad), transform.tx, transform.ty);
    const CGFloat x0 = std::floor(CGRectGetMinX(box) * scale_) / scale_;
    const CGFloat y0 = std::floor(CGRectGetMinY(box) * scale_) / scale_;
    const CGSize size = wholePixels(CGSizeMake(CGRectGetMaxX(box) - x0, CGRectGetMaxY(box) - y0), scale_);
    // The node's origin within the picture; the signature tells apart every placement on the pixel grid.
    const CGPoint origin = CGPointMake(steady(x0 - transform.tx), steady(y0 - transform.ty));
    std::string signature = "turned-shape|";
    for (const auto& element : shape.path().elements()) {
        appendBytes(signature, &element.type, sizeof element.type);
        appendBytes(signature, element.points, sizeof element.points);
    }
    signature += fmt::format("|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", colorText(shape.fillColor()),
                             colorText(shape.strokeColor()), shape.lineWidth(), shape.isAntialiased(),
                             linear.a, linear.b, linear.c, linear.d, origin.x, origin.y, size.width, scale_);
    if (turnedRasterised_ && !cache_.holdsKeyed(signature)) return false;
    ContentTexture content = cache_.keyed(
        signature,
        [&] {
            turnedRasterised_ = true;
            return rasteriseTurnedShape(shape, linear, origin, size, scale_);
        },
        &shape);
    if (!content) return true;
    list.addQuad({.texture = content.texture,
                  .contentId = content.contentId,
                  .transform = CGAffineTransformMakeTranslation(x0, y0),
                  .size = size,
                  .alpha = alpha,
                  .blendMode = blendModeFor(shape.blendMode())});
    return true;
}
