/*
 * Makes glow, sun, shield, soft-edged disc and spark pictures from Core Image filters and wraps
 * them in sprite or crop nodes. A picture starts in filterRender, may be layered by filterCanvas
 * and is often cut to a round shape by getEllipseImage; filterSprite turns the result into a node.
 * Bad sizes, bad radii and missing images are logged with the operation's name, and null then
 * travels through the remaining steps to the caller. The bitmap steps push a graphics context and
 * must pop it once the result is taken.
 */
#include "engine/SKNode+Filter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace {

// The light band's colour: 250/255 white at the golden-ratio alpha.
const CIColor kFilterBandLight(250.0 / 255, 250.0 / 255, 250.0 / 255, 0.618);
// The spark's two near-whites, both at 0.9 alpha.
const CIColor kFilterSparkCentre(1, 1, 1, 0.9);
const CIColor kFilterSparkRim(252.0 / 255, 252.0 / 255, 252.0 / 255, 0.9);
// The sweep crosses from 0.15 to 0.85 of the width in this many seconds.
constexpr double kFilterSweepSeconds = 0.4;

// NaN fails the first test and positive infinity the second, so neither reaches a filter or a
// bitmap size.
bool filterLengthIsUsable(CGFloat length) {
    return length > 0 && std::isfinite(length);
}

bool filterCheckRadius(CGFloat radius, const char* operation) {
    if (filterLengthIsUsable(radius)) return true;
    TLOG_ERROR("{}: the radius must be above 0, not {}", operation, radius);
    return false;
}

bool filterCheckSize(CGSize size, const char* operation) {
    if (filterLengthIsUsable(size.width) && filterLengthIsUsable(size.height)) return true;
    TLOG_ERROR("{}: the size must be above 0, not {}", operation, NSStringFromCGSize(size));
    return false;
}

bool filterCheckImage(const std::shared_ptr<UIImage>& image, const char* operation) {
    if (image) return true;
    TLOG_ERROR("{}: no image", operation);
    return false;
}

// A filter by name with these inputs, rendered over the rectangle by a new context.
std::shared_ptr<UIImage>
filterRender(const char* name, std::initializer_list<std::pair<const char*, CIValue>> inputs, CGRect rect) {
    auto filter = CIFilter::filterWithName(name);
    if (!filter) return nullptr;
    for (const auto& [key, value] : inputs)
        filter->setValue(value, key);
    auto output = filter->outputImage();
    if (!output) return nullptr;
    // Only `rect` of the filter's plane is rendered, and its corner becomes the image's corner.
    // Callers therefore give centres and points in plane coordinates and choose the crop to match.
    return CIContext::contextWithOptions()->createCGImage(output, rect);
}

// Inside radius0 the colour is color0, and beyond radius1 it is color1 right into the corners, so
// a picture with a visible outer colour needs cutting to become round.
std::shared_ptr<UIImage> filterRadialGradient(CGPoint center, CGFloat radius0, CGFloat radius1,
                                              const CIColor& color0, const CIColor& color1, CGRect rect) {
    return filterRender("CIRadialGradient",
                        {{"inputColor0", color0},
                         {"inputColor1", color1},
                         {"inputCenter", CIVector::vectorWithCGPoint(center)},
                         {"inputRadius0", radius0},
                         {"inputRadius1", radius1}},
                        rect);
}

// Images drawn in order into a clear bitmap of the size at scale 1; nullptr when any is missing.
std::shared_ptr<UIImage>
filterCanvas(CGSize size, std::initializer_list<std::pair<std::shared_ptr<UIImage>, CGRect>> layers) {
    // All layers are checked before the context is pushed, so this return leaves nothing to pop.
    for (const auto& layer : layers)
        if (!layer.first) return nullptr;
    const CGContextRef outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    const CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c || c == outer) return nullptr; // refused (and logged): nothing was pushed
    for (const auto& [image, rect] : layers)
        image->drawInRect(rect);
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

std::shared_ptr<SKSpriteNode> filterSprite(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    return SKSpriteNode::spriteNodeWithTexture(SKTexture::textureWithImage(image));
}

} // namespace

namespace SKNodeFilter {

std::shared_ptr<UIImage> shineImageWithSize(CGSize size) {
    // Half the shorter side keeps the glow within the picture: 200 by 100 gives a radius of 50.
    return shineImageWithSize(size, std::min(size.width, size.height) / 2);
}

std::shared_ptr<UIImage> shineImageWithSize(CGSize size, CGFloat radius) {
    if (!filterCheckSize(size, "shineImageWithSize") || !filterCheckRadius(radius, "shineImageWithSize"))
        return nullptr;
    const CGFloat w = size.width, h = size.height;
    return filterRadialGradient(CGPointMake(w / 2, h / 2), 0, radius, CIColor::whiteColor(),
                                CIColor::clearColor(), CGRectMake(0, 0, w, h));
}

std::shared_ptr<UIImage> linearShineImageWithSize(CGSize size) {
    if (!filterCheckSize(size, "linearShineImageWithSize")) return nullptr;
    const CGFloat w = size.width, h = size.height;
    // One gradient blends just two colours, so the band is made of two halves that meet at its
    // peak. For a width of 100 it rises from clear at 20 to the peak at 50 and is clear again at
    // 80.
    auto left = filterRender("CILinearGradient",
                             {{"inputColor0", CIColor::clearColor()},
                              {"inputColor1", kFilterBandLight},
                              {"inputPoint0", CIVector(0.2 * w, h / 2)},
                              {"inputPoint1", CIVector(0.5 * w, h / 2)}},
                             CGRectMake(0, 0, w / 2, h));
    // The points stay in full-width coordinates; the crop starting at w / 2 selects the right
    // half.
    auto right = filterRender("CILinearGradient",
                              {{"inputColor0", kFilterBandLight},
                               {"inputColor1", CIColor::clearColor()},
                               {"inputPoint0", CIVector(0.5 * w, h / 2)},
                               {"inputPoint1", CIVector(0.8 * w, h / 2)}},
                              CGRectMake(w / 2, 0, w / 2, h));
    return filterCanvas(size, {{left, CGRectMake(0, 0, w / 2, h)}, {right, CGRectMake(w / 2, 0, w / 2, h)}});
}

std::shared_ptr<SKCropNode> shineNode(CGSize size, const std::shared_ptr<UIImage>& image) {
    if (!filterCheckSize(size, "shineNode") || !filterCheckImage(image, "shineNode")) return nullptr;
    const CGFloat w = size.width, h = size.height;
    auto crop = SKCropNode::cropNode();
    auto mask = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), size);
    // A sprite is placed by its middle, so this puts the crop node's origin at the lower-left
    // corner of the visible area. The sweep below uses the same coordinates.
    mask->setPosition(CGPointMake(w / 2, h / 2));
    crop->setMaskNode(mask);

    auto sweep = filterSprite(image);
    sweep->setPosition(CGPointMake(0.15 * w, h / 2));
    crop->addChild(sweep);
    // For a width of 200 the sweep's middle goes from 30 to 170. The sweep then removes itself,
    // but the crop node stays until its owner removes it.
    sweep->runAction(
        SKAction::sequence({SKAction::moveToX(0.85 * w, kFilterSweepSeconds), SKAction::removeFromParent()}));
    return crop;
}

std::shared_ptr<SKCropNode> shineNode(CGSize size) {
    return shineNode(size, shineImageWithSize(size));
}

std::shared_ptr<SKCropNode> linearShineNode(CGSize size) {
    return shineNode(size, linearShineImageWithSize(size));
}

std::shared_ptr<UIImage> sunImage(CGFloat radius, const UIColor& color) {
    if (!filterCheckRadius(radius, "sunImage")) return nullptr;
    const CGFloat r = radius;
    // For a radius of 30 the picture is 120 square, centred on (60, 60), with a sun radius of 20.
    // The cut then leaves a circle of radius 60, so the rays end at a round edge.
    auto sun = filterRender("CISunbeamsGenerator",
                            {{"inputColor", CIColor(color)},
                             {"inputCenter", CIVector(2 * r, 2 * r)},
                             {"inputSunRadius", r / 1.5},
                             {"inputMaxStriationRadius", 1.0},
                             {"inputStriationStrength", 0.5},
                             {"inputStriationContrast", 2.0}},
                            CGRectMake(0, 0, 4 * r, 4 * r));
    return sun ? getEllipseImage(sun) : nullptr;
}

std::shared_ptr<SKSpriteNode> sunNode(CGFloat radius, const UIColor& color) {
    return filterSprite(sunImage(radius, color));
}

std::shared_ptr<SKSpriteNode> sunNode(CGFloat radius) {
    return sunNode(radius, UIColor::whiteColor());
}

std::shared_ptr<UIImage> shieldImageWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius,
                                                    const UIColor& color) {
    if (!filterCheckRadius(outerRadius, "shieldImageWithInnerRadius")) return nullptr;
    // Written as a negated test so that NaN is refused too. 0 is allowed, and the fade then starts
    // at the centre.
    if (!(innerRadius >= 0 && std::isfinite(innerRadius))) {
        TLOG_ERROR("shieldImageWithInnerRadius: the inner radius must be 0 or above, not {}", innerRadius);
        return nullptr;
    }
    const CGFloat ro = outerRadius;
    // The colour grows from clear at the inner radius to full at the outer one; the cut removes
    // the filled corners beyond.
    auto ring = filterRadialGradient(CGPointMake(ro, ro), innerRadius, ro, CIColor::clearColor(),
                                     CIColor(color), CGRectMake(0, 0, 2 * ro, 2 * ro));
    return ring ? getEllipseImage(ring) : nullptr;
}

std::shared_ptr<SKSpriteNode> shieldNodeWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius,
                                                        const UIColor& color) {
    return filterSprite(shieldImageWithInnerRadius(innerRadius, outerRadius, color));
}

std::shared_ptr<UIImage> innerSoftEdgeImage(CGFloat radius, const UIColor& color) {
    if (!filterCheckRadius(radius, "innerSoftEdgeImage")) return nullptr;
    const CGFloat r = radius;
    const CIColor c(color), dark = darken(c, 0.9);
    const CGPoint centre = CGPointMake(r, r);
    const CGRect discRect = CGRectMake(0.1 * r, 0.1 * r, 1.8 * r, 1.8 * r),
                 whole = CGRectMake(0, 0, 2 * r, 2 * r);
    // Both colours alike: a uniform fill, which the mask cuts to a disc of 0.9r.
    auto disc = filterRadialGradient(centre, 0.9 * r - 2, 0.9 * r, c, c, discRect);
    auto rim = filterRadialGradient(centre, 0.9 * r, r, dark, CIColor::clearColor(), whole);
    if (!disc || !rim) return nullptr;
    // The rim goes first and the disc covers its solid middle, leaving the fading ring in view.
    // For a radius of 100 the canvas is 200 square, the disc spans 10 to 190, and the ring fades
    // between 90 and 100 from the centre.
    return filterCanvas(CGSizeMake(2 * r, 2 * r),
                        {{getEllipseImage(rim), whole}, {getEllipseImage(disc), discRect}});
}

std::shared_ptr<SKSpriteNode> innerSoftNode(CGFloat radius, const UIColor& color) {
    return filterSprite(innerSoftEdgeImage(radius, color));
}

std::shared_ptr<UIImage> outerSoftEdgeImage(CGFloat radius, const UIColor& color) {
    if (!filterCheckRadius(radius, "outerSoftEdgeImage")) return nullptr;
    const CGFloat r = radius;
    const CIColor c(color), dark = darken(c);
    const CGPoint centre = CGPointMake(2 * r, 2 * r);
    auto disc = filterRadialGradient(centre, 0, r, c, dark, CGRectMake(r, r, 2 * r, 2 * r));
    auto halo = filterRadialGradient(centre, r, 1.1 * r, c, CIColor::clearColor(),
                                     CGRectMake(0.9 * r, 0.9 * r, 2.2 * r, 2.2 * r));
    if (!disc || !halo) return nullptr;
    // The crops start at r and 0.9r in the gradient's plane, so the disc must sit 0.1r inside the
    // halo to keep a common centre. For a radius of 50 the canvas is 110 square, the disc starts
    // at 5 and is 100 wide, and the halo fades from 50 to 55.
    return filterCanvas(CGSizeMake(2.2 * r, 2.2 * r),
                        {{getEllipseImage(halo), CGRectMake(0, 0, 2.2 * r, 2.2 * r)},
                         {getEllipseImage(disc), CGRectMake(0.1 * r, 0.1 * r, 2 * r, 2 * r)}});
}

std::shared_ptr<SKSpriteNode> outerSoftNode(CGFloat radius, const UIColor& color) {
    return filterSprite(outerSoftEdgeImage(radius, color));
}

std::shared_ptr<UIImage> sparkImage(CGFloat radius) {
    if (!filterCheckRadius(radius, "sparkImage")) return nullptr;
    const CGFloat r = radius;
    // Both colours have the same alpha, so the corners are filled as well; sparkNode makes the
    // picture round.
    return filterRender("CIGaussianGradient",
                        {{"inputColor0", kFilterSparkCentre},
                         {"inputColor1", kFilterSparkRim},
                         {"inputCenter", CIVector(r, r)},
                         {"inputRadius", r}},
                        CGRectMake(0, 0, 2 * r, 2 * r));
}

std::shared_ptr<UIImage> bloomSparkImage(const std::shared_ptr<UIImage>& image) {
    if (!filterCheckImage(image, "bloomSparkImage")) return nullptr;
    const CGSize size = image->size();
    // The bloom spreads past the image's edges, and cropping to the original rectangle keeps the
    // size unchanged.
    return filterRender("CIBloom",
                        {{"inputImage", CIImage::imageWithImage(image)},
                         {"inputRadius", size.width / 2},
                         {"inputIntensity", 1.0}},
                        CGRectMake(0, 0, size.width, size.height));
}

std::shared_ptr<SKSpriteNode> sparkNode(CGFloat radius) {
    auto spark = sparkImage(radius);
    auto bloomed = spark ? bloomSparkImage(spark) : nullptr;
    // The cut comes last, so that it also rounds off the glow added by the bloom.
    return filterSprite(bloomed ? getEllipseImage(bloomed) : nullptr);
}

std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image) {
    if (!filterCheckImage(image, "getEllipseImage")) return nullptr;
    const CGSize size = image->size();
    return getEllipseImage(image, CGRectMake(0, 0, size.width, size.height));
}

std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image, CGFloat withRadius) {
    if (!filterCheckImage(image, "getEllipseImage") || !filterCheckRadius(withRadius, "getEllipseImage"))
        return nullptr;
    const CGSize size = image->size();
    return getEllipseImage(image, CGRectMake(size.width / 2, size.height / 2, withRadius, withRadius));
}

std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image, CGRect inRect) {
    if (!filterCheckImage(image, "getEllipseImage") || !filterCheckSize(inRect.size, "getEllipseImage"))
        return nullptr;
    if (!std::isfinite(inRect.origin.x) || !std::isfinite(inRect.origin.y)) {
        TLOG_ERROR("getEllipseImage: the rectangle {} is not finite", NSStringFromCGRect(inRect));
        return nullptr;
    }
    const CGContextRef outer = UIGraphicsGetCurrentContext();
    // The canvas has the image's size, not the rectangle's. With an image 100 square and the
    // rectangle (0, 0, 50, 50), the whole picture is shrunk into a circle 50 wide and the rest
    // stays clear.
    UIGraphicsBeginImageContextWithOptions(image->size(), false, 1);
    const CGContextRef c = UIGraphicsGetCurrentContext();
    // When no new context was pushed, ending one here would pop the caller's.
    if (!c || c == outer) return nullptr;
    CGContextAddEllipseInRect(c, inRect);
    // Clipping affects only later drawing, so it has to come before the image is drawn.
    CGContextClip(c);
    image->drawInRect(inRect);
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

CIColor lighten(const CIColor& color) {
    // The cap keeps a component within 1: 0.5 becomes 0.6, while 0.9 would reach 1.08 and becomes
    // 1.
    auto up = [](CGFloat v) { return std::min(v * 1.2, 1.0); };
    return CIColor(up(color.red()), up(color.green()), up(color.blue()), color.alpha());
}

CIColor darken(const CIColor& color) {
    return darken(color, 0.95);
}

CIColor darken(const CIColor& color, CGFloat rate) {
    // A component of 0.8 at rate 0.9 becomes 0.72; alpha is kept, so darkening does not change
    // transparency.
    return CIColor(color.red() * rate, color.green() * rate, color.blue() * rate, color.alpha());
}

} // namespace SKNodeFilter
