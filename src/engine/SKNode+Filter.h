#pragma once
// Glows, light sweeps, suns, shields, soft-edged discs and sparks drawn at run time instead of shipped as
// images: Core Image generators and the bloom, masked to a circle with Core Graphics and wrapped as
// textures and sprites.
//
// Sizes, radii and rectangles are in points; images are made at scale 1 (one pixel a point), so an image
// of size (w, h) has w x h pixels. Every call renders anew (a new Core Image context each time) and nothing
// is cached: a caller that wants an image again keeps it. Main thread, as the image contexts are the current
// ones of UIKit. A size, radius or rectangle of 0 or less (or not finite), or a null image, is a logged
// error and answers nullptr.
//
//   auto glow = SKNodeFilter::shineImageWithSize(CGSizeMake(100, 60));   // radius 30
//   scene->addChild(SKNodeFilter::sparkNode(32));

#include <memory>

#include "platform/graphics/CIColor.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class SKCropNode;
class SKSpriteNode;
class UIImage;

namespace SKNodeFilter {

// Circular glow: white at the centre of the size, fading to clear at the radius (min(w, h) / 2 by default).
std::shared_ptr<UIImage> shineImageWithSize(CGSize size);
std::shared_ptr<UIImage> shineImageWithSize(CGSize size, CGFloat radius);
// Vertical band of light: clear left of 0.2w and right of 0.8w, brightest (0.98 white at 0.618) at 0.5w.
std::shared_ptr<UIImage> linearShineImageWithSize(CGSize size);

// A crop node showing (0, 0)–(w, h) of itself, in which a sprite of the image sweeps from x 0.15w to 0.85w
// (y h/2) in 0.4 s and then removes itself; the caller adds the crop node where the sweep should show.
std::shared_ptr<SKCropNode> shineNode(CGSize size, const std::shared_ptr<UIImage>& image);
std::shared_ptr<SKCropNode> shineNode(CGSize size);       // with shineImageWithSize
std::shared_ptr<SKCropNode> linearShineNode(CGSize size); // with linearShineImageWithSize

// Sunbeams of the colour around a sun of radius r / 1.5: 4r x 4r, circle-masked.
std::shared_ptr<UIImage> sunImage(CGFloat radius, const UIColor& color);
std::shared_ptr<SKSpriteNode> sunNode(CGFloat radius, const UIColor& color);
std::shared_ptr<SKSpriteNode> sunNode(CGFloat radius); // white

// Ring: clear within the inner radius, rising to the colour at the outer; 2ro x 2ro, circle-masked. The
// inner radius may be 0 (a full disc); it must not be below 0.
std::shared_ptr<UIImage> shieldImageWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius,
                                                    const UIColor& color);
std::shared_ptr<SKSpriteNode> shieldNodeWithInnerRadius(CGFloat innerRadius, CGFloat outerRadius,
                                                        const UIColor& color);

// Disc of the colour of radius 0.9r ringed by its darker shade (rate 0.9) fading to clear at r; 2r x 2r.
std::shared_ptr<UIImage> innerSoftEdgeImage(CGFloat radius, const UIColor& color);
std::shared_ptr<SKSpriteNode> innerSoftNode(CGFloat radius, const UIColor& color);
// Disc of radius r shading from the colour to its darker shade, with a halo of the colour out to 1.1r;
// 2.2r x 2.2r, both centred.
std::shared_ptr<UIImage> outerSoftEdgeImage(CGFloat radius, const UIColor& color);
std::shared_ptr<SKSpriteNode> outerSoftNode(CGFloat radius, const UIColor& color);

// Soft white spot, 2r x 2r; the image with a bloom of half its width; the circle-masked bloom of the spot.
std::shared_ptr<UIImage> sparkImage(CGFloat radius);
std::shared_ptr<UIImage> bloomSparkImage(const std::shared_ptr<UIImage>& image);
std::shared_ptr<SKSpriteNode> sparkNode(CGFloat radius);

// The image clipped to the ellipse inscribed in a rectangle, on a clear bitmap of the image's size:
// the whole image; the rectangle at the image's centre point (w/2, h/2) of size r x r; any rectangle (the
// image is drawn into the rectangle).
std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image);
std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image, CGFloat withRadius);
std::shared_ptr<UIImage> getEllipseImage(const std::shared_ptr<UIImage>& image, CGRect inRect);

// Red, green and blue × 1.2 capped at 1; × 0.95; × rate. Alpha is kept.
CIColor lighten(const CIColor& color);
CIColor darken(const CIColor& color);
CIColor darken(const CIColor& color, CGFloat rate);

} // namespace SKNodeFilter
