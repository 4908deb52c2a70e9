#pragma once
// A path filled and stroked with colours (rectangles, circles, ellipses or any path of lines and arcs).

#include <memory>

#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKSpriteNode.h"

class SKShapeNode : public SKNode {
public:
    SKShapeNode();

    static std::shared_ptr<SKShapeNode> shapeNodeWithPath(const CGPath& path);
    // centered: the path is moved so that its bounding box's centre is at the node's origin.
    static std::shared_ptr<SKShapeNode> shapeNodeWithPath(const CGPath& path, bool centered);
    static std::shared_ptr<SKShapeNode> shapeNodeWithRect(CGRect rect);
    static std::shared_ptr<SKShapeNode> shapeNodeWithRect(CGRect rect, CGFloat cornerRadius);
    // Centred on the node's origin.
    static std::shared_ptr<SKShapeNode> shapeNodeWithRectOfSize(CGSize size);
    static std::shared_ptr<SKShapeNode> shapeNodeWithRectOfSize(CGSize size, CGFloat cornerRadius);
    static std::shared_ptr<SKShapeNode> shapeNodeWithCircleOfRadius(CGFloat radius);
    static std::shared_ptr<SKShapeNode> shapeNodeWithEllipseOfSize(CGSize size);
    static std::shared_ptr<SKShapeNode> shapeNodeWithEllipseInRect(CGRect rect);

    const CGPath& path() const { return path_; }
    void setPath(const CGPath& path) { path_ = path; }
    const UIColor& fillColor() const { return fillColor_; }
    void setFillColor(const UIColor& color) { fillColor_ = color; }
    const UIColor& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const UIColor& color) { strokeColor_ = color; }
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    CGFloat glowWidth() const { return glowWidth_; }
    void setGlowWidth(CGFloat width) { glowWidth_ = width; }
    bool isAntialiased() const { return antialiased_; }
    void setAntialiased(bool antialiased) { antialiased_ = antialiased; }
    SKBlendMode blendMode() const { return blendMode_; }
    void setBlendMode(SKBlendMode mode) { blendMode_ = mode; }

    // The path's bounding box widened by half the line width; CGRectNull for an empty path.
    CGRect contentRect() const override;

private:
    CGPath path_;
    UIColor fillColor_ = UIColor::clearColor();
    UIColor strokeColor_ = UIColor::whiteColor();
    CGFloat lineWidth_ = 1;
    CGFloat glowWidth_ = 0;
    bool antialiased_ = true;
    SKBlendMode blendMode_ = SKBlendMode::Alpha;
};
