#pragma once
// A textured or coloured rectangle of `size`, placed by its anchor point (0...1 of the size; values
// outside that range put the position outside the rectangle).

#include <memory>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKNode.h"

class SKTexture;

enum class SKBlendMode {
    Alpha = 0,
    Add = 1,
    Subtract = 2,
    Multiply = 3,
    MultiplyX2 = 4,
    Screen = 5,
    Replace = 6
};

class SKSpriteNode : public SKNode {
public:
    SKSpriteNode();

    // A sprite of the bundle image; with no such image, an empty sprite (logged).
    static std::shared_ptr<SKSpriteNode> spriteNodeWithImageNamed(const std::string& name);
    static std::shared_ptr<SKSpriteNode> spriteNodeWithTexture(const std::shared_ptr<SKTexture>& texture);
    static std::shared_ptr<SKSpriteNode> spriteNodeWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                               CGSize size);
    static std::shared_ptr<SKSpriteNode> spriteNodeWithColor(const UIColor& color, CGSize size);

    // The two-phase initialisers subclasses build on.
    bool initWithTexture(const std::shared_ptr<SKTexture>& texture, const UIColor& color, CGSize size);
    bool initWithImageNamed(const std::string& name);

    const std::shared_ptr<SKTexture>& texture() const { return texture_; }
    // Keeps the size, as the platform does.
    virtual void setTexture(const std::shared_ptr<SKTexture>& texture) { texture_ = texture; }
    const UIColor& color() const { return color_; }
    void setColor(const UIColor& color) { color_ = color; }
    CGFloat colorBlendFactor() const { return colorBlendFactor_; }
    void setColorBlendFactor(CGFloat factor) { colorBlendFactor_ = factor; }
    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchor) { anchorPoint_ = anchor; }
    SKBlendMode blendMode() const { return blendMode_; }
    void setBlendMode(SKBlendMode mode) { blendMode_ = mode; }

    CGRect contentRect() const override;

private:
    std::shared_ptr<SKTexture> texture_;
    UIColor color_ = UIColor::whiteColor();
    CGFloat colorBlendFactor_ = 0;
    CGSize size_ = CGSizeZero;
    CGPoint anchorPoint_ = CGPointMake(0.5, 0.5);
    SKBlendMode blendMode_ = SKBlendMode::Alpha;
};
