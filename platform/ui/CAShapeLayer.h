#pragma once
// A layer that draws one path, filled and then stroked, in the coordinates of the layer it is added to
// (CALayer::addSublayer). It has no view of its own: the renderer draws the shape layers of a view above
// the view's content and subviews, in the order they were added. Each change bumps its content version, so
// the compositor rasterises the shape again only when it changes.
//
//     auto circle = std::make_shared<CAShapeLayer>();
//     circle->setPath(CGPathCreateWithEllipseInRect(CGRectMake(10, 10, 40, 40)));
//     view->layer().addSublayer(circle);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class CAAnimation;
class CALayer;

inline constexpr const char* kCALineCapButt = "butt";
inline constexpr const char* kCALineCapRound = "round";
inline constexpr const char* kCALineCapSquare = "square";

class CAShapeLayer {
public:
    CAShapeLayer();
    CAShapeLayer(const CAShapeLayer&) = delete;
    CAShapeLayer& operator=(const CAShapeLayer&) = delete;

    const CGPath& path() const { return path_; }
    void setPath(CGPath path);
    // Fill black and no stroke by default, as the platform's shape layer; a clear colour draws nothing.
    const UIColor& fillColor() const { return fillColor_; }
    void setFillColor(UIColor color);
    const UIColor& strokeColor() const { return strokeColor_; }
    void setStrokeColor(UIColor color);
    // In points, centred on the path.
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width);
    // "butt" (the default), "round" or "square"; another name is logged and ignored.
    const std::string& lineCap() const { return lineCap_; }
    void setLineCap(const std::string& cap);
    // Painted and unpainted lengths in points, repeated; empty (the default) draws a solid line. A pattern
    // with a negative length, or only zeros, is logged and ignored.
    const std::vector<CGFloat>& lineDashPattern() const { return lineDashPattern_; }
    void setLineDashPattern(std::vector<CGFloat> pattern);
    // How far into the pattern the line starts.
    CGFloat lineDashPhase() const { return lineDashPhase_; }
    void setLineDashPhase(CGFloat phase);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    // Explicit animations of "path" (CABasicAnimation; paths of the same elements move point by point, others
    // jump at the end). Adding under a key in use replaces the animation there. An ended animation is
    // dropped, its stop reported, when the layer is next asked about its animations or drawn.
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const;
    // The path as shown now, animations applied.
    CGPath presentationPath() const;

    // The layer it was added to; nullptr when in none.
    CALayer* superlayer() const { return superlayer_; }
    void removeFromSuperlayer();

    // What the shape covers, stroke included, in its superlayer's coordinates (empty when nothing shows).
    CGRect drawnBounds() const;
    // Draws the shape into `context`, whose user space is the superlayer's coordinates.
    void drawInContext(const CGContextRef& context) const;
    // A number no other shape layer has, and one that changes with every change of the picture.
    std::uint64_t identity() const { return identity_; }
    std::uint64_t contentVersion() const;

private:
    friend class CALayer;
    void changed() { ++contentVersion_; }
    void dropEndedAnimations() const;

    struct Running {
        std::string key;
        std::shared_ptr<CAAnimation> animation;
        double start = 0;
    };

    CGPath path_;
    UIColor fillColor_ = UIColor::blackColor();
    UIColor strokeColor_ = UIColor::clearColor();
    CGFloat lineWidth_ = 1;
    std::string lineCap_ = kCALineCapButt;
    std::vector<CGFloat> lineDashPattern_;
    CGFloat lineDashPhase_ = 0;
    bool hidden_ = false;
    CALayer* superlayer_ = nullptr;
    std::uint64_t identity_;
    std::uint64_t contentVersion_ = 1;
    mutable std::vector<Running> animations_;
};
