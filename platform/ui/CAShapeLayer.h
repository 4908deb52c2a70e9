#pragma once
// A layer that draws one path, filled and then stroked, in its own coordinates: with the default zero
// frame those of the layer it is added to (CALayer::addSublayer). It has no view of its own (a standalone
// layer): the renderer draws it above the view's content and subviews, in the order added, or between the
// content and the subviews (insertSublayerBelowSubviews). The path may reach past the bounds. Each change
// bumps its content version, so the compositor rasterises the shape again only when it changes; a "path"
// animation blends the path point by point on the run-loop clock.
//
//     auto circle = std::make_shared<CAShapeLayer>();
//     circle->setPath(CGPathCreateWithEllipseInRect(CGRectMake(10, 10, 40, 40)));
//     view->layer().addSublayer(circle);

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/CAStandaloneLayer.h"

inline constexpr const char* kCALineCapButt = "butt";
inline constexpr const char* kCALineCapRound = "round";
inline constexpr const char* kCALineCapSquare = "square";

class CAShapeLayer : public CAStandaloneLayer {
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

    // What the shape covers as shown now, stroke included, in its superlayer's coordinates (null when
    // nothing shows).
    CGRect drawnBounds() const override;
    // Draws the shape as shown now into `context`, in the layer's own coordinates.
    void drawInContext(const CGContextRef& context) const override;
    // The path as shown now, its "path" animation applied.
    CGPath presentationPath() const;

protected:
    CAAnimationValue modelValue(const std::string& keyPath) const override;
    bool clipsToBounds() const override { return false; }

private:
    CGPath path_;
    UIColor fillColor_ = UIColor::blackColor();
    UIColor strokeColor_ = UIColor::clearColor();
    CGFloat lineWidth_ = 1;
    std::string lineCap_ = kCALineCapButt;
    std::vector<CGFloat> lineDashPattern_;
    CGFloat lineDashPhase_ = 0;
};
